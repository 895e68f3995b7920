// The game on damaged or crafted data: each run ends in bounded time and
// memory with its message and exit code, and a library whose sound effects
// are repeat loops is played through with the Sound Blaster, shot after
// shot, without stalling.
#include "run.h"

namespace {

const std::string bindir = ZUK_BIN_DIR;

bool havedata()
{
    struct stat st;
    return stat((bindir + "/star.zuk").c_str(), &st) == 0 &&
           stat((bindir + "/quorva.fli").c_str(), &st) == 0;
}

std::string le16(unsigned v)
{
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
std::string block(int type, const std::string& data)
{
    uint32_t n = uint32_t(data.size());
    return std::string{char(type), char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF)} +
           data;
}

class gametest : public hostile::scratch {
  protected:
    void SetUp() override
    {
        if (!havedata()) GTEST_SKIP() << "no game data in " << bindir;
        hostile::scratch::SetUp();
        for (const char* f : {"star.zuk", "quorva.fli", "CT-VOICE.DRV"})
            hostile::spit(file(f), hostile::slurp(bindir + "/" + f));
    }
    hostile::result zuk(const std::string& script, std::vector<std::string> extra = {})
    {
        hostile::spit(file("input.txt"), script);
        std::vector<std::string> args = {
            bindir + "/zuk", "--headless", "--no-mouse", "--seed",         "1",
            "--data",        dir,          "--input",    file("input.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        return hostile::run(args, dir);
    }
};

// Bytes that look like nothing in particular, the same every run.
std::string noise(size_t n)
{
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

TEST_F(gametest, DamagedDataEndsWithItsMessage)
{
    std::string intro = hostile::slurp(file("quorva.fli"));
    // The first three frames of the intro, under a header that counts 720.
    size_t cut = 128;
    for (int frame = 0; frame < 3; frame++)
        cut += uint32_t(uint8_t(intro[cut])) | uint32_t(uint8_t(intro[cut + 1])) << 8 |
               uint32_t(uint8_t(intro[cut + 2])) << 16;
    struct damaged {
        const char* name;
        const char* file;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"an intro cut short after three frames", "quorva.fli", intro.substr(0, cut),
         "Invalid frame header"},
        {"an intro of 64 KiB of noise", "quorva.fli", noise(65536), "Invalid FLI file."},
        {"a library of 64 KiB of noise", "star.zuk", noise(65536), ""},
    };
    for (const auto& c : cases) {
        std::string good = hostile::slurp(file(c.file));
        hostile::spit(file(c.file), c.bytes);
        hostile::result r = zuk("@400 press esc\n");
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_FALSE(r.out.empty()) << c.name;
        EXPECT_LT(r.seconds, 2.0 * hostile::slowdown) << c.name;
        EXPECT_LT(r.maxrsskb, 64 * 1024 + hostile::extramemorykb) << c.name;
        hostile::spit(file(c.file), good);
    }
}

// Inputs named on the command line that are no files: a device never ends
// and a FIFO holds its reader until something writes. Each is refused at
// once with its reason, as zuktool refuses them; a settings file that is
// one is a warning, and nothing is written back into it. A script of more
// lines than the queue is made for is refused before it is parsed.
TEST_F(gametest, OutsideInputsAreRefusedAtOnce)
{
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    hostile::spit(file("input.txt"), "@400 press esc\n");
    std::string many;
    for (int i = 0; i < 250000; i++)
        many += "@1 down a\n";
    hostile::spit(file("many.txt"), many);
    struct inputcase {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {"--input /dev/zero",
         {"--input", "/dev/zero"},
         2,
         "cannot read the input script /dev/zero: not a regular file (a character device)"},
        {"--input FIFO",
         {"--input", file("fifo")},
         2,
         "cannot read the input script " + file("fifo") + ": not a regular file (a FIFO)"},
        {"--config /dev/zero",
         {"--config", "/dev/zero", "--input", file("input.txt"), "--max-ticks", "100"},
         3,
         "/dev/zero: warning: cannot read the settings: not a regular file (a character device); "
         "the defaults are used"},
        {"--config FIFO",
         {"--config", file("fifo"), "--input", file("input.txt"), "--max-ticks", "100"},
         3,
         ": warning: cannot read the settings: not a regular file (a FIFO); the defaults are "
         "used"},
        {"--input of 250,000 lines",
         {"--input", file("many.txt")},
         2,
         "holds 250000 lines; an input script holds at most 200000"},
        {"--data with a star.zuk that is /dev/zero",
         {"--data", file("zero"), "--input", file("input.txt")},
         1,
         "File not found in library"},
    };
    ASSERT_EQ(mkdir(file("zero").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", file("zero/star.zuk").c_str()), 0);
    for (const char* f : {"quorva.fli", "CT-VOICE.DRV"})
        hostile::spit(file("zero/") + f, hostile::slurp(file(f)));
    for (const auto& c : cases) {
        std::vector<std::string> args = {bindir + "/zuk", "--headless", "--no-mouse", "--seed", "1",
                                         "--data",        dir};
        args.insert(args.end(), c.args.begin(), c.args.end());
        hostile::result r = hostile::run(args, dir, {}, 20);
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_LT(r.seconds, 2.0 * hostile::slowdown) << c.name;
        EXPECT_LT(r.maxrsskb, 64 * 1024 + hostile::extramemorykb) << c.name;
    }
    struct stat st;
    ASSERT_EQ(lstat(file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}

TEST_F(gametest, SoundEffectsOfRepeatLoopsDoNotStallThePlay)
{
    // Every sound effect 20 KB of empty repeat loops around one sample.
    std::string loops;
    while (loops.size() < 20000)
        loops += block(6, le16(0xFFFE)) + block(7, {});
    std::string effect = std::string("Creative Voice File\x1A", 20) + le16(26) + le16(0x010A) +
                         le16(0x1129) + block(1, std::string{char(156), 0, char(200)}) + loops +
                         std::string(1, '\0');
    std::vector<std::string> args = {bindir + "/zuktool", "pack", file("star.zuk")};
    std::string list = hostile::run({bindir + "/zuktool", "list", file("star.zuk")}, dir).out;
    std::istringstream in(list);
    ASSERT_EQ(mkdir(file("members").c_str(), 0755), 0);
    for (std::string name, size; in >> name >> size;) {
        std::string lower = name;
        for (char& ch : lower)
            ch = char(std::tolower(uint8_t(ch)));
        std::string path = file("members/" + lower);
        if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".voc") {
            hostile::spit(path, effect);
        } else {
            auto r = hostile::run(
                {bindir + "/zuktool", "extract", file("star.zuk"), name, "-o", path}, dir);
            ASSERT_EQ(r.code, 0) << r.out;
        }
        args.push_back(path);
    }
    ASSERT_EQ(hostile::run(args, dir).code, 0);

    // The Sound Blaster chosen, a play with the fire key held for ten
    // seconds of game time (a shot sound every few frames), then QUIT.
    hostile::result r = zuk("@90 press esc\n"
                            "@110 press f10\n@113 press right\n@116 press right\n@119 press right\n"
                            "@122 press down\n@125 press enter\n"
                            "@140 press f10\n@143 press right\n@146 press down\n@149 press enter\n"
                            "@160 down ctrl\n@860 up ctrl\n@870 press esc\n"
                            "@890 press f10\n@893 press down\n@896 press enter\n",
                            {"--trace", file("trace.jsonl")});
    EXPECT_EQ(r.code, 0) << r.out;
    std::string trace = hostile::slurp(file("trace.jsonl"));
    size_t sounds = 0;
    for (size_t at = trace.find("\"sound\""); at != std::string::npos;
         at = trace.find("\"sound\"", at + 1))
        sounds++;
    EXPECT_GT(sounds, 20u) << "the play made its sounds";
    EXPECT_LT(r.seconds, 5.0 * hostile::slowdown);
    EXPECT_LT(r.maxrsskb, 64 * 1024 + hostile::extramemorykb);
}

} // namespace
