// Whole headless runs of the probe program: options, scripts and their
// errors, the ends of a run (exit codes 2 and 3) and the screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "formats/pngfile.h"
#include "support/files.h"

using namespace zuk;

namespace {

// What one run of the probe left behind. The code stays -1 unless the command exited by itself,
// and no test expects -1, so a run that never got a status cannot pass.
struct run {
    int code = -1;
    std::string out, err;
};

// The process id keeps test processes that run side by side out of each other's files. Within one
// process the same name gives the same path again, so a second file of that name replaces the
// first.
std::string scratch(const std::string& name)
{
    return testing::TempDir() + "zukplatform-" + std::to_string(getpid()) + "-" + name;
}

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is handed to a run. Binary mode keeps line ends as written. The caller removes the
// file.
std::string writefile(const std::string& name, const std::string& text)
{
    std::string path = scratch(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Runs the program through the shell and waits for its end. The arguments go in unquoted, so one
// string can carry several options, and a path in them must hold no spaces. If the change to cwd
// fails, the program is not started and the shell's own failure becomes the code.
run probe(const std::string& args, const std::string& cwd = ".")
{
    std::string out = scratch("out"), err = scratch("err");
    std::string command = "cd " + cwd + " && " + std::string(ZUK_BIN_DIR) +
                          "/windowprobe --headless --no-audio " + args + " >" + out + " 2>" + err;
    int status = std::system(command.c_str());
    run r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readtext(out);
    r.err = readtext(err);
    // Every call uses the same two names, so they are read and removed before the next run; two
    // calls must not overlap in one process.
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

TEST(headlessrun, badscriptsarerefusedbeforeanythingstarts)
{
    struct bad {
        const char* script;
        const char* where; // expected in the message
    };
    const bad cases[] = {
        {"@5 press a\n@x press b\n", ":2: bad tick"},
        {"# fine\n\n@5 hold a\n", ":3: unknown command 'hold'"},
        {"@1 press nosuchkey\n", ":1: unknown key 'nosuchkey'"},
        {"@1 mouse 320 0 0\n", ":1: mouse x"},
        {"@1 mouse 1 2\n", ":1: 'mouse' needs X Y BUTTONS"},
        {"press a\n", ":1: expected '@TICK'"},
        {"@-3 press a\n", ":1: bad tick"},
        {"@3\n", ":1: missing command"},
        {"@10 press a\n@10 press b\n# later\n@9 press c\n",
         ":4: tick 9 comes before the tick 10 of an earlier line: @9 press c"},
        {"option --data /tmp\n", ":1: a script cannot set the option '--data'"},
        {"option --seed\n", ":1: option --seed needs one value"},
        {"option --no-mouse 1\n", ":1: option --no-mouse takes none"},
        {"option --seed many\n", ":1: option --seed: 'many' is not a number"},
        {"@4 clock 9\n", ":1: unknown command 'clock' before 'stamp steps'"},
        {"stamp steps\n@4 check xyz\n", ":2: check 'xyz' is not a hash"},
        {"stamp steps\n@4 clock\n", ":2: 'clock' needs one number"},
        {"@4 quit now\n", ":1: 'quit' takes nothing"},
    };
    for (const auto& c : cases) {
        std::string path = writefile("bad.txt", c.script);
        run r = probe("--input " + path);
        EXPECT_EQ(r.code, 2) << c.script;
        // The message has the form PATH:LINE: TEXT, so the expected part starts with its colon and
        // is joined straight to the path.
        EXPECT_NE(r.err.find(path + c.where), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing may start: " << c.script;
        std::remove(path.c_str());
    }
    run r = probe("--input " + scratch("missing.txt"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("missing.txt"), std::string::npos) << r.err;
    r = probe("--input " + testing::TempDir()); // a directory reads as nothing
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    r = probe("--max-ticks lots");
    EXPECT_EQ(r.code, 2);
    r = probe("--bogus");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--bogus"), std::string::npos);
}

TEST(headlessrun, scriptedkeysarriveasset1bytesandtherunendswhenthescriptisusedup)
{
    std::string path = writefile("keys.txt", "# keys\n@3 press left\n@10 type A\n");
    run r = probe("--input " + path);
    std::remove(path.c_str());
    EXPECT_EQ(r.code, 3);
    // The left key comes as E0 4B and is read in two parts, 0 and then 75, which is 0x4B; its
    // release E0 CB gives no key. The capital A is typed with shift around it: 2A, 1E, key 65,
    // then the releases 9E and AA.
    EXPECT_EQ(r.out, "mouse FFFF 0002\nready\npointer 320 100 0\n"
                     "scan E0\nscan 4B\nkey 0\nkey 75\nscan E0\nscan CB\n"
                     "scan 2A\nscan 1E\nkey 65\nscan 9E\nscan AA\n");
    EXPECT_NE(r.err.find("used up"), std::string::npos) << r.err;
}

// A recording's script: its options apply, its events come at the
// program's steps (the probe makes two a frame: a key poll and a mouse
// read, then the retrace), its clock events set the display clock, and a
// check that does not match is reported with its step and line.
TEST(headlessrun, arecordingreplaysbystepswithitsownoptionsandclock)
{
    // The check is the seventh line and is meant not to match. The run goes on after it to the
    // quit at step 60, hence exit code 0.
    std::string path = writefile("steps.txt", "option --no-mouse\noption --seed 7\nstamp steps\n"
                                              "@20 down a\n@20 clock 500\n@21 up a\n"
                                              "@40 check 0123456789abcdef\n@60 quit\n");
    run r = probe("--input " + path);
    std::remove(path.c_str());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "mouse 0000 0000\nready\nscan 1E\nkey 97\nscan 9E\n")
        << "no mouse, and the key at its step";
    EXPECT_NE(r.err.find("left the recording: at step 40 (line 7 of " + path), std::string::npos)
        << r.err;
    size_t at = r.err.find(", tick ");
    ASSERT_NE(at, std::string::npos) << r.err;
    // Skips the 7 characters of ", tick " to the number. The clock was set to 500 at step 20 and
    // the check comes 20 steps later; at two steps a frame that is about 10 ticks, so near 510.
    int tick = std::atoi(r.err.c_str() + at + 7);
    EXPECT_GE(tick, 500) << "the clock as recorded";
    EXPECT_LT(tick, 520) << "then a tick a retrace";
}

TEST(headlessrun, theticklimitendsarunwithexitcode3)
{
    // The key lies far beyond the limit of 50, so the script still has an event left when the
    // limit strikes. A used-up script also ends with code 3; only the message tells the two apart.
    std::string path = writefile("late.txt", "@1000 press q\n");
    run r = probe("--no-mouse --max-ticks 50 --input " + path);
    std::remove(path.c_str());
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "mouse 0000 0000\nready\n") << "no mouse: the reset answers 0";
    EXPECT_NE(r.err.find("tick 50"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--max-ticks"), std::string::npos) << r.err;

    // Zero is a limit like any other, not a way to ask for none: the run ends even without a
    // script.
    r = probe("--max-ticks 0");
    EXPECT_EQ(r.code, 3);
}

TEST(headlessrun, quittingendsarunnormally)
{
    std::string path = writefile("quit.txt", "@2 mouse 10 20 1\n@4 press q\n@50 press a\n");
    run r = probe("--input " + path);
    std::remove(path.c_str());
    EXPECT_EQ(r.code, 0) << r.err;
    // The x of the script comes back doubled, 10 as 20, while y stays 20.
    EXPECT_NE(r.out.find("pointer 20 20 1\n"), std::string::npos) << r.out;
    // With fewer than 8 characters the subtraction below would wrap and substr would throw, so the
    // test stops here first.
    ASSERT_GE(r.out.size(), 8u);
    // 113 is 'q'. It must be the last line printed: the key scripted for tick 50 is never reached.
    EXPECT_EQ(r.out.substr(r.out.size() - 8), "key 113\n");
    // --far-peak reports the far heap's high-water mark as the run ends.
    path = writefile("quit.txt", "@4 press q\n");
    r = probe("--far-peak --input " + path);
    std::remove(path.c_str());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("far heap high-water mark: "), std::string::npos) << r.err;
}

TEST(headlessrun, screenshotsfromoptionsandscriptsshowthepicture)
{
    std::string a = scratch("a.png"), b = scratch("b.png");
    std::string path = writefile("shot.txt", "@20 shot " + b + "\n");
    // One picture is asked for by the option at tick 5, the other by the script at tick 20; both
    // must show the same.
    run r = probe("--input " + path + " --shot 5:" + a);
    std::remove(path.c_str());
    EXPECT_EQ(r.code, 3) << r.err;
    for (const std::string& png : {a, b}) {
        pngimage image;
        std::string error;
        ASSERT_TRUE(readpngindexed(png, image, error)) << png << ": " << error;
        std::remove(png.c_str());
        // The lookup below counts on rows of 320 pixels and 200 of them, so a wrong size ends the
        // test before a pixel is read.
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 200);
        // Packs the three palette bytes of a pixel's colour as 0xRRGGBB; colour 2, for example,
        // has its red, green and blue at bytes 6, 7 and 8.
        auto colour = [&](int x, int y) {
            int i = image.pixels[size_t(y * 320 + x)];
            return (image.palette[i * 3] << 16) | (image.palette[i * 3 + 1] << 8) |
                   image.palette[i * 3 + 2];
        };
        EXPECT_EQ(colour(0, 0), 0xFFFFFF) << "white frame";
        EXPECT_EQ(colour(319, 199), 0xFFFFFF);
        EXPECT_EQ(colour(100, 30), 0x00AA00) << "green field";
        EXPECT_EQ(colour(30, 30), 0xAA0000) << "red square";
        EXPECT_EQ(colour(150, 90), 0x0000AA) << "blue square";
        EXPECT_EQ(colour(270, 150), 0xFFFF55) << "yellow square";
    }
}

TEST(headlessrun, pathsonthecommandlinearetheonesthedatadirectorydoesnotchange)
{
    // The program runs in --data DIR; a relative shot still lands where the
    // run was started.
    std::string start = scratch("start"), data = scratch("data");
    std::string made = "mkdir -p " + start + " " + data;
    ASSERT_EQ(std::system(made.c_str()), 0);
    run r = probe("--data " + data + " --shot 2:rel.png", start);
    EXPECT_EQ(r.code, 3) << r.err;
    pngimage image;
    std::string error;
    EXPECT_TRUE(readpngindexed(start + "/rel.png", image, error)) << error;
    // The same name must be absent here, or the shot would have followed the change of directory.
    EXPECT_FALSE(readpngindexed(data + "/rel.png", image, error));
    r = probe("--data " + scratch("nowhere"), start);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("data directory"), std::string::npos) << r.err;
    std::string clean = "rm -rf " + start + " " + data;
    ASSERT_EQ(std::system(clean.c_str()), 0);
}

} // namespace
