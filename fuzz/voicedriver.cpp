// The voice driver file: found through SOUND, loaded, initialised (its
// settings read from the image), handed a short sound, and closed.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzzmachine.h"
#include "sound/voice.h"

using namespace zuk;

namespace {
std::string driverpath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine(true);
    const std::string& dir = fuzz::scratchfolder();
    std::string cmd = "mkdir -p '" + dir + "/DRV'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    setenv("SOUND", dir.c_str(), 1);
    driverpath = dir + "/DRV/CT-VOICE.DRV";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    FILE* f = std::fopen(driverpath.c_str(), "wb");
    if (!f) __builtin_trap();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (loadvoicedriver() != 0) return 0;
    if (initvoicedriver() == 0) {
        // A voice buffer as the game loads one: the header, one block of
        // four samples, the terminator, in a far block of its own size.
        static const uint8_t sound[] = {'C', 'r', 'e',  'a',  't',  'i',  'v', 'e', ' ', 'V',
                                        'o', 'i', 'c',  'e',  ' ',  'F',  'i', 'l', 'e', 0x1A,
                                        26,  0,   0x0A, 1,    0x29, 0x11, 1,   6,   0,   0,
                                        156, 0,   0x80, 0xC0, 0x40, 0x80, 0};
        auto* buffer = static_cast<uint8_t*>(farmalloc(sizeof sound));
        std::memcpy(buffer, sound, sizeof sound);
        playvoice(buffer);
        stopvoice();
        closevoicedriver();
        freevoice(buffer);
    } else {
        closevoicedriver();
    }
    return 0;
}
