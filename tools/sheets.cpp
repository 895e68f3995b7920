// zuktool spr to-sheet, from-sheet: a sprite set as one PNG sheet with a
// grid, the way pixel artists draw sprites.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/pngfile.h"
#include "formats/spritefile.h"
#include "tools/images.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

// "16x16" -> 16, 16; "" -> 0, 0 (the caller's default).
bool parsecell(const std::string& text, int& w, int& h)
{
    // Both are zeroed before the first return, so a caller may pass them uninitialised. Empty text
    // succeeds with 0, 0, which sprtosheet takes as "fit the cell to the sprites".
    w = h = 0;
    if (text.empty()) return true;
    unsigned a = 0, b = 0;
    char x = 0, extra = 0;
    // The count must be exactly 3: "16x" gives 2, and a trailing character, as in "16x16a", lands
    // in extra and gives 4. A small negative number wraps to a huge unsigned one and fails the
    // upper bounds.
    if (std::sscanf(text.c_str(), "%u%c%u%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X') ||
        a < 1 || b < 1 || a > 320 || b > 200)
        return false;
    w = int(a);
    h = int(b);
    return true;
}

} // namespace

// Sprite n goes to cell n of the grid, counted from 1 along the rows. sprfromsheet inverts this
// only when given the same cell and spacing. columns must be at least 1, since it is a divisor
// below.
int tool::sprtosheet(const std::string& in, const std::string& out, const std::string& cell,
                     int spacing, int columns, const std::string& sizes)
{
    const std::string cmd = "spr to-sheet";
    int cw, ch;
    if (!parsecell(cell, cw, ch))
        return fail(cmd, "--cell '" + cell + "' is not WIDTHxHEIGHT (1..320 x 1..200)");
    spritefile sf;
    if (!readspritefile(cmd, in, sf)) return failed;
    if (sf.sprites.empty()) return fail(cmd, in + " holds no sprites");
    // Width and height grow separately: sprites of 16 x 8 and 8 x 24 make a 16 x 24 cell.
    if (!cw) {
        for (const auto& [n, pic] : sf.sprites) {
            cw = std::max(cw, pic.width);
            ch = std::max(ch, pic.height);
        }
    }
    for (const auto& [n, pic] : sf.sprites)
        if (pic.width > cw || pic.height > ch)
            return fail(cmd, "sprite " + std::to_string(n) + " is " + std::to_string(pic.width) +
                                 " x " + std::to_string(pic.height) + ", larger than the " +
                                 std::to_string(cw) + " x " + std::to_string(ch) + " cell");
    // The highest sprite number, not how many there are, as the map is ordered by number. Sprites
    // 1, 2 and 5 in 4 columns give count 5 and (5 + 3) / 4 = 2 rows; cells 3 and 4 stay blank, so
    // that 5 keeps its number.
    const int count = sf.sprites.rbegin()->first;
    const int rows = (count + columns - 1) / columns;
    // Spacing runs before the first cell and after each one: ten 16-pixel columns with spacing 1
    // are 1 + 10 * 17 = 171 pixels wide.
    const int w = spacing + columns * (cw + spacing), h = spacing + rows * (ch + spacing);
    std::vector<uint8_t> px(std::size_t(w) * std::size_t(h), 0);
    std::string list = "# sprite width height, for zuktool spr from-sheet --sizes\n";
    for (const auto& [n, pic] : sf.sprites) {
        // With those figures sprite 12 has index 11, so column 1 of row 1, and its corner is at
        // 18, 18.
        int x0 = spacing + (n - 1) % columns * (cw + spacing);
        int y0 = spacing + (n - 1) / columns * (ch + spacing);
        // A sprite smaller than its cell sits at the top left; the rest of the cell keeps colour
        // 0.
        for (int y = 0; y < pic.height; y++)
            std::memcpy(&px[std::size_t(y0 + y) * std::size_t(w) + std::size_t(x0)],
                        &pic.pixels[std::size_t(y) * std::size_t(pic.width)],
                        std::size_t(pic.width));
        // The sheet alone cannot tell a small sprite from the padding around it; this list carries
        // the true sizes back.
        list += std::to_string(n) + " " + std::to_string(pic.width) + " " +
                std::to_string(pic.height) + "\n";
    }
    std::string error;
    if (!writepngindexed(out, w, h, px.data(), sf.palette, error)) return fail(cmd, error);
    // If the list cannot be written the sheet goes too, so a failed run does not leave one without
    // the other.
    if (!sizes.empty() && !writefile(sizes, list.data(), list.size(), error)) {
        std::remove(out.c_str());
        return fail(cmd, error);
    }
    return ok;
}

int tool::sprfromsheet(const std::string& in, const std::string& out, const std::string& cell,
                       int spacing, const std::string& sizes)
{
    const std::string cmd = "spr from-sheet";
    int cw, ch;
    if (!parsecell(cell.empty() ? "16x16" : cell, cw, ch))
        return fail(cmd, "--cell '" + cell + "' is not WIDTHxHEIGHT (1..320 x 1..200)");
    pngimage png;
    std::string error;
    if (!readpngindexed(in, png, error)) return fail(cmd, error);
    // Undoes the width sum of sprtosheet: (171 - 1) / 17 = 10. A partial cell at the edge is
    // rounded away.
    const int columns = (png.width - spacing) / (cw + spacing);
    const int rows = (png.height - spacing) / (ch + spacing);
    if (columns < 1 || rows < 1)
        return fail(cmd, in + " is " + std::to_string(png.width) + " x " +
                             std::to_string(png.height) + ", smaller than one " +
                             std::to_string(cw) + " x " + std::to_string(ch) + " cell with " +
                             std::to_string(spacing) + " pixels of spacing");
    if (spacing + columns * (cw + spacing) != png.width ||
        spacing + rows * (ch + spacing) != png.height)
        warn(cmd, in + " is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                      ", not a whole grid of cells; the pixels past the last whole cell are "
                      "not read");
    // Each sprite's size: from the list when given, else the whole cell.
    std::map<int, std::pair<int, int>> wanted;
    if (!sizes.empty()) {
        std::vector<uint8_t> text;
        if (!readfile(sizes, text, error)) return fail(cmd, error);
        std::istringstream lines(std::string(text.begin(), text.end()));
        std::string line;
        int lineno = 0;
        while (std::getline(lines, line)) {
            // Counted before blank and # lines are skipped, so that messages give the line as an
            // editor shows it.
            lineno++;
            std::size_t first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos || line[first] == '#') continue;
            std::istringstream f(line);
            int n = 0, sw = 0, sh = 0;
            std::string extra;
            std::string where = sizes + ":" + std::to_string(lineno) + ": ";
            // The second extraction has to fail: a fourth word on the line is an error.
            if (!(f >> n >> sw >> sh) || (f >> extra))
                return fail(cmd, where + "expected 'SPRITE WIDTH HEIGHT'");
            if (n < 1 || n > maxsprites || n > columns * rows)
                return fail(cmd, where + "sprite " + std::to_string(n) + " has no cell (1.." +
                                     std::to_string(std::min(maxsprites, columns * rows)) + ")");
            if (sw < 1 || sh < 1 || sw > cw || sh > ch)
                return fail(cmd, where + "sprite " + std::to_string(n) + " of " +
                                     std::to_string(sw) + " x " + std::to_string(sh) +
                                     " does not fit the " + std::to_string(cw) + " x " +
                                     std::to_string(ch) + " cell");
            // A number listed twice takes the size of its later line.
            wanted[n] = {sw, sh};
        }
    }
    spritefile sf;
    int last = 0;
    // The sprite set's palette has 6 bits a component, so 255 becomes 63.
    for (int i = 0; i < 3 * png.colours && i < 768; i++)
        sf.palette[i] = uint8_t(png.palette[i] >> 2);
    for (int n = 1; n <= std::min(maxsprites, columns * rows); n++) {
        int x0 = spacing + (n - 1) % columns * (cw + spacing);
        int y0 = spacing + (n - 1) / columns * (ch + spacing);
        int sw = cw, sh = ch;
        if (!sizes.empty()) {
            auto it = wanted.find(n);
            // With a list, a cell it does not name makes no sprite, even if it holds pixels.
            if (it == wanted.end()) continue;
            sw = it->second.first;
            sh = it->second.second;
        }
        picture pic{sw, sh, {}};
        bool any = false;
        for (int y = 0; y < sh; y++)
            for (int x = 0; x < sw; x++) {
                uint8_t v =
                    png.pixels[std::size_t(y0 + y) * std::size_t(png.width) + std::size_t(x0 + x)];
                any |= v != 0;
                pic.pixels.push_back(v);
            }
        // n only rises, so last ends as the highest cell with a pixel. If only cells 3 and 7 of 20
        // are drawn, sprites 1 to 7 are kept; if none is, last stays 0 and all are dropped.
        if (any) last = n;
        sf.sprites[n] = std::move(pic);
    }
    // Without a list, the set ends at the last cell holding a pixel other
    // than colour 0; an empty cell before it is a sprite of colour 0 (a
    // black tile is a tile).
    if (sizes.empty()) sf.sprites.erase(sf.sprites.upper_bound(last), sf.sprites.end());
    // The loop above stops at maxsprites, so drawn cells beyond it would be lost silently; they
    // are refused instead. A list needs no such check, as its numbers were bounded when read.
    if (columns * rows > maxsprites && sizes.empty())
        for (int n = maxsprites + 1; n <= columns * rows; n++) {
            int x0 = spacing + (n - 1) % columns * (cw + spacing);
            int y0 = spacing + (n - 1) / columns * (ch + spacing);
            for (int y = 0; y < ch; y++)
                for (int x = 0; x < cw; x++)
                    if (png.pixels[std::size_t(y0 + y) * std::size_t(png.width) +
                                   std::size_t(x0 + x)])
                        return fail(cmd, in + ": cell " + std::to_string(n) +
                                             " holds pixels; a sprite set has at most 200");
        }
    // A list with no sprite lines also ends here.
    if (sf.sprites.empty()) return fail(cmd, in + " holds no sprite (every cell is colour 0)");
    std::vector<uint8_t> file = spritefilebytes(sf);
    if (!writefile(out, file, error)) return fail(cmd, error);
    return ok;
}
