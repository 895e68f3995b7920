// Runs zuk or zuktool as a child process and measures it: exit code (or
// the signal that ended it), what it printed, wall time and peak memory.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"

namespace hostile {

// Sanitizer builds are several times slower and carry shadow memory; the
// limits stay generous enough for them and still catch the faults (which
// cost tens of seconds and gigabytes).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double slowdown = 6;
inline constexpr long extramemorykb = 512 * 1024;
#else
inline constexpr double slowdown = 1;
inline constexpr long extramemorykb = 0;
#endif

struct result {
    int code = -1;   // exit code; -1 when ended by a signal
    int signal = 0;  // the signal that ended it
    std::string out; // standard output and standard error together
    double seconds = 0;
    long maxrsskb = 0;
};

inline std::string slurp(const std::string& path)
{
    return readtext(path);
}

inline void spit(const std::string& path, const std::string& bytes)
{
    writetext(path, bytes);
}

// Starts `args` (args[0] the program) in `cwd`; `during` runs while it
// does, with its process id (to send it a signal). Ends it after `timeout`.
inline result run(std::vector<std::string> args, const std::string& cwd,
                  const std::function<void(pid_t)>& during = {}, int timeout = 120)
{
    std::string log = cwd + "/.run.log";
    auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        int null = ::open("/dev/null", O_RDONLY);
        dup2(null, 0);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        alarm(unsigned(timeout));
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (during) during(pid);
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    result r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.maxrsskb = usage.ru_maxrss;
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = slurp(log);
    ::unlink(log.c_str());
    return r;
}

// A scratch folder of the test's own.
class scratch : public testing::Test {
  protected:
    void SetUp() override
    {
        char name[] = "/tmp/zuk-hostile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::vector<std::string> names(const std::string& folder) const
    {
        std::vector<std::string> out;
        std::string cmd = "ls -A '" + folder + "' > '" + dir + "/.ls' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return out;
        std::istringstream in(slurp(dir + "/.ls"));
        for (std::string line; std::getline(in, line);)
            if (line != ".ls" && line != ".run.log") out.push_back(line);
        return out;
    }
    std::string dir;
};

} // namespace hostile
