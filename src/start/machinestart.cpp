// The toolkit's start-up: the machine brought up on the backends this
// build links. The machine itself names no backend, so that a program (or
// a test) that never opens a window need not carry SDL's code.
#include <cerrno> // program_invocation_short_name

#include "platform/headless/headless.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/sdl/sdl.h"

namespace zuk {

void machinestart(int argc, char** argv, const programinfo& program)
{
    machineboot(argc, argv, program, {&headlessbackend, &sdlbackend, sdlstart});
}

void machinestart(int argc, char** argv, const char* program)
{
    const char* name = program ? program : program_invocation_short_name;
    machinestart(argc, argv, programinfo{name, name});
}

} // namespace zuk
