// The resource library's directory as a codec (readlibdirectory): every
// entry it gives must lie inside the input, or be marked as cut short.
#include "formats/libfile.h"

using namespace zuk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    libdirectory dir;
    formatreport report = readlibdirectory(data, size, dir);
    for (const libentry& e : dir.entries) {
        if (e.entry + libentrysize > size) __builtin_trap();
        if (!libtruncated(e, size)) {
            volatile unsigned sum = 0;
            for (uint32_t i = 0; i < e.size; i++)
                sum = sum + data[e.data + i];
        }
    }
    (void)report.ok();
    return 0;
}
