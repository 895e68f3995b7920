// zuktool's command lines: the input is a command line, one argument a
// line, run on a folder of small files of every kind (fuzz/toolfiles).
// Arguments are names in that folder: one with a '/' is not run, so no
// command can read or write anything outside it. The folder is laid anew
// for every input.
#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fuzztool.h"

namespace {

std::map<std::string, std::string>& files()
{
    static std::map<std::string, std::string> table;
    return table;
}

void layfolder()
{
    const std::string& dir = fuzz::scratchfolder();
    if (DIR* d = opendir(dir.c_str())) {
        std::vector<std::string> names;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.push_back(e->d_name);
        closedir(d);
        // Names a command made may hold any byte but '/' and 0 (quotes
        // too): removed without a shell.
        for (const std::string& n : names) {
            std::error_code ec;
            std::filesystem::remove_all(dir + "/" + n, ec);
            if (ec) __builtin_trap();
        }
    }
    for (const auto& [name, bytes] : files())
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    std::string from = std::string(ZUK_FUZZ_DIR) + "/toolfiles";
    DIR* d = opendir(from.c_str());
    if (!d) {
        std::fprintf(stderr, "tool_cmdline: no %s\n", from.c_str());
        std::abort();
    }
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(from + "/" + e->d_name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files()[e->d_name] = s.str();
    }
    closedir(d);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    std::string arg;
    for (size_t i = 0; i <= size; i++) {
        if (i == size || data[i] == '\n') {
            args.push_back(arg);
            arg.clear();
            if (args.size() > 16) return 0;
            continue;
        }
        if (data[i] == '/' || data[i] == 0) return 0;
        arg += char(data[i]);
    }
    fuzz::heapcheck balance;
    layfolder();
    fuzz::runtool(args);
    return 0;
}
