// zuk's command line and the input script it names: the lines before a
// line "--" are the arguments (one a line), run through the machine's
// option table as machinestart() runs them; the rest is an input script,
// parsed as --input's file is, with the options a recording carries.
// The options that print and end the program (-h, --version and every
// --help...) are passed over.
#include <string>
#include <vector>

#include "fuzzmachine.h"
#include "platform/inside/backend.h"
#include "platform/options.h"
#include "platform/script.h"
#include "platform/settings.h"

using namespace zuk;

namespace {

struct refused {};

void throwrefusal()
{
    throw refused{};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    setbadoptionend(throwrefusal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args = {"zuk"};
    std::size_t at = 0;
    bool script = false;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line == "--") {
            script = true;
            break;
        }
        // An argument is a C string: it ends at its first NUL.
        line = line.substr(0, line.find('\0'));
        std::string name = line.substr(0, line.find('='));
        if (name == "-h" || name == "--version" || name.rfind("--help", 0) == 0) continue;
        args.push_back(line);
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // What the options set is put back after each input, so that every
    // input starts from the same machine.
    const machinesettings saved = settings();
    const machineoptions savedoptions = machineconfig();
    {
        fuzz::quietstderr quiet;
        try {
            parseoptions(int(args.size()), argv.data(), {});
        } catch (const refused&) {
        }
    }
    settings() = saved;
    editoptions() = savedoptions;
    resetsettings();
    if (script && at <= text.size()) {
        std::vector<scriptevent> events;
        std::string error;
        if (parsescript(text.substr(at), "fuzz", 0, events, error)) {
            for (const scriptevent& e : events) {
                bool takesvalue = false;
                if (e.what == scriptevent::option && !recordedoption(e.path, takesvalue))
                    __builtin_trap(); // an option the parser let through unchecked
            }
        }
    }
    return 0;
}
