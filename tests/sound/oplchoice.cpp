// The FM chip's emulators held to the default one (Nuked, exact to the
// chip's cycle): the same register writes, notes of three kinds of
// instrument over six octaves, must give each note within two cents of its
// pitch, start within a millisecond of it (the median), carry its harmonics
// at their levels and sound as loud. A cheaper emulator that drifts in any
// of these cannot be offered.
#include <adplug/opl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/oplchoice.h"

using namespace zuk;

namespace {

// An instrument as the OPL2 registers of one voice's two operators:
// 20h, 40h, 60h, 80h of modulator and carrier, then C0h.
struct instrument {
    const char* name;
    int mod20, car20, mod40, car40, mod60, car60, mod80, car80, c0;
};
const instrument instruments[] = {
    // The carrier alone, a sine held while the key is down.
    {"sine", 0x01, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0x01},
    // Frequency modulation with feedback: a bright, rich tone.
    {"fm", 0x21, 0x21, 0x18, 0x00, 0xF2, 0xF2, 0x24, 0x24, 0x0A},
    // A plucked tone that decays.
    {"pluck", 0x01, 0x11, 0x10, 0x00, 0xF8, 0xF6, 0x55, 0x55, 0x06},
};
constexpr int onsamples = audiorate / 4;
constexpr int offsamples = audiorate / 10;

struct note {
    int start; // its first sample, at the key-on
    double f0; // the frequency the registers ask for
    int kind;  // which instrument
};

// Every instrument in turn, two notes an octave from block 1 to 6, each
// held a quarter of a second and then released for a tenth: the chip's
// output as mono samples (the sum of its two channels), and the notes.
std::vector<double> play(const std::string& emulator, std::vector<note>& notes)
{
    std::unique_ptr<Copl> chip = makeopl(emulator, audiorate);
    EXPECT_TRUE(chip) << emulator;
    if (!chip) return {};
    chip->init();
    std::vector<int16_t> frames;
    std::vector<double> out;
    auto render = [&](int n) {
        frames.resize(size_t(n) * 2);
        chip->update(frames.data(), n);
        for (int i = 0; i < n; ++i)
            out.push_back(double(frames[2 * i]) + frames[2 * i + 1]);
    };
    chip->write(0x01, 0x20); // waveform select on
    notes.clear();
    for (int k = 0; k < int(std::size(instruments)); ++k) {
        const instrument& in = instruments[k];
        const int regs[][2] = {{0x20, in.mod20}, {0x23, in.car20}, {0x40, in.mod40},
                               {0x43, in.car40}, {0x60, in.mod60}, {0x63, in.car60},
                               {0x80, in.mod80}, {0x83, in.car80}, {0xC0, in.c0}};
        for (const auto& r : regs)
            chip->write(r[0], r[1]);
        for (int block = 1; block <= 6; ++block)
            for (int fnum : {0x16B, 0x241}) {
                notes.push_back({int(out.size()), fnum * 49716.0 / std::pow(2.0, 20 - block), k});
                chip->write(0xA0, fnum & 0xFF);
                chip->write(0xB0, 0x20 | block << 2 | fnum >> 8);
                render(onsamples);
                chip->write(0xB0, block << 2 | fnum >> 8);
                render(offsamples);
            }
    }
    return out;
}

// The magnitude of the Hann-windowed stretch at frequency f.
double magnitude(const double* x, int n, double f)
{
    std::complex<double> sum = 0, turn = std::polar(1.0, -2 * std::numbers::pi * f / audiorate),
                         at = 1;
    for (int i = 0; i < n; ++i) {
        double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        sum += x[i] * w * at;
        at *= turn;
    }
    return std::abs(sum);
}

// The stretch's pitch near f0, in cents from it: the spectrum's peak
// within half a semitone, found by the cent and then between cents from
// the parabola through the peak and its neighbours.
double pitchcents(const double* x, int n, double f0)
{
    std::vector<double> m;
    for (int c = -50; c <= 50; ++c)
        m.push_back(magnitude(x, n, f0 * std::pow(2.0, c / 1200.0)));
    int k = int(std::max_element(m.begin() + 1, m.end() - 1) - m.begin());
    double a = m[size_t(k - 1)], b = m[size_t(k)], c = m[size_t(k + 1)];
    double d = a - 2 * b + c;
    return k - 50 + (d < 0 ? 0.5 * (a - c) / d : 0);
}

// Milliseconds from the key-on to the output's first reaching a tenth of
// the note's peak.
double onsetms(const std::vector<double>& x, int start)
{
    double peak = 0;
    for (int i = start; i < start + onsamples; ++i)
        peak = std::max(peak, std::fabs(x[size_t(i)]));
    for (int i = start; i < start + onsamples; ++i)
        if (std::fabs(x[size_t(i)]) >= 0.1 * peak) return (i - start) * 1000.0 / audiorate;
    return 1e9;
}

double decibels(double v)
{
    return 20 * std::log10(std::max(v, 1e-9));
}

struct verdict {
    double worstcents = 0, medianonset = 0, worstharmonics = 0, medianharmonics = 0, leveldb = 0;
};

verdict compare(const std::string& emulator)
{
    std::vector<note> notes, othernotes;
    std::vector<double> ref = play("nuked", notes), out = play(emulator, othernotes);
    verdict v;
    if (ref.size() != out.size()) {
        ADD_FAILURE() << emulator << " gave " << out.size() << " samples, not " << ref.size();
        return v;
    }
    std::vector<double> onsets, harmonics;
    double refpower = 0, outpower = 0;
    for (const note& n : notes) {
        // The note's body: from 50 ms after the key-on to the release.
        const int from = n.start + audiorate / 20, count = n.start + onsamples - from;
        const double* a = ref.data() + from;
        const double* b = out.data() + from;
        for (int i = 0; i < count; ++i) {
            refpower += a[i] * a[i];
            outpower += b[i] * b[i];
        }
        onsets.push_back(std::fabs(onsetms(out, n.start) - onsetms(ref, n.start)));
        // Below 60 Hz a quarter of a second holds too few periods for a
        // cent's precision.
        if (n.f0 < 60) continue;
        double cents = pitchcents(b, count, n.f0) - pitchcents(a, count, n.f0);
        v.worstcents = std::max(v.worstcents, std::fabs(cents));
        // The first eight harmonics, each against the fundamental; those
        // Nuked gives 40 dB below it or more do not count.
        double a1 = decibels(magnitude(a, count, n.f0)), b1 = decibels(magnitude(b, count, n.f0));
        double sum = 0;
        int counted = 0;
        for (int h = 2; h <= 8 && h * n.f0 < audiorate / 2.0; ++h) {
            double ah = decibels(magnitude(a, count, h * n.f0)) - a1;
            double bh = decibels(magnitude(b, count, h * n.f0)) - b1;
            if (ah < -40) continue;
            sum += (ah - bh) * (ah - bh);
            counted++;
        }
        if (counted) harmonics.push_back(std::sqrt(sum / counted));
    }
    std::sort(onsets.begin(), onsets.end());
    std::sort(harmonics.begin(), harmonics.end());
    v.medianonset = onsets[onsets.size() / 2];
    v.medianharmonics = harmonics.empty() ? 0 : harmonics[harmonics.size() / 2];
    v.worstharmonics = harmonics.empty() ? 0 : harmonics.back();
    v.leveldb = 10 * std::log10(outpower / refpower);
    return v;
}

TEST(OplChoice, EveryEmulatorOfferedKeepsTheDefaultsPitchOnsetsAndSpectrum)
{
    ASSERT_STREQ(oplemulators[0], "nuked");
    for (int i = 1; i < oplemulatorcount; ++i) {
        SCOPED_TRACE(oplemulators[i]);
        verdict v = compare(oplemulators[i]);
        std::printf("%-6s pitch within %.2f cents, onsets %.2f ms apart (median), harmonics "
                    "%.2f dB apart (median; worst %.2f), level %+.2f dB\n",
                    oplemulators[i], v.worstcents, v.medianonset, v.medianharmonics,
                    v.worstharmonics, v.leveldb);
        EXPECT_LE(v.worstcents, 2.0);
        EXPECT_LE(v.medianonset, 1.0);
        EXPECT_LE(v.medianharmonics, 3.0);
        EXPECT_LE(v.worstharmonics, 8.0);
        EXPECT_LE(std::fabs(v.leveldb), 1.5);
    }
}

TEST(OplChoice, NamesOutsideTheListMakeNoChip)
{
    for (int i = 0; i < oplemulatorcount; ++i)
        EXPECT_TRUE(makeopl(oplemulators[i], audiorate)) << oplemulators[i];
    EXPECT_FALSE(makeopl("", audiorate));
    EXPECT_FALSE(makeopl("Nuked", audiorate));
    EXPECT_FALSE(makeopl("adlib", audiorate));
}

} // namespace
