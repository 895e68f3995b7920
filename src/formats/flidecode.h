// The FLI chunk decoders, apart from the screen: the player runs them on its
// frame buffer, and zuktool's decoder on a frame of its own.
//
// Every decoder reads only the bytes it is given and writes only inside the
// 320x200 frame and the 256-entry palette: runs that would pass the end of a
// line are cut at the line's end (their bytes are still consumed), lines
// below the frame are read and dropped, and palette entries past 255 are
// dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/bytes.h"

namespace zuk {

inline constexpr int fliwidth = 320;               // a frame's width in pixels
inline constexpr int fliheight = 200;              // a frame's height in pixels
inline constexpr std::size_t fliframesize = 64000; // a frame's bytes: one palette index a pixel

inline constexpr uint16_t flifilemagic = 0xAF11;  // the file header's magic word (offset 4)
inline constexpr uint16_t fliframemagic = 0xF1FA; // a frame header's magic word (offset 4)

// The chunk types of a frame the decoders know: palette changes
// (flicolor), changed lines (flilc), a black frame (fliblack), a whole
// frame in byte runs (flibrun) and a whole frame as it stands (flicopy).
// Other types are passed over.
enum flichunktype : uint16_t {
    flicolor = 11,
    flilc = 12,
    fliblack = 13,
    flibrun = 15,
    flicopy = 16,
};

// Where the decoders read from: the player's file, or a file in memory.
struct flisource {
    // Reads up to n bytes; returns how many were read (fewer at the end).
    virtual std::size_t read(void* dst, std::size_t n) = 0;
    // Passes over n bytes (or to the end).
    virtual void skip(std::size_t n) = 0;
    // A source that holds its bytes in memory lends the next n of them
    // (fewer at the end, `got` says how many) and passes over them, so that
    // a chunk body is decoded where it lies; nullptr from one that must
    // read them into a buffer of the caller's.
    virtual const uint8_t* lend(std::size_t n, std::size_t& got)
    {
        (void)n;
        got = 0;
        return nullptr;
    }
    virtual ~flisource() = default;
};

// A file held in memory.
struct flimemorysource final : flisource {
    const uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    flimemorysource(const uint8_t* d, std::size_t n) : data(d), size(n) {}
    std::size_t read(void* dst, std::size_t n) override;
    void skip(std::size_t n) override;
    const uint8_t* lend(std::size_t n, std::size_t& got) override;
};

// What decoding one chunk did.
struct flichunkresult {
    // Lines first..last of the frame changed and go to the screen; first > last
    // when the chunk puts nothing on the screen.
    int first = 0;
    int last = -1;
    // Palette entries the chunk set (a colour chunk), into `palette`.
    bool colours = false;
    bool touched[256] = {};
    // Bytes the decoding took from the source, before the pad byte.
    std::size_t consumed = 0;
};

// Temporary buffers of line-compressed and byte-run bodies, for a source
// that does not lend its bytes. A failed allocation (null) makes the chunk
// pass unread and undecoded.
struct fliallocator {
    void* (*allocate)(uint32_t size);
    void (*release)(void* p);
};

// Decodes one chunk whose 6-byte header has been read: its body from `in`
// into `frame` (64,000 pixels) and, for a colour chunk, into `palette`
// (768 levels; only the entries set are written), then passes over the pad
// byte when an odd number of bytes was taken. Colour chunks take exactly
// their packets; line-compressed and byte-run chunks their body of size - 6
// bytes in one piece; copy chunks 64,000 bytes; black chunks nothing; any
// other type is passed over by its size.
flichunkresult flidecodechunk(flisource& in, uint32_t size, uint16_t type, uint8_t* frame,
                              uint8_t* palette, const fliallocator& alloc);

// The body decoders. Each returns the lines it changed as in flichunkresult.
void flidecodebrun(const uint8_t* body, std::size_t size, uint8_t* frame);
void flidecodelc(const uint8_t* body, std::size_t size, uint8_t* frame, int& first, int& last);

// The body decoders write packets with AVX-512 byte masks where the
// processor has it, else with plain stores; both write the same pixels.
// Tests choose: true asks for the masked writes (true is returned when they
// are in use), false for the plain ones.
bool flidecodewide(bool wanted);

// fliword(p), flidword(p): the little-endian 16-bit and 32-bit values at p
// (2 and 4 bytes), as the file's headers and chunks store them.
inline uint16_t fliword(const uint8_t* p)
{
    return le16(p);
}
inline uint32_t flidword(const uint8_t* p)
{
    return le32(p);
}

} // namespace zuk
