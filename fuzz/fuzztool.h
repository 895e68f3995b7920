// Shared by the targets that run zuktool's commands in process: a scratch
// folder in memory as the current folder, the command's own messages kept
// off the fuzzer's log (ZUK_FUZZ_VERBOSE=1 shows them, for a replay), and
// the exit code. A command that ends with anything but 0, 1 or 2 is a
// finding: an exception or a crash would end the process anyway.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzzmachine.h"
#include "tools/zuktool.h"

namespace fuzz {

// Runs `args` (without the program name) with the scratch folder as the
// current folder.
inline int runtool(std::vector<std::string> args)
{
    static const bool verbose = std::getenv("ZUK_FUZZ_VERBOSE") != nullptr;
    static bool entered = false;
    if (!entered) {
        entered = true;
        if (chdir(scratchfolder().c_str()) != 0) __builtin_trap();
    }
    args.insert(args.begin(), "zuktool");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int saved[2] = {-1, -1};
    if (!verbose) {
        std::fflush(stdout);
        std::fflush(stderr);
        int null = ::open("/dev/null", O_WRONLY);
        for (int fd : {1, 2}) {
            saved[fd - 1] = dup(fd);
            dup2(null, fd);
        }
        ::close(null);
    }
    int rc = zuktoolmain(int(args.size()), argv.data());
    if (!verbose) {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            dup2(saved[fd - 1], fd);
            ::close(saved[fd - 1]);
        }
    }
    if (rc < 0 || rc > 2) __builtin_trap();
    return rc;
}

// Runs one converting command on the input: `zuktool WORDS... IN OUT`.
inline void convert(const std::vector<std::string>& words, const uint8_t* data, size_t size,
                    const char* out)
{
    std::vector<std::string> args = words;
    args.push_back(inputfile(data, size));
    args.push_back(out);
    runtool(args);
    ::unlink(out);
}

} // namespace fuzz
