// The SDL2 backend: a window, its input and an audio device (sdlaudio.h). Only the
// start-up layer that hands the backends to the machine includes this.
#pragma once

#include <string>

#include "platform/inside/backend.h"

namespace zuk {

extern const machinebackend sdlbackend;
// Brings the SDL video up; false (with the reason) when no display answers.
bool sdlstart(std::string& error);

} // namespace zuk
