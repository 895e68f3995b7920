// zuktool's commands. Each command group lives in its own file and
// registers its commands with a static `toolcommand`:
//
//   static toolcommand pack("pack", "a library from files", runpack);
//
// run() gets the arguments after the command name (argv[0] is the
// command's name) and returns the exit code.
#pragma once

struct toolcommand {
    toolcommand(const char* name, const char* summary, int (*run)(int argc, char** argv));
};
