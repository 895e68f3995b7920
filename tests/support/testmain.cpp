// The main of every test program: an in-process headless machine with no
// audio, then the tests, each starting from the modules' state as it was
// right after start-up (support/reset.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/machine.h"
#include "support/reset.h"

using namespace zuk;

namespace {

class resetbeforeeach : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { resetmodules(); }
};

// A home of the program's own, made fresh and removed at the end: nothing
// the tests or the programs they start read or write (the settings file,
// the screenshot and data folders) is the tester's. ctest runs each test in
// a process of its own, so each test has its own.
std::string ownhome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/zuk-test-home-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("test: cannot make a home of its own");
        std::exit(1);
    }
    namespace fs = std::filesystem;
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},   {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_DATA_DIRS", "/usr/share"}, {"XDG_CONFIG_DIRS", "/etc/xdg"},
    };
    setenv("HOME", pattern.c_str(), 1);
    for (const auto& [name, folder] : folders) {
        fs::create_directories(pattern + folder);
        setenv(name, (pattern + folder).c_str(), 1);
    }
    unsetenv("XDG_PICTURES_DIR");
    return pattern;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string home = ownhome();
    testing::InitGoogleTest(&argc, argv);
    char arg0[] = "test";
    char arg1[] = "--headless";
    char arg2[] = "--no-audio";
    char* args[] = {arg0, arg1, arg2, nullptr};
    machinestart(3, args, "test");
    savemodulestate();
    testing::UnitTest::GetInstance()->listeners().Append(new resetbeforeeach);
    int result = RUN_ALL_TESTS();
    // Only here, in the test program itself: a child that a test forks
    // ends through exit() too, and must not take the home away.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
