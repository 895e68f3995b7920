// The settings file (settings.ini): read, every row applied, then written
// back with a kept value (into the file as the user left it) and read
// again.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fuzzmachine.h"
#include "platform/settings.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A real file in the scratch folder: the write-back renames a
    // temporary file over it.
    static const std::string path = fuzz::scratchfolder() + "/settings.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) __builtin_trap();
    {
        fuzz::quietstderr quiet;
        resetsettings();
        loadsettings(path);
        keepsetting("window", "width", "777");
        savesettings();
        resetsettings();
        loadsettings(path);
    }
    resetsettings();
    ::unlink(path.c_str());
    return 0;
}
