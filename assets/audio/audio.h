// mkaudio: the game's sound effects and its song, made from code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Voice data is made at 22,222 Hz, the rate a time constant of 211 gives
// exactly, so the voice files play at the pitch they were made at.
inline constexpr int effectrate = 22222;

// One effect as samples in -1..1; normalised and faded by the writer.
struct effect {
    std::string name;
    std::vector<float> samples;
};

std::vector<effect> makeeffects();

// The whole Creative Music File of the song.
std::vector<uint8_t> makesong();
