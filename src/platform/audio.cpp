// The mixer: PC speaker, voice channel and OPL2 chip summed into one mono
// stream at audiorate. Without an audio device (a headless run) it is
// rendered in machine time, into the --wav file; a backend's device pulls it
// from its own thread.
#include "platform/audio.h"

#include <adplug/emuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "formats/wavfile.h"
#include "host/safefile.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/oplchoice.h"
#include "platform/settings.h"

namespace zuk {

namespace {

constexpr uint64_t pitclock = 1193180; // the timer's input clock, Hz
constexpr uint32_t speakerclock = 1193181;

// Levels, as fractions of full scale: the effects sit clearly above the
// music (the game's song at about -26 dBFS RMS, its quietest effect, the
// shot, at -19 and the explosions at -12), and the sum passes a soft knee
// instead of clipping.
constexpr float speakerlevel = 0.16f;
constexpr float voicelevel = 0.62f;
constexpr float musiclevel = 0.50f;
// The player's share of each (audio.music and audio.effects, in the
// window): the FM chip's music, and the effects (voice channel, speaker).
float musicgain = 1.0f, effectsgain = 1.0f;
constexpr float knee = 0.85f;

// Above the knee the level bends smoothly towards full scale, never past.
float limit(float v)
{
    float a = std::fabs(v);
    if (a <= knee) return v;
    float bent = knee + (1 - knee) * std::tanh((a - knee) / (1 - knee));
    return v < 0 ? -bent : bent;
}

struct event {
    uint64_t at;
    enum { speakeron, speakeroff, voiceplay, voicestop } kind;
    uint32_t divisor;
    std::shared_ptr<voiceclip> clip;
};

std::recursive_mutex mixlock;
bool running;
bool realtime;         // a device pulls the mix: events are placed by its clock
bool orphaned;         // the device was lost: the mix goes on in machine time
uint64_t rendered;     // samples mixed since the start
uint64_t anchorsample; // with a device: the sample that anchormicros maps to
uint64_t anchormicros;
std::deque<event> events;

// Speaker: a square wave whose phase runs in units of 1/speakerclock of a
// second times audiorate, so that any divisor's period is exact.
uint32_t speakerdivisor; // 0: off
uint64_t speakerphase;

std::shared_ptr<voiceclip> clip;
size_t clippos;

// The FM chip exists only while it has something to play: it is made, in
// its power-on state, at the first register write after a reset, and
// dropped at the reset. Emulating it costs about a hundredth of a core
// whether it sounds or not, and most of the time no song is loaded.
std::unique_ptr<Copl> chip;
std::string chipemulator = "nuked"; // the setting audio.opl, read at the start
std::vector<int16_t> chipbuffer;
bool chipringout;   // its user is gone: dropped once it has fallen silent
uint32_t chipquiet; // samples since it last sounded above its last bit
void (*timertick)();
uint64_t timerperiod; // in units of 1 / (audiorate * pitclock) s
uint64_t timernext;   // the next tick, same units, absolute

safefile wavout; // the --wav file, put in place whole when the run ends
FILE* wavfile;
uint32_t wavsamples;
bool capturing;
bool inmix; // a timer tick runs inside the render: no nested render
std::vector<int16_t> capture;
bool warned;

uint64_t samplefor(uint64_t micros)
{
    if (realtime) {
        if (micros < anchormicros) return anchorsample;
        return anchorsample + (micros - anchormicros) * audiorate / 1000000;
    }
    return micros * audiorate / 1000000;
}

// The mix is mono.
void writewavheader(FILE* f, uint32_t samples)
{
    std::vector<uint8_t> header = wavheader(audiorate, 1, samples);
    std::fwrite(header.data(), 1, header.size(), f);
}

void apply(event& e)
{
    switch (e.kind) {
    case event::speakeron:
        if (speakerdivisor == 0) speakerphase = 0;
        speakerdivisor = e.divisor;
        speakerphase %= uint64_t(speakerdivisor) * audiorate;
        break;
    case event::speakeroff:
        speakerdivisor = 0;
        break;
    case event::voiceplay:
        clip = std::move(e.clip);
        clippos = 0;
        break;
    case event::voicestop:
        clip.reset();
        break;
    }
}

// std::lround's rounding (halves away from zero) without its library call,
// which cost as much as the rest of the mix: a float plus one half is exact
// in a double, so truncating it rounds exactly as lround does.
int roundtoint(float f)
{
    double d = f;
    return d >= 0 ? static_cast<int>(d + 0.5) : -static_cast<int>(0.5 - d);
}

// Mixes `count` samples from `rendered` on into out, with no event or
// timer tick falling inside them.
void mixstretch(int16_t* out, size_t count)
{
    if (chip) {
        chipbuffer.resize(count * 2);
        chip->update(chipbuffer.data(), static_cast<int>(count));
        if (chipringout) {
            // A released voice leaves a toggle of one step at most, below
            // the mix's last bit: that counts as silence.
            bool sounds = std::any_of(chipbuffer.begin(), chipbuffer.end(),
                                      [](int16_t v) { return v > 1 || v < -1; });
            chipquiet = sounds ? 0 : chipquiet + static_cast<uint32_t>(count);
        }
    }
    uint64_t period = uint64_t(speakerdivisor) * audiorate; // phase units a cycle
    for (size_t i = 0; i < count; i++) {
        float v = 0;
        if (speakerdivisor) {
            v += (speakerphase < period / 2 ? speakerlevel : -speakerlevel) * effectsgain;
            speakerphase += speakerclock;
            if (speakerphase >= period) speakerphase -= period;
        }
        if (clip) {
            if (clippos >= clip->samples.size() && clip->loopstart < clip->samples.size())
                clippos = clip->loopstart;
            if (clippos < clip->samples.size())
                v += clip->samples[clippos++] * (voicelevel / 32768.0f) * effectsgain;
            else
                clip.reset();
        }
        if (chip)
            v += (chipbuffer[i * 2] + chipbuffer[i * 2 + 1]) * (musiclevel / 65536.0f) * musicgain;
        int s = roundtoint(limit(v) * 32767.0f);
        out[i] = static_cast<int16_t>(std::clamp(s, -32768, 32767));
    }
}

} // namespace

void audiogains(int music, int effects)
{
    std::lock_guard g(mixlock);
    musicgain = float(std::clamp(music, 0, 100)) / 100.0f;
    effectsgain = float(std::clamp(effects, 0, 100)) / 100.0f;
}

// Mixes the next `count` samples into out. Called with the lock held.
void audiomix(int16_t* out, size_t count)
{
    while (count > 0) {
        while (!events.empty() && events.front().at <= rendered) {
            apply(events.front());
            events.pop_front();
        }
        if (timertick && timernext <= rendered * pitclock) {
            inmix = true;
            timertick();
            inmix = false;
            timernext += timerperiod;
            continue;
        }
        uint64_t end = rendered + count;
        if (!events.empty()) end = std::min(end, events.front().at);
        if (timertick) end = std::min(end, (timernext + pitclock - 1) / pitclock);
        size_t n = static_cast<size_t>(end - rendered);
        mixstretch(out, n);
        if (capturing) capture.insert(capture.end(), out, out + n);
        if (chipringout && chipquiet >= audiorate / 4) {
            chip.reset();
            chipringout = false;
        }
        out += n;
        count -= n;
        rendered = end;
    }
}

void audiodevicelost(bool lost)
{
    std::lock_guard g(mixlock);
    if (lost && !orphaned) {
        // From here the mix is rendered as machine time passes, on from
        // where the device left it, so that songs end and restart on time.
        anchormicros = machinemicros();
        anchorsample = rendered;
    }
    orphaned = lost;
}

void audioanchor(uint64_t micros, uint64_t sample)
{
    anchormicros = micros;
    anchorsample = sample;
}

uint64_t audiorendered()
{
    return rendered;
}

namespace {

void startmixer(bool rt)
{
    running = true;
    realtime = rt;
    rendered = samplefor(machinemicros());
    events.clear();
    speakerdivisor = 0;
    clip.reset();
    chip.reset();
    chipringout = false;
    timertick = nullptr;
}

// Without a device: renders the mix up to the present machine time.
void catchup()
{
    uint64_t target = samplefor(machinemicros());
    if (!running || (realtime && !orphaned) || inmix || target <= rendered) return;
    int16_t block[1024];
    while (rendered < target) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(target - rendered, 1024));
        audiomix(block, n);
        if (wavfile) {
            std::fwrite(block, 2, n, wavfile); // little-endian host
            wavsamples += static_cast<uint32_t>(n);
        }
    }
}

void post(event e)
{
    std::lock_guard g(mixlock);
    if (!running) return;
    catchup();
    e.at = std::max(samplefor(machinemicros()), rendered);
    // Events keep their order: one stamped before a later one never
    // overtakes it, even when the callback's anchor has moved.
    if (!events.empty()) e.at = std::max(e.at, events.back().at);
    // A device that has stopped pulling leaves events waiting: past a
    // second's worth of frames the oldest take effect at once.
    while (events.size() >= 256) {
        apply(events.front());
        events.pop_front();
    }
    events.push_back(std::move(e));
}

} // namespace

bool audiostart()
{
    const machineoptions& opts = machineconfig();
    if (opts.noaudio) return false;
    std::lock_guard g(mixlock);
    chipemulator = settingtext("audio", "opl");
    const machinebackend& backend = currentbackend();
    if (!backend.audioopen) {
        startmixer(false);
        if (opts.wavpath) {
            std::string error;
            if (!wavout.open(opts.wavpath, error)) {
                std::fprintf(stderr, "%s: rendering without a wav file\n", error.c_str());
            } else {
                wavfile = wavout.stream();
                // A pipe cannot have its header patched at the end: it
                // gets the longest length, as streamed WAV files do.
                writewavheader(wavfile, wavout.seekable() ? 0 : 0x7FFFFFEDu);
                // The file covers machine time from 0 on.
                for (uint64_t i = 0; i < rendered; i++)
                    std::fwrite("\0\0", 1, 2, wavfile);
                wavsamples = static_cast<uint32_t>(rendered);
            }
        }
        return true;
    }
    startmixer(true);
    if (!backend.audioopen()) {
        // No device to play through: the sound card is still there for the
        // game (choosing the Sound Blaster must not end it), and the mix is
        // rendered in machine time into nowhere, as in a headless run, so
        // songs still end and restart on time.
        if (!warned) std::fprintf(stderr, "no audio device: the game runs without sound\n");
        warned = true;
        startmixer(false);
    }
    return true;
}

void audiosync()
{
    std::lock_guard g(mixlock);
    catchup();
}

void audiostop()
{
    if (realtime && running && currentbackend().audioclose) currentbackend().audioclose();
    std::lock_guard g(mixlock);
    catchup();
    if (wavfile) {
        if (wavout.seekable()) {
            std::fseek(wavfile, 0, SEEK_SET);
            writewavheader(wavfile, wavsamples);
        }
        std::string error;
        if (!wavout.commit(error)) std::fprintf(stderr, "%s\n", error.c_str());
        wavfile = nullptr;
    }
    running = false;
    capturing = false;
    capture.clear();
    chip.reset();
    clip.reset();
    events.clear();
    timertick = nullptr;
    speakerdivisor = 0;
}

void sound(unsigned frequency)
{
    if (frequency == 0) return; // a divide by zero on the PC; nothing here
    uint32_t divisor = speakerclock / frequency;
    if (divisor == 0) divisor = 1;
    if (divisor > 65535) divisor = 65535; // the timer's counter is 16 bits wide
    post({0, event::speakeron, divisor, nullptr});
}

void nosound()
{
    post({0, event::speakeroff, 0, nullptr});
}

bool soundcardpresent()
{
    std::lock_guard g(mixlock);
    return running;
}

void voicechannelplay(voiceclip c)
{
    post({0, event::voiceplay, 0, std::make_shared<voiceclip>(std::move(c))});
}

void voicechannelstop()
{
    post({0, event::voicestop, 0, nullptr});
}

bool voicechannelbusy()
{
    std::lock_guard g(mixlock);
    audiosync();
    for (const event& e : events)
        if (e.kind == event::voiceplay) return true;
    return clip && (clippos < clip->samples.size() || clip->loopstart < clip->samples.size());
}

size_t voicechannellength()
{
    std::lock_guard g(mixlock);
    audiosync();
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
        if (e->kind == event::voicestop) return 0;
        if (e->kind == event::voiceplay) return e->clip->samples.size();
    }
    return clip ? clip->samples.size() : 0;
}

// Nuked OPL3 follows the chip cycle by cycle (at 49,716 Hz, resampled):
// about 12 ms of a core a second of music. Woody's (DOSBox's OPL core)
// and MAME's compute each sample from tables, at a tenth of that; both
// keep the pitch within a cent or two, the onsets and the spectrum of
// Nuked's (tests/sound/oplchoice.cpp).
const char* const oplemulators[] = {"nuked", "woody", "mame"};
const int oplemulatorcount = 3;

std::unique_ptr<Copl> makeopl(const std::string& name, int rate)
{
    if (name == "nuked") return std::make_unique<CNemuopl>(rate);
    if (name == "woody") return std::make_unique<CWemuopl>(rate, true, true);
    if (name == "mame") return std::make_unique<CEmuopl>(rate, true, true);
    return nullptr;
}

void oplwrite(int reg, int value)
{
    std::lock_guard g(mixlock);
    catchup();
    if (!running) return;
    if (!chip) {
        chip = makeopl(chipemulator, audiorate);
        if (!chip) chip = makeopl(oplemulators[0], audiorate);
        chip->init();
    }
    chipringout = false;
    chip->write(reg & 0xFF, value & 0xFF);
}

void oplreset()
{
    std::lock_guard g(mixlock);
    catchup();
    chip.reset();
    chipringout = false;
}

void oplringout()
{
    std::lock_guard g(mixlock);
    catchup();
    chipringout = chip != nullptr;
    chipquiet = 0;
}

void opltimer(void (*tick)(), uint32_t divisor)
{
    std::lock_guard g(mixlock);
    catchup();
    timertick = running ? tick : nullptr;
    timerperiod = uint64_t(divisor ? divisor : 65536) * audiorate;
    timernext = rendered * pitclock + timerperiod;
}

void audiolock()
{
    mixlock.lock();
}
void audiounlock()
{
    mixlock.unlock();
}

void audiocapturestart()
{
    std::lock_guard g(mixlock);
    if (!running) startmixer(false);
    capture.clear();
    capturing = true;
}

const std::vector<int16_t>& audiocaptured()
{
    std::lock_guard g(mixlock);
    catchup();
    return capture;
}

void audioadvance(size_t count)
{
    std::lock_guard g(mixlock);
    if (!running || realtime) return;
    catchup();
    std::vector<int16_t> block(count);
    audiomix(block.data(), count);
    if (wavfile) {
        std::fwrite(block.data(), 2, count, wavfile);
        wavsamples += static_cast<uint32_t>(count);
    }
}

std::vector<std::string> audiooutputs()
{
    const machinebackend& backend = currentbackend();
    return backend.audiooutputs ? backend.audiooutputs() : std::vector<std::string>{};
}

} // namespace zuk
