// The rectangle copies of rowcopy.h. The width is looked at once for a
// whole rectangle; every case loads a row's bytes before it stores any
// (short rows as two words that meet or overlap in the middle, long rows
// with their last vector read first), so that no load waits on a store it
// half overlaps. On x86-64 a version for AVX-512 or AVX2 is chosen at the
// first copy when the processor has it.
#include "gfx/rowcopy.h"

#include <cstring>

namespace zuk {

namespace {

typedef uint8_t wide __attribute__((vector_size(32), aligned(1)));
typedef uint8_t wider __attribute__((vector_size(64), aligned(1)));

// One row of at least sizeof(V) bytes: a pass of vectors, the last one
// read first and placed to end exactly at the row's end.
template <typename V> inline void vectorrow(uint8_t* to, const uint8_t* from, size_t width)
{
    V last, v;
    std::memcpy(&last, from + width - sizeof(V), sizeof last);
    for (size_t i = 0; i + sizeof(V) < width; i += sizeof(V)) {
        std::memcpy(&v, from + i, sizeof v);
        std::memcpy(to + i, &v, sizeof v);
    }
    std::memcpy(to + width - sizeof(V), &last, sizeof last);
}

template <typename T> inline T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> inline void store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Rows of sizeof(T) to 2 * sizeof(T) bytes: two words each.
template <typename T>
inline void pairs(uint8_t* to, const uint8_t* from, size_t n, int count, size_t ts, size_t fs)
{
    for (int r = 0; r < count; r++, to += ts, from += fs) {
        T a = load<T>(from), b = load<T>(from + n - sizeof(T));
        store(to, a);
        store(to + n - sizeof(T), b);
    }
}

// 0xFF in every byte of x that is not 0, 0 in the others: the low seven
// bits of a byte added to 7Fh carry into its top bit when any is set, and
// no byte's sum reaches the next.
inline uint64_t nonzero(uint64_t x)
{
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    uint64_t top = (((x & low7) + low7) | x) & ~low7;
    return (top >> 7) * 0xFF;
}

// `from` over `to` where it is not 0, as a word to store.
template <typename T> inline T merged(const uint8_t* to, const uint8_t* from)
{
    T s = load<T>(from);
    return static_cast<T>(s | (load<T>(to) & ~static_cast<T>(nonzero(s))));
}

// The same for a vector of bytes: a byte compare gives the mask at once
// (on x86-64 even the baseline has it, for 4, 8 and 16 bytes).
typedef uint8_t bytes4 __attribute__((vector_size(4), aligned(1)));
typedef uint8_t bytes8 __attribute__((vector_size(8), aligned(1)));
typedef uint8_t bytes16 __attribute__((vector_size(16), aligned(1)));
template <> inline bytes4 merged<bytes4>(const uint8_t* to, const uint8_t* from)
{
    bytes4 s = load<bytes4>(from);
    return s | (load<bytes4>(to) & reinterpret_cast<bytes4>(s == 0));
}
template <> inline bytes8 merged<bytes8>(const uint8_t* to, const uint8_t* from)
{
    bytes8 s = load<bytes8>(from);
    return s | (load<bytes8>(to) & reinterpret_cast<bytes8>(s == 0));
}
template <> inline bytes16 merged<bytes16>(const uint8_t* to, const uint8_t* from)
{
    bytes16 s = load<bytes16>(from);
    return s | (load<bytes16>(to) & reinterpret_cast<bytes16>(s == 0));
}

// Transparent rows of sizeof(T) to 2 * sizeof(T) bytes: both words merged
// from the row as it was, so the overlap gets the same bytes from both.
template <typename T>
inline void mergepairs(uint8_t* to, const uint8_t* from, size_t n, int count, size_t ts, size_t fs)
{
    for (int r = 0; r < count; r++, to += ts, from += fs) {
        T a = merged<T>(to, from), b = merged<T>(to + n - sizeof(T), from + n - sizeof(T));
        store(to, a);
        store(to + n - sizeof(T), b);
    }
}

// One row of any width that does not overlap its source, every part of
// it loaded before it is stored.
inline void onerow(uint8_t* to, const uint8_t* from, size_t width)
{
    if (width >= 64) {
        vectorrow<wider>(to, from, width);
    } else if (width > 32) {
        vectorrow<wide>(to, from, width);
    } else if (width >= 16) {
        pairs<bytes16>(to, from, width, 1, 0, 0);
    } else if (width >= 8) {
        pairs<uint64_t>(to, from, width, 1, 0, 0);
    } else if (width >= 4) {
        pairs<uint32_t>(to, from, width, 1, 0, 0);
    } else if (width >= 2) {
        pairs<uint16_t>(to, from, width, 1, 0, 0);
    } else if (width == 1) {
        *to = *from;
    }
}

// The bodies of the copies that have a version for each instruction set:
// the same code, compiled once for each (the vectors become the widest
// registers there are).
__attribute__((always_inline)) inline void joinedbody(uint8_t* to, const uint8_t* left,
                                                      size_t leftwidth, const uint8_t* right,
                                                      size_t rightwidth, int count, size_t tostride,
                                                      size_t fromstride)
{
    for (int r = count - 1; r >= 0; r--) {
        onerow(to + r * tostride, left + r * fromstride, leftwidth);
        onerow(to + r * tostride + leftwidth, right + r * fromstride, rightwidth);
    }
}

__attribute__((always_inline)) inline void rowsbody(uint8_t* to, const uint8_t* from, size_t width,
                                                    int count, size_t tostride, size_t fromstride)
{
    if (width == 0 || count <= 0) return;
    if (width == 1) {
        for (int r = 0; r < count; r++, to += tostride, from += fromstride)
            *to = *from;
    } else if (width < 4) {
        pairs<uint16_t>(to, from, width, count, tostride, fromstride);
    } else if (width < 8) {
        pairs<uint32_t>(to, from, width, count, tostride, fromstride);
    } else if (width < 16) {
        pairs<uint64_t>(to, from, width, count, tostride, fromstride);
    } else if (width <= 32) {
        // A tile's row, and the short side of a window split at its seam.
        pairs<bytes16>(to, from, width, count, tostride, fromstride);
    } else {
        for (int r = 0; r < count; r++, to += tostride, from += fromstride) {
            if (to < from + width && from < to + width) {
                // A row that overlaps its own source.
                std::memmove(to, from, width);
                continue;
            }
            if (width >= 64)
                vectorrow<wider>(to, from, width);
            else
                vectorrow<wide>(to, from, width);
        }
    }
}

using rowsfunction = void (*)(uint8_t*, const uint8_t*, size_t, int, size_t, size_t);
using joinedfunction = void (*)(uint8_t*, const uint8_t*, size_t, const uint8_t*, size_t, int,
                                size_t, size_t);

#define ZUK_ROWCOPY_VERSION(suffix, attributes)                                                    \
    attributes void rows##suffix(uint8_t* to, const uint8_t* from, size_t width, int count,        \
                                 size_t tostride, size_t fromstride)                               \
    {                                                                                              \
        rowsbody(to, from, width, count, tostride, fromstride);                                    \
    }                                                                                              \
    attributes void joined##suffix(uint8_t* to, const uint8_t* left, size_t leftwidth,             \
                                   const uint8_t* right, size_t rightwidth, int count,             \
                                   size_t tostride, size_t fromstride)                             \
    {                                                                                              \
        joinedbody(to, left, leftwidth, right, rightwidth, count, tostride, fromstride);           \
    }

ZUK_ROWCOPY_VERSION(portable, )
#if defined(__x86_64__)
ZUK_ROWCOPY_VERSION(avx2, __attribute__((target("avx2"))))
ZUK_ROWCOPY_VERSION(avx512, __attribute__((target("avx512f"))))
#endif

struct version {
    const char* name;
    rowsfunction rows;
    joinedfunction joined;
};

// Portable first, then each wider one in turn.
const version versions[] = {
    {"portable", rowsportable, joinedportable},
#if defined(__x86_64__)
    {"avx2", rowsavx2, joinedavx2},
    {"avx512f", rowsavx512, joinedavx512},
#endif
};

// How many of the versions this processor runs.
int runnable()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return 3;
    if (__builtin_cpu_supports("avx2")) return 2;
#endif
    return 1;
}

// The widest the processor runs, chosen at the first copy.
int chosen = -1;

const version& current()
{
    if (chosen < 0) chosen = runnable() - 1;
    return versions[chosen];
}

} // namespace

namespace rowcopy {

void joinedrows(uint8_t* to, const uint8_t* left, size_t leftwidth, const uint8_t* right,
                size_t rightwidth, int count, size_t tostride, size_t fromstride)
{
    current().joined(to, left, leftwidth, right, rightwidth, count, tostride, fromstride);
}

void rows(uint8_t* to, const uint8_t* from, size_t width, int count, size_t tostride,
          size_t fromstride)
{
    current().rows(to, from, width, count, tostride, fromstride);
}

int versioncount()
{
    return runnable();
}

void useversion(int index)
{
    if (index >= 0 && index < runnable()) chosen = index;
}

const char* versionname()
{
    return current().name;
}

void transparentrows(uint8_t* to, const uint8_t* from, size_t width, int count, size_t tostride,
                     size_t fromstride)
{
    if (width == 0 || count <= 0) return;
    if (width == 1) {
        for (int r = 0; r < count; r++, to += tostride, from += fromstride)
            if (*from) *to = *from;
    } else if (width < 4) {
        mergepairs<uint16_t>(to, from, width, count, tostride, fromstride);
    } else if (width < 8) {
        mergepairs<bytes4>(to, from, width, count, tostride, fromstride);
    } else if (width < 16) {
        mergepairs<bytes8>(to, from, width, count, tostride, fromstride);
    } else if (width == 16) {
        for (int r = 0; r < count; r++, to += tostride, from += fromstride)
            store(to, merged<bytes16>(to, from));
    } else {
        for (int r = 0; r < count; r++, to += tostride, from += fromstride) {
            // The last word first, from the row as it was.
            bytes16 last = merged<bytes16>(to + width - 16, from + width - 16);
            for (size_t i = 0; i + 16 < width; i += 16)
                store(to + i, merged<bytes16>(to + i, from + i));
            store(to + width - 16, last);
        }
    }
}

} // namespace rowcopy

} // namespace zuk
