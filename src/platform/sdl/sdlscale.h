// The picture scaled to the window by the program itself, for a renderer
// that would scale it on the CPU anyway (SDL's software renderer): one pass
// through the DAC's colours straight into an output-size texture, which
// SDL then only copies. The filters are the window's: the sharp filter
// (nearest up to the smallest whole multiple at least as large as the
// output, then linear down to it) and nearest.
#pragma once

#include <cstdint>

namespace zuk {

// `out` is w x h pixels of 32 bits, 8 bits a channel in any order, `pitch`
// bytes a row; `pixels` the 320 x 200 picture and `colours` its 256
// colours in the texture's format.
void scalepicture(const uint8_t* pixels, const uint32_t* colours, uint32_t* out, int pitch, int w,
                  int h, bool sharp);

} // namespace zuk
