// Whole plays: the frame loop ended by Esc, the picture it leaves, the trace.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "formats/pngfile.h"
#include "game/game.h"
#include "game/play.h"
#include "game/trace.h"
#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "platform/machine.h"
#include "playfixture.h"
#include "support/shots.h"

using namespace zuk;

using looptest = playtest;

namespace {

std::vector<std::string> readlines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int field(const std::string& line, const char* name)
{
    std::smatch m;
    const std::regex pattern(std::string("\"") + name + "\":(-?[0-9]+)");
    if (!std::regex_search(line, m, pattern)) return -99999;
    return std::stoi(m[1]);
}

} // namespace

TEST_F(looptest, EscEndsThePlayAndTheTraceHasALineAFrame)
{
    for (int r = 0; r < height; r++)
        cell(30, r) = 1;
    cell(10, 2) = 2;
    cell(12, 5) = 29;
    cell(0, 0) = 1;
    for (int c = 0; c < width; c++)
        cell(c, 6) = c % 3 == 0 ? 11 : 4;
    cell(16, 6) = 201;
    gameoptions[3] = 0; // the enemies' shots cost nothing here
    writemapfile();
    const std::string trace = path("trace.jsonl");
    settracepath(trace.c_str());
    machineinput("@40 down esc");
    const uint32_t first = displaytick();
    playgame();
    const uint32_t last = displaytick();
    keystate[keyesc] = 0;
    ASSERT_EQ(playmap, nullptr);

    // The last frame stays on the screen: the window in its place and the bar.
    std::string error;
    ASSERT_TRUE(writepngindexed(path("lastframe.png"), 320, 200, vgamemory, dacregisters(), error))
        << error;
    keepshot("play-lastframe");
    EXPECT_EQ(vgamemory[132 * 320 + 310], 127);
    EXPECT_EQ(vgamemory[22 * 320 + 310], 127);

    const std::vector<std::string> lines = readlines(trace);
    int frame = 0;
    int tick = -1;
    bool framestart = true;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const int sound = field(line, "sound");
        if (sound != -99999) {
            // Every frame starts with the call that keeps the music going,
            // made in the tick of the frame.
            if (framestart) {
                ASSERT_EQ(sound, 7);
            }
            framestart = false;
            ASSERT_GT(field(line, "tick"), tick);
            continue;
        }
        ASSERT_FALSE(framestart);
        framestart = true;
        frame++;
        ASSERT_EQ(field(line, "frame"), frame);
        ASSERT_GT(field(line, "tick"), tick);
        tick = field(line, "tick");
        for (const char* name : {"viewx", "viewy", "shipx", "shipy", "bomb", "shots", "enemyshots"})
            ASSERT_GE(field(line, name), 0) << name;
        ASSERT_EQ(field(line, "energy"), 110);
        ASSERT_EQ(field(line, "enemies"), 2);
    }
    ASSERT_GE(frame, 30);
    ASSERT_LE(frame, int(last - first + 1));
    EXPECT_EQ(frame, playframecount);
    // The drift as the trace shows it.
    const auto firstframe = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("\"frame\"") != std::string::npos;
    });
    ASSERT_NE(firstframe, lines.end());
    EXPECT_EQ(field(*firstframe, "shipx"), 17);
    EXPECT_EQ(field(*firstframe, "viewx"), 0);

    // Sounds go into the same file with the tick they were made in.
    tracesound(3);
    traceflush();
    const std::vector<std::string> after = readlines(trace);
    ASSERT_EQ(after.size(), lines.size() + 1);
    EXPECT_EQ(after.back(), "{\"tick\":" + std::to_string(displaytick()) + ",\"sound\":3}");
}

TEST_F(looptest, MissingMapEndsTheProgram)
{
    // No "krizel.map" and no library: nothing to play, a message and exit 1.
    EXPECT_EXIT(
        {
            if (std::freopen(path("out.txt").c_str(), "w", stdout) == nullptr) std::abort();
            setupplay();
        },
        testing::ExitedWithCode(1), "");
    std::ifstream in(path("out.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("krizel.map"), std::string::npos) << text;
}

TEST_F(looptest, SoundBlasterPlayNestsTheMusicDriverOutsideTheKeyboardHandler)
{
    const interrupthandler before = getvect(9);
    soundoutput = 1; // the voice driver is not loaded: no effects, only the music driver
    start();
    EXPECT_EQ(musicactive, 1);
    EXPECT_EQ(getvect(9), keyhandler);
    machineinput("@3 down esc");
    int frame = 0;
    while (!playframe() && frame < 100)
        frame++;
    EXPECT_LT(frame, 10); // Esc came through both handlers
    endplay();
    playing = false;
    keystate[keyesc] = 0;
    EXPECT_EQ(musicactive, 0);
    EXPECT_EQ(getvect(9), before);
    soundoutput = -1;
}
