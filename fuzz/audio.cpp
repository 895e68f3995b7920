// Sound files of every format libsndfile reads (voc from-audio).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzmachine.h"
#include "tools/codec/codecs.h"

// Feeds each input to codec::readaudio as a whole file and traps if a successful read returns
// unusable samples.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    codec::sound sound;
    std::string error;
    bool read;
    {
        fuzz::quietstderr quiet;
        read = codec::readaudio(std::vector<uint8_t>(data, data + size), sound, error);
    }
    // Samples must fill whole frames: with 2 channels, 6 pass and 7 trap.
    if (read && (sound.samples.empty() || sound.samples.size() % std::size_t(sound.channels)))
        __builtin_trap();
    return 0;
}
