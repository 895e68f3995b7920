// The main of every test program: an in-process headless machine with no
// audio, then the tests, each starting from the modules' state as it was
// right after start-up (support/reset.h).
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "support/reset.h"

namespace {

class resetbeforeeach : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { resetmodules(); }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    char arg0[] = "test";
    char arg1[] = "--headless";
    char arg2[] = "--no-audio";
    char* args[] = {arg0, arg1, arg2, nullptr};
    machinestart(3, args, "test");
    savemodulestate();
    testing::UnitTest::GetInstance()->listeners().Append(new resetbeforeeach);
    return RUN_ALL_TESTS();
}
