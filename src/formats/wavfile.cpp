// WAV files (wavfile.h).
#include "formats/wavfile.h"

#include "formats/bytes.h"

namespace zuk {

namespace {

// Builds WAV bytes in memory: the header is appended field by field, and the whole-file function
// adds the samples behind it.
void puttag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<uint8_t> wavheader(uint32_t rate, unsigned channels, uint32_t frames)
{
    uint32_t bytes = frames * 2 * channels;
    std::vector<uint8_t> out;
    out.reserve(wavheadersize);
    puttag(out, "RIFF");
    // The length leaves out the 8 bytes before its end: 10 stereo frames are 40 data bytes, so 76
    // here.
    putle32(out, 36 + bytes);
    puttag(out, "WAVE");
    puttag(out, "fmt ");
    putle32(out, 16);
    putle16(out, 1); // integer PCM
    putle16(out, channels);
    putle32(out, rate);
    putle32(out, rate * 2 * channels);
    putle16(out, 2 * channels);
    putle16(out, 16);
    puttag(out, "data");
    putle32(out, bytes);
    return out;
}

std::vector<uint8_t> wavbytes(uint32_t rate, unsigned channels, const std::vector<int16_t>& samples)
{
    // Samples count each channel apart, frames do not: 20 stereo samples are 10 frames. channels
    // must not be 0.
    std::vector<uint8_t> out = wavheader(rate, channels, uint32_t(samples.size() / channels));
    out.reserve(out.size() + samples.size() * 2);
    for (int16_t v : samples)
        putle16(out, uint16_t(v));
    return out;
}

} // namespace zuk
