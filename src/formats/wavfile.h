// WAV files as the game and zuktool write them: RIFF WAVE, 16-bit signed
// little-endian PCM. The header is made apart from the samples, so that a
// stream can write it first and patch its lengths at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuk {

inline constexpr std::size_t wavheadersize =
    44; // the header's bytes: RIFF, fmt and data chunk heads

// The header of a file of `frames` frames of `channels` samples each at
// `rate` frames a second. A length past what the fields hold wraps as
// 32-bit arithmetic does (a stream that cannot be patched gives the
// longest length).
std::vector<uint8_t> wavheader(uint32_t rate, unsigned channels, uint32_t frames);

// The whole file: the header, then the interleaved samples.
std::vector<uint8_t> wavbytes(uint32_t rate, unsigned channels,
                              const std::vector<int16_t>& samples);

} // namespace zuk
