// zuktool spr, blk, pak: sprite sets, block files and packed pictures, to
// and from indexed PNG.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "formats/picturefile.h"
#include "formats/pngfile.h"
#include "formats/spritefile.h"
#include "host/safefile.h"
#include "tools/images.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

using tool::picture;
using tool::spritefile;

// 6-bit levels of a PNG's palette (8-bit levels narrowed as v >> 2);
// entries the PNG lacks are 0.
void narrowpalette(const pngimage& png, uint8_t* pal6)
{
    // Clearing first is what gives the missing entries their 0; the second bound below keeps the
    // copy inside the 768 bytes.
    std::memset(pal6, 0, 768);
    for (int i = 0; i < 3 * png.colours && i < 768; i++)
        pal6[i] = uint8_t(png.palette[i] >> 2);
}

// Prints the reason itself, so a caller only has to return tool::failed and must not report again.
bool readpng(const std::string& command, const std::string& path, pngimage& png)
{
    std::string error;
    if (!readpngindexed(path, png, error)) {
        tool::fail(command, error);
        return false;
    }
    return true;
}

bool writepng(const std::string& command, const std::string& path, const picture& pic,
              const uint8_t* pal6)
{
    std::string error;
    // A picture without pixels is refused here with its size, before its data pointer is handed
    // on.
    if (pic.width < 1 || pic.height < 1) {
        tool::fail(command, "cannot write " + path + ": the picture is " +
                                std::to_string(pic.width) + " x " + std::to_string(pic.height));
        return false;
    }
    if (!writepngindexed(path, pic.width, pic.height, pic.pixels.data(), pal6, error)) {
        tool::fail(command, error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- sprite files

} // namespace

// The file is read whole even when only the palette is wanted; paletteonly affects only what is
// parsed from it. The comma in the return prints the message and still yields false.
bool tool::readspritefile(const std::string& command, const std::string& path, spritefile& sf,
                          bool paletteonly)
{
    std::vector<uint8_t> data;
    std::string error;
    if (!tool::readfile(path, data, error)) return tool::fail(command, error), false;
    return parsespritefile(command, path, data, sf, paletteonly);
}

// Turns the bytes into pictures that own their pixels, so the data may be freed afterwards. Faults
// end the reading, other notes are printed as warnings. Sprites are added to what sf already
// holds, so callers pass an empty one.
bool tool::parsespritefile(const std::string& command, const std::string& path,
                           const std::vector<uint8_t>& data, spritefile& sf, bool paletteonly)
{
    spritefileinfo info;
    formatreport report = readspritefile(data.data(), data.size(), info);
    // With paletteonly, the first note placed at or after the sprite count ends the loop, so
    // damage among the sprites does not stop a file from lending its colours.
    for (const formatnote& note : report.notes) {
        // The palette alone needs only a whole header.
        if (paletteonly && note.where >= std::size_t(spritecountoffset)) break;
        if (note.fault) return tool::fail(command, path + note.what), false;
        tool::warn(command, path + note.what);
    }
    // Levels above 63 are stored as 63, as the game's loader does.
    for (int i = 0; i < 768; i++)
        sf.palette[i] = info.palette[i] > 63 ? 63 : info.palette[i];
    // Leaves sf.sprites empty, which is enough for picturetopng.
    if (paletteonly) return true;
    for (const spriteentry& r : info.sprites) {
        const uint8_t* from = data.data() + r.pixels;
        sf.sprites[r.number] =
            picture{int(r.width), int(r.height), std::vector<uint8_t>(from, from + r.available)};
    }
    return true;
}

// The inverse of parsespritefile. The map keeps the numbers of the sprites, so gaps between them
// reach the encoder as missing keys.
std::vector<uint8_t> tool::spritefilebytes(const spritefile& sf)
{
    std::map<int, spriteimage> sprites;
    for (const auto& [number, pic] : sf.sprites)
        sprites[number] = spriteimage{unsigned(pic.width), unsigned(pic.height), pic.pixels};
    return encodespritefile(sf.palette, sprites);
}

namespace {

// The sprite number of a PNG: the last run of digits in its name.
int spritenumber(const std::string& path)
{
    std::string stem = std::filesystem::path(path).stem().string();
    // Letters may follow the number: in "set2_007b" the search ends on the 7, walks back over
    // "007" and yields 7, ignoring the earlier 2.
    std::size_t end = stem.find_last_of("0123456789");
    if (end == std::string::npos) return -1;
    std::size_t start = end;
    while (start > 0 && stem[start - 1] >= '0' && stem[start - 1] <= '9')
        start--;
    std::string digits = stem.substr(start, end - start + 1);
    if (digits.size() > 6) return 1000000;
    return std::stoi(digits);
}

// Merges the PNGs into one sprite file held in memory, checking each as it comes, and writes only
// at the end; any refused input leaves the output as it was.
int sprfrompng(const std::vector<std::string>& args)
{
    const std::string cmd = "spr from-png";
    if (args.size() < 2)
        return tool::fail(cmd, "give one PNG a sprite, then the sprite file to write");
    std::string out = args.back();
    spritefile sf;
    // Sprite number to the PNG that claimed it, so that a duplicate can be reported with both
    // names.
    std::map<int, std::string> source;
    // How many entries of sf.palette are settled so far: the largest palette among the PNGs read
    // up to now.
    int colours = 0;
    std::string palettefrom;
    // Stops one short of the end because the last argument is the output.
    for (std::size_t a = 0; a + 1 < args.size(); a++) {
        const std::string& path = args[a];
        int number = spritenumber(path);
        // Runs before the PNG is opened, so a misnamed file is reported even if it could not be
        // read.
        if (number < 1 || number > maxsprites)
            return tool::fail(cmd, path + ": the name must end in a sprite number 1..200 "
                                          "(e.g. sprite_004.png)");
        if (source.count(number))
            return tool::fail(cmd, path + " and " + source[number] + " are both sprite " +
                                       std::to_string(number));
        source[number] = path;
        pngimage png;
        if (!readpng(cmd, path, png)) return tool::failed;
        if (png.width > 320 || png.height > 200)
            return tool::fail(cmd, path + " is " + std::to_string(png.width) + " x " +
                                       std::to_string(png.height) +
                                       "; a sprite is at most 320 x 200");
        uint8_t pal6[768];
        narrowpalette(png, pal6);
        // The inputs must agree on every entry both of them hold.
        int common = std::min(colours, png.colours);
        if (std::memcmp(pal6, sf.palette, std::size_t(3 * common)) != 0)
            return tool::fail(cmd, path + " has another palette than " + palettefrom +
                                       "; all sprites of a file share one palette");
        // Only the entries beyond the settled ones are copied, and the PNG that brought them is
        // the one named if a later file disagrees.
        if (png.colours > colours) {
            std::memcpy(sf.palette + 3 * colours, pal6 + 3 * colours,
                        std::size_t(3 * (png.colours - colours)));
            colours = png.colours;
            palettefrom = path;
        }
        if (palettefrom.empty()) palettefrom = path;
        sf.sprites[number] = picture{png.width, png.height, std::move(png.pixels)};
    }
    std::vector<uint8_t> file = tool::spritefilebytes(sf);
    std::string error;
    if (!tool::writefile(out, file, error)) return tool::fail(cmd, error);
    return tool::ok;
}

// Encodes each sprite in memory and hands it to the set; commit comes last, so every earlier
// return leaves the set uncommitted.
int sprtopng(const std::string& in, const std::string& outdir)
{
    const std::string cmd = "spr to-png";
    spritefile sf;
    if (!tool::readspritefile(cmd, in, sf)) return tool::failed;
    std::string error;
    // The sprites appear together or not at all: a full disk half way
    // leaves neither some of them nor the folder made for them.
    safefileset set;
    if (!set.makefolder(outdir, error)) return tool::fail(cmd, error);
    for (const auto& [number, pic] : sf.sprites) {
        char name[32];
        // Three digits keep the files in number order in a listing, and spritenumber reads the
        // number back: sprite 4 becomes sprite_004.png and is 4 again for sprfrompng.
        std::snprintf(name, sizeof name, "sprite_%03d.png", number);
        std::string path = (std::filesystem::path(outdir) / name).string();
        std::vector<uint8_t> png;
        if (!encodepngindexed(pic.width, pic.height, pic.pixels.data(), sf.palette, png, error))
            return tool::fail(cmd, "cannot write " + path + ": " + error);
        if (!set.add(path, png.data(), png.size(), error)) return tool::fail(cmd, error);
    }
    if (!set.commit(error)) return tool::fail(cmd, error);
    return tool::ok;
}

// ---------------------------------------------------------------- blocks and packed pictures

bool readpicturefile(const std::string& cmd, const std::string& path, bool packed, picture& pic)
{
    std::vector<uint8_t> data;
    std::string error;
    if (!tool::readfile(path, data, error)) return tool::fail(cmd, error), false;
    // Checked before the pixels are allocated: a header can ask for more
    // than the file could hold.
    formatreport report = packed ? decodepak(data.data(), data.size(), nullptr)
                                 : decodeblk(data.data(), data.size(), nullptr);
    for (const formatnote& note : report.notes) {
        if (note.fault) return tool::fail(cmd, path + note.what), false;
        tool::warn(cmd, path + note.what);
    }
    // Reached only when the check found no fault, so the size the header gives can be used for the
    // allocation. Starting from 0 gives a defined value to pixels the decoder does not fill.
    pictureheader h = readpictureheader(data.data(), data.size());
    pic.width = int(h.width);
    pic.height = int(h.height);
    pic.pixels.assign(h.pixels(), 0);
    if (packed)
        decodepak(data.data(), data.size(), pic.pixels.data());
    else
        decodeblk(data.data(), data.size(), pic.pixels.data());
    return true;
}

// Spreads 256 indices over the 64 levels of a 6-bit palette, rounding down: index 0 gives 0, 128
// gives 31 and 255 gives 63. About four neighbouring indices therefore share one grey.
void greyramp(uint8_t* pal6)
{
    for (int i = 0; i < 256; i++)
        pal6[3 * i] = pal6[3 * i + 1] = pal6[3 * i + 2] = uint8_t(i * 63 / 255);
}

// Decides whether picturetopng takes its output as a file or as a folder; it looks at the name
// alone, not at the disk.
bool endswithpng(const std::string& path)
{
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // Setting bit 0x20 turns capital letters into small ones and leaves the dot, 0x2E, as it is,
    // so ".PNG" matches too.
    for (char& c : ext)
        c = char(c | 0x20);
    return ext == ".png";
}

// Keeps only the PNG's indices. The colours are dropped without a warning, and getting them back
// needs a palette file in picturetopng.
int picturefrompng(bool packed, const std::string& in, const std::string& out)
{
    const std::string cmd = std::string(packed ? "pak" : "blk") + " from-png";
    pngimage png;
    if (!readpng(cmd, in, png)) return tool::failed;
    // Computed as std::size_t so that the product of two large sides does not overflow an int. The
    // 4 counts the header: 256 x 255 gives 65284 and fits, 256 x 256 gives 65540 and does not.
    std::size_t size = std::size_t(png.width) * std::size_t(png.height) + 4;
    if (size > maxfarbuffer)
        return tool::fail(cmd, in + " is " + std::to_string(png.width) + " x " +
                                   std::to_string(png.height) +
                                   ": the game loads pictures of "
                                   "at most 65532 bytes (width x height + 4)");
    picture pic{png.width, png.height, std::move(png.pixels)};
    std::vector<uint8_t> file =
        packed ? encodepak(unsigned(pic.width), unsigned(pic.height), pic.pixels.data())
               : encodeblk(unsigned(pic.width), unsigned(pic.height), pic.pixels.data());
    std::string error;
    if (!tool::writefile(out, file, error)) return tool::fail(cmd, error);
    return tool::ok;
}

// The palette is settled first, so a bad palette file stops the command before the picture is
// read.
int picturetopng(bool packed, const std::string& in, const std::string& out,
                 const std::string& palettefile)
{
    const std::string cmd = std::string(packed ? "pak" : "blk") + " to-png";
    uint8_t pal6[768];
    if (palettefile.empty()) {
        greyramp(pal6);
    } else {
        spritefile sf;
        // Asks for the palette only: the sprites are not needed, and damage among them does not
        // matter here.
        if (!tool::readspritefile(cmd, palettefile, sf, true)) return tool::failed;
        std::memcpy(pal6, sf.palette, 768);
    }
    picture pic;
    if (!readpicturefile(cmd, in, packed, pic)) return tool::failed;
    if (endswithpng(out)) return writepng(cmd, out, pic, pal6) ? tool::ok : tool::failed;
    // Into a folder: made for the picture, and gone again if it fails.
    std::string error;
    safefileset set;
    if (!set.makefolder(out, error)) return tool::fail(cmd, error);
    // The picture takes the input's name without its extension: LEVEL.PAK into the folder out
    // becomes out/LEVEL.png.
    std::string path =
        (std::filesystem::path(out) / std::filesystem::path(in).stem()).string() + ".png";
    if (!writepng(cmd, path, pic, pal6)) return tool::failed;
    // Has to follow the successful write: until the commit, the folder counts as one to be taken
    // away again.
    if (!set.commit(error)) return tool::fail(cmd, error);
    return tool::ok;
}

// ---------------------------------------------------------------- command lines

int runpicture(const char* kind, int argc, char** argv)
{
    const bool sprites = !std::strcmp(kind, "spr");
    const bool packed = !std::strcmp(kind, "pak");
    std::string what = sprites  ? "sprite files (.spr)"
                       : packed ? "packed pictures (.pak, run-length coded)"
                                : "block files (.blk)";
    tool::commandline app{"Converts " + what + " to and from 8-bit indexed PNG.",
                          std::string("zuktool ") + kind};
    app.requiresubcommand();
    std::vector<std::string> fromargs;
    // Shared by the subcommands, which bind the same variables; the branches after the parse
    // decide how they are read.
    std::string in, out, palettefile;
    tool::commandline* from;
    tool::commandline* to;
    // Stay null for blk and pak, which have no sheets; the tests after the parse rely on that.
    tool::commandline* tosheet = nullptr;
    tool::commandline* fromsheet = nullptr;
    // Kept as typed; sprtosheet and sprfromsheet interpret them, and the two have different
    // defaults for the cell size.
    std::string cell, sizes;
    int spacing = 1, columns = 16;
    if (sprites) {
        from = &app.subcommand(
            "from-png", "IN.png... OUT: one PNG a sprite, numbered by the last run of digits\n"
                        "in its name (sprite_004.png is sprite 4; 1..200, each once). The\n"
                        "file's palette is the PNGs' (8-bit levels narrowed to 6 as v >> 2;\n"
                        "the PNGs must agree on it; entries they lack are 0).");
        // Two or more names in one list, because the output follows a variable number of inputs;
        // sprfrompng splits the last one off.
        from->add("FILES", fromargs, "The PNGs, then the sprite file to write")
            .required()
            .expected(2, -1);
        to = &app.subcommand("to-png", "IN OUTDIR: sprite_NNN.png for every sprite present, "
                                       "with the file's palette");
        to->add("IN", in, "The sprite file").required();
        to->add("OUTDIR", out, "The directory to write into (made if missing)").required();
        tosheet = &app.subcommand(
            "to-sheet", "IN OUT.png: every sprite on one indexed PNG with the file's palette,\n"
                        "sprite n in cell n - 1 counted row by row from the top left");
        tosheet->add("IN", in, "The sprite file").required();
        tosheet->add("OUT", out, "The PNG sheet to write").required();
        tosheet->add("--cell", cell, "Cell size WIDTHxHEIGHT (default: the largest sprite's)");
        tosheet->add("--spacing", spacing, "Pixels between cells and around the sheet")
            .range(0, 64)
            .showdefault();
        tosheet->add("--columns", columns, "Cells a row").range(1, 200).showdefault();
        tosheet->add("--sizes", sizes,
                     "Also write each sprite's size to this text file, for from-sheet");
        fromsheet = &app.subcommand(
            "from-sheet", "IN.png OUT: a sprite file from a sheet of cells; the PNG's palette\n"
                          "becomes the file's (narrowed as v >> 2). Without --sizes every cell\n"
                          "up to the last one holding a pixel other than colour 0 is a sprite\n"
                          "of the cell's size.");
        fromsheet->add("IN", in, "The PNG sheet").required();
        fromsheet->add("OUT", out, "The sprite file to write").required();
        fromsheet->add("--cell", cell, "Cell size WIDTHxHEIGHT (default: 16x16)");
        fromsheet->add("--spacing", spacing, "Pixels between cells and around the sheet")
            .range(0, 64)
            .showdefault();
        fromsheet->add("--sizes", sizes,
                       "Which sprites there are and their sizes, as to-sheet --sizes wrote");
    } else {
        from = &app.subcommand("from-png", "IN.png OUT: the PNG's pixels (its palette is not "
                                           "kept: the format has none)");
        // Exactly two values, which is what lets the code after the parse use fromargs[0] and
        // fromargs[1] without a test.
        from->add("FILES", fromargs, "The PNG, then the file to write").required().expected(2);
        to = &app.subcommand("to-png", "IN OUT: one PNG; OUT is a .png file, or a directory "
                                       "that gets IN's name with .png");
        to->add("IN", in, "The picture file").required();
        to->add("OUT", out, "A .png file or a directory").required();
        to->add("--palette", palettefile,
                "Take the colours from this sprite file (default: a grey ramp, "
                "index i at level i * 63 / 255)");
    }
    // Nothing bound above holds the user's values before this call. A result of 0 or more is the
    // exit code to return at once.
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    if (from->parsed()) {
        if (sprites) return sprfrompng(fromargs);
        return picturefrompng(packed, fromargs[0], fromargs[1]);
    }
    // The pointer is tested first, since blk and pak never set it.
    if (tosheet && tosheet->parsed())
        return tool::sprtosheet(in, out, cell, spacing, columns, sizes);
    if (fromsheet && fromsheet->parsed()) return tool::sprfromsheet(in, out, cell, spacing, sizes);
    // What remains is to-png, as a subcommand is required and the others have been ruled out.
    if (sprites) return sprtopng(in, out);
    return picturetopng(packed, in, out, palettefile);
}

// These three wrappers give runpicture its kind, since a command's entry point receives only argc
// and argv.
int runspr(int argc, char** argv)
{
    return runpicture("spr", argc, argv);
}
int runblk(int argc, char** argv)
{
    return runpicture("blk", argc, argv);
}
int runpak(int argc, char** argv)
{
    return runpicture("pak", argc, argv);
}

toolcommand sprcommand("spr", "sprite files to and from PNG and PNG sheets", runspr);
toolcommand blkcommand("blk", "block files to and from PNG", runblk);
toolcommand pakcommand("pak", "packed pictures to and from PNG", runpak);

} // namespace
