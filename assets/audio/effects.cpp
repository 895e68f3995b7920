// The four sound effects: the ship's shot, the enemy laser, a small
// explosion (a wall breaking, the ship hit) and the bomb's big one.
//
// Each is built from a few oscillators, filtered noise and envelopes, the
// way a sound designer of the time would have shaped them on a sampler.
#include <cmath>
#include <cstdint>

#include "audio.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = effectrate;

// A small deterministic noise source, so every build makes the same bytes.
struct noise {
    uint32_t state;
    explicit noise(uint32_t seed) : state(seed) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// A two-pole resonant low-pass (state-variable form), cutoff in Hz.
struct lowpass {
    double low = 0, band = 0;
    double step(double in, double cutoff, double resonance)
    {
        double f = 2.0 * std::sin(pi * std::fmin(cutoff, rate / 6.0) / rate);
        double q = 1.0 / resonance;
        low += f * band;
        double high = in - low - q * band;
        band += f * high;
        return low;
    }
};

// Exponential sweep from `from` to `to` over the effect's length.
double sweep(double from, double to, double t)
{
    return from * std::pow(to / from, t);
}

std::vector<float> render(double seconds, auto voice)
{
    std::vector<float> out(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < out.size(); i++)
        out[i] = float(voice(double(i) / rate));
    return out;
}

// The ship's gun: a bright square chirp falling fast, a click of noise on
// the attack, over in a sixth of a second.
std::vector<float> shoot()
{
    double phase = 0;
    noise n(7);
    lowpass tone;
    const double length = 0.17;
    return render(length, [&](double t) {
        double u = t / length;
        double f = sweep(1900, 380, std::pow(u, 0.6));
        phase += f / rate;
        double square = (phase - std::floor(phase)) < 0.5 ? 1.0 : -1.0;
        double body = tone.step(square, 5200 - 3800 * u, 1.2) * std::exp(-u * 4.0);
        double click = n.next() * std::exp(-t * 260.0) * 0.8;
        return body + click;
    });
}

// The enemy laser: a sine ringing against a detuned partner, sweeping down
// with a wobble, the classic "pew" of a science-fiction raygun.
std::vector<float> laser()
{
    double p1 = 0, p2 = 0, p3 = 0;
    const double length = 0.32;
    return render(length, [&](double t) {
        double u = t / length;
        double wobble = 1.0 + 0.06 * std::sin(2 * pi * 38 * t);
        double f = sweep(2600, 240, u) * wobble;
        p1 += f / rate;
        p2 += f * 1.503 / rate;
        p3 += f * 0.5 / rate;
        double ring = std::sin(2 * pi * p1) * (0.65 + 0.35 * std::sin(2 * pi * p2));
        double sub = 0.35 * std::sin(2 * pi * p3);
        double env = std::fmin(1.0, t * 400) * std::pow(1.0 - u, 1.4);
        return (ring + sub) * env;
    });
}

// A small explosion: a burst of noise whose filter closes quickly, with a
// low thump under it.
std::vector<float> smallexplosion()
{
    noise n(1234);
    lowpass filter, grit;
    double phase = 0;
    const double length = 0.55;
    return render(length, [&](double t) {
        double u = t / length;
        double cutoff = sweep(5200, 180, std::pow(u, 0.7));
        double rumble = filter.step(n.next(), cutoff, 1.6);
        double crackle = grit.step(n.next() > 0.93 ? 1.0 : 0.0, 3000, 0.8) * std::exp(-u * 6);
        phase += sweep(140, 38, u) / rate;
        double thump = std::sin(2 * pi * phase) * std::exp(-t * 14.0);
        double env = std::fmin(1.0, t * 500) * std::exp(-u * 4.5);
        // A little saturation keeps the body loud against the attack's peak.
        return std::tanh(1.8 * ((rumble * 1.4 + crackle * 0.6) * env + thump * 0.9));
    });
}

// The bomb: a heavy blast, a second burst a moment later, and a long
// rolling tail of filtered noise over a falling sub tone.
std::vector<float> bigexplosion()
{
    noise n(98765);
    lowpass body, tail, second;
    double phase = 0;
    const double length = 1.25;
    return render(length, [&](double t) {
        double u = t / length;
        double blast = body.step(n.next(), sweep(6000, 120, std::pow(u, 0.5)), 1.3) *
                       std::exp(-t * 3.2) * std::fmin(1.0, t * 600);
        double late =
            t > 0.09 ? second.step(n.next(), sweep(3000, 200, u), 2.0) * std::exp(-(t - 0.09) * 7.0)
                     : 0.0;
        double roll = tail.step(n.next(), 260 + 160 * std::sin(2 * pi * 3.1 * t), 3.0) *
                      std::pow(1.0 - u, 2.0) * 0.9;
        phase += sweep(90, 26, u) / rate;
        double sub = std::sin(2 * pi * phase) * std::exp(-t * 4.0);
        return std::tanh(1.6 * (blast * 1.5 + late * 0.9 + roll + sub));
    });
}

} // namespace

std::vector<effect> makeeffects()
{
    return {
        {"expl1", smallexplosion()},
        {"expl2", bigexplosion()},
        {"shoot1", shoot()},
        {"laser1", laser()},
    };
}
