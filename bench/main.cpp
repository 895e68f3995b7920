// The main of the benchmark program: a headless machine with no audio and
// no pacing (--fps 0), so that waits for the display cost nothing, then
// every registered benchmark.
#include <benchmark/benchmark.h>

#include "platform/machine.h"

using namespace zuk;

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    char arg0[] = "zukbench";
    char arg1[] = "--headless";
    char arg2[] = "--no-audio";
    char arg3[] = "--fps";
    char arg4[] = "0";
    // Every played frame and FLI chunk is a display tick of virtual time:
    // the whole run may take far more than the hour a headless run stops at.
    char arg5[] = "--max-ticks";
    char arg6[] = "2000000000";
    char* args[] = {arg0, arg1, arg2, arg3, arg4, arg5, arg6, nullptr};
    machinestart(7, args, "zukbench");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
