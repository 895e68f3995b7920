// zuktool's commands. Each command group lives in its own file and
// registers its commands with a static `toolcommand`:
//
//   static toolcommand pack("pack", "a library from files", runpack);
//
// run() gets the arguments after the command name (argv[0] is the
// command's name) and returns the exit code.
//
// A command describes its command line with tool::commandline: positionals
// and options bound to variables, their help, checks and subcommands. The
// description is plain data; one unit of the tool (cli.cpp) turns it into a
// CLI11 parser, so that CLI11's heavy templates are compiled once and not
// again for every command file.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The whole tool: the command named by argv[1] run on the rest; the exit
// code. main() is only this, so that the fuzz targets can run command lines
// in process.
int zuktoolmain(int argc, char** argv);

struct toolcommand {
    toolcommand(const char* name, const char* summary, int (*run)(int argc, char** argv));
};

namespace tool {

// One positional or option. Names starting with '-' are options
// ("--password,-p"); others are positionals, taken in the order given.
class arg {
  public:
    arg& required();
    // How many values a list takes: min..max, max -1 for no limit.
    arg& expected(int min, int max);
    arg& expected(int n) { return expected(n, n); }
    // The value must lie in lo..hi (an integer or a number).
    arg& range(double lo, double hi);
    // The help shows the value the variable holds when parsing starts.
    arg& showdefault();
    // How often it was given (after parsing).
    int count() const { return given; }

    enum kind { text, texts, integer, number, flag };
    kind type = text;
    std::string name, help;
    void* target = nullptr;
    bool isrequired = false;
    int expectmin = 0, expectmax = 0; // 0, 0: the type's own
    bool hasrange = false;
    double lo = 0, hi = 0;
    bool isshowdefault = false;
    int given = 0;
};

class commandline {
  public:
    // `name` is what the help calls it: "zuktool map".
    commandline(std::string description, std::string name);
    commandline(const commandline&) = delete;
    commandline& operator=(const commandline&) = delete;

    arg& add(const std::string& name, std::string& value, const std::string& help);
    arg& add(const std::string& name, std::vector<std::string>& values, const std::string& help);
    arg& add(const std::string& name, int& value, const std::string& help);
    arg& add(const std::string& name, double& value, const std::string& help);
    arg& flag(const std::string& name, bool& value, const std::string& help);

    // A subcommand; the reference stays valid as long as this object.
    commandline& subcommand(const std::string& name, const std::string& description);
    // Exactly one subcommand must be given.
    void requiresubcommand() { needsub = true; }
    // Text the help shows after the options.
    void footer(const std::string& text) { foot = text; }
    // Whether this (sub)command was given (after parsing).
    bool parsed() const { return wasparsed; }

    // Parses the command line. Returns -1 when the command should run, or
    // the exit code to return now (0 after --help, 2 after an error, with
    // CLI11's message on standard error).
    int parse(int argc, char** argv);

    // While set, parse() parses nothing: it records the subcommands (name
    // and the first sentence of each description) in `described` and
    // returns 0. zuktool --help runs every command so to list them all.
    static bool describing;
    static std::vector<std::pair<std::string, std::string>> described;

    // Read by the parser.
    std::string description, name, foot;
    bool needsub = false;
    bool wasparsed = false;
    std::vector<std::unique_ptr<arg>> args;
    std::vector<std::unique_ptr<commandline>> subs;

  private:
    arg& push(const std::string& name, void* target, arg::kind type, const std::string& help);
};

} // namespace tool
