// The keyboard state handler used during a play: which watched keys are
// held at this moment, several at once, kept by our own keyboard interrupt
// handler chained in front of the BIOS's.
#pragma once

#include <cstdint>

inline constexpr int keycount = 35;
// Watched make codes; 0..6 are Up, Down, Left, Right, Esc, Ctrl, Alt.
extern uint16_t keyscan[keycount];
// 1 while the key of keyscan[i] is held, 0 after it is released.
extern int16_t keystate[keycount];

void installkeyboard();
void removekeyboard();
void keyhandler();
