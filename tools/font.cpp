// zuktool fnt: font files from a plain-text glyph source, and a picture of
// a font's glyphs.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "formats/fontfile.h"
#include "formats/pngfile.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

// Printed as the footer of the from-text help, so it has to change together with parsefontsource
// and parseglyphline, which enforce the code range, the 72-pixel limit and the comment rule told
// here.
const char* sourcehelp = R"(Glyph source (plain text, one statement a line):
  # a comment                 lines starting with '#' that are not glyph rows
  glyph 65                    a glyph for character code 65 (0..127) follows;
  glyph A                     a single non-digit character also names a code
  ..##..                      rows: '#' or 'X' is a foreground bit, '.' a
  .#..#.                        background bit; the glyph's width is the longest
                                row (shorter rows padded with '.'), its height
                                the number of rows
  glyph 32 width 3            an explicit width (the pen advance; it may exceed
                                the rows' length); no rows gives height 0
A blank line or the next 'glyph' line ends a glyph. Inside a glyph a line of
only '#', 'X' and '.' is a row, so a comment there needs other characters too.
Codes not given get a glyph of width 0 and height 0. Rows are at most 72
pixels long.)";

// Decides by content alone: "#..#" is a row, while "# a" is not because of its space and letter.
// An empty string is no row.
bool isrow(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("#X.") == std::string::npos;
}

// What the source says of one code. The bits are packed only after the last line is read, because
// a width left out depends on the longest row.
struct sourceglyph {
    // Tells a glyph declared without rows from a code never mentioned, and exposes a second
    // declaration.
    bool given = false;
    int width = -1; // explicit width, or -1
    std::vector<std::string> rows;
    // Line of the 'glyph' statement, for messages raised after reading has moved on.
    int line = 0;
};

// Splits a whole 'glyph' statement at white space. A width of -1 on return means the rows decide
// it; after false only the error counts, as the code may already be set.
bool parseglyphline(const std::string& text, int& code, int& width, std::string& error)
{
    std::istringstream in(text);
    std::string keyword, name, extra, value;
    in >> keyword >> name;
    if (name.empty()) {
        error = "'glyph' needs a character code";
        return false;
    }
    // A lone digit is a number, not a character: "glyph 7" is code 7, and the character '7' has to
    // be written as 55.
    if (name.size() == 1 && !std::isdigit(static_cast<unsigned char>(name[0]))) {
        code = static_cast<unsigned char>(name[0]);
    } else {
        // Three digits at most keep std::stoi within range; the limit of 127 is tested below for
        // both spellings, so a single byte of 128 or more is refused too.
        if (name.find_first_not_of("0123456789") != std::string::npos || name.size() > 3) {
            error = "bad character code '" + name + "'";
            return false;
        }
        code = std::stoi(name);
    }
    if (code > 127) {
        error = "character code " + std::to_string(code) + " is outside 0..127";
        return false;
    }
    width = -1;
    if (in >> extra) {
        // The order matters: only digits, and no more than five of them, reach std::stoi, which
        // would otherwise throw on text or on a huge number.
        if (extra != "width" || !(in >> value) ||
            value.find_first_not_of("0123456789") != std::string::npos || value.size() > 5 ||
            std::stoi(value) > 65535) {
            error = "expected 'width N' (0..65535) after the code";
            return false;
        }
        width = std::stoi(value);
        if (in >> extra) {
            error = "unexpected '" + extra + "'";
            return false;
        }
    }
    return true;
}

} // namespace

// Works in two passes: the first collects rows and widths for each code and rejects bad lines, the
// second settles the widths and packs the rows into bits. The glyphs are left untouched until the
// first pass has succeeded.
bool parsefontsource(const std::string& text, std::vector<fontglyph>& glyphs, std::string& error)
{
    std::vector<sourceglyph> source(fontcodes);
    std::istringstream in(text);
    std::string line;
    int lineno = 0;
    // The glyph that rows are added to, or null outside one. It points into source, which must
    // therefore not be resized while lines are read.
    sourceglyph* current = nullptr;
    // Reads lineno at the moment of the call, which is why the second pass sets it back before
    // failing.
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineno) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineno;
        // Also drops the carriage return of a file with CRLF line ends, which would stop a row
        // from being recognised.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        std::string body = first == std::string::npos ? std::string() : line.substr(first);
        if (body.empty()) {
            current = nullptr;
            continue;
        }
        // Tested before the comment rule, since a row may itself start with '#'.
        if (current && isrow(body)) {
            if (body.size() > 72) return fail("a row is longer than 72 pixels");
            current->rows.push_back(body);
            continue;
        }
        // Leaves the current glyph open, so a comment between two rows does not split it. Outside
        // a glyph even "###" ends here as a comment.
        if (body[0] == '#') continue;
        // The character after the keyword must be white space, so "glyphs 5" is no statement; the
        // bare word passes and gets parseglyphline's own message.
        if (body.rfind("glyph", 0) == 0 &&
            (body.size() == 5 || std::isspace(static_cast<unsigned char>(body[5])))) {
            int code = 0, width = -1;
            std::string message;
            if (!parseglyphline(body, code, width, message)) return fail(message);
            // The code is a valid index here only because parseglyphline has refused values above
            // 127.
            if (source[code].given)
                return fail("glyph " + std::to_string(code) + " is given twice (first at line " +
                            std::to_string(source[code].line) + ")");
            current = &source[code];
            current->given = true;
            current->width = width;
            current->line = lineno;
            continue;
        }
        if (isrow(body)) return fail("a glyph row outside a glyph");
        return fail("expected 'glyph N', a row of '#', 'X' and '.', or a comment");
    }

    glyphs.assign(fontcodes, fontglyph{});
    for (int code = 0; code < fontcodes; ++code) {
        const sourceglyph& s = source[code];
        if (!s.given) continue;
        std::size_t longest = 0;
        for (const auto& row : s.rows)
            longest = std::max(longest, row.size());
        unsigned width =
            s.width >= 0 ? static_cast<unsigned>(s.width) : static_cast<unsigned>(longest);
        unsigned bpr = glyphbytesperrow(width);
        // An explicit width may be narrower than the rows as long as their pixels fit in the bytes
        // of a row. The message should name the glyph's line, not the last one read.
        if (longest > 8 * bpr) {
            lineno = s.line;
            return fail("rows of " + std::to_string(longest) +
                        " pixels do not fit a glyph of width " + std::to_string(width));
        }
        fontglyph& g = glyphs[code];
        g.width = static_cast<uint16_t>(width);
        g.height = static_cast<uint16_t>(s.rows.size());
        g.rows.assign(std::size_t{g.height} * bpr, 0);
        // The leftmost pixel is the top bit: pixel 10 of a row sets 0x80 >> 2 = 0x20 in its byte
        // 1. Short rows keep the zero bits they were assigned.
        for (std::size_t j = 0; j < s.rows.size(); ++j)
            for (std::size_t i = 0; i < s.rows[j].size(); ++i)
                if (s.rows[j][i] != '.')
                    g.rows[j * bpr + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    return true;
}

namespace {

// The output is written only after both parsing and building have succeeded, so a bad source
// leaves an existing font file alone.
int fromtext(const std::string& in, const std::string& out)
{
    std::vector<uint8_t> text;
    std::string error;
    if (!tool::readfile(in, text, error)) return tool::fail("fnt", error);
    std::vector<fontglyph> glyphs;
    std::vector<uint8_t> bytes;
    if (!parsefontsource(std::string(text.begin(), text.end()), glyphs, error) ||
        !buildfont(glyphs, bytes, error))
        return tool::fail("fnt", in + ": " + error);
    if (!tool::writefile(out, bytes, error)) return tool::fail("fnt", error);
    return tool::ok;
}

// A sheet of codes 0..127, 16 a row: each cell shows the painted cell
// (dark blue beyond the pen advance, blue within it) and the foreground
// bits in white.
int topng(const std::string& in, const std::string& out, int scale)
{
    std::vector<uint8_t> f;
    std::string error;
    if (!tool::readfile(in, f, error)) return tool::fail("fnt", error);
    std::vector<fontglyphview> glyphs;
    formatreport report = readfontfile(f.data(), f.size(), glyphs);
    if (!report.ok()) return tool::fail("fnt", in + report.firstfault()->what);
    // All cells share the size of the largest glyph, and are at least 8 x 8 so that a font of
    // empty glyphs still gives a picture.
    unsigned cellw = 8, cellh = 8;
    for (const fontglyphview& v : glyphs) {
        cellw = std::max(cellw, 8 * v.bpr);
        cellh = std::max(cellh, v.height);
    }
    if (cellh > 200) {
        return tool::fail("fnt", in + ": glyphs too tall for a sheet");
    }
    // Two pixels of background separate the cells, and the extra 2 closes the right and bottom
    // edges. With 8 x 8 cells the sheet is 162 x 82, and code 65 (column 1, row 4) starts at 12,
    // 42.
    const unsigned pitchx = cellw + 2, pitchy = cellh + 2;
    const int w = static_cast<int>(16 * pitchx + 2), h = static_cast<int>(8 * pitchy + 2);
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * h, 0);
    for (int code = 0; code < fontcodes; ++code) {
        const fontglyphview& v = glyphs[code];
        unsigned ox = 2 + (code % 16) * pitchx, oy = 2 + (code / 16) * pitchy;
        for (unsigned j = 0; j < v.height; ++j)
            for (unsigned i = 0; i < 8 * v.bpr; ++i) {
                bool fore = v.rows[j * v.bpr + i / 8] & (0x80 >> (i % 8));
                pixels[(oy + j) * w + ox + i] = fore ? 3 : (i < v.width ? 2 : 1);
            }
    }
    uint8_t palette[768] = {};
    const uint8_t colours[4][3] = {{8, 8, 8}, {4, 4, 20}, {8, 12, 40}, {63, 63, 63}};
    for (int i = 0; i < 4; ++i)
        std::copy(colours[i], colours[i] + 3, palette + 3 * i);
    // Each pixel becomes a scale x scale square by integer division: at scale 3, columns 3 to 5
    // all copy column 1.
    std::vector<uint8_t> scaled(pixels.size() * scale * scale);
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x)
            scaled[static_cast<std::size_t>(y) * w * scale + x] =
                pixels[static_cast<std::size_t>(y / scale) * w + x / scale];
    if (!writepngindexed(out, w * scale, h * scale, scaled.data(), palette, error))
        return tool::fail("fnt", error);
    return tool::ok;
}

int runfnt(int argc, char** argv)
{
    tool::commandline app{"Font files (.fnt): write one from a glyph source, or draw its glyphs",
                          "zuktool fnt"};
    app.requiresubcommand();
    std::string in, out;
    auto& from = app.subcommand("from-text", "a font file from a plain-text glyph source");
    from.footer(sourcehelp);
    from.add("IN.txt", in, "glyph source").required();
    from.add("OUT.fnt", out, "font file to write").required();
    auto& to = app.subcommand("to-png", "a PNG sheet of codes 0..127, 16 a row");
    to.add("IN.fnt", in, "font file").required();
    to.add("OUT.png", out, "picture to write").required();
    int scale = 1;
    to.add("--scale", scale, "pixels a font pixel takes across and down").range(1, 8).showdefault();
    // A result of 0 or more ends the run with that code; a negative one means the command goes on.
    if (int code = app.parse(argc, argv); code >= 0) return code;
    return from.parsed() ? fromtext(in, out) : topng(in, out, scale);
}

toolcommand fnt("fnt", "font files: from-text IN.txt OUT.fnt | to-png IN.fnt OUT.png", runfnt);

} // namespace
