// The SDL backend's audio device: its callback pulls the mix.
#pragma once

// Opens the default device at the mixer's rate and starts it; false when
// none answers.
bool sdlaudioopen();
void sdlaudioclose();
