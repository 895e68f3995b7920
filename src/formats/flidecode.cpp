// The FLI chunk decoders.
#include "formats/flidecode.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zuk {

std::size_t flimemorysource::read(void* dst, std::size_t n)
{
    std::size_t got = std::min(n, size - pos);
    if (got) std::memcpy(dst, data + pos, got);
    pos += got;
    return got;
}

void flimemorysource::skip(std::size_t n)
{
    pos += std::min(n, size - pos);
}

const uint8_t* flimemorysource::lend(std::size_t n, std::size_t& got)
{
    got = std::min(n, size - pos);
    const uint8_t* at = data + pos;
    pos += got;
    return at;
}

namespace {

// Packets are mostly short (a run of a few pixels, a literal of a few), so
// a library call for each would cost more than its bytes: up to 16 bytes
// are written inline as two words that meet or overlap in the middle.
template <typename T> inline void store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}
template <typename T> inline T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Longer ones (a packet holds at most 128 bytes) go sixteen at a time,
// the last sixteen placed to end exactly at the packet's end.
typedef uint8_t vec16 __attribute__((vector_size(16), aligned(1)));

inline void fill(uint8_t* to, std::size_t n, uint8_t value)
{
    if (n > 16) {
        vec16 v = {};
        v += value;
        for (std::size_t i = 0; i + 16 < n; i += 16)
            std::memcpy(to + i, &v, 16);
        std::memcpy(to + n - 16, &v, 16);
    } else if (n >= 8) {
        uint64_t v = value * 0x0101010101010101ull;
        store(to, v);
        store(to + n - 8, v);
    } else if (n >= 4) {
        uint32_t v = value * 0x01010101u;
        store(to, v);
        store(to + n - 4, v);
    } else if (n >= 2) {
        uint16_t v = static_cast<uint16_t>(value * 0x0101u);
        store(to, v);
        store(to + n - 2, v);
    } else if (n == 1) {
        *to = value;
    }
}

inline void copy(uint8_t* to, const uint8_t* from, std::size_t n)
{
    if (n > 16) {
        vec16 last, v;
        std::memcpy(&last, from + n - 16, 16);
        for (std::size_t i = 0; i + 16 < n; i += 16) {
            std::memcpy(&v, from + i, 16);
            std::memcpy(to + i, &v, 16);
        }
        std::memcpy(to + n - 16, &last, 16);
    } else if (n >= 8) {
        uint64_t a = load<uint64_t>(from), b = load<uint64_t>(from + n - 8);
        store(to, a);
        store(to + n - 8, b);
    } else if (n >= 4) {
        uint32_t a = load<uint32_t>(from), b = load<uint32_t>(from + n - 4);
        store(to, a);
        store(to + n - 4, b);
    } else if (n >= 2) {
        uint16_t a = load<uint16_t>(from), b = load<uint16_t>(from + n - 2);
        store(to, a);
        store(to + n - 2, b);
    } else if (n == 1) {
        *to = *from;
    }
}

// Writes of one packet within one line: the pixels from x up to the
// line's end get them, the rest are dropped.
struct plainwriter {
    static void run(uint8_t* line, int x, int n, uint8_t value)
    {
        if (x >= fliwidth || n <= 0) return;
        fill(line + x, static_cast<std::size_t>(std::min(n, fliwidth - x)), value);
    }
    static void literal(uint8_t* line, int x, const uint8_t* src, std::size_t n)
    {
        if (x >= fliwidth || n == 0) return;
        copy(line + x, src, std::min<std::size_t>(n, static_cast<std::size_t>(fliwidth - x)));
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZUK_MASKED_WRITES 1
#define ZUK_AVX512 __attribute__((target("avx512f,avx512bw")))

// With AVX-512 a packet (at most 128 bytes) is two 64-byte stores whose
// byte masks cover exactly its pixels, and a literal is read the same way
// (a masked load touches nothing outside its mask): no branch on the
// packet's length, whose unpredictable exits cost a third of the decoding.
struct maskedwriter {
    ZUK_AVX512 static void masks(std::size_t m, __mmask64& low, __mmask64& high)
    {
        low = m >= 64 ? ~0ull : (1ull << m) - 1;
        high = m <= 64 ? 0 : m >= 128 ? ~0ull : (1ull << (m - 64)) - 1;
    }
    ZUK_AVX512 static void run(uint8_t* line, int x, int n, uint8_t value)
    {
        if (x >= fliwidth || n <= 0) return;
        __mmask64 low, high;
        masks(static_cast<std::size_t>(std::min(n, fliwidth - x)), low, high);
        __m512i v = _mm512_set1_epi8(static_cast<char>(value));
        _mm512_mask_storeu_epi8(line + x, low, v);
        _mm512_mask_storeu_epi8(line + x + 64, high, v);
    }
    ZUK_AVX512 static void literal(uint8_t* line, int x, const uint8_t* src, std::size_t n)
    {
        if (x >= fliwidth || n == 0) return;
        __mmask64 low, high;
        masks(std::min<std::size_t>(n, static_cast<std::size_t>(fliwidth - x)), low, high);
        _mm512_mask_storeu_epi8(line + x, low, _mm512_maskz_loadu_epi8(low, src));
        _mm512_mask_storeu_epi8(line + x + 64, high, _mm512_maskz_loadu_epi8(high, src + 64));
    }
};
#endif

std::size_t decodecolor(flisource& in, uint8_t* palette, bool* touched)
{
    std::size_t consumed = 0;
    uint8_t head[2];
    consumed += in.read(head, 2);
    if (consumed < 2) return consumed;
    unsigned packets = fliword(head);
    unsigned index = 0;
    for (unsigned i = 0; i < packets; ++i) {
        std::size_t got = in.read(head, 2);
        consumed += got;
        if (got < 2) break;
        index += head[0];
        unsigned count = head[1] ? head[1] : 256;
        uint8_t rgb[768];
        got = in.read(rgb, 3 * count);
        consumed += got;
        for (unsigned k = 0; k < got / 3; ++k, ++index) {
            if (index < 256) {
                std::memcpy(palette + 3 * index, rgb + 3 * k, 3);
                touched[index] = true;
            }
        }
        if (got < 3 * count) break;
    }
    return consumed;
}

} // namespace

namespace {

// The body decoders read it through p, up to end: a body cut short ends
// the decoding at the packet it cuts (what that packet still holds is
// written), and past it nothing more is read.
template <class W>
[[gnu::always_inline]] inline void brun(const uint8_t* body, std::size_t size, uint8_t* frame)
{
    const uint8_t* p = body;
    const uint8_t* end = body + size;
    for (int y = 0; y < fliheight && p < end; ++y) {
        uint8_t* line = frame + y * fliwidth;
        int packets = *p++;
        int x = 0;
        for (int i = 0; i < packets; ++i) {
            if (p >= end) return;
            int n = *p++;
            if (n < 128) {
                if (p >= end) return;
                W::run(line, x, n, *p++);
                x += n;
            } else {
                std::size_t want = static_cast<std::size_t>(256 - n);
                std::size_t got = std::min(want, static_cast<std::size_t>(end - p));
                W::literal(line, x, p, got);
                p += got;
                if (got < want) return;
                x += 256 - n;
            }
        }
    }
}

template <class W>
[[gnu::always_inline]] inline void lc(const uint8_t* body, std::size_t size, uint8_t* frame,
                                      int& first, int& last)
{
    first = 0;
    last = -1;
    if (size < 4) return;
    const uint8_t* p = body + 4;
    const uint8_t* end = body + size;
    int start = fliword(body);
    int count = fliword(body + 2);
    // The band the chunk names, inside the frame.
    if (count > 0 && start < fliheight) {
        first = start;
        last = std::min(start + count - 1, fliheight - 1);
    }
    for (int j = 0; j < count && p < end; ++j) {
        int y = start + j;
        // Lines below the frame are read and dropped.
        uint8_t* line = y < fliheight ? frame + y * fliwidth : nullptr;
        int packets = *p++;
        int x = 0;
        for (int i = 0; i < packets; ++i) {
            if (end - p < 2) return;
            x += *p++;
            int n = *p++;
            if (n < 128) {
                std::size_t got =
                    std::min(static_cast<std::size_t>(n), static_cast<std::size_t>(end - p));
                if (line) W::literal(line, x, p, got);
                p += got;
                if (got < static_cast<std::size_t>(n)) return;
                x += n;
            } else {
                if (p >= end) return;
                if (line) W::run(line, x, 256 - n, *p);
                ++p;
                x += 256 - n;
            }
        }
    }
}

void plainbrun(const uint8_t* body, std::size_t size, uint8_t* frame)
{
    brun<plainwriter>(body, size, frame);
}
void plainlc(const uint8_t* body, std::size_t size, uint8_t* frame, int& first, int& last)
{
    lc<plainwriter>(body, size, frame, first, last);
}

#ifdef ZUK_MASKED_WRITES
ZUK_AVX512 void maskedbrun(const uint8_t* body, std::size_t size, uint8_t* frame)
{
    brun<maskedwriter>(body, size, frame);
}
ZUK_AVX512 void maskedlc(const uint8_t* body, std::size_t size, uint8_t* frame, int& first,
                         int& last)
{
    lc<maskedwriter>(body, size, frame, first, last);
}
#endif

// The decoders for this processor, chosen once (and by tests, to compare).
struct decoders {
    void (*brun)(const uint8_t*, std::size_t, uint8_t*) = plainbrun;
    void (*lc)(const uint8_t*, std::size_t, uint8_t*, int&, int&) = plainlc;
    bool wide = false;
    void choose(bool widewanted)
    {
        brun = plainbrun;
        lc = plainlc;
        wide = false;
#ifdef ZUK_MASKED_WRITES
        if (widewanted && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
            brun = maskedbrun;
            lc = maskedlc;
            wide = true;
        }
#else
        (void)widewanted;
#endif
    }
    decoders()
    {
        choose(true);
    }
};

decoders& chosen()
{
    static decoders d;
    return d;
}

} // namespace

bool flidecodewide(bool wanted)
{
    chosen().choose(wanted);
    return chosen().wide;
}

void flidecodebrun(const uint8_t* body, std::size_t size, uint8_t* frame)
{
    chosen().brun(body, size, frame);
}

void flidecodelc(const uint8_t* body, std::size_t size, uint8_t* frame, int& first, int& last)
{
    chosen().lc(body, size, frame, first, last);
}

flichunkresult flidecodechunk(flisource& in, uint32_t size, uint16_t type, uint8_t* frame,
                              uint8_t* palette, const fliallocator& alloc)
{
    flichunkresult result;
    uint32_t body = size >= 6 ? size - 6 : 0;
    switch (type) {
    case flicolor:
        result.colours = true;
        result.consumed = decodecolor(in, palette, result.touched);
        break;
    case flilc:
    case flibrun: {
        // A body held in memory is decoded where it lies; any other is read
        // whole into a buffer first, with one read.
        std::size_t got = 0;
        const uint8_t* bytes = body ? in.lend(body, got) : nullptr;
        uint8_t* buffer = nullptr;
        if (body && !bytes) {
            buffer = static_cast<uint8_t*>(alloc.allocate(body));
            if (!buffer) {
                in.skip(body);
                result.consumed = body;
                break;
            }
            got = in.read(buffer, body);
            bytes = buffer;
        }
        result.consumed = got;
        if (type == flilc) {
            flidecodelc(bytes, got, frame, result.first, result.last);
        } else {
            flidecodebrun(bytes, got, frame);
            result.first = 0;
            result.last = fliheight - 1;
        }
        if (buffer) alloc.release(buffer);
        break;
    }
    case fliblack:
        std::memset(frame, 0, fliframesize);
        result.first = 0;
        result.last = fliheight - 1;
        break;
    case flicopy:
        result.consumed = in.read(frame, fliframesize);
        result.first = 0;
        result.last = fliheight - 1;
        break;
    default:
        in.skip(body);
        result.consumed = body;
        break;
    }
    if (result.consumed & 1) {
        uint8_t pad;
        in.read(&pad, 1);
    }
    return result;
}

} // namespace zuk
