// The levelreport program as a modder runs it: it writes the committed
// winning flight again from the good player, its report and loss maps, and
// refuses places it cannot write to before it flies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the built levelreport through a shell in a scratch folder and judges it by its exit code,
// its printed text and the files it leaves. SetUp makes the folder or skips the test, run executes
// one command there and hands back code and text, and TearDown deletes the folder. The tests pin
// down three exit codes: 0 with a script and a report, 1 for a place that cannot be written, 2 for
// unusable arguments. Where a run must be refused, the absence of "Level report" from its output
// shows that it did not fly.
const std::string bindir = ZUK_BIN_DIR;

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class levelreport : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override
    {
        if (!std::filesystem::exists(bindir + "/star.zuk")) GTEST_SKIP() << "no game data";
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        dir = (std::filesystem::temp_directory_path() /
               ("zuk-levelreport-" + std::to_string(getpid())))
                  .string();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped; dir is still empty then and there is nothing to
        // delete.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // Runs levelreport with `args`; its exit code, and what it said.
    int run(const std::string& args, std::string& said) const
    {
        const std::string log = dir + "/said.txt";
        // The cd makes relative paths in `args` land in the scratch folder, and 2>&1 puts error
        // messages in the same log as normal output.
        int status = std::system(("cd '" + dir + "' && '" + bindir + "/levelreport' --data '" +
                                  bindir + "' " + args + " >'" + log + "' 2>&1")
                                     .c_str());
        said = slurp(log);
        // A shell ended by a signal gives -1, which matches none of the codes the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(levelreport, TheGoodFlightOfSeedOneIsTheCommittedWinningFlight)
{
    std::string said;
    ASSERT_EQ(run("--out report --seeds 1 --script 1 flight.txt", said), 0) << said;
    EXPECT_EQ(slurp(dir + "/flight.txt"),
              slurp(std::string(ZUK_SOURCE_DIR) + "/tests/assets/winning.txt"))
        << "remake tests/assets/winning.txt with the line in docs/modding.md";
    EXPECT_NE(said.find("finished"), std::string::npos) << said;
    const std::string report = slurp(dir + "/report/report.txt");
    EXPECT_NE(report.find("good"), std::string::npos) << report;
    EXPECT_NE(said.find(report), std::string::npos) << "report.txt holds what was printed";
    for (const char* who : {"idle", "novice", "good"})
        EXPECT_GT(std::filesystem::file_size(dir + "/report/lossmap-" + std::string(who) + ".png"),
                  1000u)
            << who;
}

TEST_F(levelreport, PlacesItCannotWriteToAreRefusedBeforeItFlies)
{
    // A plain file stands where a folder is wanted, and a folder where a script file is wanted.
    std::ofstream(dir + "/afile") << "x";
    std::filesystem::create_directory(dir + "/afolder");
    struct {
        std::string args, message;
    } cases[] = {
        {"--out afile/report", "cannot make the folder"},
        {"--out afile", "cannot make the folder"},
        {"--out report --script 1 nosuchfolder/flight.txt", "cannot write"},
        {"--out report --script 1 afolder", "cannot write"},
    };
    for (const auto& c : cases) {
        std::string said;
        EXPECT_EQ(run(c.args, said), 1) << c.args << "\n" << said;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.args << "\n" << said;
        EXPECT_EQ(said.find("Level report"), std::string::npos) << c.args << ": it flew";
    }
    // A refusal must leave no trace: no parent folder made for the script, and the file in the way
    // unchanged.
    EXPECT_FALSE(std::filesystem::exists(dir + "/nosuchfolder"));
    EXPECT_EQ(slurp(dir + "/afile"), "x");
}

TEST_F(levelreport, CountsAndSeedsThatAreNotPlainNumbersAreUsageErrors)
{
    // The list covers a negative, a zero, trailing letters, the largest 32-bit int and a missing
    // value.
    for (const char* args : {"--first -3", "--seeds 0", "--seeds 20x", "--first 2147483647",
                             "--script -1 flight.txt", "--seeds"}) {
        std::string said;
        EXPECT_EQ(run(args, said), 2) << args << "\n" << said;
        EXPECT_NE(said.find("usage:"), std::string::npos) << args << "\n" << said;
        EXPECT_EQ(said.find("Level report"), std::string::npos) << args << ": it flew";
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/flight.txt"));
}

} // namespace
