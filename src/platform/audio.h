// The machine's sound hardware: the PC speaker and the sound card (a voice
// channel and an OPL2 FM chip), mixed into one output stream.
//
// The backends call audiostart() once the options are known, audiosync()
// whenever machine time has moved on (headless: renders the mix up to
// machinemicros(), sample-exact), and audiostop() at exit (closes the device
// and finishes the --wav file).
#pragma once

#include <cstdint>

bool audiostart();
void audiosync();
void audiostop();

// The run-time library's tone calls: the speaker plays a square wave of
// 1,193,181 / (1,193,181 / frequency) Hz from the moment of the call until
// nosound().
void sound(unsigned frequency);
void nosound();
