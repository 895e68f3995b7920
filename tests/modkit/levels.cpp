// The level as a Tiled map and as one picture: what zuktool writes opens in
// the real Tiled, what Tiled writes opens in the game, bad maps are refused,
// and the picture shows what a flight shows.
#include <regex>

#include "formats/pngfile.h"
#include "game/play.h"
#include "modkit.h"
#include "zukinstall.h"

using namespace zuk;

namespace {

using leveltest = modkittest;

// Checks zuktool's map commands in both directions: a level goes out as a Tiled map with its
// tileset or as a PNG, and a Tiled map comes back as level bytes. The tests take krizel.map from
// the built library or write tiny maps by hand, run commands in the scratch folder, and compare
// bytes, pixels or error messages. A level file is a width byte, a height byte, then one byte per
// tile, row by row; a Tiled cell holds the tile number plus one. The command prefix here lets
// Tiled, a Qt program, start without a display.
const char* const tiled = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp tiled";

// Exporting a map also leaves scene.tsx and scene.png beside it. This test reads those two
// directly, so it runs without Tiled installed.
TEST_F(leveltest, TheTilesetCarriesTheGamesTileMeanings)
{
    std::string map = gamefile("krizel.map");
    ASSERT_EQ(zuktool("map to-tmx " + map + " " + file("level.tmx")), 0);
    std::string tsx = readtext(file("scene.tsx"));
    pngimage sheet;
    std::string error;
    ASSERT_TRUE(readpngindexed(file("scene.png"), sheet, error)) << error;
    // 256 pixels a side at 16 pixels a tile gives 16 x 16 = 256 tiles, the range of the loop
    // below.
    EXPECT_EQ(sheet.width, 256);
    EXPECT_EQ(sheet.height, 256);
    // Every tile's properties, against the game's own combat rules.
    for (int t = 0; t < 256; t++) {
        std::smatch m;
        std::string at = "<tile id=\"" + std::to_string(t) + "\">";
        // The closing quote in the searched tag keeps tile 2 from matching tile 20. The properties
        // run up to the next closing tag; a tile with no entry gets an empty string, so it counts
        // as unbreakable and no enemy.
        std::size_t from = tsx.find(at);
        std::string props =
            from == std::string::npos ? "" : tsx.substr(from, tsx.find("</tile>", from) - from);
        std::regex breaks("breaksinto\" type=\"int\" value=\"([0-9]+)\"");
        // -1 stands for a tile without the property, so leaving it out passes only where
        // brokentile also gives -1.
        int into = std::regex_search(props, m, breaks) ? std::stoi(m[1]) : -1;
        EXPECT_EQ(into, brokentile(t)) << "tile " << t;
        bool enemy = props.find("name=\"enemy\"") != std::string::npos;
        EXPECT_EQ(enemy, t == 2 || t == 23 || t == 25 || t == 27 || t == 29) << "tile " << t;
    }
    // The search includes line breaks and indents and wants solid as the first property, so a
    // change in how the tileset is laid out fails here too.
    EXPECT_NE(tsx.find("<tile id=\"20\">\n        <properties>\n            <property "
                       "name=\"solid\" type=\"bool\" value=\"true\"/>"),
              std::string::npos)
        << "the grille is solid to the ship but lets shots pass";
}

// Tiled itself: our map to JSON and back, its own zlib, gzip and plain
// base64 layers, and an edit made on Tiled's side, all read by the game.
TEST_F(leveltest, TheRealTiledOpensWhatWeWriteAndWeOpenWhatItWrites)
{
    if (!have("tiled")) GTEST_SKIP() << "tiled is not installed (scripts/install-deps test)";
    std::string map = gamefile("krizel.map");
    ASSERT_EQ(zuktool("map to-tmx " + map + " " + file("level.tmx")), 0);
    std::string out;
    ASSERT_EQ(sh(std::string(tiled) + " --export-map json level.tmx level.json", &out), 0) << out;
    // Going through JSON makes Tiled parse the whole map and write it anew, so back.tmx is Tiled's
    // own text and not a copy of ours.
    ASSERT_EQ(sh(std::string(tiled) + " --export-map tmx level.json back.tmx", &out), 0) << out;
    ASSERT_EQ(zuktool("map from-tmx " + file("back.tmx") + " " + file("back.map")), 0);
    EXPECT_EQ(readbytes(file("back.map")), readbytes(map));
    // An embedded tileset stands inside the map itself instead of being named as a separate file,
    // which is another form the reader has to accept.
    ASSERT_EQ(
        sh(std::string(tiled) + " --export-map --embed-tilesets tmx level.tmx embedded.tmx", &out),
        0)
        << out;
    ASSERT_EQ(zuktool("map from-tmx " + file("embedded.tmx") + " " + file("embedded.map")), 0);
    EXPECT_EQ(readbytes(file("embedded.map")), readbytes(map));

    // Column 11, row 7 becomes a wall (tile 11, gid 12) in Tiled's JSON.
    bytes edited = readbytes(map);
    // Skips the two size bytes, six full rows and ten cells. With this level's width of 255 that
    // is 2 + 1530 + 10 = byte 1542. Rows and columns are counted from 1 in the comment above.
    edited[2 + 6 * edited[0] + 10] = 11;
    for (std::string compression : {"zlib", "gzip", ""}) {
        SCOPED_TRACE("base64 " + compression);
        // The script edits a fresh load of level.json in each pass, so passes do not build on one
        // another. Its index lacks the 2 of the level file because the JSON array holds cells
        // only. The cells are packed as little-endian 32-bit numbers, then compressed if asked,
        // then put into base64, the order in which a reader must undo them.
        std::ofstream(file("layer.py"))
            << "import base64, gzip, json, struct, sys, zlib\n"
               "j = json.load(open('level.json'))\n"
               "layer = j['layers'][0]\n"
               "layer['data'][6 * j['width'] + 10] = 12\n"
               "raw = struct.pack('<%dI' % len(layer['data']), *layer['data'])\n"
               "c = sys.argv[1]\n"
               "raw = zlib.compress(raw) if c == 'zlib' else gzip.compress(raw) if c else raw\n"
               "layer['data'] = base64.b64encode(raw).decode()\n"
               "layer['encoding'] = 'base64'\n"
               "if c: layer['compression'] = c\n"
               "json.dump(j, open('edited.json', 'w'))\n";
        // The quotes keep an empty compression as an argument of its own; without them sys.argv[1]
        // would not exist in the last pass.
        ASSERT_EQ(sh("python3 layer.py '" + compression + "'", &out), 0) << out;
        ASSERT_EQ(sh(std::string(tiled) + " --export-map tmx edited.json edited.tmx", &out), 0)
            << out;
        // Makes sure Tiled kept the layer format asked for, since otherwise the import below would
        // test some other one. For the empty compression only the base64 encoding is looked for.
        std::string tmx = readtext(file("edited.tmx"));
        EXPECT_NE(tmx.find("encoding=\"base64\"" +
                           (compression.empty() ? "" : " compression=\"" + compression + "\"")),
                  std::string::npos)
            << tmx.substr(0, 600);
        ASSERT_EQ(zuktool("map from-tmx " + file("edited.tmx") + " " + file("edited.map")), 0);
        EXPECT_EQ(readbytes(file("edited.map")), edited);
    }
}

TEST_F(leveltest, BadTiledMapsAreRefusedWithWhatIsWrong)
{
    // Puts the same map element around each case's attributes and contents. The last part of the
    // test shows that this frame is accepted, so a refusal comes from what the case changed.
    auto tmx = [](const std::string& attributes, const std::string& inside) {
        return "<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
               "tilewidth=\"16\" tileheight=\"16\" " +
               attributes + ">\n" + inside + "</map>\n";
    };
    const std::string tileset = "<tileset firstgid=\"1\" source=\"scene.tsx\"/>\n";
    // The stated size and the data are independent on purpose: a case can declare 3 x 2 and pass
    // only five cells.
    auto layer = [](int w, int h, const std::string& data, const std::string& encoding = "csv") {
        return "<layer id=\"1\" name=\"level\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"><data encoding=\"" + encoding + "\">" + data +
               "</data></layer>\n";
    };
    const std::string good = tmx("width=\"3\" height=\"2\"", tileset + layer(3, 2, "1,2,3,4,5,6"));
    // Places in the messages count from 1: gid 300 is the fifth cell of a map three wide, so
    // column 2, row 2. Gid 2147483651 is 2^31 + 3, tile gid 3 with Tiled's horizontal flip bit
    // set. The 256 x 1 map holds a single cell, yet the message must be about its size, so the
    // size has to be judged before the cells are counted.
    struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"a second tileset",
         tmx("width=\"3\" height=\"2\"", tileset +
                                             "<tileset firstgid=\"257\" source=\"more.tsx\"/>\n" +
                                             layer(3, 2, "1,2,3,4,5,6")),
         "a second tileset"},
        {"an unknown tile", tmx("width=\"3\" height=\"2\"", tileset + layer(3, 2, "1,2,3,4,300,6")),
         "unknown tile (gid 300) at column 2, row 2"},
        {"too wide", tmx("width=\"256\" height=\"1\"", tileset + layer(256, 1, "1")),
         "the map is 256 x 1; a level is 1..255 x 1..255 tiles"},
        {"cut short", good.substr(0, good.size() / 2), "not well-formed XML"},
        {"too few cells", tmx("width=\"3\" height=\"2\"", tileset + layer(3, 2, "1,2,3,4,5")),
         "the layer holds 5 tiles; 3 x 2 needs 6"},
        {"a second layer",
         tmx("width=\"3\" height=\"2\"",
             tileset + layer(3, 2, "1,2,3,4,5,6") + layer(3, 2, "1,2,3,4,5,6")),
         "a second tile layer"},
        {"a flipped tile",
         tmx("width=\"3\" height=\"2\"", tileset + layer(3, 2, "1,2,2147483651,4,5,6")),
         "a flipped or rotated tile at column 3, row 1"},
        {"infinite", tmx("width=\"3\" height=\"2\" infinite=\"1\"", tileset), "an infinite map"},
        {"damaged zlib",
         tmx("width=\"3\" height=\"2\"",
             tileset + "<layer id=\"1\" width=\"3\" height=\"2\"><data encoding=\"base64\" "
                       "compression=\"zlib\">eJxjZGBgYAJiZiBm</data>"
                       "</layer>\n"),
         "damaged or cut short"},
        {"no tileset", tmx("width=\"3\" height=\"2\"", layer(3, 2, "1,2,3,4,5,6")), "no tileset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file("bad.tmx")) << c.text;
        refused("map from-tmx " + file("bad.tmx") + " " + file("bad.map"), c.message,
                file("bad.map"));
    }
    // The same frame, well formed: read, an empty cell as tile 0.
    std::ofstream(file("good.tmx"))
        << tmx("width=\"3\" height=\"2\"", tileset + layer(3, 2, "1,2,3,0,5,6"));
    ASSERT_EQ(zuktool("map from-tmx " + file("good.tmx") + " " + file("good.map")), 0);
    // Each gid loses the tileset's firstgid of 1, so 1,2,3 become 0,1,2. The empty cell, gid 0,
    // stays 0 instead of going below zero.
    EXPECT_EQ(readbytes(file("good.map")), (bytes{3, 2, 0, 1, 2, 0, 4, 5}));
}

TEST_F(leveltest, BadMapsAndSpritesGiveNoPictureAndNoTiledMap)
{
    // The header promises 4 x 3 = 12 cells and three follow, the numbers the message must give.
    writebytes(file("cut.map"), bytes{4, 3, 1, 2, 3});
    writebytes(file("empty.map"), bytes{0, 12});
    writebytes(file("good.map"), bytes{2, 1, 1, 2});
    writebytes(file("bad.spr"), bytes(900, 7));
    struct {
        std::string args;
        const char* message;
    } cases[] = {
        {file("cut.map"), "ends after 3 of its 12 cells"},
        {file("empty.map"), "an empty map (0 x 12)"},
        {"--sprites " + file("bad.spr") + " " + file("good.map"), "not a sprite file"},
        {"--sprites " + file("missing.spr") + " " + file("good.map"), "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        refused("map to-png " + c.args + " " + file("out.png"), c.message, file("out.png"));
        refused("map to-tmx " + c.args + " " + file("out.tmx"), c.message, file("out.tmx"));
        // The tileset is a second output of to-tmx, so checking out.tmx alone would miss one left
        // behind by a refused command.
        EXPECT_FALSE(std::filesystem::exists(file("scene.tsx")));
        EXPECT_FALSE(std::filesystem::exists(file("bad.tsx")));
    }
    // A map that cannot be written takes its new tileset away again.
    std::filesystem::create_directory(file("taken.tmx"));
    std::string output;
    // The output name is taken by a folder, so the write fails although the map itself is good.
    // The refused helper cannot serve here: it first removes the output path, and that would
    // delete the empty folder.
    EXPECT_EQ(zuktool("map to-tmx " + file("good.map") + " " + file("taken.tmx"), &output), 1);
    EXPECT_NE(output.find("cannot write"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(file("scene.tsx")));
    EXPECT_FALSE(std::filesystem::exists(file("scene.png")));
}

// A tileset beside the output is someone's work in Tiled: to-tmx writes
// over it only when it holds the same bytes, or when given --force.
TEST_F(leveltest, AnEditedTilesetIsKeptWithoutForce)
{
    std::string map = gamefile("krizel.map");
    ASSERT_EQ(zuktool("map to-tmx " + map + " " + file("level.tmx")), 0);
    const bytes tsx = readbytes(file("scene.tsx")), png = readbytes(file("scene.png"));
    ASSERT_EQ(zuktool("map to-tmx " + map + " " + file("again.tmx")), 0) << "the same tileset";
    for (const char* edited : {"scene.tsx", "scene.png"}) {
        SCOPED_TRACE(edited);
        bytes mine = readbytes(file(edited));
        // One extra byte is enough to make the file count as edited, whether or not it still
        // opens.
        mine.push_back('\n');
        writebytes(file(edited), mine);
        // In the second pass new.tmx is left from the forced run of the first; refused removes it
        // before it runs the command.
        refused("map to-tmx " + map + " " + file("new.tmx"), "--force", file("new.tmx"));
        EXPECT_EQ(readbytes(file(edited)), mine);
        // Force must restore both files. That also resets the pair, so the next pass starts with
        // just one file edited.
        ASSERT_EQ(zuktool("map to-tmx --force " + map + " " + file("new.tmx")), 0);
        EXPECT_EQ(readbytes(file("scene.tsx")), tsx);
        EXPECT_EQ(readbytes(file("scene.png")), png);
    }
}

// Without --sprites the map commands draw with the game's own tiles,
// wherever the game's library is found: an installed zuktool sits in bin/
// with the data in share/zuk, not beside it.
TEST_F(leveltest, TheGamesTilesAreFoundAsTheGameFindsItsData)
{
    std::string map = gamefile("krizel.map");
    ASSERT_EQ(zuktool("map to-png " + map + " " + file("built.png")), 0);
    const std::filesystem::path root = file("prefix"), bindir = root / "bin";
    // The relative data path is resolved by text alone, which works before either folder exists.
    const std::filesystem::path datadir = (bindir / ZUK_DATA_RELATIVE).lexically_normal();
    std::filesystem::create_directories(bindir);
    std::filesystem::create_directories(datadir);
    std::filesystem::copy_file(bin + "/zuktool", bindir / "zuktool");
    std::filesystem::create_directories(file("alone"));
    // This copy has no library beside it and none at the installed place, so it depends on
    // ZUK_DATA.
    std::filesystem::copy_file(bin + "/zuktool", file("alone/zuktool"));
    // No library in the home or system data folders of this run.
    const std::string clean = "env -u ZUK_DATA XDG_DATA_HOME='" + file("nothing") +
                              "' XDG_DATA_DIRS='" + file("nothing") + "' ";
    struct {
        std::string program, environment, library;
    } cases[] = {
        {(bindir / "zuktool").string(), clean, (datadir / "star.zuk").string()},
        {file("alone/zuktool"), "ZUK_DATA='" + file("chosen") + "' ", file("chosen/star.zuk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " with " + c.library);
        std::filesystem::create_directories(std::filesystem::path(c.library).parent_path());
        std::string output;
        // The same command runs before and after the library is copied in. The first failure
        // proves that the later success comes from this library and no other.
        EXPECT_NE(
            sh(clean + c.environment + c.program + " map to-png " + map + " out.png", &output), 0)
            << "no library yet\n"
            << output;
        EXPECT_NE(output.find("no --sprites given"), std::string::npos) << output;
        std::filesystem::copy_file(bin + "/star.zuk", c.library);
        ASSERT_EQ(
            sh(clean + c.environment + c.program + " map to-png " + map + " out.png", &output), 0)
            << output;
        // Equal bytes show that the tiles found are those the zuktool in the build folder used.
        EXPECT_EQ(readbytes(file("out.png")), readbytes(file("built.png")));
        // Without this the next case could compare a picture left over from this one.
        std::filesystem::remove(file("out.png"));
    }
}

// The level picture, cut at the view of a flight, against a screenshot of
// that flight: the window shows the same pixels but for the ship and its
// shots.
TEST_F(leveltest, TheLevelPictureShowsWhatAFlightShows)
{
    std::string map = gamefile("krizel.map");
    ASSERT_EQ(zuktool("map to-png " + map + " " + file("level.png")), 0);
    ASSERT_EQ(zuktool("map to-png --grid --enemies " + map + " " + file("marked.png")), 0);
    {
        std::ifstream in(std::string(ZUK_SOURCE_DIR) + "/tests/assets/winning.txt");
        std::ofstream out(file("check.txt"));
        out << in.rdbuf();
    }
    // The shot is an option: a script line after the flight's last one
    // would go back in time, which scripts refuse.
    std::string output;
    // The run is stopped by its tick limit, one past the shot, and is expected to end with exit
    // code 3, not 0.
    ASSERT_EQ(sh(bin + "/zuk --headless --no-audio --no-mouse --seed 1 --data " + bin +
                     " --input check.txt --shot 700:check.png --max-ticks 701 --trace trace.jsonl",
                 &output),
              3)
        << output;
    // The shot at tick 700 shows the picture of the frame before it.
    std::smatch m;
    // The trace gives the view's top left corner in level pixels, which is where the level picture
    // is cut below.
    std::string trace = readtext(file("trace.jsonl"));
    ASSERT_TRUE(std::regex_search(
        trace, m, std::regex("\"tick\":699,\"viewx\":([0-9]+),\"viewy\":([0-9]+)")));
    const int viewx = std::stoi(m[1]), viewy = std::stoi(m[2]);
    // A view still at the start would not show that the scroll position is applied.
    ASSERT_GT(viewx, 16) << "the view has scrolled into the level";

    pngimage level = readpngfile(file("level.png")), shot = readpngfile(file("check.png"));
    pngimage marked = readpngfile(file("marked.png"));
    ASSERT_EQ(level.width, 255 * 16);
    ASSERT_EQ(level.height, 12 * 16);
    // The comparison below is of palette indices, so it means equal colours only if all 256
    // entries of three bytes agree.
    EXPECT_EQ(std::vector<uint8_t>(level.palette, level.palette + 768),
              std::vector<uint8_t>(shot.palette, shot.palette + 768));
    // Gives the share of equal pixels between the flight's window, 272 x 112 at (26, 22) on a
    // screen 320 wide, and the same sized piece of the picture at (x0, y0). The corner must leave
    // room for the whole window inside the picture.
    auto same = [&](const pngimage& picture, int x0, int y0) {
        int equal = 0;
        for (int y = 0; y < 112; y++)
            for (int x = 0; x < 272; x++)
                equal += shot.pixels[std::size_t((22 + y) * 320 + 26 + x)] ==
                         picture.pixels[std::size_t((y0 + y) * picture.width + x0 + x)];
        return double(equal) / (272 * 112);
    };
    // Of the window's 30464 pixels, up to 609 may differ, which leaves room for the ship and its
    // shots.
    EXPECT_GT(same(level, viewx, viewy), 0.98);
    // Shows that the measure is sharp enough: if a cut one pixel off also scored high, the check
    // above would prove little.
    EXPECT_LT(same(level, viewx + 1, viewy), 0.9) << "a pixel further on is another picture";
    // The marks change the picture only on cell edges.
    int changed = 0;
    // One index serves both pictures because they are drawn from the same map at the same size.
    for (std::size_t i = 0; i < level.pixels.size(); i++)
        if (level.pixels[i] != marked.pixels[i]) {
            // Turns the index back into a column and a row: with a width of 4080, index 4096 is x
            // 16, y 1, on the left edge of a cell.
            int x = int(i) % level.width, y = int(i) / level.width;
            EXPECT_TRUE(x % 16 == 0 || y % 16 == 0 || x % 16 == 15 || y % 16 == 15)
                << x << "," << y;
            changed++;
        }
    // Guards against the two options drawing nothing, which would pass the loop without a single
    // check.
    EXPECT_GT(changed, 1000);
}

} // namespace
