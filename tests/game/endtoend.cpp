// Whole runs of zuk, headless, on the game's data: the title, the
// introduction, every menu item by keyboard alone and by mouse alone, the
// option editor, the sound output cycle, the about picture, a play, QUIT.
// Screenshots are checked against pictures drawn here from the same data.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "formats/pngfile.h"
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "support/files.h"
#include "support/shots.h"
#include "text/font.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

const std::string bindir = ZUK_BIN_DIR;
// The data directory: the build's own, or ZUK_GAME_DATA.
const std::string datadir =
    std::getenv("ZUK_GAME_DATA") ? std::getenv("ZUK_GAME_DATA") : ZUK_BIN_DIR;

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool havedata()
{
    return exists(bindir + "/zuk") && exists(datadir + "/star.zuk") &&
           exists(datadir + "/quorva.fli");
}

// A script written a step at a time; each step moves the clock on.
struct script {
    std::string dir; // where the shots go
    std::string text;
    int t = 0;

    explicit script(std::string shotdir) : dir(std::move(shotdir)) {}

    script& at(int tick)
    {
        t = tick;
        return *this;
    }
    script& key(const std::string& k, int times = 1)
    {
        for (int i = 0; i < times; i++) {
            text += "@" + std::to_string(t) + " press " + k + "\n";
            t += 3;
        }
        return *this;
    }
    script& type(const std::string& s)
    {
        text += "@" + std::to_string(t) + " type " + s + "\n";
        t += int(s.size()) + 2;
        return *this;
    }
    script& mouse(int x, int y, int buttons = 0)
    {
        text += "@" + std::to_string(t) + " mouse " + std::to_string(x) + " " + std::to_string(y) +
                " " + std::to_string(buttons) + "\n";
        t += 3;
        return *this;
    }
    script& shot(const std::string& path)
    {
        text += "@" + std::to_string(t) + " shot " + dir + "/" + path + "\n";
        t += 2;
        return *this;
    }
    script& wait(int ticks)
    {
        t += ticks;
        return *this;
    }
};

struct runresult {
    int exitcode = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// The run's files go to a folder of its own under the test's temp dir.
class zukrun {
  public:
    explicit zukrun(const std::string& name) : dir(testing::TempDir() + "zukgame-" + name)
    {
        std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    std::string file(const std::string& name) const { return dir + "/" + name; }
    script newscript() const { return script(dir); }

    runresult start(const script& s, std::vector<std::string> extra = {}) const
    {
        std::ofstream(file("input.txt")) << s.text;
        std::vector<std::string> args = {
            bindir + "/zuk", "--headless", "--seed",          "1",       "--data",
            datadir,         "--input",    file("input.txt"), "--trace", file("trace.jsonl")};
        args.insert(args.end(), extra.begin(), extra.end());
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            std::freopen(file("stdout.txt").c_str(), "w", stdout);
            std::freopen(file("stderr.txt").c_str(), "w", stderr);
            // A run that hangs ends the test instead of stalling the suite.
            alarm(120);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        runresult r;
        r.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = readtext(file("stdout.txt"));
        r.errors = readtext(file("stderr.txt"));
        return r;
    }

    // One field of the trace's play frames, in order.
    std::vector<int> frames(const std::string& field) const
    {
        std::vector<int> xs;
        std::ifstream in(file("trace.jsonl"));
        std::string line, key = "\"" + field + "\":";
        while (std::getline(in, line)) {
            size_t f = line.find("\"frame\"");
            size_t v = line.find(key);
            if (f != std::string::npos && v != std::string::npos)
                xs.push_back(std::atoi(line.c_str() + v + key.size()));
        }
        return xs;
    }

    int sounds(int code) const
    {
        std::ifstream in(file("trace.jsonl"));
        std::string line, want = "\"sound\":" + std::to_string(code);
        int n = 0;
        while (std::getline(in, line)) {
            size_t p = line.find(want);
            n += p != std::string::npos &&
                 !std::isdigit(static_cast<unsigned char>(line[p + want.size()]));
        }
        return n;
    }

    pngimage shot(const std::string& name) const { return loadshot(file(name)); }

  private:
    std::string dir;
};

// What the game draws, drawn here from its own data with the toolkit's
// primitives, and the places on screen of the menu.
struct gamelook {
    font f = nullptr;
    block title = nullptr;
    block about = nullptr;
    int barheight = 0;
    int titlex[6] = {};
    const char* titles[5] = {" QUIT  ", " PLAY ", " OPTIONS ", " SOUND ", " INFO "};

    gamelook()
    {
        setlibrary((datadir + "/star.zuk").c_str());
        setpassword(ZUK_LIBRARY_PASSWORD);
        f = loadfont("little.fnt");
        title = loadblock("quorvane.blk");
        about = loadpak("about.pak");
        int tallest = 0;
        for (int i = 0; i < 5; i++) {
            tallest = std::max(tallest, textheight(titles[i], f));
            titlex[i + 1] = titlex[i] + textwidth(titles[i], f);
        }
        barheight = tallest + 2;
    }

    // The middle of a title on the bar.
    int titlemid(int m) const { return (titlex[m] + titlex[m + 1]) / 2; }
    int listwidth(const std::vector<const char*>& items) const
    {
        int w = 0;
        for (const char* i : items)
            w = std::max(w, textwidth(i, f));
        return w + 10;
    }
    int listx(int m, const std::vector<const char*>& items) const
    {
        int x = titlex[m];
        return x + listwidth(items) > 319 ? 319 - listwidth(items) : x;
    }
    // The middle row of item k's band (items of equal height).
    int itemy(int k, const char* item) const
    {
        int h = textheight(item, f) + 2;
        return barheight + 5 + k * h + h / 2;
    }
};

const gamelook& look()
{
    static gamelook l;
    return l;
}

// Draws a list box as the menu shows it, unhighlighted, into video memory.
void drawlist(int x, const std::vector<const char*>& items)
{
    const gamelook& l = look();
    int w = l.listwidth(items);
    int h = 10;
    for (const char* i : items)
        h += textheight(i, l.f) + 2;
    int top = l.barheight + 1;
    setcolor(254);
    bar(x, top, x + w, top + h);
    setcolor(255);
    rectangle(x, top, x + w, top + h);
    settextcolor(1);
    settextpaint(0);
    int y = l.barheight + 5;
    for (const char* i : items) {
        drawtext(x + 4, y, i, l.f);
        y += textheight(i, l.f) + 2;
    }
}

// Menu moves for a keyboard-only run: open menu m, go down to item k, choose.
script& choose(script& s, int m, int k)
{
    s.key("f10").key("right", m).key("down", k + 1).key("enter");
    return s;
}

// The intro ends with Esc; the menu is up a few ticks later.
constexpr int menustart = 110;

class Game : public testing::Test {
  protected:
    void SetUp() override
    {
        if (!havedata()) GTEST_SKIP() << "no game data in " << datadir;
        vgamode();
    }
};

} // namespace

TEST_F(Game, TitleSweepsInAboutASecondThenTheIntroPlaysInTheWindow)
{
    zukrun run("title");
    script s = run.newscript();
    s.at(20).shot("early.png").at(40).shot("middle.png").at(80).shot("intro.png");
    s.at(90).key("esc").at(menustart).shot("menu.png");
    s.key("f10").key("down").key("enter");
    runresult r = run.start(s, {"--no-mouse", "--no-audio"});
    ASSERT_EQ(r.exitcode, 0) << r.errors;
    EXPECT_EQ(r.output, "");

    // The sweep runs clockwise from the top-left corner: a quarter of the
    // way the top edge is revealed but not the left one. Only the title's
    // non-black pixels tell a revealed place from an unrevealed one.
    const uint8_t* title = look().title + 4;
    auto revealed = [&](const pngimage& p, int x1, int y1, int x2, int y2) {
        int same = 0, all = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) {
                if (title[y * 320 + x] == 0) continue;
                all++;
                same += p.pixels[y * 320 + x] == title[y * 320 + x];
            }
        EXPECT_GT(all, 0);
        return all ? double(same) / all : 0.0;
    };
    auto same = [&](const pngimage& p, int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if (p.pixels[y * 320 + x] != title[y * 320 + x]) return false;
        return true;
    };
    pngimage early = run.shot("early.png"), middle = run.shot("middle.png"),
             intro = run.shot("intro.png");
    EXPECT_GT(revealed(early, 100, 0, 220, 10), 0.99);
    EXPECT_LT(revealed(early, 0, 40, 20, 190), 0.5);
    EXPECT_GT(revealed(middle, 290, 40, 319, 190), 0.99);
    EXPECT_LT(revealed(middle, 0, 40, 20, 190), 0.5);
    // The intro is confined to the play-window area; the title stays around it.
    EXPECT_TRUE(same(intro, 0, 0, 319, 22));
    EXPECT_TRUE(same(intro, 0, 133, 319, 199));
    EXPECT_TRUE(same(intro, 0, 23, 25, 132));
    EXPECT_TRUE(same(intro, 296, 23, 319, 132));

    // The bar over the title (or the intro's last frame in its window).
    pngimage menu = run.shot("menu.png");
    EXPECT_EQ(menu.pixels[look().barheight * 320 + 5], 255);
    EXPECT_EQ(menu.pixels[1 * 320 + 318], 254);
    EXPECT_TRUE(same(menu, 0, 133, 319, 199));
}

TEST_F(Game, KeyboardCyclesTheSoundOutputThroughItsThreeLabels)
{
    zukrun run("sound");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    const char* labels[4] = {"PC Speaker", "Sound Blaster", "No Sound", "PC Speaker"};
    for (int i = 0; i < 4; i++) {
        s.key("f10").key("right", 3).wait(2).shot("sound" + std::to_string(i) + ".png");
        s.key("down").key("enter");
    }
    choose(s, 0, 0);
    runresult r = run.start(s, {"--no-mouse", "--no-audio"});
    ASSERT_EQ(r.exitcode, 0) << r.errors;

    for (int i = 0; i < 4; i++) {
        pngimage p = run.shot("sound" + std::to_string(i) + ".png");
        std::vector<const char*> items = {labels[i]};
        int x = look().listx(3, items);
        drawlist(x, items);
        int w = look().listwidth(items);
        int bottom = look().barheight + 1 + textheight(labels[i], look().f) + 2 + 10;
        EXPECT_EQ(differences(p, x, look().barheight + 1, x + w, bottom), 0) << labels[i];
        // Right of the box the screen is still the title picture.
        int y = look().barheight + 5;
        if (x + w + 1 <= 319) {
            EXPECT_EQ(p.pixels[y * 320 + x + w + 1], look().title[4 + y * 320 + x + w + 1]);
        }
    }
}

TEST_F(Game, KeyboardEditsEachOptionAndAPlayUsesTheNewScrollSpeed)
{
    zukrun run("options");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    // Scroll Speed: 4 is inside its limits, then 17 is above its high 16.
    choose(s, 2, 0).wait(2).shot("editor.png").type("4").key("enter").wait(2).shot("after.png");
    choose(s, 2, 0).type("17").key("enter");
    // Enemy Shots: an empty field reads 0, below its low limit 1.
    choose(s, 2, 1).key("delete", 2).key("enter");
    // Shot Rate: an empty field sets it to 0. Death Rate: Esc keeps it.
    choose(s, 2, 2).key("delete").key("enter");
    choose(s, 2, 3).type("9").key("esc");
    // Each editor again, to read the current values.
    for (int k = 0; k < 4; k++)
        choose(s, 2, k).wait(2).shot("reread" + std::to_string(k) + ".png").key("esc");
    // A play with the new speed.
    choose(s, 1, 0).wait(30).key("esc").wait(5).shot("played.png");
    choose(s, 0, 0);
    runresult r = run.start(s, {"--no-mouse", "--no-audio"});
    ASSERT_EQ(r.exitcode, 0) << r.errors;

    // The ship is carried along at the Scroll Speed.
    std::vector<int> xs = run.frames("shipx");
    ASSERT_GT(xs.size(), 10u);
    EXPECT_EQ(xs[5] - xs[4], 4);
    EXPECT_EQ(run.sounds(5), 1);

    // The strip as the editor draws it over the title: every text but the
    // entry field, whose cell may hold the blinking cursor.
    const gamelook& l = look();
    struct strip {
        const char* label;
        int def, high, low, current;
    };
    auto expectstrip = [&](const std::string& name, const strip& e) {
        pngimage p = run.shot(name);
        putblock(0, 0, l.title, 0);
        settextcolor(254);
        settextback(20);
        settextpaint(2);
        auto num = [&](int x, int y, int v) { drawtext(x, y, std::to_string(v).c_str(), l.f); };
        drawtext(5, 180, e.label, l.f);
        // Each number stands 5 pixels after the end of its label (in the
        // game's font "Default:" is 33 wide, "High:" 19, "Low:" 18 and
        // "Current value:" 61), so the strip's spacing is even.
        drawtext(100, 180, "Default:", l.f);
        num(138, 180, e.def);
        drawtext(200, 180, "High:", l.f);
        num(224, 180, e.high);
        drawtext(250, 180, "Low:", l.f);
        num(273, 180, e.low);
        drawtext(10, 190, "Current value:", l.f);
        num(76, 190, e.current);
        drawtext(150, 190, "New value:", l.f);
        EXPECT_EQ(differences(p, 0, 180, 319, 189), 0) << name;
        EXPECT_EQ(differences(p, 0, 190, 199, 199), 0) << name;
    };
    expectstrip("editor.png", {"Scroll Speed:", 1, 16, 1, 1});
    expectstrip("reread0.png", {"Scroll Speed:", 1, 16, 1, 4});
    expectstrip("reread1.png", {"Enemy Shots:", 50, 100, 1, 50});
    expectstrip("reread2.png", {"Shot Rate:", 2, 100, 0, 0});
    expectstrip("reread3.png", {"Death Rate:", 5, 10, 0, 5});

    // Afterwards the strip shows the title picture again.
    pngimage after = run.shot("after.png");
    EXPECT_EQ(std::memcmp(after.pixels.data() + 180 * 320, l.title + 4 + 180 * 320, 20 * 320), 0);

    // After the play the bar stands over its last frame.
    pngimage played = run.shot("played.png");
    EXPECT_EQ(played.pixels[l.barheight * 320 + 100], 255);
    EXPECT_EQ(played.pixels[1 * 320 + 318], 254);
}

TEST_F(Game, AboutShowsItsPictureUntilOneKeyThenTheTitle)
{
    zukrun run("about");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    choose(s, 4, 0).wait(3).shot("about.png").key("space").wait(3).shot("back.png");
    choose(s, 4, 0).wait(3).shot("again.png").key("space");
    choose(s, 0, 0);
    runresult r = run.start(s, {"--no-mouse", "--no-audio"});
    ASSERT_EQ(r.exitcode, 0) << r.errors;

    ASSERT_NE(look().about, nullptr);
    pngimage about = run.shot("about.png"), again = run.shot("again.png");
    EXPECT_EQ(std::memcmp(about.pixels.data(), look().about + 4, vgasize), 0);
    EXPECT_EQ(std::memcmp(again.pixels.data(), look().about + 4, vgasize), 0);
    pngimage back = run.shot("back.png");
    int below = (look().barheight + 1) * 320;
    EXPECT_EQ(std::memcmp(back.pixels.data() + below, look().title + 4 + below, vgasize - below),
              0);
    EXPECT_EQ(back.pixels[look().barheight * 320], 255);
}

TEST_F(Game, MouseAloneReachesEveryItem)
{
    const gamelook& l = look();
    zukrun run("mouse");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    // Hover a title, go down onto an item, press and release.
    auto click = [&](int m, int k, const char* item) {
        s.mouse(l.titlemid(m), l.barheight / 2);
        s.mouse(l.titlemid(m), l.itemy(k, item));
        s.mouse(l.titlemid(m), l.itemy(k, item), 1);
        s.mouse(l.titlemid(m), l.itemy(k, item), 0);
    };
    const char* options[4] = {"Scroll Speed", "Enemy Shots", "Shot Rate", "Death Rate"};
    const char* labels[4] = {"Scroll Speed:", "Enemy Shots:", "Shot Rate:", "Death Rate:"};
    for (int k = 0; k < 4; k++) {
        click(2, k, options[k]);
        s.wait(2).shot("option" + std::to_string(k) + ".png").key("esc");
    }
    click(3, 0, "PC Speaker");
    // Open the list again with the pointer resting below its item.
    s.mouse(l.titlemid(3), l.barheight / 2).mouse(l.titlemid(3), l.itemy(1, "Sound Blaster") - 2);
    s.wait(2).shot("sound.png");
    // On round to the PC speaker for the play.
    click(3, 0, "Sound Blaster");
    click(3, 0, "No Sound");
    click(4, 0, "About ZUK");
    s.wait(3).shot("about.png");
    // A click does not end the about picture; a key does.
    s.mouse(100, 100, 1).mouse(100, 100, 0).wait(3).shot("stillabout.png").key("space");
    click(1, 0, "Start the game");
    s.wait(20).key("esc").wait(5);
    click(0, 0, " QUIT ");
    runresult r = run.start(s);
    ASSERT_EQ(r.exitcode, 0) << r.errors;

    settextcolor(254);
    settextback(20);
    settextpaint(2);
    int h = textheight("S", l.f);
    for (int k = 0; k < 4; k++) {
        pngimage p = run.shot("option" + std::to_string(k) + ".png");
        drawtext(5, 180, labels[k], l.f);
        EXPECT_EQ(differences(p, 5, 180, 5 + textwidth(labels[k], l.f) - 1, 180 + h - 1), 0)
            << labels[k];
    }
    pngimage sound = run.shot("sound.png");
    std::vector<const char*> items = {"Sound Blaster"};
    int x = l.listx(3, items);
    drawlist(x, items);
    EXPECT_EQ(differences(sound, x + 4, l.barheight + 5, x + 4 + textwidth(items[0], l.f) - 1,
                          l.barheight + 5 + textheight(items[0], l.f) - 1),
              0);
    pngimage about = run.shot("about.png"), still = run.shot("stillabout.png");
    EXPECT_EQ(std::memcmp(about.pixels.data(), l.about + 4, vgasize), 0);
    EXPECT_EQ(std::memcmp(still.pixels.data(), l.about + 4, vgasize), 0);
    EXPECT_GT(run.frames("viewx").size(), 10u);
}

// A tap: press and release delivered together, before the menu reads the
// mouse again. The driver must still show the menu one press.
TEST_F(Game, ClicksWhosePressAndReleaseShareATickStartAFlightAndQuit)
{
    const gamelook& l = look();
    zukrun run("tap");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    auto tap = [&](int m, const char* item) {
        s.mouse(l.titlemid(m), l.barheight / 2).mouse(l.titlemid(m), l.itemy(0, item));
        s.mouse(l.titlemid(m), l.itemy(0, item), 1).wait(-3);
        s.mouse(l.titlemid(m), l.itemy(0, item), 0);
    };
    tap(1, "Start the game");
    s.wait(30).key("esc").wait(5);
    tap(0, " QUIT ");
    runresult r = run.start(s, {"--no-audio"});
    ASSERT_EQ(r.exitcode, 0) << r.errors;
    EXPECT_GT(run.frames("viewx").size(), 20u);
}

TEST_F(Game, QuitAtOnceEndsWithExitCodeZero)
{
    zukrun run("quit");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    choose(s, 0, 0);
    runresult r = run.start(s, {"--no-mouse", "--no-audio"});
    EXPECT_EQ(r.exitcode, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(run.frames("viewx").size(), 0u);
}

TEST_F(Game, OnlyEscSpaceOrEnterEndTheIntroduction)
{
    // One pass of the intro takes about ten seconds (720 frames, one a tick).
    int bh = look().barheight;
    {
        zukrun run("intro");
        script s = run.newscript();
        // Other keys, the intro's own speed keys among them, leave it
        // running into its next pass.
        s.at(75).key("a").key("x").key("plus").key("minus").at(1000).shot("stillintro.png");
        s.key("esc").wait(10).shot("menu.png");
        choose(s, 0, 0);
        runresult r = run.start(s, {"--no-mouse", "--no-audio"});
        ASSERT_EQ(r.exitcode, 0) << r.errors;
        pngimage still = run.shot("stillintro.png"), menu = run.shot("menu.png");
        EXPECT_EQ(std::memcmp(still.pixels.data(), look().title + 4, 22 * 320), 0);
        EXPECT_NE(still.pixels[bh * 320 + 5], 255);
        EXPECT_EQ(menu.pixels[bh * 320 + 5], 255);
    }
    {
        // Space lets the pass play to its end, then the menu comes.
        zukrun run("introspace");
        script s = run.newscript();
        s.at(100).key("space").at(500).shot("playing.png").at(1000).shot("menu.png");
        choose(s, 0, 0);
        runresult r = run.start(s, {"--no-mouse", "--no-audio"});
        ASSERT_EQ(r.exitcode, 0) << r.errors;
        EXPECT_NE(run.shot("playing.png").pixels[bh * 320 + 5], 255);
        EXPECT_EQ(run.shot("menu.png").pixels[bh * 320 + 5], 255);
    }
}

TEST_F(Game, AKeyHeldAsAPlayEndsIsReleasedInTheNext)
{
    zukrun run("held");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    // Right is held down as the first play ends and let go in the menu,
    // where no handler of the play sees it.
    choose(s, 1, 0).wait(10);
    s.text += "@" + std::to_string(s.t) + " down right\n";
    s.wait(5).key("esc").wait(5);
    s.text += "@" + std::to_string(s.t) + " up right\n";
    s.wait(3);
    choose(s, 1, 0).wait(20).key("esc").wait(5);
    choose(s, 0, 0);
    runresult r = run.start(s, {"--no-mouse", "--no-audio"});
    ASSERT_EQ(r.exitcode, 0) << r.errors;

    std::vector<int> frame = run.frames("frame"), shipx = run.frames("shipx");
    ASSERT_EQ(frame.size(), shipx.size());
    size_t second = 0;
    for (size_t i = 1; i < frame.size(); i++)
        if (frame[i] == 1) second = i;
    ASSERT_GT(second, 0u);
    ASSERT_GT(frame.size(), second + 6);
    // In the first play Right carried the ship 4 pixels a frame beyond
    // its drift; in the second it drifts at the Scroll Speed alone.
    EXPECT_EQ(shipx[second - 2] - shipx[second - 3], 5);
    EXPECT_EQ(shipx[second + 5] - shipx[second + 4], 1);
}

TEST_F(Game, SoundBlasterPlays)
{
    if (!exists(datadir + "/CT-VOICE.DRV")) GTEST_SKIP() << "no CT-VOICE.DRV in " << datadir;
    zukrun run("blaster");
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    // Two plays with the Sound Blaster, then the output switched away
    // before QUIT: the driver is loaded once and closed at the end.
    choose(s, 3, 0);
    choose(s, 1, 0).wait(20).key("esc").wait(5);
    choose(s, 1, 0).wait(20).key("esc").wait(5);
    choose(s, 3, 0);
    choose(s, 0, 0);
    runresult r = run.start(s, {"--no-mouse"});
    ASSERT_EQ(r.exitcode, 0) << r.output << r.errors;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(run.sounds(5), 2);
    EXPECT_EQ(run.sounds(6), 1);
}

TEST_F(Game, SoundBlasterWithoutItsDriverEndsThePlayStart)
{
    // The game's data without the driver file, in a folder of its own.
    zukrun run("nodriver");
    std::string copy =
        "cp '" + datadir + "/star.zuk' '" + datadir + "/quorva.fli' '" + run.file("") + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    script s = run.newscript();
    s.at(90).key("esc").at(menustart);
    choose(s, 3, 0);
    choose(s, 1, 0);
    runresult r = run.start(s, {"--no-mouse", "--no-audio", "--data", run.file("")});
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_EQ(r.output, "\nError loading driver.\n");
    EXPECT_EQ(run.frames("frame").size(), 0u);
}

TEST_F(Game, AnIntroductionWithoutFramesLeadsStraightToTheMenu)
{
    zukrun run("noframes");
    std::string copy = "cp '" + datadir + "/star.zuk' '" + run.file("") + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    // The 128-byte header of an animation with no frames, and nothing else.
    uint8_t header[128] = {128, 0, 0, 0, 0x11, 0xAF, 0, 0, 64, 1, 200, 0, 8, 0, 0, 0, 5, 0};
    std::ofstream(run.file("quorva.fli"), std::ios::binary)
        .write(reinterpret_cast<const char*>(header), sizeof header);
    script s = run.newscript();
    s.at(menustart);
    choose(s, 0, 0);
    runresult r = run.start(s, {"--no-mouse", "--no-audio", "--data", run.file("")});
    EXPECT_EQ(r.exitcode, 0) << r.output << r.errors;
    EXPECT_EQ(r.output, "");
}
