// Creative Voice File data blocks: decoding to PCM and writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuk {

// A stretch of sound at one rate and channel count: 16-bit samples,
// channels interleaved.
struct vocsegment {
    uint32_t rate = 0;
    int channels = 1;
    std::vector<int16_t> samples;
};

// A whole voice file decoded: its segments in order, and how it repeats.
struct vocsound {
    std::vector<vocsegment> segments;
    // Index of the first segment of an endless repeat loop (count FFFFh):
    // from there to the end repeats until stopped. SIZE_MAX when none.
    size_t loopsegment = SIZE_MAX;
    // A block ran past the end of the data: the sound ends there.
    bool truncated = false;
    // The sample limit or the limit on block visits or segments ended the
    // sound early.
    bool limited = false;
};

// Repeat loops revisit blocks; decoding stops after this many visits.
inline constexpr size_t maxblockvisits = 1u << 20;
// Each change of rate or channels starts a segment, and each is resampled
// on its own: a loop over two tiny blocks of different rates made 700,000
// of them from 171 bytes (seconds and 100 MB to convert, a minute in a
// sanitizer build). A real file has a handful; decoding stops at this many.
inline constexpr size_t maxvocsegments = 4096;

// Decodes the data blocks that start at `blocks` (the byte after the file
// header) and lie within `size` bytes. Block types: 0 end; 1 sound data
// (8-bit unsigned PCM or Creative's 4-, 2.6- and 2-bit ADPCM at the time
// constant's rate); 2 continuation in the format before it; 3 silence;
// 4 marker and 5 text, skipped; 6 repeat start (count + 1 plays, FFFFh
// endless) and 7 repeat end; 8 extended format for the next type-1 block
// (rate, stereo); 9 sound data in the new format (8-bit unsigned, 16-bit
// signed, A-law and mu-law PCM, mono or stereo; the Creative ADPCMs, mono;
// other codecs skipped). Unknown blocks are skipped by their length. Finite
// loops are written out, up to `maxsamples` in all, `maxblockvisits` blocks
// and `maxvocsegments` segments; a pass that adds no sound ends its loop. No segment is empty; a
// finite loop's passes run on in one segment, and an endless loop's body
// starts one of its own. Samples are 16-bit: 8-bit data v becomes
// (v - 128) * 256.
vocsound vocdecode(const uint8_t* blocks, size_t size, size_t maxsamples = 16u << 20);

// The 26-byte file header ("Creative Voice File", 1Ah, data offset 26,
// version 1.10 and its check word).
std::vector<uint8_t> vocheader();
// A file of one type-1 block (8-bit unsigned mono PCM) per 16 MB piece at
// `rate` (the time constant's rate nearest to it), ending with a terminator.
std::vector<uint8_t> vocencode(const std::vector<uint8_t>& pcm8, uint32_t rate);

} // namespace zuk
