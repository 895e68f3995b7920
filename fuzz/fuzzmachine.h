// Shared by the fuzz targets: an in-process headless machine with no tick
// limit, the input as a file in memory for the loaders that read files,
// the program's fatal ends turned into a quiet return so that one run of
// the fuzzer can go on after a loader refused its input, and a check that
// every input gives back all the far memory it took.
//
// A target in this folder follows the pattern:
//
//     extern "C" int LLVMFuzzerInitialize(int*, char***) { fuzz::startmachine(); return 0; }
//     extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
//     {
//         fuzz::heapcheck balance;                    // far heap as it was, at the end
//         const char* path = fuzz::inputfile(data, size);
//         fuzz::guarded([&] { ...the reader on path... });
//         return 0;
//     }
//
// and a folder of seeds in fuzz/corpus/NAME (small files).
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/gfx.h"
#include "platform/machine.h"

using namespace zuk;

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
    // No tick limit: a limit reached inside a reader would end the input
    // there (and every later one), which is the harness failing, not the
    // reader.
    char arg0[] = "fuzz";
    char arg1[] = "--headless";
    char arg2[] = "--max-ticks";
    char arg3[] = "4294967295";
    char arg4[] = "--no-audio";
    char* args[] = {arg0, arg1, arg2, arg3, audio ? nullptr : arg4, nullptr};
    // The machine takes SIGINT and SIGTERM for the game's orderly end; a
    // fuzzer keeps libFuzzer's, so that Ctrl-C stops it with its figures.
    struct sigaction interrupt, terminate;
    sigaction(SIGINT, nullptr, &interrupt);
    sigaction(SIGTERM, nullptr, &terminate);
    machinestart(audio ? 4 : 5, args, "fuzz");
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGTERM, &terminate, nullptr);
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

// The input as a file that lives in memory (a memfd, opened again through
// /proc by the loaders): writing it to a disk cost most of the fuzzer's
// time. One file a process, rewritten for each input.
inline const char* inputfile(const uint8_t* data, size_t size)
{
    static int fd = -1;
    static std::string path;
    if (fd < 0) {
        fd = memfd_create("zukfuzz", MFD_CLOEXEC);
        if (fd < 0) __builtin_trap();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    if (ftruncate(fd, 0) != 0) __builtin_trap();
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) __builtin_trap();
        done += size_t(n);
    }
    return path.c_str();
}

// A folder in memory (tmpfs) of the process's own, for targets that need
// more than one file or a fixed name; removed at exit.
inline const std::string& scratchfolder()
{
    static std::string dir;
    if (dir.empty()) {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        dir = std::string(base) + "/zukfuzz-" + std::to_string(getpid());
        std::string cmd = "mkdir -p '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) __builtin_trap();
        std::atexit([] {
            std::string rm = "rm -rf '" + dir + "'";
            if (std::system(rm.c_str()) != 0) {
            }
        });
    }
    return dir;
}

// Keeps a library's own messages off the fuzzer's log while it lives:
// libmpg123 writes notes on every damaged frame to standard error, which
// grew the audio target's log by gigabytes and took a fifth of its time.
// ZUK_FUZZ_VERBOSE=1 lets them through, for a replay.
struct quietstderr {
    int saved = -1;
    quietstderr()
    {
        static const bool verbose = std::getenv("ZUK_FUZZ_VERBOSE") != nullptr;
        if (verbose) return;
        std::fflush(stderr);
        int null = ::open("/dev/null", O_WRONLY);
        saved = dup(2);
        dup2(null, 2);
        ::close(null);
    }
    quietstderr(const quietstderr&) = delete;
    quietstderr& operator=(const quietstderr&) = delete;
    ~quietstderr()
    {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, 2);
        ::close(saved);
    }
};

// Whatever an input took from the far heap must be back when it is done:
// a block kept is a leak the game would repeat at every play.
struct heapcheck {
    uint32_t before = farcoreleft();
    heapcheck() = default;
    heapcheck(const heapcheck&) = delete;
    heapcheck& operator=(const heapcheck&) = delete;
    ~heapcheck()
    {
        uint32_t after = farcoreleft();
        if (after != before) {
            std::fprintf(stderr, "far heap: %lld bytes not given back\n",
                         static_cast<long long>(before) - static_cast<long long>(after));
            std::abort();
        }
    }
};

} // namespace fuzz
