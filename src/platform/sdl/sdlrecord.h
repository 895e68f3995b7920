// The SDL backend's logs: the session recorded as an input script
// (--record, replayed with --headless --input) and the tests' log of every
// present (--present-log).
#pragma once

#include <cstdio>
#include <string>

namespace zuk {

namespace sdl {

extern FILE* record;     // null unless recording
extern FILE* presentlog; // tests: "WALLMICROS FRAME" for every present

// Opens the logs the settings ask for, the record with its header; a log
// that cannot be made is reported and left off.
void openlogs();
// Commits the logs (reporting what could not be written) and closes them.
void closelogs();

// One line of the record, stamped by the program's steps.
void recordline(const std::string& line);
// The mouse as the driver has it, when it changed since the last line.
void recordmouse();

} // namespace sdl

} // namespace zuk
