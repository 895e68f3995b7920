// Automatic players that fly the real game to measure its level.
//
// A player runs in-process on a headless machine: each frame it reads what
// a person reads on the screen (the ship, the tiles and turrets in the
// window, the enemy shots in flight and where they are heading), decides
// which keys to hold, and presses and lets go of them through the machine's
// keyboard chain, so the play's own keyboard handler sees them. The play
// itself (playframe) is the game's, at the default options.
//
// Four players, each deterministic for a seed (the seed drives the game's
// random numbers and the player's own variations):
//
//   idle    holds no key at all. It shows what the level does to a ship that
//           nobody steers: where it is shot, and whether a wall parks it.
//   novice  holds Fire all the time and never bombs or uses Left and Right.
//           It looks only two tiles ahead of the ship and steers for the
//           middle of the open gap there nearest its height, or round a wall
//           right in front of it (breakable tiles count as walls to it). It
//           reacts late: it acts on what it saw 12 to 20 frames ago (a
//           different delay for each seed) and corrects its height from
//           where the ship was 3 frames ago, so it overshoots. It does not
//           see enemy shots at all.
//   good    plans a way through the next ten columns (walls it can shoot
//           count as passable at a price, cells in a turret's line of fire
//           cost more), fires when a turret or a breakable tile lies ahead
//           in its row, bombs a turret or breakable tile in the column below
//           it, and dodges: it tries every pair of key choices for the next
//           4 and 12 frames against the enemy shots it can see and the
//           streams the guns in the window may fire in any coming frame
//           (it cannot tell when the next shot leaves), and takes the
//           one with the fewest hits that keeps it on its way. The longer
//           the view has stood still, the more it risks a hit to move on.
//   learner a novice who retries and remembers. Until it has died it is
//           the novice: the same eyes, the same reaction (12 to 20 frames
//           late, by seed), blind to enemy shots, so its first try is the
//           novice's flight for that seed. After a death it keeps the stretch
//           where it died: from 30 columns before the ship's column at the
//           death to 4 after it. On later tries it flies every kept stretch
//           the careful way, as the good player does (planning, aiming,
//           dodging the shots it now watches for), and the novice's way
//           everywhere else. Dying again inside a kept stretch makes that
//           stretch reach 30 columns further back. Its memory is all it
//           carries from one try to the next.
//
// Every player may retry (`retry`): each new try is a new play with fresh
// random numbers for the game (a seed made from the player's seed and the
// try), flown by the same player; only the learner changes between tries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

enum class skill { idle, novice, good, learner };
const char* skillname(skill who);

// Energy lost in one frame, and what it came from.
struct lossevent {
    int frame;
    int shipx, shipy; // world position of the ship when it was hit
    int hits;
    int sourcetile; // the firing enemy's tile (2, 23, 25, 27, 29), 0 if unknown
    int sourcex;    // world x of that enemy's tile, -1 if unknown
};

// A change of a held key, seen by the play from frame `frame` + 1 on.
struct keychange {
    int frame;
    const char* key; // a key name of the input script grammar
    bool down;
};

struct flight {
    skill who = skill::idle;
    unsigned seed = 0;
    int frames = 0;   // frames flown
    int distance = 0; // furthest view x reached (the world's end is worldmaxx)
    int worldend = 0; // worldmaxx of the level
    int hits = 0;
    int energy = 0;        // at the end
    bool died = false;     // the energy ran out
    bool finished = false; // the view reached the world's right end
    bool stuck = false;    // the view stood still for five seconds
    int parkhits = -1;     // hits taken while parked at the end, -1 if it did not park
    int alive = 0;         // play frames the ship lived, the ones parked at the end too
    int attempt = 1;       // which try this is, from 1
    std::vector<lossevent> losses;
    std::vector<keychange> keys;
    std::vector<std::pair<int, int>> path; // the ship's position every 4 frames
    double seconds() const { return frames / 70.0; }
    // The time the ship lived as the game counts it (70 play frames a
    // second), at most `cap` seconds: a ship alive at the cap counts the cap.
    double aliveseconds(double cap) const { return std::min(alive / 70.0, cap); }
};

// Opens the game's data in `datadir` (the library, the tiles and sprites)
// the way the game does at start-up. False with a message when it cannot.
bool opengamedata(const std::string& datadir, std::string& error);

// What the learner keeps from its deaths: stretches of map columns, each
// [first, last], that it flies carefully.
struct learnermemory {
    std::vector<std::pair<int, int>> careful;
    bool at(int column) const;
    // The flight died: keep (or widen) the stretch where it died.
    void learn(const flight& f);
};

// One play of the level by `who`, at the default options, for at most
// `maxframes` frames. opengamedata must have succeeded. `seed` drives the
// game's random numbers and the player's own variations; a `gameseed` other
// than 0 drives the game's in its place (a retry); `memory` is the learner's, null for an empty
// one. With `park` above 0 a flight that reaches the world's end lets go of every key and stays
// there for `park` frames more, counting the hits it takes there in `parkhits` (not in `hits`,
// `frames` or `keys`).
flight fly(skill who, unsigned seed, int maxframes = 12000, int park = 0,
           const learnermemory* memory = nullptr, unsigned gameseed = 0);

// Tries of `who` with seed `seed` until the first that reaches the world's
// end, at most `maxtries`. The first try is fly(who, seed) itself.
std::vector<flight> retry(skill who, unsigned seed, int maxtries, int park = 0);

// The most hits a flight took from one turret, or two together, in any
// quarter of a second (18 frames): fire that no ship could leave in time.
struct burst {
    int hits = 0;
    unsigned seed = 0;
    int frame = 0, column = 0; // where it began: the frame, the ship's column
};
burst worstburst(const flight& f);

// The tenth of the world (0..9) in which a flight ended.
int tenthof(const flight& f);

// A picture of the whole level (in four bands, left to right, top to
// bottom) with every flight's path, the places its energy was lost and
// where it ended, written as an indexed PNG.
bool writelossmap(const std::string& path, const std::vector<flight>& flights, std::string& error);

// An input script for the headless game that makes the same flight from the
// menu (the intro ended with Esc, the menu opened with F10), ending with
// Esc and QUIT.
std::string flightscript(const flight& f);
