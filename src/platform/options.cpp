// The parser that runs every program's command line through the knob
// table's spellings (knobs.cpp) and the program's own rows: --help and
// the manual list them from the rows.
#include "platform/options.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "zukinstall.h"

namespace zuk {

namespace {

std::span<const programoption> programrows;
std::string current; // the option being applied, for optionnumber()'s message

// "sharp, nearest or integer" from "sharp|nearest|integer".
std::string spoken(const char* choices)
{
    std::string words = choices, out;
    size_t last = words.rfind('|');
    for (size_t i = 0; i < words.size(); ++i)
        out += words[i] != '|' ? std::string(1, words[i]) : i == last ? " or " : ", ";
    return out;
}

// A machine option, as the knob table spells it: a knob with a key is set
// as --set would set it, the others take the value as it is.
void applyknob(const std::string& v)
{
    for (const knob& k : knobtable())
        for (const knoboption& o : k.options) {
            if (!o.name || current != o.name) continue;
            if (!k.section) {
                k.apply(v);
                return;
            }
            std::string value = o.argument ? v : o.value, why;
            if (setsetting(k, value, why)) return;
            if (k.type == settingtype::choice) why = "'" + value + "' is not " + spoken(k.choices);
            badoption("option '" + current + "': " + why);
        }
}

// The machine's rows as the program's are: one a spelling, in the table's order.
const std::vector<programoption>& machinerows()
{
    static const std::vector<programoption> rows = [] {
        std::vector<programoption> spelled;
        for (const knob& k : knobtable())
            for (const knoboption& o : k.options)
                if (o.name) spelled.push_back({o.name, o.argument, o.help, applyknob});
        return spelled;
    }();
    return rows;
}

// What --help says after the options and the program's own text: the
// window's keys, which the machine handles for every program.
const char* const helpfooter = "\n"
                               "Keys in the window:\n"
                               "  F11                   fullscreen on and off\n"
                               "  F12                   screenshot (the path is printed)\n"
                               "  Pause                 stop until the next key\n";

const programoption* findoption(const std::string& name)
{
    for (const programoption& o : machinerows())
        if (name == o.name) return &o;
    for (const programoption& o : programrows)
        if (name == o.name) return &o;
    return nullptr;
}

// The manual's roff: a leading dash or backslash would be taken as markup.
std::string roff(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '-' || *p == '\\') out += '\\';
        out += *p;
    }
    return out;
}

// A row's help may say PROGRAM where the program's own name belongs (the
// machine's rows serve every program built on it), SETTINGSOF where the
// name of the program whose settings file it reads does.
std::string helpfor(const programoption& o)
{
    std::string text = o.help;
    for (size_t at; (at = text.find("SETTINGSOF")) != std::string::npos;)
        text.replace(at, 10,
                     settings().settingsof.empty() ? settings().program : settings().settingsof);
    for (size_t at; (at = text.find("PROGRAM")) != std::string::npos;)
        text.replace(at, 7, settings().program);
    return text;
}

void listrow(std::FILE* out, const programoption& o, bool manual)
{
    if (!o.help) return;
    std::string left = o.name;
    if (o.argument) left += std::string(" ") + o.argument;
    if (!manual) {
        std::fprintf(out, "  %-21s %s\n", left.c_str(), helpfor(o).c_str());
        return;
    }
    std::fprintf(out, ".TP\n\\fB%s\\fR", roff(o.name).c_str());
    if (o.argument) std::fprintf(out, " \\fI%s\\fR", roff(o.argument).c_str());
    std::fprintf(out, "\n%s\n", roff(helpfor(o).c_str()).c_str());
}

} // namespace

machinesettings& settings()
{
    // Before machinestart() names the program, messages carry the name it
    // was started by.
    static machinesettings s = [] {
        machinesettings named;
        named.program = named.title = program_invocation_short_name;
        return named;
    }();
    return s;
}

const machineoptions& machineconfig()
{
    runsettings& run = settings().run;
    run.wavpath = run.wavfile.empty() ? nullptr : run.wavfile.c_str();
    return run;
}

machineoptions& editoptions()
{
    return settings().run;
}

std::span<const programoption> machineoptiontable()
{
    return machinerows();
}

bool readnumber(const std::string& s, unsigned long long max, unsigned long long& value)
{
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno || *end || v > max) return false;
    value = v;
    return true;
}

std::string startpath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || settings().startdir.empty()) return path;
    return settings().startdir + "/" + path;
}

namespace {
void (*badoptionend)() = nullptr;
}

void setbadoptionend(void (*end)())
{
    badoptionend = end;
}

[[noreturn]] void badoption(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), message.c_str());
    std::fprintf(stderr, "Try '%s --help'.\n", settings().program.c_str());
    std::fflush(stderr);
    if (badoptionend) badoptionend();
    std::exit(2);
}

unsigned long long optionnumber(const std::string& value, unsigned long long max)
{
    unsigned long long n = 0;
    if (!readnumber(value, max, n))
        badoption("option '" + current + "': '" + value + "' is not a number in 0.." +
                  std::to_string(max));
    return n;
}

void listoptions(std::FILE* out, bool manual)
{
    for (const programoption& o : machinerows())
        listrow(out, o, manual);
    for (const programoption& o : programrows)
        listrow(out, o, manual);
    if (manual) return;
    if (!settings().helptext.empty()) std::fprintf(out, "\n%s", settings().helptext.c_str());
    std::fputs(helpfooter, out);
    if (!settings().helpfooter.empty()) std::fprintf(out, "\n%s", settings().helpfooter.c_str());
}

// Options are applied in the order given, each as soon as it is read, so
// that a later one overrides an earlier one and --help ends the parse.
void parseoptions(int argc, char** argv, std::span<const programoption> rows)
{
    programrows = rows;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlinevalue = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlinevalue = true;
        }
        const programoption* o = findoption(arg);
        if (!o) badoption("unknown option '" + std::string(argv[i]) + "'");
        current = arg;
        if (!o->argument) {
            // --help=anything still shows the help.
            if (inlinevalue && arg != "--help") badoption("option '" + arg + "' takes no value");
            value.clear();
        } else if (!inlinevalue) {
            if (i + 1 >= argc) badoption("option '" + arg + "' needs a value");
            value = argv[++i];
        }
        o->apply(value);
    }
}

} // namespace zuk
