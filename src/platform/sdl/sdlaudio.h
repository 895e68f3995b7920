// The SDL backend's audio device: its callback pulls the mix.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace zuk {

// Opens the device audio.device names (else the default) at the mixer's rate and starts it; false
// when none answers.
bool sdlaudioopen();
void sdlaudioclose();
// The output devices SDL names (audio.device takes one of them).
std::vector<std::string> sdlaudiooutputs();
// The device's comings and goings: an SDL event (the device removed), and
// a look at it from every pump (a lost device is opened again, the
// default output, without holding the game up).
void sdlaudioevent(const SDL_Event& e);
void sdlaudiowatch();

// True while the machine stands still (paused, or the window unfocused with
// the focus pause on): the device plays silence and the mix waits. Safe
// from the device's thread.
bool sdlstill();

} // namespace zuk
