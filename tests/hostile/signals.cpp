// A headless run of the game stopped by SIGTERM or SIGINT in the middle of
// a play: it ends through its exit routines with exit code 128 + the
// signal, its WAV file has a header that matches its size, and every line
// of its trace parses.
#include <csignal>
#include <regex>
#include <thread>

#include "formats/bytes.h"
#include "run.h"

using namespace zuk;

namespace {

const std::string bindir = ZUK_BIN_DIR;

uint32_t le32at(const std::string& s, size_t at)
{
    return le32(reinterpret_cast<const uint8_t*>(s.data() + at));
}

class signalstest : public hostile::scratch, public testing::WithParamInterface<int> {};

TEST_P(signalstest, MidPlayLeavesWholeFiles)
{
    const int sig = GetParam();
    const std::string name = sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "SIGTERM";
    struct stat st;
    if (stat((bindir + "/star.zuk").c_str(), &st) != 0) GTEST_SKIP() << "no game data";
    // The intro ended, the first item of PLAY chosen, the fire key held;
    // the last event lies far ahead. Virtual time runs as fast as the
    // machine can, so the trace goes into a FIFO that this test drains
    // slowly: the game keeps pace with the reader, and the signal comes in
    // the middle of the play.
    hostile::spit(file("input.txt"), "@90 press esc\n"
                                     "@110 press f10\n@113 press right\n@116 press down\n"
                                     "@119 press enter\n@130 down ctrl\n"
                                     "@250000 press esc\n");
    ASSERT_EQ(mkfifo(file("trace").c_str(), 0600), 0);
    std::string trace;
    hostile::result r = hostile::run(
        {bindir + "/zuk", "--headless", "--no-mouse", "--seed", "1", "--data", bindir, "--input",
         file("input.txt"), "--trace", file("trace"), "--wav", file("out.wav")},
        dir, [&](pid_t pid) {
            int fd = ::open(file("trace").c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(fd, 0);
            bool signalled = false;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < deadline) {
                char buffer[1024];
                ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) trace.append(buffer, size_t(n));
                // Before the game opens its end, a read finds no writer too.
                if (n == 0 && !trace.empty()) break;
                if (!signalled && trace.find("\"frame\":200,") != std::string::npos) {
                    kill(pid, sig);
                    signalled = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(n > 0 ? 10 : 2));
            }
            ::close(fd);
            if (!signalled) kill(pid, SIGKILL);
        });
    EXPECT_EQ(r.code, 128 + sig) << r.out;
    EXPECT_NE(r.out.find("stopped by " + name), std::string::npos) << r.out;

    std::string wav = hostile::slurp(file("out.wav"));
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32at(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(le32at(wav, 40), wav.size() - 44);
    EXPECT_GT(wav.size(), 44u + 2 * 44100) << "more than a second of sound";

    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the last line is cut";
    const std::regex line(R"(\{("[a-z]+":-?[0-9]+,)*"[a-z]+":-?[0-9]+\})");
    std::istringstream in(trace);
    int frames = 0;
    for (std::string l; std::getline(in, l);) {
        EXPECT_TRUE(std::regex_match(l, line)) << l;
        frames += l.find("\"frame\"") != std::string::npos;
    }
    EXPECT_GT(frames, 200);
    for (const std::string& n : names(dir))
        EXPECT_NE(n.rfind(".zuk", 0), 0u) << "left behind: " << n;
}

INSTANTIATE_TEST_SUITE_P(stop, signalstest, testing::Values(SIGTERM, SIGINT, SIGHUP));

// zuktool stopped in the middle of a set of outputs (the 720 frames of the
// intro, written as temporary files and renamed together at the end):
// nothing of it is left, neither a temporary file nor the folder it made.
class toolsignaltest : public hostile::scratch, public testing::WithParamInterface<int> {};

TEST_P(toolsignaltest, MidDecodeLeavesNothing)
{
    const int sig = GetParam();
    struct stat st;
    if (stat((bindir + "/quorva.fli").c_str(), &st) != 0) GTEST_SKIP() << "no game data";
    bool signalled = false;
    hostile::result r = hostile::run(
        {bindir + "/zuktool", "fli", "decode", bindir + "/quorva.fli", file("frames/intro")}, dir,
        [&](pid_t pid) {
            // As soon as a few frames are written; the decode takes about a
            // second, and a frame a millisecond or two.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (std::chrono::steady_clock::now() < deadline) {
                if (names(file("frames/intro")).size() >= 5) {
                    kill(pid, sig);
                    signalled = true;
                    return;
                }
                int status;
                if (waitpid(pid, &status, WNOHANG | WNOWAIT) == pid) return;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    if (!signalled) GTEST_SKIP() << "the decode ended before the signal: " << r.out;
    EXPECT_EQ(r.signal, sig) << r.out;
    EXPECT_EQ(names(dir), std::vector<std::string>{}) << "the folders it made are gone";
}

INSTANTIATE_TEST_SUITE_P(stop, toolsignaltest, testing::Values(SIGTERM, SIGINT, SIGHUP));

} // namespace
