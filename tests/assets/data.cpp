// The game's data as the build makes it: what each file must hold for the
// game to look and play right, that the generator is deterministic, and
// that the level can be flown to its end at the default options.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "scroll/map.h"
#include "text/font.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

const std::string bindir = ZUK_BIN_DIR;
const std::string testdir = ZUK_TEST_DIR;
const std::string sourcedir = ZUK_SOURCE_DIR;

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command, returning its exit code and standard output.
int run(const std::string& cmd, std::string* out = nullptr)
{
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    std::string text;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder of its own: other builds may run these tests at the same time.
std::string tempdir(const std::string& name)
{
    std::string pattern = testing::TempDir() + "zukassets-" + name + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) ADD_FAILURE() << "cannot make " << pattern;
    return buf.data();
}

// Relative luminance of a palette entry (6-bit levels), 0..1.
double luminance(const uint8_t* pal, int i)
{
    auto lin = [](int c) {
        double v = c / 63.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(pal[i * 3]) + 0.7152 * lin(pal[i * 3 + 1]) + 0.0722 * lin(pal[i * 3 + 2]);
}
double contrast(const uint8_t* pal, int a, int b)
{
    double la = luminance(pal, a), lb = luminance(pal, b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class AssetData : public testing::Test {
  protected:
    void SetUp() override
    {
        if (!exists(bindir + "/star.zuk")) GTEST_SKIP() << "no star.zuk in " << bindir;
        vgamode();
        setlibrary((bindir + "/star.zuk").c_str());
        setpassword(ZUK_LIBRARY_PASSWORD);
    }
    void TearDown() override { setlibrary(nullptr); }
};

} // namespace

TEST_F(AssetData, LibraryHoldsTheTwelveMembers)
{
    std::string out;
    ASSERT_EQ(run("'" + bindir + "/zuktool' list '" + bindir + "/star.zuk'", &out), 0);
    std::set<std::string> names;
    std::istringstream lines(out);
    std::string name, size;
    while (lines >> name >> size) {
        for (char& c : name)
            c = (char)std::tolower((unsigned char)c);
        names.insert(name);
    }
    std::set<std::string> want = {"little.fnt", "scene.spr",    "krizel.spr", "krizel.map",
                                  "info.blk",   "quorvane.blk", "about.pak",  "expl1.voc",
                                  "expl2.voc",  "shoot1.voc",   "laser1.voc", "wicked.cmf"};
    EXPECT_EQ(names, want);
}

// The game sets entries 1 and 253..255 and then loads both sprite files
// over them, so the files must carry colours that serve those roles: the
// menu bar's text (1 on 254, highlight 144 on 254), the editor strip (254
// on 20) and the energy gauge (127 on 0) must be readable.
TEST_F(AssetData, BothSpriteFilesCarryOnePaletteThatServesTheFixedRoles)
{
    static spriteset tiles, objects;
    uint8_t scenepal[768], krizelpal[768];
    loadsprites(scenepal, "scene.spr", tiles);
    loadsprites(krizelpal, "krizel.spr", objects);
    EXPECT_EQ(std::memcmp(scenepal, krizelpal, 768), 0);
    const uint8_t* p = krizelpal;
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << "entry 0 is black";
    EXPECT_EQ(p[3] + p[4] + p[5], 63 * 3) << "entry 1 is white";
    EXPECT_GT(contrast(p, 1, 254), 3.0);
    EXPECT_GT(contrast(p, 144, 254), 3.0);
    EXPECT_GT(contrast(p, 254, 20), 3.0);
    EXPECT_GT(contrast(p, 127, 0), 7.0);
    EXPECT_GT(contrast(p, 253, 255), 2.0) << "the bar's light and dark edges differ";

    // Every tile number the game gives a meaning to has a 16x16 picture.
    for (int t : {1,  2,  3,  4,  5,  9,  11, 12, 13, 14, 15, 16,
                  17, 18, 19, 20, 23, 24, 25, 26, 27, 28, 29, 30}) {
        ASSERT_NE(tiles[t], nullptr) << "tile " << t;
        EXPECT_EQ(blockwidth(tiles[t]), 16) << "tile " << t;
        EXPECT_EQ(blockheight(tiles[t]), 16) << "tile " << t;
    }
    // The objects, each with transparent corners (colour 0) so that it
    // shows as a shape, not as a box over the tiles.
    for (int s : {3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 22}) {
        ASSERT_NE(objects[s], nullptr) << "sprite " << s;
        int w = blockwidth(objects[s]), h = blockheight(objects[s]);
        const uint8_t* px = objects[s] + 4;
        int corners =
            (px[0] == 0) + (px[w - 1] == 0) + (px[(h - 1) * w] == 0) + (px[h * w - 1] == 0);
        EXPECT_GE(corners, 2) << "sprite " << s;
    }
    // The ship fits the window bounds and the wall probes of the play.
    EXPECT_EQ(blockwidth(objects[4]), 16);
    EXPECT_EQ(blockheight(objects[4]), 8);
    freesprites(tiles);
    freesprites(objects);
}

TEST_F(AssetData, LevelIsWideAndTallUsesOnlyDrawnTilesAndEveryKind)
{
    static spriteset tiles;
    uint8_t pal[768];
    loadsprites(pal, "scene.spr", tiles);
    uint8_t* map = loadmap("krizel.map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(mapwidth, 255);
    EXPECT_GT(mapheight, 7) << "the view must follow the ship up and down";
    std::map<int, int> count;
    for (int i = 0; i < mapwidth * mapheight; i++) {
        int t = map[i];
        count[t]++;
        EXPECT_TRUE(t == 201 || (t < spritesetsize && tiles[t])) << "cell " << i << " holds " << t;
    }
    int enemies = count[2] + count[23] + count[25] + count[27] + count[29];
    EXPECT_LE(enemies, 100) << "the enemy table holds 100";
    for (int t : {1, 2, 4, 9, 11, 16, 18, 20, 23, 25, 27, 29})
        EXPECT_GT(count[t], 0) << "tile " << t;

    static const std::set<int> solid = {1, 2, 4, 9, 11, 12, 13, 14, 18, 20, 23, 25, 27, 29};
    auto cell = [&](int x, int y) { return (int)map[(y / 16) * mapwidth + x / 16]; };
    // The ship starts at (16, 16) clear of walls.
    for (int x : {16, 31})
        for (int y : {16, 21})
            EXPECT_FALSE(solid.count(cell(x, y))) << x << "," << y;
    // The sign at (2940, 60), 64x32, hangs in open space.
    for (int y = 60; y < 92; y += 4)
        for (int x = 2940; x < 3004; x += 4)
            EXPECT_FALSE(solid.count(cell(x, y))) << x << "," << y;
    freemap(map);
    freesprites(tiles);
}

// Where a wall stops the ship's drift, the view goes on until the ship is
// held at the window's left edge, and it can only get free up or down: in
// front of every wall face, the open run of that column must reach a cell
// of the next column that is open or can be shot open. Rock, metal and the
// grille cannot.
TEST_F(AssetData, LevelHasNoDeadEndInFrontOfAWall)
{
    uint8_t* map = loadmap("krizel.map");
    ASSERT_NE(map, nullptr);
    static const std::set<int> solid = {1, 2, 4, 9, 11, 12, 13, 14, 18, 20, 23, 25, 27, 29};
    auto at = [&](int c, int r) { return (int)map[r * mapwidth + c]; };
    auto open = [&](int c, int r) { return r >= 0 && r < mapheight && !solid.count(at(c, r)); };
    auto wayon = [&](int c, int r) {
        int t = at(c, r);
        return t != 1 && t != 9 && t != 20;
    };
    for (int c = 0; c + 1 < mapwidth; c++)
        for (int r = 0; r < mapheight; r++) {
            if (!open(c, r) || open(c + 1, r)) continue;
            int top = r, bottom = r;
            while (open(c, top - 1))
                top--;
            while (open(c, bottom + 1))
                bottom++;
            bool free = false;
            for (int k = top; k <= bottom; k++)
                free = free || wayon(c + 1, k);
            EXPECT_TRUE(free) << "a dead end in column " << c << ", rows " << top << " to "
                              << bottom;
        }
    // The ship that nobody steers flies row 1: open from end to end, it is
    // never parked against a wall.
    for (int c = 0; c < mapwidth; c++)
        EXPECT_TRUE(open(c, 1)) << "row 1 is closed at column " << c;
    freemap(map);
}

TEST_F(AssetData, TitleLeavesTheWindowAndTheGaugeSlotToThePlay)
{
    block title = loadblock("quorvane.blk");
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(blockwidth(title), 320);
    ASSERT_EQ(blockheight(title), 200);
    const uint8_t* px = title + 4;
    auto allblack = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (px[y * 320 + x]) return false;
        return true;
    };
    EXPECT_TRUE(allblack(26, 22, 297, 133));
    EXPECT_TRUE(allblack(307, 22, 314, 132));
    EXPECT_FALSE(allblack(0, 134, 319, 179)) << "the name is drawn under the window";
    freeblock(title);

    block sign = loadblock("info.blk");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(blockwidth(sign), 64);
    EXPECT_EQ(blockheight(sign), 32);
    freeblock(sign);
    block about = loadpak("about.pak");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(blockwidth(about), 320);
    EXPECT_EQ(blockheight(about), 200);
    freeblock(about);
}

// The texts the game sets in the font must fit the places it gives them:
// the option editor puts each value a fixed distance after its label.
TEST_F(AssetData, FontCoversPrintableAsciiAndFitsTheEditorLayout)
{
    font f = loadfont("little.fnt");
    ASSERT_NE(f, nullptr);
    int height = -1;
    for (int c = 32; c <= 126; c++) {
        char s[2] = {(char)c, 0};
        EXPECT_GT(textwidth(s, f), 0) << "code " << c;
        if (height < 0) height = textheight(s, f);
        EXPECT_EQ(textheight(s, f), height)
            << "code " << c << ": one height, so painted backgrounds line up";
    }
    EXPECT_GE(height, 7);
    EXPECT_LE(height, 9) << "two editor lines sit 10 rows apart";
    struct gap {
        const char* text;
        int room;
    };
    static const gap gaps[] = {
        {"Scroll Speed:", 95}, {"Enemy Shots:", 95}, {"Shot Rate:", 95}, {"Death Rate:", 95},
        {"Default:", 40},      {"High:", 20},        {"Low:", 20},       {"Current value:", 70},
        {"New value:", 50},    {"100", 30}};
    for (const gap& g : gaps)
        EXPECT_LE(textwidth(g.text, f), g.room) << g.text;
    int bar = 0;
    for (const char* t : {" QUIT  ", " PLAY ", " OPTIONS ", " SOUND ", " INFO "})
        bar += textwidth(t, f);
    EXPECT_LE(bar, 320);
    farfree(f);
}

// The intro runs at one frame a display tick (70 a second) for at least
// ten seconds, ffmpeg reads it, and its last frame leads back into the
// first no more abruptly than any frame leads into the next.
TEST(AssetIntro, LastsTenSecondsDecodesAndLoopsWithoutASeam)
{
    std::string fli = bindir + "/quorva.fli";
    if (!exists(fli)) GTEST_SKIP() << "no quorva.fli";
    std::string head = slurp(fli).substr(0, 18);
    ASSERT_EQ(head.size(), 18u);
    int frames = (uint8_t)head[6] | (uint8_t)head[7] << 8;
    EXPECT_GE(frames, 700);
    if (run("command -v ffmpeg >/dev/null") == 0) {
        EXPECT_EQ(run("ffmpeg -v error -i '" + fli + "' -f null - 2>&1"), 0);
    }

    std::string d = tempdir("intro");
    ASSERT_EQ(run("'" + bindir + "/zuktool' fli decode '" + fli + "' '" + d + "' --raw >/dev/null"),
              0);
    char name[32];
    auto frame = [&](int i) {
        std::snprintf(name, sizeof name, "/frame_%04d.idx", i);
        return slurp(d + name);
    };
    auto differ = [](const std::string& a, const std::string& b) {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
            n += a[i] != b[i];
        return n;
    };
    // The seam, last frame to first, against the largest change between
    // two frames in a row (the backdrop drifts in whole pixels, so some
    // steps change much of the window).
    std::string first = frame(1), prev = first, cur;
    ASSERT_EQ(first.size(), 64000u);
    int step = 0;
    for (int i = 2; i <= frames; i++, prev = cur) {
        cur = frame(i);
        ASSERT_EQ(cur.size(), 64000u) << "frame " << i;
        step = std::max(step, differ(prev, cur));
    }
    int seam = differ(prev, first);
    EXPECT_GT(step, 0) << "the picture moves";
    EXPECT_LE(seam, step + step / 10);
    run("rm -rf '" + d + "'");
}

// Two runs of the generator write the same bytes, so every build of the
// data is the same.
TEST(AssetGenerator, TwoRunsWriteTheSameFiles)
{
    std::string gen = bindir + "/mkassets";
    if (!exists(gen)) GTEST_SKIP() << "no mkassets";
    std::string a = tempdir("gen-a"), b = tempdir("gen-b");
    ASSERT_EQ(run("'" + gen + "' '" + sourcedir + "/assets' '" + a + "'"), 0);
    ASSERT_EQ(run("'" + gen + "' '" + sourcedir + "/assets' '" + b + "'"), 0);
    std::string list;
    ASSERT_EQ(run("cd '" + a + "' && find . -type f | sort", &list), 0);
    std::istringstream files(list);
    int n = 0;
    for (std::string f; std::getline(files, f); n++) {
        std::string fa = slurp(a + "/" + f), fb = slurp(b + "/" + f);
        EXPECT_FALSE(fa.empty()) << f;
        EXPECT_TRUE(fa == fb) << f << " differs between runs";
    }
    EXPECT_GT(n, 40);
    run("rm -rf '" + a + "' '" + b + "'");
}

// The committed flight: from the menu into a play at the default options,
// through the whole level to the view's stop at the world's right end,
// without the energy running out, then Esc and QUIT.
TEST(AssetRoute, TheCommittedFlightReachesTheWorldsEndAlive)
{
    if (!exists(bindir + "/star.zuk") || !exists(bindir + "/zuk"))
        GTEST_SKIP() << "no game or data";
    std::string d = tempdir("route");
    std::string cmd =
        "'" + bindir + "/zuk' --headless --no-audio --no-mouse --fps 0 --seed 1 --data '" + bindir +
        "' --input '" + testdir + "/winning.txt' --trace '" + d + "/trace.jsonl' >/dev/null 2>&1";
    EXPECT_EQ(run(cmd), 0) << "the run ends with QUIT";
    std::istringstream lines(slurp(d + "/trace.jsonl"));
    auto field = [](const std::string& l, const char* key) {
        size_t at = l.find(std::string("\"") + key + "\":");
        return at == std::string::npos ? -99999 : std::atoi(l.c_str() + at + std::strlen(key) + 3);
    };
    int frames = 0, maxview = 0, minenergy = 110, plays = 0, enemies0 = -1, enemies1 = -1;
    for (std::string l; std::getline(lines, l);) {
        if (l.find("\"frame\"") == std::string::npos) continue;
        if (field(l, "frame") == 1) plays++;
        frames++;
        maxview = std::max(maxview, field(l, "viewx"));
        minenergy = std::min(minenergy, field(l, "energy"));
        if (enemies0 < 0) enemies0 = field(l, "enemies");
        enemies1 = field(l, "enemies");
    }
    EXPECT_EQ(plays, 1);
    EXPECT_GT(frames, 1000);
    EXPECT_EQ(maxview, 255 * 16 - 17 * 16) << "the view reached the world's right end";
    EXPECT_GE(minenergy, 0) << "the energy never ran out";
    EXPECT_GE(minenergy, 55)
        << "the flight keeps at least half its energy: a small change to the game shows";
    EXPECT_LT(enemies1, enemies0) << "enemies were shot on the way";
    run("rm -rf '" + d + "'");
}
