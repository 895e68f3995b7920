// Creative Voice File blocks (vocdecode). The sample limit is lower than
// the voice driver's (4M): reaching it takes the same paths, and filling
// megabytes at every input cost nine tenths of the time. The decoder's own
// bound on block visits is what keeps a file of many tiny blocks quick.
#include <cstring>

#include "formats/bytes.h"
#include "formats/vocfile.h"

using namespace zuk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file with the header is decoded from where the header says the
    // blocks begin; anything else is taken as blocks.
    size_t skip = 0;
    if (size >= 26 && std::memcmp(data, "Creative Voice File", 19) == 0) {
        skip = size_t(le16(data + 20));
        if (skip > size) skip = size;
    }
    vocsound s = vocdecode(data + skip, size - skip, size_t(1) << 18);
    for (const auto& seg : s.segments)
        if (seg.samples.empty()) __builtin_trap(); // no empty segments
    return 0;
}
