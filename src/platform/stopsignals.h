// SIGINT, SIGTERM and SIGHUP: a run that is told to stop ends as if it had ended
// itself, through the exit routines, so that what it writes (--wav,
// --trace, --record) is complete and valid, and the display is given back.
// The exit code is 128 + the signal, as a shell reports a run it killed.
//
// The handler only notes the signal; the machine acts on it at its next
// pump point (every input poll, retrace wait and delay), where the program
// is between two of its own steps. A second signal before then ends the
// process at once, for a program stuck where it never pumps.
#pragma once

namespace zuk {

// Installs the handlers (machinestart does).
void catchstopsignals();

// At a pump point: ends the program when a stop signal has come.
void endonstopsignal();

} // namespace zuk
