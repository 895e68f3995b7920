// The SDL backend's audio device: its callback pulls the mix.
#pragma once

// Opens the default device at the mixer's rate and starts it; false when
// none answers.
bool sdlaudioopen();
void sdlaudioclose();

// True while the machine stands still (paused, or the window unfocused with
// the focus pause on): the device plays silence and the mix waits. Safe
// from the device's thread.
bool sdlstill();
