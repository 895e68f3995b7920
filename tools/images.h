// Sprite files and pictures as the tool's commands share them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tool {

struct picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

struct spritefile {
    uint8_t palette[768] = {}; // 6-bit levels
    std::map<int, picture> sprites;
};

// Reads a sprite file as the game does (levels above 63 kept as 63, at
// most 200 sprites); on failure prints "zuktool COMMAND: why".
bool readspritefile(const std::string& command, const std::string& path, spritefile& sf,
                    bool paletteonly = false);
// Reads a sprite file from bytes already in memory; `name` names it in messages.
bool parsespritefile(const std::string& command, const std::string& name,
                     const std::vector<uint8_t>& data, spritefile& sf, bool paletteonly = false);
// The bytes of a sprite file: count is the highest sprite number held.
std::vector<uint8_t> spritefilebytes(const spritefile& sf);

// One file out of a resource library, opened with the build's password;
// on failure prints "zuktool COMMAND: why".
bool librarymember(const std::string& command, const std::string& library, const std::string& name,
                   std::vector<uint8_t>& data);
// The game's library where the game finds it ($ZUK_DATA, the installed
// data folder, beside zuktool as built, the XDG data folders), or "" when
// there is none.
std::string gamelibrary();

} // namespace tool

namespace tool {

// What the game makes of a map cell: the tile table of its play code.
struct tilemeaning {
    bool solid = false;      // the ship cannot enter it
    int breaksinto = -1;     // what a shot or the bomb turns it into, or -1
    bool stopsshots = false; // a shot or the bomb stops there, the tile unchanged
    const char* enemy = "";  // the enemy standing on it, or ""
};
tilemeaning meaningof(int tile);

// The tiles of a map: sprite `t` of the set for cell value t, or for the
// game's blank value 201 and every value without a sprite, a square of
// colour 0, as the scroll engine draws them. Each tile is cut or padded to
// 16 x 16 from its top left.
void drawtile(const spritefile& tiles, int t, uint8_t* at, std::size_t pitch);

// The tile sprites a map command uses: the file given, or the game's
// scene.spr from its library (gamelibrary).
bool loadtiles(const std::string& command, const std::string& path, spritefile& tiles);

// The commands other files' command lines run.
int maptopng(const std::string& in, const std::string& out, const std::string& sprites, bool grid,
             bool enemies);
int maptotmx(const std::string& in, const std::string& out, const std::string& sprites, bool force);
int mapfromtmx(const std::string& in, const std::string& out);
int sprtosheet(const std::string& in, const std::string& out, const std::string& cell, int spacing,
               int columns, const std::string& sizes);
int sprfromsheet(const std::string& in, const std::string& out, const std::string& cell,
                 int spacing, const std::string& sizes);

} // namespace tool
