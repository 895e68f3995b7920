// The keyboard state handler used during a play: which watched keys are
// held at this moment, several at once, kept by our own keyboard interrupt
// handler chained in front of the BIOS's.
#pragma once

#include <cstdint>

namespace zuk {

inline constexpr int keycount = 35; // keys watched at once: the slots of keyscan and keystate
// Watched make codes; 0..6 are Up, Down, Left, Right, Esc, Ctrl, Alt.
extern uint16_t keyscan[keycount];
// 1 while the key of keyscan[i] is held, 0 after it is released.
extern int16_t keystate[keycount];

// Puts keyhandler on the keyboard interrupt in front of the handler found
// there, and pins the BIOS buffer to the slot at its present head. A second
// call before removekeyboard does nothing.
void installkeyboard();
// Puts the previous handler back and the BIOS buffer's head where it was:
// at most one key typed during the play is then waiting.
void removekeyboard();
// The interrupt handler: updates keystate from the byte in port 60h,
// passes the interrupt on, then pins the buffer's tail again.
void keyhandler();

} // namespace zuk
