// Font files (loadfont), then each glyph the file holds drawn once and
// text measured in the font. Codes whose table entries point at the same
// glyph draw the same pixels, so each distinct glyph is drawn once, at a
// place inside the screen or at one where it is clipped: drawing every
// code in every paint mode cost a hundred times more and reached no more;
// so did large glyphs (their rows are painted by the same loop as a
// small one's) and drawing each glyph at both places.
#include <set>

#include "formats/bytes.h"
#include "fuzzmachine.h"
#include "text/font.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    const char* path = fuzz::inputfile(data, size);
    fuzz::guarded([&] {
        font f = loadfont(path);
        if (!f) return;
        char all[256];
        for (int i = 0; i < 255; i++)
            all[i] = char(i + 1);
        all[255] = 0;
        volatile int measure = textwidth(all, f) + textheight(all, f);
        (void)measure;
        // The glyph of a code is named by its table entry (bytes 15..16
        // give the table's place); an entry outside the file is no glyph.
        std::set<unsigned> drawn;
        unsigned table = size >= 17 ? unsigned(le16(data + 15)) : 0;
        for (int code = 0; code < 256; code++) {
            unsigned entry = table + 2u * unsigned(code & 127);
            unsigned glyph = entry + 2 <= size ? unsigned(le16(data + entry)) : 0;
            if (code < 128 && !drawn.insert(glyph).second) continue;
            // A large glyph is measured, not drawn: its rows go through the
            // same loop as a small one's, at a hundred times the cost.
            unsigned width = glyph + 4 <= size ? unsigned(le16(data + glyph)) : 0;
            unsigned height = glyph + 4 <= size ? unsigned(le16(data + glyph + 2)) : 0;
            if (code < 128 && glyphbytesperrow(width) * height > 256) continue;
            // Inside the screen and clipped at its corner, by turns.
            char text[2] = {char(code), 0};
            settextpaint(code % 3);
            drawtext(code % 2 ? 316 : 4, code % 2 ? 196 : 4, text, f);
        }
        farfree(f);
    });
    return 0;
}
