// The main of the benchmark program: a headless machine with no audio and
// no pacing (--fps 0), so that waits for the display cost nothing, then
// every registered benchmark.
#include <benchmark/benchmark.h>

#include "platform/machine.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    char arg0[] = "zukbench";
    char arg1[] = "--headless";
    char arg2[] = "--no-audio";
    char arg3[] = "--fps";
    char arg4[] = "0";
    char* args[] = {arg0, arg1, arg2, arg3, arg4, nullptr};
    machinestart(5, args, "zukbench");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
