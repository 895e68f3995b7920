// Row copies for the drawing routines. The scroll engine and the sprites
// move many short rows a frame (bands of one to three pixels, sprite rows
// of a few bytes, tile rows of sixteen) and a few hundred long ones (the
// window, twice). A library call for each short row costs more than the
// bytes it moves, and for a long one it copies from both ends with
// overlapping vectors, moving nearly twice the row; so the rows of a
// rectangle are copied here in one call, short rows inline, long rows in
// one pass of wide vectors, and a transparent row is merged a word at a
// time with a mask instead of a test for every pixel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuk {

namespace rowcopy {

// `count` rows of `width` bytes, the rows `tostride` and `fromstride` bytes
// apart, in order from the first; each row as memmove would copy it.
void rows(uint8_t* to, const uint8_t* from, size_t width, int count, size_t tostride = 320,
          size_t fromstride = 320);

// The same, writing only the bytes that are not 0: the others leave `to`
// as it was. Source and destination rows must not overlap.
void transparentrows(uint8_t* to, const uint8_t* from, size_t width, int count,
                     size_t tostride = 320, size_t fromstride = 320);

// `count` rows each made of two pieces side by side: `leftwidth` bytes from
// `left`, then `rightwidth` bytes from `right` (the two source rows
// `fromstride` apart, the rows of `to` `tostride`), each destination row
// written whole before the next, from the last row up: the first rows are
// then the ones still in the cache when the finished window is read from
// the top. No source row may overlap a destination row.
void joinedrows(uint8_t* to, const uint8_t* left, size_t leftwidth, const uint8_t* right,
                size_t rightwidth, int count, size_t tostride = 320, size_t fromstride = 320);

// The long rows are copied by one of a few versions of the same code, each
// for an instruction set (portable, then on x86-64 AVX2 and AVX-512); the
// widest the processor runs is chosen at the first copy. versioncount() is
// how many this processor runs, and useversion(0..versioncount() - 1)
// picks one, so that a test can run each of them.
int versioncount();
void useversion(int index);
const char* versionname();

} // namespace rowcopy

} // namespace zuk
