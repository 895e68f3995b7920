// The resource library: a library file opened by name (openresource) and
// read whole (lib2buf), for each of the game's files and one it lacks.
#include "fuzzmachine.h"
#include "resource/resource.h"
#include "zuksettings.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    static const char* const names[] = {"LITTLE.FNT", "scene.spr", "KRIZEL.MAP", "quorvane.blk",
                                        "WICKED.CMF", "EXPL1.VOC", "MISSING.DAT"};
    setlibrary(fuzz::inputfile(data, size));
    setpassword(ZUK_LIBRARY_PASSWORD);
    for (const char* name : names) {
        fuzz::guarded([&] {
            FILE* fp = openresource(name);
            if (fp) {
                // The size it gives must be there to read.
                uint8_t buf[256];
                uint32_t left = resourcesize;
                while (left) {
                    size_t n = std::fread(buf, 1, left < sizeof buf ? left : sizeof buf, fp);
                    if (!n) break;
                    left -= uint32_t(n);
                }
                std::fclose(fp);
            }
        });
        fuzz::guarded([&] {
            uint8_t* p = lib2buf(name);
            if (!p) return;
            volatile unsigned sum = 0;
            for (uint32_t i = 0; i < resourcesize; i++)
                sum = sum + p[i];
            farfree(p);
        });
    }
    setlibrary(nullptr);
    return 0;
}
