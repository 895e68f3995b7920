// zuktool cmf to-wav (player/cmfwav.cpp): the one command that plays a song
// through the game's FM driver, kept apart from the format converters.
#pragma once

#include <string>

namespace tool {

// Plays the song IN as a flight plays it and writes the mix to OUT (16-bit
// mono WAV at the mixer's rate): once to its end when `seconds` is 0 (the
// notes' release included), else exactly `seconds`, started again whenever
// it ends.
int cmftowav(const std::string& in, const std::string& out, double seconds);

} // namespace tool
