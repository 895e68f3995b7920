// The game's cost in a headless run: the committed winning flight (from the
// menu through the whole level, then QUIT), run as its own process, as
// milliseconds of CPU (user + system) per second of virtual time, best of
// the repetitions. Three machines: no sound card (--no-audio), the PC
// speaker (the game's default sound output), and the Sound Blaster with its
// FM music (the SOUND menu's item chosen before the play starts), once with
// each of the FM chip's emulators (the setting audio.opl). The far heap's
// high-water mark of the run (--far-peak) goes beside it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string bindir = ZUK_BIN_DIR;
const std::string route = std::string(ZUK_SOURCE_DIR) + "/tests/assets/winning.txt";

// The route's script, with the Sound Blaster chosen from the menu between
// the end of the intro and the menu's opening for the play.
std::string script(bool soundblaster, uint32_t& lasttick)
{
    std::ifstream in(route);
    std::stringstream out;
    lasttick = 0;
    for (std::string line; std::getline(in, line);) {
        out << line << "\n";
        if (line.size() > 1 && line[0] == '@')
            lasttick = std::max<uint32_t>(lasttick, std::stoul(line.substr(1)));
        if (soundblaster && line.rfind("@450 ", 0) == 0)
            out << "@460 press f10\n@465 press right\n@470 press right\n@475 press right\n"
                   "@480 press down\n@490 press enter\n";
    }
    std::string path = "/tmp/zukbench-route-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << out.str();
    return path;
}

struct runcost {
    double cpuseconds = -1;
    long highwater = -1;
};

runcost runonce(const std::vector<std::string>& args)
{
    std::string err = "/tmp/zukbench-err-" + std::to_string(getpid()) + ".txt";
    pid_t pid = fork();
    if (pid == 0) {
        FILE* e = std::freopen(err.c_str(), "w", stderr);
        FILE* o = std::freopen("/dev/null", "w", stdout);
        (void)e;
        (void)o;
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    runcost r;
    int status = 0;
    struct rusage use {};
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return r;
    r.cpuseconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                   double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    std::ifstream in(err);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find("high-water mark: ");
        if (at != std::string::npos) r.highwater = std::atol(line.c_str() + at + 17);
    }
    std::remove(err.c_str());
    return r;
}

void headless_cost(benchmark::State& state)
{
    // 0 no card, 1 speaker, 2.. the Sound Blaster and FM music on each emulator
    const int machine = int(state.range(0));
    static const char* names[] = {
        "no sound card", "PC speaker", "Sound Blaster + FM music (nuked, the default)",
        "Sound Blaster + FM music (woody)", "Sound Blaster + FM music (mame)"};
    static const char* emulators[] = {"", "", "nuked", "woody", "mame"};
    if (!std::filesystem::exists(bindir + "/zuk") ||
        !std::filesystem::exists(bindir + "/star.zuk") || !std::filesystem::exists(route)) {
        state.SkipWithError("no game, game data or winning route");
        return;
    }
    uint32_t lasttick = 0;
    std::string path = script(machine >= 2, lasttick);
    std::vector<std::string> args = {bindir + "/zuk", "--headless", "--no-mouse", "--seed",  "1",
                                     "--far-peak",    "--data",     bindir,       "--input", path};
    if (machine == 0) args.push_back("--no-audio");
    if (machine >= 2) {
        args.push_back("--set");
        args.push_back(std::string("audio.opl=") + emulators[machine]);
    }
    double best = -1;
    long highwater = -1;
    for (auto _ : state) {
        runcost r = runonce(args);
        if (r.cpuseconds < 0) {
            state.SkipWithError("the run did not end with QUIT");
            break;
        }
        if (best < 0 || r.cpuseconds < best) best = r.cpuseconds;
        highwater = r.highwater;
    }
    std::remove(path.c_str());
    double virtualseconds = lasttick / 70.0;
    state.counters["CPU ms per virtual s"] = best * 1000 / virtualseconds;
    state.counters["virtual s"] = virtualseconds;
    state.counters["far heap high-water bytes"] = double(highwater);
    state.SetLabel(names[machine]);
}
BENCHMARK(headless_cost)
    ->DenseRange(0, 4)
    ->ArgName("machine")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
