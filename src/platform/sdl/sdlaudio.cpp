// The SDL backend's audio device: its callback pulls the mix.
#include <SDL.h>

#include "platform/sdl/sdlaudio.h"

#include "platform/audio.h"
#include "platform/machine.h"

namespace {

SDL_AudioDeviceID device;

// 512 samples a buffer (11.6 ms): with SDL's own buffer of the same size an
// event is heard 12 to 35 ms after it happened.
constexpr int buffersamples = 512;

void callback(void*, Uint8* stream, int len)
{
    audiolock();
    uint64_t now = machinemicros();
    audiomix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 2);
    // What happens from now on is placed after the buffer just filled, at
    // its distance in time from now, so short tones keep their length.
    audioanchor(now, audiorendered());
    audiounlock();
}

} // namespace

bool sdlaudioopen()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = audiorate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = buffersamples;
    want.callback = callback;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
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
