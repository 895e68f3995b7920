// The emulators the mixer's OPL2 chip can be, by the name the setting
// audio.opl takes: "nuked" first (the default, exact to the chip's cycle),
// then cheaper ones whose pitch, onsets and spectrum the tests hold to it.
#pragma once

#include <memory>
#include <string>

class Copl;

namespace zuk {

extern const char* const oplemulators[]; // the emulators' names, the default first
extern const int oplemulatorcount;       // how many names oplemulators holds

// A chip of emulator `name` at `rate`, giving 16-bit stereo frames;
// nullptr for a name not in the list.
std::unique_ptr<Copl> makeopl(const std::string& name, int rate);

} // namespace zuk
