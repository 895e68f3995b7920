// The FM driver's sequencer: plays the music block of a Creative Music
// File on the OPL2 chip, one MIDI tick per call of cmftick().
#pragma once

#include <cstdint>

namespace zuk {

// Silences the chip and returns to the initial settings: default
// instruments, melodic mode, no transposition, no song.
void cmfreset();
// The instrument table: `count` records of 16 bytes (modulator and carrier
// characteristic, level, attack/decay, sustain/release, wave select, then
// feedback/connection; 5 bytes unused). Program numbers past the table
// keep the default instrument.
void cmfinstruments(const uint8_t* table, int count);
// Starts the song at `song`; `end` bounds the reading. The status byte
// is set to FFh.
void cmfplay(const uint8_t* song, const uint8_t* end);
// Stops the song (all notes off). The status byte is set to 0 when a song
// was playing.
void cmfstop();
bool cmfplaying();
// One tick of the driver's clock.
void cmftick();

// Where the sequencer writes the status byte (provided by the driver).
void fmsetstatus(uint8_t value);

} // namespace zuk
