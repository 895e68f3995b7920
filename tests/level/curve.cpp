// The level as the automatic players find it, on a few seeds of the built
// data: the curve a new player meets, in a looser form than the report of
// `make levelreport` holds it to over twenty seeds.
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
    const std::vector<unsigned> seeds = {1, 2, 3, 4, 5};
    std::vector<double> idlealive, novicealive;
    std::vector<int> novicedistance;
    int finished = 0, flights = 0;
    std::map<int, int> goodhits; // by the column of the enemy that fired
    for (unsigned seed : seeds) {
        const flight idle = fly(skill::idle, seed);
        EXPECT_FALSE(idle.stuck) << "seed " << seed << ": an unsteered ship parks at view x "
                                 << idle.distance;
        EXPECT_GE(idle.seconds(), 10.0) << "seed " << seed;
        idlealive.push_back(idle.seconds());

        const flight novice = fly(skill::novice, seed);
        EXPECT_FALSE(novice.stuck)
            << "seed " << seed << ": the novice parks at view x " << novice.distance;
        novicealive.push_back(novice.seconds());
        novicedistance.push_back(novice.distance);

        const flight good = fly(skill::good, seed);
        finished += good.finished;
        flights++;
        std::map<int, int> goodflight, noviceburst; // hits by the column that fired
        for (const lossevent& l : good.losses) {
            goodhits[l.sourcex / 16] += l.hits;
            goodflight[l.sourcex / 16] += l.hits;
        }
        // The opening stretch is where a newcomer learns: no hits there.
        for (const lossevent& l : novice.losses) {
            EXPECT_GT(l.shipx, novice.worldend / 3)
                << "seed " << seed << ": the novice is hit early, frame " << l.frame;
            if (l.shipx < novice.worldend * 3 / 4) noviceburst[l.sourcex / 16] += l.hits;
        }
        // A stream that a ship cannot leave lands hit after hit in one
        // pass: the good player must be able to keep out of every turret's
        // fire, and before the last quarter no turret may rake the novice.
        for (const auto& [column, hits] : goodflight)
            EXPECT_LE(hits, 3) << "seed " << seed << ": the enemy at column " << column
                               << " hit the good player " << hits << " times in one flight";
        for (const auto& [column, hits] : noviceburst)
            EXPECT_LE(hits, 4) << "seed " << seed << ": the enemy at column " << column
                               << " hit the novice " << hits << " times in one flight";
    }
    const int worldend = fly(skill::idle, 1, 1).worldend;
    EXPECT_GE(median(novicedistance), worldend * 35 / 100);
    EXPECT_GE(median(novicealive), 25.0);
    EXPECT_GE(finished * 2, flights) << "the good player finishes in half the seeds";
    // A turret whose fire the good player cannot keep away from shows up
    // as hit after hit from the same place.
    for (const auto& [column, hits] : goodhits)
        EXPECT_LE(hits, 2 * flights)
            << "the enemy at column " << column << " hit the good player " << hits << " times";
}

TEST(LevelCurve, APlayerFliesTheSameFlightForTheSameSeed)
{
    if (!opened()) GTEST_SKIP() << "no game data in " << datadir;
    for (skill who : {skill::novice, skill::good}) {
        const flight a = fly(who, 7, 3000), b = fly(who, 7, 3000);
        EXPECT_EQ(a.frames, b.frames) << skillname(who);
        EXPECT_EQ(a.distance, b.distance) << skillname(who);
        EXPECT_EQ(a.hits, b.hits) << skillname(who);
        EXPECT_EQ(a.keys.size(), b.keys.size()) << skillname(who);
        EXPECT_EQ(a.path, b.path) << skillname(who);
    }
}
