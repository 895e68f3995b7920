// The main of every test program: an in-process headless machine with no
// audio, then the tests.
#include <gtest/gtest.h>

#include "platform/machine.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    char arg0[] = "test";
    char arg1[] = "--headless";
    char arg2[] = "--no-audio";
    char* args[] = {arg0, arg1, arg2, nullptr};
    machinestart(3, args, "test");
    return RUN_ALL_TESTS();
}
