// The SDL2 backend: a window showing the picture, keyboard and mouse.
#include "platform/backend.h"

bool sdlstart(std::string& error)
{
    error = "the window backend is not built in";
    return false;
}

const machinebackend sdlbackend = headlessbackend;
