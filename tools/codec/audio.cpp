// Sound files of every format libsndfile reads, from memory.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/codec/codecs.h"

namespace codec {
namespace {

// A sound file in memory, for libsndfile's virtual I/O.
struct memoryfile {
    const std::vector<uint8_t>* data;
    sf_count_t at = 0;
};

sf_count_t memlength(void* user)
{
    return sf_count_t(static_cast<memoryfile*>(user)->data->size());
}
sf_count_t memseek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<memoryfile*>(user);
    sf_count_t size = sf_count_t(m->data->size());
    sf_count_t to = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? m->at + offset
                                         : size + offset;
    if (to < 0 || to > size) return -1;
    return m->at = to;
}
sf_count_t memread(void* ptr, sf_count_t count, void* user)
{
    auto* m = static_cast<memoryfile*>(user);
    sf_count_t n = std::min(count, sf_count_t(m->data->size()) - m->at);
    if (n <= 0) return 0;
    std::memcpy(ptr, m->data->data() + m->at, size_t(n));
    m->at += n;
    return n;
}
sf_count_t memwrite(const void*, sf_count_t, void*)
{
    return 0;
}
sf_count_t memtell(void* user)
{
    return static_cast<memoryfile*>(user)->at;
}

// Every format libsndfile reads (WAV of any depth, FLAC, Ogg Vorbis, AIFF,
// ...), as float samples.
} // namespace

bool readaudio(const std::vector<uint8_t>& f, sound& w, std::string& error,
               const lengthcheck& toolong)
{
    SF_VIRTUAL_IO io = {memlength, memseek, memread, memwrite, memtell};
    memoryfile m{&f};
    SF_INFO info{};
    SNDFILE* snd = sf_open_virtual(&io, SFM_READ, &info, &m);
    if (!snd) {
        error = std::string("not a sound file zuktool reads (") + sf_strerror(nullptr) + ")";
        return false;
    }
    w.rate = uint32_t(std::max(info.samplerate, 0));
    w.channels = info.channels;
    if (w.channels < 1 || w.channels > 8 || w.rate < 1000 || w.rate > 192000) {
        error = "unsupported sound: " + std::to_string(w.channels) + " channels, " +
                std::to_string(w.rate) + " Hz; 1..8 channels, 1..192 kHz";
        sf_close(snd);
        return false;
    }
    // The length the header states, when it states one, refuses a sound
    // before anything is decoded.
    if (toolong && info.frames > 0 && info.frames < SF_COUNT_MAX) {
        error = toolong(w.rate, uint64_t(info.frames));
        if (!error.empty()) {
            sf_close(snd);
            return false;
        }
    }
    // The frame count a header states can be anything; read in pieces up to
    // a bound (an hour at the highest rate) rather than trusting it.
    const size_t limit = size_t(3600) * 192000 * size_t(w.channels);
    std::vector<float> piece(size_t(4096) * size_t(w.channels));
    for (;;) {
        sf_count_t got = sf_readf_float(snd, piece.data(), 4096);
        if (got <= 0) break;
        w.samples.insert(w.samples.end(), piece.begin(), piece.begin() + long(got) * w.channels);
        if (toolong) error = toolong(w.rate, w.samples.size() / size_t(w.channels));
        if (w.samples.size() > limit) error = "longer than an hour";
        if (!error.empty()) {
            sf_close(snd);
            return false;
        }
    }
    sf_close(snd);
    for (float& v : w.samples)
        v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    if (w.samples.empty()) {
        error = "the sound has no samples (zero length)";
        return false;
    }
    return true;
}

} // namespace codec
