// The settings written back into a config folder that cannot be made (its
// parent is read-only): the warning names that folder and the reason, not
// the missing folder the write then meets. Root writes into read-only
// folders, so the case runs in a child that has given up root for nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/settings.h"
#include "run.h"

using namespace zuk;

namespace {

class configfoldertest : public hostile::scratch {};

TEST_F(configfoldertest, AFolderThatCannotBeMadeIsTheReasonGiven)
{
    const uid_t nobody = 65534;
    ASSERT_EQ(mkdir(file("config").c_str(), 0755), 0);
    if (geteuid() == 0 && chown(file("config").c_str(), 0, 0) != 0) GTEST_SKIP();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(file("config").c_str(), 0555), 0);
    // Made here, open to the child once it is nobody.
    std::string said = file("said.txt");
    hostile::spit(said, "");
    ASSERT_EQ(chmod(said.c_str(), 0666), 0);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(77);
        if (!std::freopen(said.c_str(), "w", stderr)) _exit(78);
        loadsettings(file("config/zuk/settings.ini"));
        keepsetting("window", "width", "1000");
        bool saved = savesettings();
        std::fflush(stderr);
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 78)
        GTEST_SKIP() << "cannot become nobody here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail";
    std::string out = hostile::slurp(said);
    EXPECT_NE(out.find("the window's place is not remembered: cannot make folder " +
                       file("config/zuk") + ": Permission denied"),
              std::string::npos)
        << out;
    chmod(file("config").c_str(), 0755);
}

} // namespace
