// Helpers shared by the sound tests: building Creative Voice and Music
// files in memory, far buffers, and measuring rendered audio.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/audio.h"
#include "platform/machine.h"

using namespace zuk;

// One data block: type, 24-bit length, data.
inline std::vector<uint8_t> vocblock(uint8_t type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> b{type, uint8_t(data.size()), uint8_t(data.size() >> 8),
                           uint8_t(data.size() >> 16)};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::vector<uint8_t> le16(unsigned v)
{
    return {uint8_t(v), uint8_t(v >> 8)};
}
inline std::vector<uint8_t> le32(unsigned v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A far buffer holding `bytes` (the game's buffers come from lib2buf).
inline uint8_t* farcopy(const std::vector<uint8_t>& bytes)
{
    auto* p = static_cast<uint8_t*>(farmalloc(uint32_t(bytes.size())));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// Index of the first and one past the last sample whose magnitude
// exceeds `threshold` in [from, to); first == last when there is none.
struct span {
    size_t first = 0, last = 0;
};
inline span loudspan(const std::vector<int16_t>& s, size_t from, size_t to, int threshold = 200)
{
    span r;
    bool found = false;
    for (size_t i = from; i < to && i < s.size(); i++) {
        if (std::abs(s[i]) > threshold) {
            if (!found) r.first = i;
            found = true;
            r.last = i + 1;
        }
    }
    if (!found) r.first = r.last = from;
    return r;
}

// Frequency of the strongest component near `guess` Hz over [from, to):
// the peak of a Hann-windowed spectrum, searched coarse then fine.
inline double frequencynear(const std::vector<int16_t>& s, size_t from, size_t to, double guess,
                            double range)
{
    size_t n = to - from;
    auto power = [&](double f) {
        double re = 0, im = 0;
        for (size_t i = 0; i < n; i++) {
            double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
            double ph = 2 * M_PI * f * double(i) / audiorate;
            re += w * s[from + i] * std::cos(ph);
            im += w * s[from + i] * std::sin(ph);
        }
        return re * re + im * im;
    };
    double best = guess, bestp = -1;
    double step = range / 100;
    for (double f = guess - range; f <= guess + range; f += step) {
        double p = power(f);
        if (p > bestp) {
            bestp = p;
            best = f;
        }
    }
    for (int round = 0; round < 12; round++) {
        step /= 2;
        double a = power(best - step), b = power(best + step);
        if (a > bestp) {
            bestp = a;
            best -= step;
        } else if (b > bestp) {
            bestp = b;
            best += step;
        }
    }
    return best;
}

// Power of the component at exactly `hz` over [from, to) (Hann window).
inline double powerat(const std::vector<int16_t>& s, size_t from, size_t to, double hz)
{
    double re = 0, im = 0;
    size_t n = to - from;
    for (size_t i = 0; i < n; i++) {
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        double ph = 2 * M_PI * hz * double(i) / audiorate;
        re += w * s[from + i] * std::cos(ph);
        im += w * s[from + i] * std::sin(ph);
    }
    return re * re + im * im;
}

// Whether the machine's far heap can tell a buffer's size. Without it the
// voice and FM drivers read nothing from the game's buffers, so the tests
// that play them have nothing to hear.
inline bool farsizeknown()
{
    void* p = farmalloc(10);
    bool known = farsize(p) == 10;
    farfree(p);
    return known;
}
#define SKIP_WITHOUT_FARSIZE()                                                                     \
    if (!farsizeknown())                                                                           \
    GTEST_SKIP() << "the machine's farsize() is missing: no buffer can be played"
