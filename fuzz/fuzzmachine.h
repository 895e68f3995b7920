// Shared by the fuzz targets: an in-process headless machine, the input
// written to a scratch file for the loaders that read files, and the
// program's fatal ends turned into a quiet return so that one run of the
// fuzzer can go on after a loader refused its input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/gfx.h"
#include "platform/machine.h"

namespace fuzz {

struct fatalend {};

// Runs as the first exit routine: leaves pcexit() before the exit by
// unwinding back to guarded().
inline void leave()
{
    throw fatalend{};
}

inline void startmachine(bool audio = false)
{
    static bool started = false;
    if (started) return;
    started = true;
    char arg0[] = "fuzz";
    char arg1[] = "--headless";
    char arg2[] = "--no-audio";
    char* args[] = {arg0, arg1, audio ? nullptr : arg2, nullptr};
    machinestart(audio ? 2 : 3, args, "fuzz");
    // Every size passes the memory test, so that the loaders' own limits
    // are what refuse the large ones.
    setfarbudget(0xffffffffu);
    vgamode();
    pcatexit(leave);
}

// Runs `statement`; a fatal end inside it comes back here as `false`,
// with the exit routine put back and the graphics mode restored.
template <class F> bool guarded(F&& statement)
{
    try {
        statement();
        return true;
    } catch (const fatalend&) {
        pcatexit(leave);
        vgamode();
        return false;
    }
}

// The input as a file of its own (one a process, used again each run).
inline const char* inputfile(const uint8_t* data, size_t size, const char* suffix = "")
{
    static std::string path;
    static bool registered = false;
    path = "/tmp/zukfuzz-" + std::to_string(getpid()) + suffix;
    if (!registered) {
        registered = true;
        std::atexit([] { std::remove(path.c_str()); });
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path.c_str();
}

} // namespace fuzz
