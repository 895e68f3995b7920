// zuktool voc: Creative Voice Files from any sound file libsndfile reads, and
// back to WAV.
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/limits.h"
#include "formats/vocfile.h"
#include "formats/wavfile.h"
#include "tools/codec/codecs.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

// The rate of the nearest time constant (a block's rate is 1,000,000 /
// (256 - constant)): a voice file's sound is at that rate, so it keeps its
// pitch.
long timeconstant(uint32_t rate)
{
    return std::clamp(std::lround(256.0 - 1000000.0 / rate), 0L, 255L);
}
double blockrateof(uint32_t rate)
{
    return 1000000.0 / double(256 - timeconstant(rate));
}

// The most sound a voice file is made with: sixteen times what the game
// loads of one (it plays nothing of a longer sound, see writevoc), room
// for a sound to be trimmed later, and a bound on what a small compressed
// file may be decoded into (an hour of silence is a few hundred kilobytes
// of Ogg Vorbis and gigabytes of samples).
constexpr size_t maxvoicedata = 16 * size_t(maxfarbuffer);

// Empty when `frames` at `rate` make at most maxvoicedata bytes of sound;
// else the refusal, naming the limit.
std::string toolong(uint32_t rate, uint64_t frames)
{
    const double blockrate = blockrateof(rate);
    if (double(frames) * blockrate / rate <= double(maxvoicedata)) return {};
    char text[256];
    std::snprintf(text, sizeof text,
                  "the sound is %s%.1f s long; a voice file holds at most %.1f s of it at "
                  "%.0f Hz (1,048,512 bytes), and the game loads at most 65,532 bytes "
                  "(%.1f s)",
                  double(frames) > 1e9 ? "over " : "", std::min(double(frames), 1e9) / rate,
                  double(maxvoicedata) / blockrate, blockrate, double(maxfarbuffer) / blockrate);
    return text;
}

// Converts sound in both directions between WAV and Creative Voice Files, with floating-point
// samples in between. For from-wav, readwav fills a wavdata, which is mixed to mono, resampled to
// a rate that a time constant can express and reduced to 8 bits for vocencode. For to-wav,
// vocdecode returns segments that may differ in rate and channel count; they are brought to one
// common format, joined and written behind a 44-byte header. runvoc parses the arguments and picks
// the direction, whose result becomes the exit code.
struct wavdata {
    uint32_t rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, -1..1
};

// RIFF WAVE with integer PCM of 8 to 32 bits or 32-bit float.
bool readwav(const std::vector<uint8_t>& f, wavdata& w, std::string& error)
{
    if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 ||
        std::memcmp(f.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF WAVE header)";
        return false;
    }
    unsigned format = 0, bits = 0;
    bool havefmt = false;
    size_t pos = 12;
    while (pos + 8 <= f.size()) {
        uint32_t len = le32(f.data() + pos + 4);
        const uint8_t* p = f.data() + pos + 8;
        size_t avail = f.size() - pos - 8;
        if (std::memcmp(f.data() + pos, "fmt ", 4) == 0) {
            if (len < 16 || avail < 16) break;
            format = le16(p);
            w.channels = int(le16(p + 2));
            w.rate = le32(p + 4);
            bits = le16(p + 14);
            if (format == 0xFFFE && len >= 26 && avail >= 26) format = le16(p + 24);
            havefmt = true;
        } else if (std::memcmp(f.data() + pos, "data", 4) == 0) {
            if (!havefmt) break;
            bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            bool flt = format == 3 && bits == 32;
            if ((!pcm && !flt) || w.channels < 1 || w.channels > 8 || w.rate < 1000 ||
                w.rate > 192000) {
                error = "unsupported WAV format " + std::to_string(format) + " (" +
                        std::to_string(bits) + " bits, " + std::to_string(w.channels) +
                        " channels, " + std::to_string(w.rate) +
                        " Hz); integer PCM or 32-bit float, 1..8 channels, 1..192 kHz";
                return false;
            }
            size_t bytes = bits / 8;
            size_t n = std::min<size_t>(len, avail) / bytes;
            n -= n % size_t(w.channels);
            error = toolong(w.rate, n / size_t(w.channels));
            if (!error.empty()) return false;
            w.samples.resize(n);
            for (size_t i = 0; i < n; i++) {
                const uint8_t* s = p + i * bytes;
                double v = 0;
                if (flt) {
                    float x;
                    std::memcpy(&x, s, 4);
                    v = x;
                } else if (bits == 8) {
                    v = (s[0] - 128) / 128.0;
                } else {
                    int32_t x = 0;
                    for (size_t b = 0; b < bytes; b++)
                        x |= int32_t(s[b]) << (8 * (4 - bytes + b));
                    v = x / 2147483648.0;
                }
                w.samples[i] = std::isnan(v) ? 0.0f : float(std::clamp(v, -1.0, 1.0));
            }
            return true;
        }
        // In full width: a length near 4 GB must not wrap the step to 0
        // and read the same chunk for ever.
        pos += 8 + size_t(len) + (len & 1);
    }
    error = havefmt ? "the WAV file has no data chunk" : "the WAV file has no fmt chunk";
    return false;
}

// The best of libsamplerate's converters, one for each channel count: it
// takes a large table to set up, so the segments of a file share one,
// reset before each (a file may hold thousands of segments).
class resampler {
  public:
    resampler() = default;
    resampler(const resampler&) = delete;
    resampler& operator=(const resampler&) = delete;
    ~resampler()
    {
        for (SRC_STATE* s : states)
            if (s) src_delete(s);
    }

    // `in` (interleaved) at `ratio` times its rate; empty on a failure.
    std::vector<float> run(const std::vector<float>& in, int channels, double ratio)
    {
        if (ratio == 1.0 || in.empty()) return in;
        if (channels < 1 || channels > 2) return {};
        SRC_STATE*& state = states[channels - 1];
        int error = 0;
        if (!state) state = src_new(SRC_SINC_BEST_QUALITY, channels, &error);
        if (!state || src_reset(state) != 0) return {};
        long frames = long(in.size() / size_t(channels));
        std::vector<float> out(size_t(double(frames) * ratio + 64) * size_t(channels));
        SRC_DATA d{};
        d.data_in = in.data();
        d.input_frames = frames;
        d.data_out = out.data();
        d.output_frames = long(out.size() / size_t(channels));
        d.src_ratio = ratio;
        d.end_of_input = 1;
        if (src_process(state, &d) != 0) return {};
        out.resize(size_t(d.output_frames_gen) * size_t(channels));
        return out;
    }

  private:
    SRC_STATE* states[2] = {};
};

std::vector<float> resample(const std::vector<float>& in, int channels, double ratio)
{
    return resampler().run(in, channels, ratio);
}

// The smallest output limit of to-wav (see there): 2M samples, 47 s of
// 44.1 kHz stereo.
constexpr size_t towavminimum = size_t(1) << 21;

int writevoc(const std::string& cmd, const std::string& in, const wavdata& w,
             const std::string& out)
{
    std::string error;
    // Mono, then the rate of the nearest time constant (the block's rate
    // is 1,000,000 / (256 - constant)), so the sound keeps its pitch.
    size_t frames = w.samples.size() / size_t(w.channels);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; i++) {
        float sum = 0;
        for (int c = 0; c < w.channels; c++)
            sum += w.samples[i * size_t(w.channels) + size_t(c)];
        mono[i] = sum / float(w.channels);
    }
    double blockrate = blockrateof(w.rate);
    mono = resample(mono, 1, blockrate / w.rate);
    if (mono.empty() && frames > 0) return tool::fail(cmd, in + ": cannot resample the sound");
    std::vector<uint8_t> pcm(mono.size());
    for (size_t i = 0; i < mono.size(); i++)
        pcm[i] = uint8_t(std::clamp(std::lround(mono[i] * 127.0f) + 128, 0L, 255L));
    std::vector<uint8_t> voc = vocencode(pcm, uint32_t(std::lround(blockrate)));
    if (!tool::writefile(out, voc, error)) return tool::fail(cmd, error);
    // The game loads each file of its library into one far buffer and
    // leaves a larger sound out without a word: the effect is then silent.
    if (voc.size() > maxfarbuffer) {
        const double seconds = double(maxfarbuffer - (voc.size() - pcm.size())) / blockrate;
        char most[32];
        std::snprintf(most, sizeof most, "%.1f", std::floor(seconds * 10) / 10);
        tool::warn(cmd, out + " is " + std::to_string(voc.size()) +
                            " bytes: the game loads at most 65,532 and plays nothing of a "
                            "larger sound; keep it under " +
                            most + " s");
    }
    return tool::ok;
}

int fromwav(const std::string& in, const std::string& out)
{
    const std::string cmd = "voc from-wav";
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error)) return tool::fail(cmd, error);
    wavdata w;
    if (!readwav(file, w, error)) return tool::fail(cmd, in + ": " + error);
    return writevoc(cmd, in, w, out);
}

int fromaudio(const std::string& in, const std::string& out)
{
    const std::string cmd = "voc from-audio";
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error)) return tool::fail(cmd, error);
    codec::sound snd;
    if (!codec::readaudio(file, snd, error, toolong)) return tool::fail(cmd, in + ": " + error);
    wavdata w{snd.rate, snd.channels, std::move(snd.samples)};
    return writevoc(cmd, in, w, out);
}

int towav(const std::string& in, const std::string& out)
{
    const std::string cmd = "voc to-wav";
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error)) return tool::fail(cmd, error);
    if (file.size() < 26 || std::memcmp(file.data(), "Creative Voice File\x1A", 20) != 0)
        return tool::fail(cmd, in + ": not a Creative Voice File");
    unsigned offset = le16(file.data() + 20);
    if (offset < 26 || offset > file.size())
        return tool::fail(cmd, in + ": the data offset points outside the file");
    // What a file may turn into is bounded by its size, so that a few
    // bytes of repeat loops or odd rates cannot ask for gigabytes: the
    // limit is far above what any real recording needs.
    const size_t limit = std::max<size_t>(towavminimum, file.size() * 16);
    vocsound snd = vocdecode(file.data() + offset, file.size() - offset, limit);
    if (snd.truncated)
        tool::warn(cmd, in + ": a block runs past the end of the file; the sound ends there");
    if (snd.limited)
        tool::warn(cmd, in + ": its repeat loops are cut short (at most " + std::to_string(limit) +
                            " samples, " + std::to_string(maxblockvisits) + " blocks and " +
                            std::to_string(maxvocsegments) + " changes of rate)");
    if (snd.loopsegment != SIZE_MAX)
        tool::warn(cmd, in + ": an endless repeat loop is written once");
    if (snd.segments.empty()) return tool::fail(cmd, in + ": no sound data");
    // One rate and channel count for the whole: the highest of each.
    uint32_t rate = 0;
    int channels = 1;
    for (const auto& s : snd.segments) {
        rate = std::max(rate, s.rate);
        channels = std::max(channels, s.channels);
    }
    // The resampler takes ratios up to 256, and the output must fit the
    // limit: both are checked before anything is allocated.
    double outsamples = 0;
    for (const auto& s : snd.segments) {
        double ratio = double(rate) / s.rate;
        if (ratio > 256)
            return tool::fail(cmd, in + ": its sample rates (" + std::to_string(s.rate) + " and " +
                                       std::to_string(rate) +
                                       " Hz) are too far apart to resample (more than 256 times)");
        outsamples += double(s.samples.size() / size_t(s.channels)) * ratio * channels;
    }
    if (outsamples > double(limit))
        return tool::fail(cmd, in + ": the sound would be " + std::to_string(size_t(outsamples)) +
                                   " samples long, more than the limit of " +
                                   std::to_string(limit) + " for a file of its size");
    std::vector<int16_t> all;
    all.reserve(size_t(outsamples) + 64 * snd.segments.size() * size_t(channels));
    resampler converter;
    for (const auto& s : snd.segments) {
        std::vector<float> f(s.samples.size());
        for (size_t i = 0; i < f.size(); i++)
            f[i] = s.samples[i] / 32768.0f;
        if (s.rate != rate) f = converter.run(f, s.channels, double(rate) / s.rate);
        if (f.empty() && !s.samples.empty())
            return tool::fail(cmd, in + ": cannot resample the sound");
        size_t frames = f.size() / size_t(s.channels);
        for (size_t i = 0; i < frames; i++)
            for (int c = 0; c < channels; c++) {
                float v = f[i * size_t(s.channels) + size_t(std::min(c, s.channels - 1))];
                all.push_back(int16_t(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)));
            }
    }
    if (all.size() * 2 > 0xFFFFFFF0u) return tool::fail(cmd, in + ": too long for a WAV file");
    std::vector<uint8_t> wav = wavbytes(rate, unsigned(channels), all);
    if (!tool::writefile(out, wav, error)) return tool::fail(cmd, error);
    return tool::ok;
}

int runvoc(int argc, char** argv)
{
    tool::commandline app{
        "Converts Creative Voice Files (.voc) to and from WAV, and from any sound file.\n"
        "from-wav writes the standard 26-byte header and 8-bit unsigned mono PCM in\n"
        "type-1 blocks, at the rate of the nearest time constant (resampled to it),\n"
        "then a terminator. to-wav reads every block type (see docs/formats.md) and\n"
        "writes 16-bit PCM at the file's highest rate and channel count.",
        "zuktool voc"};
    app.requiresubcommand();
    std::string fin, fout, tin, tout;
    auto& from = app.subcommand("from-wav", "IN.wav OUT.voc: a voice file from a WAV file");
    from.add("IN", fin, "The WAV file").required();
    from.add("OUT", fout, "The voice file to write").required();
    auto& audio = app.subcommand(
        "from-audio", "IN OUT.voc: a voice file from any sound file libsndfile reads (WAV of\n"
                      "any depth, FLAC, Ogg Vorbis, AIFF, ...), made as from-wav makes it");
    audio.add("IN", fin, "The sound file").required();
    audio.add("OUT", fout, "The voice file to write").required();
    auto& to = app.subcommand("to-wav", "IN.voc OUT.wav: a WAV file from a voice file");
    to.add("IN", tin, "The voice file").required();
    to.add("OUT", tout, "The WAV file to write").required();
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    if (from.parsed()) return fromwav(fin, fout);
    if (audio.parsed()) return fromaudio(fin, fout);
    return towav(tin, tout);
}

toolcommand voccommand("voc", "Creative Voice Files from any sound file, and to WAV", runvoc);

} // namespace
