// The SDL backend's audio device: its callback pulls the mix.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdlaudio.h"

#include "platform/audio.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/settings.h"

namespace zuk {

namespace {

SDL_AudioDeviceID device;

// 512 samples a buffer by default (11.6 ms): with SDL's own buffer of the
// same size an event is heard 12 to 35 ms after it happened. The settings
// file may ask for another (SDL wants a power of two: the one below).
int buffersamples()
{
    long asked = settingnumber("audio", "buffer").value_or(512);
    int n = 64;
    while (n * 2 <= asked)
        n *= 2;
    return n;
}

int volume = 100; // percent, from the settings file

void callback(void*, Uint8* stream, int len)
{
    if (sdlstill()) {
        // The mix waits with the machine's clock; the anchor of the next
        // buffer puts it on again where it stood.
        std::memset(stream, 0, size_t(len));
        return;
    }
    audiolock();
    uint64_t now = machinemicros();
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    size_t count = static_cast<size_t>(len) / 2;
    audiomix(samples, count);
    if (volume < 100)
        for (size_t i = 0; i < count; ++i)
            samples[i] = int16_t(samples[i] * volume / 100);
    // What happens from now on is placed after the buffer just filled, at
    // its distance in time from now, so short tones keep their length.
    audioanchor(now, audiorendered());
    audiounlock();
}

bool lost;         // the device went away; the default is tried again
uint32_t lastlook; // SDL ticks of the last look at the device
bool lossnoted;
unsigned losefrequency; // tests: every so many looks the device counts as lost
unsigned looks;

// ALSA's library writes its notes straight to standard error when there
// is no sound card (eight lines: no card 0, no default PCM, each step of
// its configuration), past SDL, which then tries the next driver. The
// machine says itself, in one line, that there is no sound: the notes
// are kept off while a device is looked for.
template <class Call> auto quietly(Call call)
{
    std::fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    auto result = call();
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    return result;
}

// Opens the output audio.device names, else (or when it is not there)
// the default one; 0 when none answers.
bool devicenoted;
SDL_AudioDeviceID opendevice()
{
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = audiorate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = uint16_t(buffersamples());
    want.callback = callback;
    std::string named = settingtext("audio", "device");
    if (!named.empty()) {
        SDL_AudioDeviceID d =
            quietly([&] { return SDL_OpenAudioDevice(named.c_str(), 0, &want, &have, 0); });
        if (d) return d;
        if (!devicenoted)
            std::fprintf(stderr, "%s: audio.device: no output '%s' here; the default one plays\n",
                         settings().program.c_str(), named.c_str());
        devicenoted = true;
    }
    return quietly([&] { return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); });
}

void losedevice()
{
    if (device == 0 || lost) return;
    lost = true;
    SDL_CloseAudioDevice(device);
    device = 0;
    audiodevicelost(true);
    if (!lossnoted)
        std::fprintf(stderr, "%s: the audio device is gone; the default one is tried again\n",
                     settings().program.c_str());
    lossnoted = true;
}

} // namespace

void sdlaudioevent(const SDL_Event& e)
{
    if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture && e.adevice.which == device)
        losedevice();
}

// Once a second at most (opening can take a moment): a device that has
// stopped without a word (a sound server restarted) counts as lost, and a
// lost one is looked for again: the output named, else the default
// output whatever it is now.
void sdlaudiowatch()
{
    if (device == 0 && !lost) return;
    uint32_t now = SDL_GetTicks();
    if (now - lastlook < 1000) return;
    lastlook = now;
    ++looks;
    if (device && (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED ||
                   (losefrequency && looks % losefrequency == 0)))
        losedevice();
    else if (lost) {
        SDL_AudioDeviceID reopened = opendevice();
        if (reopened == 0) return;
        audiolock();
        device = reopened;
        lost = false;
        audiodevicelost(false);
        audioanchor(machinemicros(), audiorendered());
        audiounlock();
        SDL_PauseAudioDevice(device, 0);
        std::fprintf(stderr, "%s: audio on the default device again\n", settings().program.c_str());
    }
}

std::vector<std::string> sdlaudiooutputs()
{
    bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!started && quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) return {};
    std::vector<std::string> names;
    int count = quietly([] { return SDL_GetNumAudioDevices(0); });
    for (int i = 0; i < count; i++)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.push_back(name);
    if (!started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

bool sdlaudioopen()
{
    if (quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) return false;
    volume = int(settingnumber("audio", "volume").value_or(100));
    audiogains(int(settingnumber("audio", "music").value_or(100)),
               int(settingnumber("audio", "effects").value_or(100)));
    losefrequency = settings().test.loseaudio;
    device = opendevice();
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audioanchor(machinemicros(), audiorendered());
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void sdlaudioclose()
{
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace zuk
