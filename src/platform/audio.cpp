// The sound hardware. Until the mixer exists the machine is silent.
#include "platform/audio.h"

bool audiostart() { return false; }
void audiosync() {}
void audiostop() {}
void sound(unsigned) {}
void nosound() {}
