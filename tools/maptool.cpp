// zuktool map: world maps to and from a text grid, a Tiled map and a picture.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "formats/mapfile.h"
#include "tools/images.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

// Converts world maps between the game's binary form and text, and hands the Tiled and picture
// conversions to functions in namespace tool. runmap declares the subcommands and starts the one
// that was parsed. The two text directions mirror each other: fromtext gathers and checks all rows
// before it encodes them, and totext writes a form that fromtext accepts. Both build their whole
// output in memory, so input that is refused leaves the output file untouched. The text below is
// part of the command's help and states the rules that fromtext enforces, so the two must change
// together.
const char textformat[] =
    "Map text: one line a map row, from the top; each row's cells from the left as\n"
    "whitespace-separated decimal numbers 0..255 (tile numbers). Every row has the\n"
    "same number of cells; 1..255 rows of 1..255 cells. Lines whose first\n"
    "non-blank character is '#' are comments; blank lines are skipped.\n"
    "to-text writes the same form, with a comment line giving the size and the\n"
    "numbers right-aligned in columns.";

int fromtext(const std::string& in, const std::string& out)
{
    const std::string cmd = "map from-text";
    std::vector<uint8_t> text;
    std::string error;
    if (!tool::readfile(in, text, error)) return tool::fail(cmd, error);
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string line;
    std::vector<std::vector<uint8_t>> rows;
    // Counts every line, comments and blank ones too, so that the number in a message is the one
    // an editor shows.
    int lineno = 0;
    while (std::getline(lines, line)) {
        lineno++;
        // The carriage return is in the set so that an empty line in a file with CRLF endings
        // still counts as blank. At the end of a row it does no harm, since reading the cells
        // skips it as white space.
        std::size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string where = in + ":" + std::to_string(lineno) + ": ";
        std::vector<uint8_t> row;
        std::istringstream cells(line);
        std::string cell;
        while (cells >> cell) {
            // The order matters: digits only, then at most three of them, and only then stoi,
            // which so gets no more than 999 and cannot throw. 007 passes as 7, while 256, -1 and
            // 0255 are refused, the last for its length.
            if (cell.find_first_not_of("0123456789") != std::string::npos || cell.size() > 3 ||
                std::stoi(cell) > 255)
                return tool::fail(cmd, where + "'" + cell + "' is not a tile number 0..255");
            row.push_back(uint8_t(std::stoi(cell)));
        }
        // The width has to fit the map's one width byte. A row cannot be empty here, because blank
        // lines were skipped above.
        if (row.size() > 255)
            return tool::fail(cmd, where + "the row has " + std::to_string(row.size()) +
                                       " cells; a map is at most 255 wide");
        // The first row sets the width that all later ones must match. Without this the joined
        // cells would shift against each other, as the map stores no row ends.
        if (!rows.empty() && row.size() != rows[0].size())
            return tool::fail(cmd, where + "the row has " + std::to_string(row.size()) +
                                       " cells, the first row " + std::to_string(rows[0].size()));
        rows.push_back(std::move(row));
        // Tested after the row is added, so the 255th still passes and the 256th fails.
        if (rows.size() > 255) return tool::fail(cmd, where + "a map has at most 255 rows");
    }
    // The game cannot load a map without cells (it reports a failed read).
    if (rows.empty()) return tool::fail(cmd, in + " holds no map rows");
    // Joins the rows from the top into one run of width times height cells, so the cell at row r
    // and column c is at r * width + c.
    std::vector<uint8_t> cells;
    for (const auto& row : rows)
        cells.insert(cells.end(), row.begin(), row.end());
    std::vector<uint8_t> map =
        encodemap(unsigned(rows[0].size()), unsigned(rows.size()), cells.data());
    if (!tool::writefile(out, map, error)) return tool::fail(cmd, error);
    return tool::ok;
}

int totext(const std::string& in, const std::string& out)
{
    const std::string cmd = "map to-text";
    std::vector<uint8_t> map;
    std::string error;
    if (!tool::readfile(in, map, error)) return tool::fail(cmd, error);
    mapinfo info;
    formatreport report = readmapfile(map.data(), map.size(), info);
    if (!report.ok()) return tool::fail(cmd, in + report.firstfault()->what);
    // A report can be ok and still carry notes. They are passed on as warnings, and the conversion
    // goes ahead without what they describe.
    for (const formatnote& note : report.notes)
        tool::warn(cmd, in + note.what + " (not written)");
    std::size_t w = info.width, h = info.height;
    int digits = 1;
    // Finds the digits of the widest number in the whole map, so all columns get one width. The 2
    // steps over the width and height bytes. With cells 7, 42 and 130 the result is 3.
    for (std::size_t i = 0; i < w * h; i++)
        digits = std::max(digits, map[2 + i] >= 100 ? 3 : map[2 + i] >= 10 ? 2 : 1);
    std::string text = "# " + std::to_string(w) + " x " + std::to_string(h) + "\n";
    for (std::size_t r = 0; r < h; r++) {
        for (std::size_t c = 0; c < w; c++) {
            std::string cell = std::to_string(map[2 + r * w + c]);
            if (c) text += ' ';
            // Pads on the left: with three digits, 7 gets two blanks and 42 gets one. The
            // subtraction is unsigned and stays in range only because digits was taken over these
            // same cells.
            text.append(std::size_t(digits) - cell.size(), ' ');
            text += cell;
        }
        text += "\n";
    }
    if (!tool::writefile(out, text.data(), text.size(), error)) return tool::fail(cmd, error);
    return tool::ok;
}

const char spriteshelp[] = "The tile sprites (a .spr file; default: scene.spr of the game's "
                           "star.zuk, found as the game finds it)";

// The subcommands share their variables: fin and fout serve the two that make a map, tin and tout
// the three that read one. That works because each run carries out a single subcommand.
int runmap(int argc, char** argv)
{
    tool::commandline app{
        std::string("Converts world maps (.map: a width byte, a height byte, then one tile\n"
                    "byte a cell, row by row) to and from text, to and from Tiled maps, and\n"
                    "draws them.\n\n") +
            textformat,
        "zuktool map"};
    // The last line of this function relies on this: whatever is not one of the four subcommands
    // tested there must be to-text.
    app.requiresubcommand();
    std::string fin, fout, tin, tout, sprites;
    bool grid = false, enemies = false, force = false;
    auto& from = app.subcommand("from-text", "IN.txt OUT.map: a map from map text");
    from.add("IN", fin, "The map text").required();
    from.add("OUT", fout, "The map file to write").required();
    auto& to = app.subcommand("to-text", "IN.map OUT.txt: map text from a map");
    to.add("IN", tin, "The map file").required();
    to.add("OUT", tout, "The text file to write").required();
    auto& png = app.subcommand("to-png", "IN.map OUT.png: the whole level as one picture, "
                                         "16 x 16 pixels a cell, in the tiles' palette");
    png.add("IN", tin, "The map file").required();
    png.add("OUT", tout, "The PNG to write").required();
    // Left empty when not given, and passed on that way, so the default is looked up by the
    // function called and not here.
    png.add("--sprites", sprites, spriteshelp);
    png.flag("--grid", grid, "Dot the edges of every cell");
    png.flag("--enemies", enemies, "Frame the enemy cells (2, 23, 25, 27, 29) in red");
    auto& totmx = app.subcommand(
        "to-tmx", "IN.map OUT.tmx: a Tiled map, with its tileset beside it: NAME.tsx and\n"
                  "NAME.png (NAME the sprite file's, 'scene' by default), all 256 cell values\n"
                  "16 a row, so a tile's id is its cell value. The tiles the game gives a\n"
                  "meaning carry it as properties: solid, stopsshots, breaksinto, enemy.\n"
                  "An existing NAME.tsx or NAME.png that differs is kept, and nothing written,\n"
                  "unless --force.");
    totmx.add("IN", tin, "The map file").required();
    totmx.add("OUT", tout, "The Tiled map to write").required();
    totmx.add("--sprites", sprites, spriteshelp);
    totmx.flag("--force", force, "Replace a NAME.tsx or NAME.png beside OUT that differs");
    auto& fromtmx = app.subcommand(
        "from-tmx", "IN.tmx OUT.map: a map from a Tiled map. One tileset (a tile's id is\n"
                    "its cell value), one tile layer of 1..255 x 1..255 in CSV, base64, or\n"
                    "base64 with zlib or gzip; an empty cell becomes 0 (black, open).");
    fromtmx.add("IN", fin, "The Tiled map (.tmx)").required();
    fromtmx.add("OUT", fout, "The map file to write").required();
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    // Each parsed test has to come before the final return, which takes no test of its own. A new
    // subcommand without one would run as to-text.
    if (from.parsed()) return fromtext(fin, fout);
    if (png.parsed()) return tool::maptopng(tin, tout, sprites, grid, enemies);
    if (totmx.parsed()) return tool::maptotmx(tin, tout, sprites, force);
    if (fromtmx.parsed()) return tool::mapfromtmx(fin, fout);
    return totext(tin, tout);
}

toolcommand mapcommand("map", "world maps to and from a text grid and Tiled, and as a picture",
                       runmap);

} // namespace
