// The level as the automatic players find it, on a few seeds of the built
// data: the curve a new player meets, held to the figures `make
// levelreport` shows over twenty seeds wherever eight seeds can show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "autoplay.h"
#include "game/game.h"
#include "resource/resource.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

const std::string datadir = ZUK_BIN_DIR;

bool opened()
{
    static bool ok = false, tried = false;
    if (!tried) {
        std::string error;
        ok = opengamedata(datadir, error);
        tried = true;
    } else if (ok) {
        // Every test starts from the modules' start-up state: the library
        // and the silent sound output are named again, the pictures stay.
        setlibrary("star.zuk");
        setpassword(ZUK_LIBRARY_PASSWORD);
        soundoutput = -1;
    }
    return ok;
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

TEST(LevelCurve, ThePlayersFindTheCurveOnAFewSeeds)
{
    if (!opened()) GTEST_SKIP() << "no game data in " << datadir;
    const std::vector<unsigned> seeds = {1, 2, 3, 4, 5, 6, 7, 8};
    constexpr int park = 60 * 70; // a minute standing at the end
    // Time alive as the report counts it: the play's frames until the
    // energy ran out, the minute parked at the end included, at most 90 s.
    constexpr double alivecap = 90;
    std::vector<int> novicedistance, learnertries;
    std::vector<double> novicealive;
    std::map<int, int> goodhits;      // by the column of the enemy that fired
    std::map<int, int> learnerdeaths; // by the tenth of the world, every try
    for (unsigned seed : seeds) {
        const flight idle = fly(skill::idle, seed);
        EXPECT_FALSE(idle.stuck) << "seed " << seed << ": an unsteered ship parks at view x "
                                 << idle.distance;
        EXPECT_GE(idle.seconds(), 20.0) << "seed " << seed;

        const flight novice = fly(skill::novice, seed, 12000, park);
        EXPECT_FALSE(novice.stuck)
            << "seed " << seed << ": the novice parks at view x " << novice.distance;
        novicedistance.push_back(novice.distance);
        novicealive.push_back(novice.aliveseconds(alivecap));
        // A newcomer that reaches the bay lives on there.
        if (novice.finished) {
            EXPECT_EQ(novice.parkhits, 0) << "seed " << seed << ": the novice is shot in the bay";
        }
        // The opening stretch is where a newcomer learns: no hits there.
        for (const lossevent& l : novice.losses)
            EXPECT_GT(l.shipx, novice.worldend / 3)
                << "seed " << seed << ": the novice is hit early, frame " << l.frame;
        // Fire that no late hand can leave in time: hits from a turret, or
        // a pair, within a quarter of a second; a stream crossed lands 9.
        const burst b = worstburst(novice);
        EXPECT_LE(b.hits, 4) << "seed " << seed << ": " << b.hits << " hits from frame " << b.frame
                             << " at ship column " << b.column;

        // The learner gets there in a few tries.
        const std::vector<flight> tries = retry(skill::learner, seed, 8);
        EXPECT_TRUE(tries.back().finished) << "seed " << seed << ": the learner never finishes";
        learnertries.push_back(tries.back().finished ? tries.back().attempt : 99);
        for (const flight& t : tries)
            if (t.died) learnerdeaths[tenthof(t)]++;

        // The good player finishes with energy to spare, then stands at the
        // end for a minute with no key held and takes no hit there.
        const flight good = fly(skill::good, seed, 12000, park);
        EXPECT_TRUE(good.finished) << "seed " << seed;
        EXPECT_GE(good.energy, 55) << "seed " << seed;
        EXPECT_EQ(good.parkhits, 0) << "seed " << seed << ": shot while parked at the end";
        std::map<int, int> goodflight;
        for (const lossevent& l : good.losses) {
            goodhits[l.sourcex / 16] += l.hits;
            goodflight[l.sourcex / 16] += l.hits;
        }
        // A stream that a ship cannot leave lands hit after hit in one
        // pass: the good player must be able to keep out of every turret's
        // fire.
        for (const auto& [column, hits] : goodflight)
            EXPECT_LE(hits, 3) << "seed " << seed << ": the enemy at column " << column
                               << " hit the good player " << hits << " times in one flight";
    }
    const int worldend = fly(skill::idle, 1, 1).worldend;
    EXPECT_GE(median(novicedistance), worldend * 70 / 100);
    // More than half the newcomers reach the bay alive and stay there:
    // the way alone takes 54 s at a pixel a frame.
    EXPECT_GE(median(novicealive), 60.0);
    EXPECT_LE(median(learnertries), 3);
    // Deaths piled up in one place show one stretch that kills and a
    // world that does not: the learner's, over every try, fall in at
    // least three tenths, none holding more than half of them.
    int deaths = 0, most = 0;
    for (const auto& [tenth, n] : learnerdeaths)
        deaths += n, most = std::max(most, n);
    EXPECT_GE(learnerdeaths.size(), 3u) << deaths << " deaths";
    EXPECT_LE(2 * most, deaths) << most << " of " << deaths << " deaths in one tenth";
    // A turret whose fire the good player cannot keep away from shows up
    // as hit after hit from the same place.
    for (const auto& [column, hits] : goodhits)
        EXPECT_LE(hits, 2 * int(seeds.size()))
            << "the enemy at column " << column << " hit the good player " << hits << " times";
}

TEST(LevelCurve, TheLearnerFliesCarefullyWhereItDied)
{
    if (!opened()) GTEST_SKIP() << "no game data in " << datadir;
    // A learner that has died keeps that stretch, and its next try, flown
    // with care there, gets further than the first.
    const std::vector<flight> tries = retry(skill::learner, 7, 3);
    ASSERT_GE(tries.size(), 2u);
    ASSERT_TRUE(tries[0].died);
    // Before it has died it is the novice: its first try is the novice's
    // flight for that seed: the same path, the same keys pressed.
    const flight novice = fly(skill::novice, 7);
    EXPECT_EQ(tries[0].path, novice.path);
    EXPECT_EQ(tries[0].keys.size(), novice.keys.size());
    EXPECT_EQ(tries[0].distance, novice.distance);
    learnermemory memory;
    memory.learn(tries[0]);
    ASSERT_EQ(memory.careful.size(), 1u);
    const int column = (tries[0].losses.back().shipx + 8) / 16;
    EXPECT_TRUE(memory.at(column));
    EXPECT_FALSE(memory.at(column + 10));
    EXPECT_TRUE(tries[1].finished || tries[1].distance > tries[0].distance)
        << "the second try ended at " << tries[1].distance << ", the first at "
        << tries[0].distance;
    // Dying in a kept stretch again widens it backwards.
    memory.learn(tries[0]);
    EXPECT_EQ(memory.careful.size(), 1u);
    EXPECT_TRUE(memory.at(column - 45));
    // A flight that did not die teaches nothing.
    learnermemory fresh;
    flight survived = tries[0];
    survived.died = false;
    fresh.learn(survived);
    EXPECT_TRUE(fresh.careful.empty());
}

TEST(LevelCurve, APlayerFliesTheSameFlightForTheSameSeed)
{
    if (!opened()) GTEST_SKIP() << "no game data in " << datadir;
    for (skill who : {skill::novice, skill::good, skill::learner}) {
        const flight a = fly(who, 7, 3000), b = fly(who, 7, 3000);
        EXPECT_EQ(a.frames, b.frames) << skillname(who);
        EXPECT_EQ(a.distance, b.distance) << skillname(who);
        EXPECT_EQ(a.hits, b.hits) << skillname(who);
        EXPECT_EQ(a.keys.size(), b.keys.size()) << skillname(who);
        EXPECT_EQ(a.path, b.path) << skillname(who);
    }
}
