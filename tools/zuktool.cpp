// zuktool: builds, opens and converts every data file of the game.
#include "tools/zuktool.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <string>

#include "zukinstall.h"

namespace {

// Runs the function registered under the first command-line argument, using a shared table that
// static toolcommand constructors fill before main starts.
struct entry {
    const char* summary;
    int (*run)(int argc, char** argv);
};

std::map<std::string, entry>& commands()
{
    // Created on first use, because toolcommand objects in other files may be constructed before
    // this file's own statics.
    static std::map<std::string, entry> table;
    return table;
}

void usage(FILE* out)
{
    std::fprintf(out, "Usage: zuktool COMMAND [ARGS...]\n"
                      "       zuktool COMMAND --help\n"
                      "       zuktool --version\n\nCommands:\n");
    for (const auto& [name, e] : commands()) {
        std::fprintf(out, "  %-16s %s\n", name.c_str(), e.summary);
        // Each subcommand on a line of its own, from the command's own
        // description of its command line.
        tool::commandline::described.clear();
        tool::commandline::describing = true;
        std::string arg0 = name;
        char* args[] = {arg0.data(), nullptr};
        e.run(1, args);
        tool::commandline::describing = false;
        for (const auto& [sub, what] : tool::commandline::described)
            std::fprintf(out, "  %-16s %s\n", (name + " " + sub).c_str(), what.c_str());
    }
    tool::commandline::described.clear();
}

} // namespace

toolcommand::toolcommand(const char* name, const char* summary, int (*run)(int, char**))
{
    // A repeated name replaces the earlier entry. Only the summary pointer is kept, so its text
    // must outlive the table.
    commands()[name] = entry{summary, run};
}

int zuktoolmain(int argc, char** argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("zuktool %s\n", ZUK_VERSION);
        return 0;
    }
    auto it = commands().find(argv[1]);
    if (it == commands().end()) {
        std::fprintf(stderr, "zuktool: unknown command '%s'\n\n", argv[1]);
        usage(stderr);
        return 2;
    }
    // Whatever a command meets (memory running out on a crafted file, a
    // library call that throws) ends it with a message and exit code 1,
    // never with an abort.
    try {
        return it->second.run(argc - 1, argv + 1);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zuktool %s: out of memory\n", argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuktool %s: %s\n", argv[1], e.what());
    } catch (...) {
        std::fprintf(stderr, "zuktool %s: an unexpected error\n", argv[1]);
    }
    std::fflush(stdout);
    return 1;
}
