// Bounds that the formats share with the machine they are loaded into.
#pragma once

#include <cstdint>

namespace zuk {

// The largest far buffer a loader hands out: a file or picture loaded whole
// holds at most this many bytes.
inline constexpr uint32_t maxfarbuffer = 65532;

} // namespace zuk
