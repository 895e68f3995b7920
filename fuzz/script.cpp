// The headless input script.
#include <string>
#include <vector>

#include "platform/script.h"

using namespace zuk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built with its length, so zero bytes in the input reach the parser instead of ending the
    // text.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<scriptevent> events;
    std::string error;
    parsescript(text, "fuzz", 7, events, error);
    return 0;
}
