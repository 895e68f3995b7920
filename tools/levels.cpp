// zuktool map to-png, to-tmx, from-tmx: the level as one picture, and as a
// Tiled map with its tileset.
#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/mapfile.h"
#include "formats/pngfile.h"
#include "tools/codec/codecs.h"
#include "tools/images.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace fs = std::filesystem;

namespace tool {

// The one place where tile numbers get their meaning: topng frames enemies by it and tilesetxml
// writes it out as properties. A value in none of the tables keeps the defaults and is plain
// scenery.
tilemeaning meaningof(int tile)
{
    tilemeaning m;
    // Solid and breakable are separate matters: 16 breaks into 17 but is not solid, while 1, 9 and
    // 20 are solid and do not break.
    static constexpr int solid[] = {1, 2, 4, 9, 11, 12, 13, 14, 18, 20, 23, 25, 27, 29};
    // Pairs of a tile and what one hit leaves. Chains take several hits: 11 becomes 12, 13, 14 and
    // then 15, which is neither solid nor breakable.
    static constexpr int breaks[][2] = {{2, 3},   {4, 5},   {11, 12}, {12, 13}, {13, 14}, {14, 15},
                                        {16, 17}, {18, 19}, {23, 24}, {25, 26}, {27, 28}, {29, 30}};
    m.solid = std::find(std::begin(solid), std::end(solid), tile) != std::end(solid);
    for (const auto& b : breaks)
        if (b[0] == tile) m.breaksinto = b[1];
    // Both tiles are absent from the breaks table, which is what leaves them unchanged when hit.
    m.stopsshots = tile == 1 || tile == 9;
    // Each enemy tile is also in the solid and breaks tables; an enemy added here needs its
    // entries there as well.
    switch (tile) {
    case 2:
        m.enemy = "orb turret: fires in random directions";
        break;
    case 23:
        m.enemy = "floor cannon: fires up and to the left";
        break;
    case 25:
        m.enemy = "ceiling cannon: fires down and to the left";
        break;
    case 27:
        m.enemy = "ceiling gun: fires straight down";
        break;
    case 29:
        m.enemy = "floor gun: fires straight up";
        break;
    default:
        break;
    }
    return m;
}

// Writes exactly 16 x 16 bytes starting at `at`, with pitch the length of a row of the target, so
// the caller must have that much room. A 10 x 20 sprite gets colour 0 in columns 10 to 15 and
// loses its last four rows.
void drawtile(const spritefile& tiles, int t, uint8_t* at, std::size_t pitch)
{
    // The value 201 stays blank even if the set holds a sprite of that number.
    auto it = tiles.sprites.find(t);
    const picture* pic = (t != 201 && it != tiles.sprites.end()) ? &it->second : nullptr;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            at[std::size_t(y) * pitch + std::size_t(x)] =
                pic && x < pic->width && y < pic->height
                    ? pic->pixels[std::size_t(y) * std::size_t(pic->width) + std::size_t(x)]
                    : 0;
}

// A given path wins, and the game's library is looked for only without one. Each way of failing
// has printed its message by the time false is returned.
bool loadtiles(const std::string& command, const std::string& path, spritefile& tiles)
{
    if (!path.empty()) return readspritefile(command, path, tiles);
    std::string lib = gamelibrary();
    if (lib.empty())
        return fail(command, "no --sprites given and no star.zuk of the game (set ZUK_DATA "
                             "to its folder) to take scene.spr from"),
               false;
    std::vector<uint8_t> data;
    if (!librarymember(command, lib, "scene.spr", data)) return false;
    // The joined name is only for messages, as the bytes have already been taken out of the
    // library.
    return parsespritefile(command, lib + ":SCENE.SPR", data, tiles);
}

} // namespace tool

namespace {

constexpr int tilesize = 16;

// Cells lie row by row, so column c of row r is cells[r * width + c], one byte each.
struct mapdata {
    int width = 0, height = 0;
    std::vector<uint8_t> cells;
};

bool readmap(const std::string& cmd, const std::string& path, mapdata& m)
{
    std::vector<uint8_t> f;
    std::string error;
    if (!tool::readfile(path, f, error)) return tool::fail(cmd, error), false;
    mapinfo info;
    formatreport report = readmapfile(f.data(), f.size(), info);
    if (!report.ok()) return tool::fail(cmd, path + report.firstfault()->what), false;
    m.width = int(info.width);
    m.height = int(info.height);
    // Copies the cells out, because the file's bytes in f end with this function.
    m.cells.assign(info.cells, info.cells + info.cellcount());
    return true;
}

// The file is a byte of width, a byte of height and then the cells, so a 100 x 12 map takes 1202
// bytes. Both sides must be at most 255, as the casts would drop the rest, and the cells must
// number width x height.
bool writemap(const std::string& cmd, const std::string& path, const mapdata& m)
{
    std::vector<uint8_t> f = {uint8_t(m.width), uint8_t(m.height)};
    f.insert(f.end(), m.cells.begin(), m.cells.end());
    std::string error;
    if (!tool::writefile(path, f, error)) return tool::fail(cmd, error), false;
    return true;
}

// ---------------------------------------------------------------- to-png

// The colour the marks are drawn in: the palette entry nearest to `rgb`.
uint8_t nearest(const uint8_t* pal6, int r, int g, int b)
{
    int best = 0, bestd = 1 << 30;
    for (int i = 0; i < 256; i++) {
        int dr = pal6[3 * i] - r, dg = pal6[3 * i + 1] - g, db = pal6[3 * i + 2] - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestd) best = i, bestd = d;
    }
    return uint8_t(best);
}

// Paints the tiles first, then the grid, then the enemy frames, so a frame covers the grid where
// they meet.
int topng(const std::string& in, const std::string& out, const std::string& sprites, bool grid,
          bool enemies)
{
    const std::string cmd = "map to-png";
    mapdata m;
    tool::spritefile tiles;
    // The map is read first; if that fails, the tiles are not loaded and only one message appears.
    if (!readmap(cmd, in, m) || !tool::loadtiles(cmd, sprites, tiles)) return tool::failed;
    const int w = m.width * tilesize, h = m.height * tilesize;
    std::vector<uint8_t> px(std::size_t(w) * std::size_t(h));
    for (int r = 0; r < m.height; r++)
        for (int c = 0; c < m.width; c++)
            tool::drawtile(
                tiles, m.cells[std::size_t(r * m.width + c)],
                &px[std::size_t(r * tilesize) * std::size_t(w) + std::size_t(c * tilesize)],
                std::size_t(w));
    // The grid is a dotted line on every tile edge so that the tiles stay
    // readable under it; enemies get a frame in the strongest red.
    if (grid) {
        // The picture can use only the tile set's own palette, so white is whatever entry comes
        // nearest to it.
        uint8_t ink = nearest(tiles.palette, 63, 63, 63);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if ((x % tilesize == 0 || y % tilesize == 0) && ((x + y) & 1) == 0)
                    px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = ink;
    }
    if (enemies) {
        uint8_t ink = nearest(tiles.palette, 63, 0, 0);
        for (int r = 0; r < m.height; r++)
            for (int c = 0; c < m.width; c++) {
                if (!*tool::meaningof(m.cells[std::size_t(r * m.width + c)]).enemy) continue;
                // One pass draws all four sides: for each i, edge 0 gives the top and left pixel
                // and edge 15 the bottom and right one.
                for (int i = 0; i < tilesize; i++)
                    for (int edge : {0, tilesize - 1}) {
                        px[std::size_t(r * tilesize + edge) * std::size_t(w) +
                           std::size_t(c * tilesize + i)] = ink;
                        px[std::size_t(r * tilesize + i) * std::size_t(w) +
                           std::size_t(c * tilesize + edge)] = ink;
                    }
            }
    }
    std::string error;
    if (!writepngindexed(out, w, h, px.data(), tiles.palette, error)) return tool::fail(cmd, error);
    return tool::ok;
}

// ---------------------------------------------------------------- to-tmx

// The tileset holds all 256 cell values, 16 a row, so that a tile's id in
// Tiled is the cell value itself (gid = value + 1).
constexpr int sheetcolumns = 16;
// One tile for each value a cell byte can take, so no cell can refer past the end of the tileset.
constexpr int tilecount = 256;

// Builds the tileset's XML in memory; the image is named without a folder, so it has to lie beside
// the tileset file. Tile 2 gets breaksinto 3, its enemy text and solid, while tile 16 gets only
// breaksinto 17.
std::string tilesetxml(const std::string& name, const std::string& image)
{
    tinyxml2::XMLPrinter p;
    p.PushHeader(false, true);
    p.OpenElement("tileset");
    p.PushAttribute("version", "1.8");
    p.PushAttribute("name", name.c_str());
    p.PushAttribute("tilewidth", tilesize);
    p.PushAttribute("tileheight", tilesize);
    p.PushAttribute("tilecount", tilecount);
    p.PushAttribute("columns", sheetcolumns);
    p.OpenElement("image");
    p.PushAttribute("source", image.c_str());
    p.PushAttribute("width", sheetcolumns * tilesize);
    p.PushAttribute("height", tilecount / sheetcolumns * tilesize);
    p.CloseElement();
    for (int t = 0; t < tilecount; t++) {
        tool::tilemeaning m = tool::meaningof(t);
        // Only tiles with something to say get an element; Tiled takes the remaining ids from the
        // image.
        if (!m.solid && m.breaksinto < 0 && !m.stopsshots && !*m.enemy) continue;
        p.OpenElement("tile");
        p.PushAttribute("id", t);
        p.OpenElement("properties");
        auto property = [&](const char* pname, const char* type, const std::string& value) {
            p.OpenElement("property");
            p.PushAttribute("name", pname);
            // Tiled reads a property without a type as a string, so the type is left out for the
            // enemy text.
            if (*type) p.PushAttribute("type", type);
            p.PushAttribute("value", value.c_str());
            p.CloseElement();
        };
        if (m.breaksinto >= 0) property("breaksinto", "int", std::to_string(m.breaksinto));
        if (*m.enemy) property("enemy", "", m.enemy);
        if (m.solid) property("solid", "bool", "true");
        if (m.stopsshots) property("stopsshots", "bool", "true");
        // Closes the properties and then the tile; the printer nests by the order of calls.
        p.CloseElement();
        p.CloseElement();
    }
    p.CloseElement();
    return p.CStr();
}

// Prepares the sheet, the tileset and the map in memory before anything is written, so a failure
// up to that point leaves the folder as it was.
int totmx(const std::string& in, const std::string& out, const std::string& sprites, bool force)
{
    const std::string cmd = "map to-tmx";
    mapdata m;
    tool::spritefile tiles;
    if (!readmap(cmd, in, m) || !tool::loadtiles(cmd, sprites, tiles)) return tool::failed;
    std::string name = sprites.empty() ? "scene" : fs::path(sprites).stem().string();
    // All three files go to the output's folder, since the map names the tileset, and the tileset
    // its picture, without a path.
    fs::path dir = fs::path(out).parent_path();
    std::string tsx = name + ".tsx", sheet = name + ".png";

    const int sw = sheetcolumns * tilesize, sh = tilecount / sheetcolumns * tilesize;
    std::vector<uint8_t> px(std::size_t(sw) * std::size_t(sh));
    // Lays the tiles out on a 256 x 256 sheet: tile 18 is in row 1, column 2, and starts at byte
    // 16 * 256 + 32 = 4128.
    for (int t = 0; t < tilecount; t++)
        tool::drawtile(tiles, t,
                       &px[std::size_t(t / sheetcolumns * tilesize) * std::size_t(sw) +
                           std::size_t(t % sheetcolumns * tilesize)],
                       std::size_t(sw));

    tinyxml2::XMLPrinter p;
    p.PushHeader(false, true);
    p.OpenElement("map");
    p.PushAttribute("version", "1.8");
    p.PushAttribute("orientation", "orthogonal");
    p.PushAttribute("renderorder", "right-down");
    p.PushAttribute("width", m.width);
    p.PushAttribute("height", m.height);
    p.PushAttribute("tilewidth", tilesize);
    p.PushAttribute("tileheight", tilesize);
    p.PushAttribute("infinite", 0);
    p.PushAttribute("nextlayerid", 2);
    p.PushAttribute("nextobjectid", 1);
    p.OpenElement("tileset");
    // Starts the ids at 1 because Tiled keeps 0 for an empty cell; this is the reason for the + 1
    // in the cell data below.
    p.PushAttribute("firstgid", 1);
    p.PushAttribute("source", tsx.c_str());
    p.CloseElement();
    p.OpenElement("layer");
    p.PushAttribute("id", 1);
    p.PushAttribute("name", "level");
    p.PushAttribute("width", m.width);
    p.PushAttribute("height", m.height);
    p.OpenElement("data");
    p.PushAttribute("encoding", "csv");
    std::string csv = "\n";
    for (int r = 0; r < m.height; r++) {
        for (int c = 0; c < m.width; c++) {
            csv += std::to_string(m.cells[std::size_t(r * m.width + c)] + 1);
            // Every value but the last is followed by a comma, also at the end of a row: a 2 x 2
            // map of zeros becomes "1,1," and then "1,1".
            if (r + 1 < m.height || c + 1 < m.width) csv += ',';
        }
        csv += '\n';
    }
    p.PushText(csv.c_str());
    p.CloseElement();
    p.CloseElement();
    p.CloseElement();

    std::string error, xml = tilesetxml(name, sheet), map = p.CStr();
    std::vector<uint8_t> png;
    if (!encodepngindexed(sw, sh, px.data(), tiles.palette, png, error))
        return tool::fail(cmd, error);
    // A tileset beside the output may be someone's work in Tiled (tiles
    // drawn or properties set there): it is replaced only when asked, or
    // when it already holds what would be written.
    if (!force) {
        // True only for a file that exists and is not byte for byte the new one. A file that
        // cannot be read counts as different, so it is not replaced unasked. The sizes are
        // compared first, which keeps std::equal within both buffers.
        auto differs = [&](const std::string& path, const void* bytes, std::size_t size) {
            std::error_code ec;
            if (!fs::exists(path, ec)) return false;
            std::vector<uint8_t> old;
            std::string why;
            return !tool::readfile(path, old, why) || old.size() != size ||
                   !std::equal(old.begin(), old.end(), static_cast<const uint8_t*>(bytes));
        };
        // Both files are checked before either is written, so a refusal over the picture does not
        // leave a new tileset behind.
        for (const auto& [path, bytes, size] :
             {std::tuple{(dir / tsx).string(), static_cast<const void*>(xml.data()), xml.size()},
              std::tuple{(dir / sheet).string(), static_cast<const void*>(png.data()), png.size()}})
            if (differs(path, bytes, size))
                return tool::fail(cmd, path + " already exists and differs from the tileset "
                                              "this map would have; nothing written "
                                              "(--force replaces it)");
    }
    // Three files, each whole; when a later one cannot be written, the
    // ones this run made new are taken away again (files they replaced
    // stay replaced: each is a whole tileset of the same tiles).
    std::vector<std::string> made;
    // Has to run before the writes, as afterwards every file exists and a new one could no longer
    // be told from a replaced one.
    auto fresh = [&](const std::string& path) {
        std::error_code ec;
        if (!fs::exists(path, ec)) made.push_back(path);
    };
    fresh((dir / sheet).string());
    fresh((dir / tsx).string());
    // The map goes last, so it is not written unless the tileset it names is in place. It needs no
    // entry in made, because no later write could fail after it.
    if (!tool::writefile((dir / sheet).string(), png, error) ||
        !tool::writefile((dir / tsx).string(), xml.data(), xml.size(), error) ||
        !tool::writefile(out, map.data(), map.size(), error)) {
        for (const auto& path : made) {
            std::error_code ec;
            // The error code keeps a failed removal from throwing, so the original write error is
            // still the one reported.
            fs::remove(path, ec);
        }
        return tool::fail(cmd, error);
    }
    return tool::ok;
}

constexpr std::size_t tmxlimit = std::size_t(8) << 20;

// Only the cells come back from Tiled; the tileset's pictures and properties have no place in the
// map file.
int fromtmx(const std::string& in, const std::string& out)
{
    const std::string cmd = "map from-tmx";
    std::vector<uint8_t> bytes;
    std::string error;
    // A full 255 x 255 level in Tiled's most verbose encoding (a <tile>
    // element a cell) is under 1.5 MiB; the XML parser holds several times
    // its input, so a larger file is refused before it is parsed.
    if (!tool::readfile(in, bytes, error, tmxlimit)) return tool::fail(cmd, error);
    std::string text(bytes.begin(), bytes.end());
    // Swapping with an empty vector gives the memory back at once, which clear() need not do, so
    // the parser does not run beside two copies of the file.
    std::vector<uint8_t>().swap(bytes);
    codec::levelmap level;
    if (!codec::readtmx(text, level, error)) return tool::fail(cmd, in + ": " + error);
    // The size and cells are taken as codec::readtmx delivers them; writemap does no checking of
    // its own.
    mapdata m{level.width, level.height, std::move(level.cells)};
    return writemap(cmd, out, m) ? tool::ok : tool::failed;
}

} // namespace

// The three functions from here on open this file's work to other command lines; the workers stay
// in the unnamed namespace, where the name topng does not clash with the one in tools/font.cpp.
int tool::maptopng(const std::string& in, const std::string& out, const std::string& sprites,
                   bool grid, bool enemies)
{
    return topng(in, out, sprites, grid, enemies);
}
int tool::maptotmx(const std::string& in, const std::string& out, const std::string& sprites,
                   bool force)
{
    return totmx(in, out, sprites, force);
}
int tool::mapfromtmx(const std::string& in, const std::string& out)
{
    return fromtmx(in, out);
}
