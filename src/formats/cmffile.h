// Creative Music Files: the 40-byte CTMF header and where it puts the
// instrument table (16 bytes an instrument) and the music block (a MIDI
// event stream). The FM driver, zuktool's MIDI converter and the song's
// builder all read and write the header here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuk {

inline constexpr std::size_t cmfheadersize = 0x28; // the header's bytes (40), from the file's start
inline constexpr std::size_t cmfinstrumentsize =
    16; // bytes an instrument of the table: its OPL registers

// The header's fields, as little-endian words and bytes at their offsets:
// `version` 0x0101 or 0x0100; offsets are from the file's start.
// See also: cmfheaderat, readcmfheader, cmfheaderbytes.
struct cmfheader {
    uint16_t version = 0x0101;
    uint16_t instrumentsat = 0;   // offset of the instrument table
    uint16_t musicat = 0;         // offset of the music block
    uint16_t ticksperquarter = 0; // ticks a quarter note
    uint16_t clockticks = 0;      // ticks a second; the driver divides by it and the tempo
    uint16_t titleat = 0, composerat = 0, remarksat = 0; // 0: none
    uint8_t channelsinuse[16] = {};
    uint16_t instrumentcount = 0;
    uint16_t basictempo = 0;
};

// The header's fields from its 40 bytes as they stand (the driver takes
// them unchecked: `p` must hold cmfheadersize bytes).
cmfheader cmfheaderat(const uint8_t* p);
// The header of a file: false when it is too short or not CTMF.
bool readcmfheader(const uint8_t* data, std::size_t size, cmfheader& header);
// The header's 40 bytes.
std::vector<uint8_t> cmfheaderbytes(const cmfheader& header);

} // namespace zuk
