// Tests: a virtual game controller worked by a script (sdlpadscript.cpp).
#pragma once

namespace zuk {

namespace sdl {

// Reads the script the settings name (none: nothing) and plugs the
// controller in.
void attachvirtualpad();
// At every pump: what the script does by now.
void playscript();
void closevirtualpad();

} // namespace sdl

} // namespace zuk
