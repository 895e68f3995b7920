// Font files.
#include "formats/fontfile.h"

#include <utility>

#include "formats/bytes.h"

namespace zuk {

// Reads glyphs out of a font file held in memory and builds such a file from glyphs. A word at
// offset 15 gives the place of a table of 16-bit offsets, one a code, each leading to a record of
// width, height and rows. The two readers follow that path with different strictness: one code's
// lookup cuts a short glyph down, while the whole-file read stops with a fault. All of them take
// the row size from here, where width 12 gives 2 bytes, widths above 64 stay at 9, and width 0
// gives 1, so the division by it in fontglyphat is never by zero.
unsigned glyphbytesperrow(unsigned width)
{
    if (width == 0) return 1;
    if (width > 64) return 9;
    return (width + 7) / 8;
}

// A code or offset out of range returns the view as it was default-constructed; the view's rows
// point into `f`, so the file's bytes must outlive it.
fontglyphview fontglyphat(const uint8_t* f, uint32_t size, int code)
{
    fontglyphview g;
    if (code < 0 || code > 127) return g;
    if (size < 17) return g;
    uint32_t table = le16(f + 15);
    uint32_t entry = table + 2u * static_cast<uint32_t>(code);
    if (entry + 2 > size) return g;
    uint32_t pos = le16(f + entry);
    if (pos + 4 > size) return g;
    g.width = le16(f + pos);
    g.height = le16(f + pos + 2);
    g.bpr = glyphbytesperrow(g.width);
    g.rows = f + pos + 4;
    // With size 100, pos 80 and width 12, 16 bytes remain at 2 a row, so a height of 10 becomes 8.
    uint32_t room = (size - pos - 4) / g.bpr;
    if (g.height > room) g.height = room; // only the rows the file holds
    return g;
}

// On a fault `glyphs` keeps those read before the bad one.
formatreport readfontfile(const uint8_t* data, std::size_t size, std::vector<fontglyphview>& glyphs)
{
    formatreport report;
    glyphs.clear();
    auto word = [&](std::size_t at) { return unsigned(le16(data + at)); };
    if (size < 17 || size > maxfarbuffer || word(15) + 2 * fontcodes > size) {
        report.fault(0, " is not a font file");
        return report;
    }
    for (int code = 0; code < fontcodes; ++code) {
        std::size_t at = word(15) + 2 * std::size_t(code);
        unsigned pos = word(at);
        if (pos + 4 > size) {
            report.fault(at, ": glyph " + std::to_string(code) + " lies outside the file");
            return report;
        }
        fontglyphview v{data + pos + 4, word(pos), word(pos + 2), glyphbytesperrow(word(pos))};
        if (pos + 4 + v.height * v.bpr > size) {
            report.fault(pos, ": glyph " + std::to_string(code) + " runs past the end of the file");
            return report;
        }
        glyphs.push_back(v);
    }
    return report;
}

bool buildfont(const std::vector<fontglyph>& glyphs, std::vector<uint8_t>& file, std::string& error)
{
    if (glyphs.size() > fontcodes) {
        error = "a font holds codes 0 to 127 only";
        return false;
    }
    constexpr uint32_t tablepos = 17;
    file.assign(tablepos + 2 * fontcodes, 0);
    for (int i = 0; i < 15 && fontsignature[i]; ++i)
        file[i] = static_cast<uint8_t>(fontsignature[i]);
    setle16(&file[15], tablepos);
    std::vector<std::pair<std::vector<uint8_t>, uint32_t>> written;
    for (int code = 0; code < fontcodes; ++code) {
        fontglyph empty;
        // Codes past the end of `glyphs` still get a table entry, from a default glyph.
        const fontglyph& g = static_cast<std::size_t>(code) < glyphs.size() ? glyphs[code] : empty;
        if (g.rows.size() != std::size_t{g.height} * glyphbytesperrow(g.width)) {
            error = "glyph " + std::to_string(code) + ": rows do not match its width and height";
            return false;
        }
        std::vector<uint8_t> record;
        putle16(record, g.width);
        putle16(record, g.height);
        record.insert(record.end(), g.rows.begin(), g.rows.end());
        // 0 can mean "not written yet" because every record lies after the table.
        uint32_t pos = 0;
        // Equal records are stored once and share an offset; width and height are compared too, so
        // equal rows of another shape stay apart.
        for (const auto& [bytes, at] : written)
            if (bytes == record) pos = at;
        if (!pos) {
            pos = static_cast<uint32_t>(file.size());
            // Checked before the record is added, so offsets fit the table's 16 bits; on failure
            // `file` is left partly built.
            if (pos + record.size() > maxfarbuffer) {
                error = "the font would be larger than 65532 bytes";
                return false;
            }
            file.insert(file.end(), record.begin(), record.end());
            written.emplace_back(record, pos);
        }
        setle16(&file[tablepos + 2 * code], pos);
    }
    return true;
}

} // namespace zuk
