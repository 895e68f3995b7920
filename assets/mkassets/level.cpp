// The level source: the world drawn as text, one character a tile.
//
// The file holds segments of exactly `levelrows` lines each, separated by
// blank lines; lines starting with ';' are comments. Segments are joined
// left to right into the world, which must come out `levelcols` wide.
// Open space is a blank or '.', and becomes one of the star-field tiles,
// picked by a hash of the cell so a field of them shows no pattern.
#include <fstream>
#include <sstream>

#include "mkassets.h"

using namespace art;

namespace {

constexpr int levelcols = 255, levelrows = 12;

int tilefor(char ch, int col, int row)
{
    switch (ch) {
    case ' ':
    case '.': {
        uint32_t h = hash(col, row, 4242) % 8;
        return tile_space[h < 3 ? 0 : h - 3 < 4 ? h - 3 : 3];
    }
    case '#':
        return tile_rock;
    case '=':
        return tile_metal;
    case 'B':
        return tile_block;
    case 'W':
        return tile_wall;
    case 'G':
        return tile_grille;
    case 'T':
        return tile_tank;
    case '*':
        return tile_crystal;
    case 'o':
        return tile_orb;
    case '/':
        return tile_upleft;
    case '\\':
        return tile_downleft;
    case 'v':
        return tile_down;
    case '^':
        return tile_up;
    case 't':
        return tile_towertop;
    case '|':
        return tile_tower;
    case ':':
        return tile_towerlit;
    case '-':
        return tile_girder;
    case 'I':
        return tile_girderv;
    case 'c':
        return tile_chain;
    case 'w':
        return tile_backwall;
    case 'l':
        return tile_backlight;
    case 'x':
        return tile_blank;
    case 'k':
        // The cave wall, a vein of crystal here and there.
        return hash(col, row, 77) % 9 == 0 ? tile_cavevein : tile_cave;
    case 'K':
        return tile_cavevein;
    case '(':
        return tile_cavemouth;
    case ')':
        return tile_hallgate;
    case 'b':
        return tile_baywall;
    case 'n':
        return tile_baylight;
    case 'p':
        return tile_pad;
    case 'g':
        return tile_gate;
    default:
        return -1;
    }
}

} // namespace

bool makelevel(const std::string& source, const std::string& maptext, std::string& error)
{
    std::ifstream in(source);
    if (!in) {
        error = "cannot open " + source;
        return false;
    }
    std::vector<std::string> world(levelrows);
    std::vector<std::string> seg;
    int lineno = 0, segstart = 0;
    auto flush = [&]() -> bool {
        if (seg.empty()) return true;
        if ((int)seg.size() != levelrows) {
            error = source + ":" + std::to_string(segstart) + ": a segment needs " +
                    std::to_string(levelrows) + " rows, this one has " + std::to_string(seg.size());
            return false;
        }
        size_t w = 0;
        for (auto& r : seg)
            w = std::max(w, r.size());
        for (int r = 0; r < levelrows; r++)
            world[r] += seg[r] + std::string(w - seg[r].size(), ' ');
        seg.clear();
        return true;
    };
    std::string line;
    while (std::getline(in, line)) {
        lineno++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == ';') continue;
        // A segment row is framed by '|' at both ends so trailing blanks survive editors.
        if (line.empty()) {
            if (!flush()) return false;
            continue;
        }
        if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
            error = source + ":" + std::to_string(lineno) + ": a row must be written as [....]";
            return false;
        }
        if (seg.empty()) segstart = lineno;
        seg.push_back(line.substr(1, line.size() - 2));
    }
    if (!flush()) return false;
    if ((int)world[0].size() != levelcols) {
        error = source + ": the world is " + std::to_string(world[0].size()) +
                " columns wide, not " + std::to_string(levelcols);
        return false;
    }
    std::ostringstream out;
    out << "# krizel.map: " << levelcols << " columns, " << levelrows
        << " rows; made from krizel.lvl\n";
    for (int r = 0; r < levelrows; r++) {
        for (int c = 0; c < levelcols; c++) {
            int t = tilefor(world[r][c], c, r);
            if (t < 0) {
                error = source + ": unknown tile '" + std::string(1, world[r][c]) + "' at column " +
                        std::to_string(c) + ", row " + std::to_string(r);
                return false;
            }
            out << (c ? " " : "") << t;
        }
        out << "\n";
    }
    std::string tmp = maptext + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        o << out.str();
        if (!o) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    if (std::rename(tmp.c_str(), maptext.c_str()) != 0) {
        error = "cannot write " + maptext;
        return false;
    }
    return true;
}
