// The readers and writers of the outside formats zuktool speaks (Tiled maps,
// Standard MIDI Files, Creative Music Files, OPL instrument banks, sound
// files): bytes in, data out, no files and no messages of their own, so that
// the fuzz targets can drive them as the commands do. Each reader returns
// false with `error` saying what is wrong.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace codec {

// ---------------------------------------------------------------- Tiled

struct levelmap {
    int width = 0, height = 0;
    std::vector<uint8_t> cells; // width * height tile numbers, row by row
};

// A Tiled map (.tmx): one tileset, one tile layer of 1..255 x 1..255
// cells, CSV, XML, base64 or base64 with zlib or gzip. A cell's tile is its
// gid less the tileset's firstgid; an empty cell is 0.
bool readtmx(const std::string& text, levelmap& map, std::string& error);

// ---------------------------------------------------------------- sound

struct sound {
    uint32_t rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, -1..1
};

// Any file libsndfile reads, 1..8 channels, 1..192 kHz, at least one sample.
// `toolong`, when given, is asked about the length before any sample is
// decoded (with the frame count the header states, when it states one)
// and again as the frames come in: a message from it refuses the file, so
// that a small file holding hours of sound is never decoded in full.
using lengthcheck = std::function<std::string(uint32_t rate, uint64_t frames)>;
bool readaudio(const std::vector<uint8_t>& file, sound& s, std::string& error,
               const lengthcheck& toolong = {});

// ---------------------------------------------------------------- MIDI

struct timedevent {
    uint32_t tick = 0;
    int track = 0;              // MIDI: the track it came from
    int port = 0;               // MIDI: the port its track names (meta 21h), else 0
    std::vector<uint8_t> bytes; // a channel event with its status byte, or FF 51 tempo
};

struct midifile {
    int format = 0;
    int division = 0;               // ticks a quarter note
    std::vector<timedevent> events; // channel events and tempos, by tick, then track
    uint32_t endtick = 0;           // the latest end of a track
};

// A Standard MIDI File of type 0 or 1 with ticks a quarter note.
bool readmidi(const std::vector<uint8_t>& file, midifile& midi, std::string& error);
// Type 0: one track, a tempo at tick 0, then `events` (channel events,
// running status), the end of the track at `endtick`.
std::vector<uint8_t> writemidi(int division, uint32_t tempo, const std::vector<timedevent>& events,
                               uint32_t endtick);

// ---------------------------------------------------------------- CMF

using instrument = std::array<uint8_t, 16>; // the 11 register bytes, then 5 more

struct cmfsong {
    int ticksperquarter = 48;
    int clockticks = 0; // the header's word 0Ch
    int basictempo = 0; // word 26h; the driver's divisor is their product
    std::vector<instrument> instruments;
    std::vector<timedevent> events; // channel events, by tick
    uint32_t endtick = 0;
};

// The song as the FM driver plays it: header, instrument table, and the
// music block up to its end (FF 2F) or the end of the file.
bool readcmf(const std::vector<uint8_t>& file, cmfsong& song, std::string& error);
std::vector<uint8_t> writecmf(const cmfsong& song);

// ---------------------------------------------------------------- banks

// An instrument bank: 128 entries by MIDI program. Byte 11 of an entry is
// its rhythm voice, as in IBK files: 0 melodic, 6 bass drum, 7 snare,
// 8 tom, 9 cymbal, 10 hi-hat; the lowest entry of a voice plays it.
struct bank {
    std::array<instrument, 128> entries{};
    std::array<std::string, 128> names;
};

enum rhythmvoice { bassdrum = 6, snare = 7, tom = 8, cymbal = 9, hihat = 10 };

// The project's bank: the game's nine instruments over the General MIDI
// programs, its drums on the percussive programs 115..119.
const bank& defaultbank();
bool readibk(const std::vector<uint8_t>& file, bank& b, std::string& error);
std::vector<uint8_t> writeibk(const bank& b);
// One SBI instrument file.
bool readsbi(const std::vector<uint8_t>& file, instrument& i, std::string& name,
             std::string& error);

} // namespace codec
