// The machine's sound hardware: the PC speaker and the sound card (a voice
// channel and an OPL2 FM chip), mixed into one output stream.
//
// The machine calls audiostart() once the backend is chosen (it opens the
// backend's audio device, if it has one), the backends audiosync() whenever
// machine time has moved on (without a device: renders the mix up to
// machinemicros(), sample-exact), and audiostop() at exit (closes the device
// and finishes the --wav file).
//
// Every source is timestamped with machinemicros(): a change made at machine
// time t is heard from sample t * audiorate / 1,000,000 of the output on
// (plus the fixed latency of a backend's audio device), so a tone of one
// frame lasts one frame. The FM chip's timer runs on the output's sample
// clock, never on the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zuk {

// The mix's sample rate, Hz.
inline constexpr int audiorate = 44100;

// Starts the mixer (false with --no-audio); opens the backend's device.
bool audiostart();
// Renders the mix up to the present machine time (without a device).
void audiosync();
// Closes the device and finishes the --wav file.
void audiostop();
// The sound outputs the window can play on, by name (what audio.device
// takes); none headless.
std::vector<std::string> audiooutputs();

// The run-time library's tone calls: the speaker plays a square wave of
// 1,193,181 / (1,193,181 / frequency) Hz from the moment of the call until
// nosound().
void sound(unsigned frequency);
void nosound();

// ---------------------------------------------------------------- sound card

// True while the mixer runs with a sound card in it: audiostart() succeeded
// (no --no-audio, a device or the headless renderer is there).
bool soundcardpresent();

// The voice channel. A clip is sound already decoded and resampled to
// audiorate, mono: `samples` from the start, and when `loopstart` is below
// samples.size() the stretch from loopstart to the end repeats until the
// channel is stopped. Starting a clip cuts off the one playing.
struct voiceclip {
    std::vector<int16_t> samples;
    size_t loopstart = SIZE_MAX;
};
void voicechannelplay(
    voiceclip clip);     // starts `clip` at its first sample, cutting off the one playing
void voicechannelstop(); // stops the channel at once; silent until the next play
// True while the channel still has sound to play (tests, tools).
bool voicechannelbusy();
// The length in samples of the clip the channel plays (or is about to
// play), without its repeats; 0 when there is none (tests).
size_t voicechannellength();

// The OPL2 chip: a register write (register 00h..FFh, value 00h..FFh), and
// a reset to the power-on state (all registers 0, every voice silent).
void oplwrite(int reg, int value);
void oplreset();
// The chip's user is done with it (the FM driver is removed): what still
// sounds rings out, and once the chip has been silent a quarter of a second
// it is reset. A write before then keeps it as it is.
void oplringout();

// The chip's timer interrupt: `tick` is called from the mixer every
// divisor / 1,193,180 seconds of output (divisor 0 counts as 65,536, as on
// the PC's timer), the first time one period after this call. nullptr stops
// it. The tick runs with the mixer's lock held and may call oplwrite().
void opltimer(void (*tick)(), uint32_t divisor);

// The mixer's lock, as the driver's "interrupts disabled": state that the
// tick shares with the program's thread is touched only under it. Recursive.
void audiolock();
void audiounlock();

// ---------------------------------------------------------------- backends

// Between the mixer and a backend's audio device (machinebackend's
// audioopen): the device's thread calls audiomix() for the next `count`
// samples, holding the lock.
void audiomix(int16_t* out, size_t count);
// The music's (FM chip) and the effects' (voice channel, speaker) share of
// the mix, each in percent; 100 and 100 until set (the window sets them
// from audio.music and audio.effects).
void audiogains(int music, int effects);
// Samples mixed so far.
uint64_t audiorendered();
// The device stopped pulling (unplugged, its server gone): until it is
// back, the mix is rendered in machine time into nowhere. The backend
// calls it with false once a device pulls again (and anchors it).
void audiodevicelost(bool lost);
// Events stamped at machine time `micros` or later are placed from
// `sample` on (the callback calls it after each buffer it fills).
void audioanchor(uint64_t micros, uint64_t sample);

// ---------------------------------------------------------------- tests

// Starts the headless mixer whatever --no-audio says and keeps everything
// rendered from now on in memory (audiocaptured()), in addition to a --wav
// file if one is open. For in-process tests. audiostop() ends it.
void audiocapturestart();
const std::vector<int16_t>& audiocaptured();
// Renders `count` further samples at once, as if machine time had moved on
// by that much (in-process tests that do not move the machine's clock).
void audioadvance(size_t count);

} // namespace zuk
