// Damaged files for every loader: cut short at every length, size and
// count fields set to extremes, and random bytes changed. Nothing may read
// or write outside a buffer (run under AddressSanitizer to see it); the
// loaders that stop the program must stop with one of their own messages.
#include <cstring>
#include <set>

#include "gfx/gfx.h"
#include "helpers.h"
#include "platform/machine.h"
#include "scroll/map.h"

using namespace zuk;

namespace {

// A small deterministic generator for the mutations.
struct mutator {
    uint32_t state = 12345;
    uint32_t next()
    {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
    bytes mutate(bytes b)
    {
        int changes = 1 + int(next() % 6);
        for (int i = 0; i < changes && !b.empty(); i++)
            b[next() % b.size()] = uint8_t(next());
        return b;
    }
};

// The damaged versions of `good`: every cut, each patch (offset, bytes),
// and `mutations` randomly changed copies.
std::vector<bytes> damaged(const bytes& good,
                           const std::vector<std::pair<std::size_t, bytes>>& patches, int mutations,
                           std::size_t cutstep = 1)
{
    std::vector<bytes> out;
    for (std::size_t n = 0; n < good.size(); n += cutstep)
        out.emplace_back(good.begin(), good.begin() + long(n));
    for (const auto& [offset, patch] : patches) {
        bytes b = good;
        if (b.size() < offset + patch.size()) b.resize(offset + patch.size());
        for (std::size_t i = 0; i < patch.size(); i++)
            b[offset + i] = patch[i];
        out.push_back(b);
    }
    mutator m;
    for (int i = 0; i < mutations; i++)
        out.push_back(m.mutate(good));
    return out;
}

class resourcedamage : public resourcetest {
  protected:
    void SetUp() override
    {
        resourcetest::SetUp();
        vgamode();
        // Every picture size passes the memory test, so that the size
        // limit is what refuses the large ones.
        setfarbudget(0xffffffffu);
    }
    void TearDown() override
    {
        setfarbudget(64u << 20);
        resourcetest::TearDown();
    }
};

TEST_F(resourcedamage, SpriteFiles)
{
    bytes good = spritefilebytes({{1, 5, 3, 1}, {0}, {1, 2, 7, 9}});
    const std::size_t count = spritecountoffset, first = count + 2;
    std::vector<std::pair<std::size_t, bytes>> patches = {
        {count, {201, 0}},   {count, {0xff, 0x7f}},  {count, {0xff, 0xff}},
        {count, {0, 0x80}},  {first + 2, {0x41, 1}}, {first + 2, {0xff, 0xff}},
        {first + 2, {0, 0}}, {first + 4, {201, 0}},  {first + 4, {0xff, 0xff}},
        {first + 4, {0, 0}}, {first, {1, 1}},        {first, {0xff, 0xff}},
    };
    std::string path = file("bad.spr");
    uint8_t pal[768];
    for (const bytes& b : damaged(good, patches, 300)) {
        writebytes(path, b);
        spriteset set = {};
        loadsprites(pal, path.c_str(), set);
        for (int i = 1; i <= 200; i++)
            if (set[i]) {
                ASSERT_LE(blockwidth(set[i]), 320);
                ASSERT_LE(blockheight(set[i]), 200);
            }
        freesprites(set);
        freeblock(set[200]);
    }
}

TEST_F(resourcedamage, Pictures)
{
    bytes blk = {6, 0, 4, 0};
    for (int i = 0; i < 24; i++)
        blk.push_back(uint8_t(i / 3));
    bytes pak = {6, 0, 4, 0, 5, 1, 0, 4, 9, 8, 7, 6, 200, 3, 0, 0, 15, 2, 0, 1};
    std::vector<std::pair<std::size_t, bytes>> header = {
        {0, {0xff, 0xff}}, {2, {0xff, 0xff}},       {0, {0, 0}},
        {2, {0, 0}},       {0, {0xfc, 0xff, 1, 0}}, {0, {0xff, 0xff, 0xff, 0xff}},
    };
    auto pakpatches = header;
    pakpatches.push_back({6, {0, 255}}); // a literal longer than the file
    pakpatches.push_back({4, {255, 1}}); // a run longer than the picture
    for (bool packed : {false, true}) {
        std::string path = file(packed ? "bad.pak" : "bad.blk");
        for (const bytes& b : damaged(packed ? pak : blk, packed ? pakpatches : header, 300)) {
            writebytes(path, b);
            block pic = packed ? loadpak(path.c_str()) : loadblock(path.c_str());
            if (pic) {
                EXPECT_LE(std::size_t(blockwidth(pic)) * std::size_t(blockheight(pic)) + 4,
                          maxfarbuffer);
                freeblock(pic);
            }
        }
    }
}

TEST_F(resourcedamage, Maps)
{
    bytes good = {4, 3};
    for (int i = 0; i < 12; i++)
        good.push_back(uint8_t(i));
    std::string path = file("bad.map");
    for (const bytes& b : damaged(good, {{0, {255, 255}}, {0, {0, 9}}, {0, {9, 0}}}, 40)) {
        writebytes(path, b);
        processend end = runtoend([&] {
            uint8_t* map = loadmap(path.c_str());
            // Read every cell the sizes promise.
            unsigned sum = 0;
            for (int i = 0; i < mapwidth * mapheight; i++)
                sum += map[i];
            freemap(map);
            std::printf("ok %u", sum > 0);
            pcexit(0);
        });
        bool good_end = end.output.rfind("ok ", 0) == 0 || end.output == "Read Failed (MAP).\n";
        EXPECT_TRUE(good_end) << end.output << " (" << b.size() << " bytes)";
    }
}

TEST_F(resourcedamage, Libraries)
{
    writebytes(file("scene.spr"), {1, 2, 3, 4});
    writebytes(file("krizel.map"), {2, 1, 5, 6});
    writebytes(file("wicked.cmf"), bytes(40, 7));
    bytes good = readbytes(pack({"scene.spr", "krizel.map", "wicked.cmf"}, "pw"));
    const std::size_t second = libheadersize + libentrysize + 4;
    std::vector<std::pair<std::size_t, bytes>> patches = {
        {libheadersize + 15, {0xff, 0xff, 0xff, 0xff}}, // a size past the end
        {libheadersize + 15, {0xfc, 0xff, 0, 0}},       // 65532, cut short
        {libheadersize + 15, {0, 0, 1, 0}},
        {libheadersize, {0x80}},
        {second, {0}},
        {second, {12}},
        {2, {0xff, 0xff, 0xff, 0xff}},
    };
    std::string path = file("bad.zuk");
    setlibrary(path.c_str());
    setpassword("pw");
    const std::set<std::string> ends = {"Incorrect password", "Read Failed (lib2buf).\n",
                                        "File not found in library: WICKED.CMF",
                                        "File not found in library: wicked.cmf"};
    for (const bytes& b : damaged(good, patches, 100, 2)) {
        writebytes(path, b);
        // One child a file: openresource first, then lib2buf, whose own
        // ends come after openresource's.
        processend end = runtoend([&] {
            FILE* fp = openresource("wicked.cmf");
            std::fclose(fp);
            uint8_t* data = lib2buf("wicked.cmf");
            if (data) {
                unsigned sum = 0;
                for (uint32_t i = 0; i < resourcesize; i++)
                    sum += data[i];
                farfree(data);
                std::printf("ok %u", sum);
            } else {
                std::printf("null");
            }
            pcexit(0);
        });
        bool fine =
            end.output.rfind("ok", 0) == 0 || end.output == "null" || ends.count(end.output);
        EXPECT_TRUE(fine) << end.output << " (" << b.size() << " bytes)";
    }
}

} // namespace
