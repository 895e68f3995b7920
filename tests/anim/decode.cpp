// The chunk decoders on their own, apart from the screen.
#include <cstdlib>
#include <cstring>

#include "fixtures.h"
#include "formats/flidecode.h"

using namespace zuk;

namespace {

void* allocate(uint32_t size)
{
    return std::malloc(size);
}
void release(void* p)
{
    std::free(p);
}
void* refuse(uint32_t)
{
    return nullptr;
}

struct decoded {
    bytes frame = bytes(64000, 0xEE);
    bytes palette = bytes(768, 0xEE);
    flichunkresult result;
    std::size_t end = 0; // where the source stands afterwards
};

// Decodes the one chunk at the start of `data` (its header included),
// from memory or, with `stream`, as from a file.
decoded decodeone(const bytes& data, const fliallocator& alloc = {allocate, release},
                  bool stream = false)
{
    decoded d;
    streamsource file(data.data(), data.size());
    flimemorysource memory(data.data(), data.size());
    flisource& in = stream ? static_cast<flisource&>(file) : memory;
    in.skip(6);
    d.result = flidecodechunk(in, flidword(data.data()), fliword(data.data() + 4), d.frame.data(),
                              d.palette.data(), alloc);
    d.end = stream ? file.file.pos : memory.pos;
    return d;
}

TEST(flidecode, ByteRunSizeBytes)
{
    // Line 0: 127 repeats of 5, then 128 literal bytes (size byte 80h), then
    // 65 repeats of 6: 320 pixels.
    bytes body{3, 127, 5, 128};
    for (int i = 0; i < 128; ++i)
        body.push_back(uint8_t(i));
    body = body + bytes{65, 6};
    decoded d = decodeone(rawchunk(flibrun, body));
    for (int x = 0; x < 127; ++x)
        EXPECT_EQ(d.frame[x], 5) << x;
    for (int x = 0; x < 128; ++x)
        EXPECT_EQ(d.frame[127 + x], x) << x;
    for (int x = 255; x < 320; ++x)
        EXPECT_EQ(d.frame[x], 6) << x;
    // The body ended there: the other lines are left as they were.
    EXPECT_EQ(d.frame[320], 0xEE);
    EXPECT_EQ(d.result.first, 0);
    EXPECT_EQ(d.result.last, 199);
    EXPECT_EQ(d.end, 6 + body.size());
}

TEST(flidecode, LineCompressedChangesItsBandOnly)
{
    // Lines 10..19: skip 4, 3 literal bytes, skip 2, a run of 200 (size 256 - 128 = 128... and 72).
    bytes body;
    add16(body, 10);
    add16(body, 10);
    for (int y = 0; y < 10; ++y)
        body = body + bytes{3, 4, 3, 1, 2, 3, 2, uint8_t(256 - 128), 9, 0, uint8_t(256 - 72), 8};
    decoded d = decodeone(rawchunk(flilc, body));
    EXPECT_EQ(d.result.first, 10);
    EXPECT_EQ(d.result.last, 19);
    for (int y = 0; y < 200; ++y) {
        const uint8_t* line = d.frame.data() + 320 * y;
        if (y < 10 || y > 19) {
            EXPECT_TRUE(std::all_of(line, line + 320, [](uint8_t v) { return v == 0xEE; })) << y;
            continue;
        }
        EXPECT_EQ(line[3], 0xEE);
        EXPECT_EQ(line[4], 1);
        EXPECT_EQ(line[6], 3);
        EXPECT_EQ(line[7], 0xEE);
        EXPECT_EQ(line[9], 9);
        EXPECT_EQ(line[136], 9);
        EXPECT_EQ(line[137], 8);
        EXPECT_EQ(line[208], 8);
        EXPECT_EQ(line[209], 0xEE);
    }
}

TEST(flidecode, ColourPackets)
{
    // Count 0 sets 256 entries; skips move the index; a packet that runs
    // past entry 255 sets what fits.
    decoded d = decodeone(rawchunk(flicolor, colourbody({{0, 0, 7}})));
    ASSERT_TRUE(d.result.colours);
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(d.result.touched[i]);
        EXPECT_EQ(d.palette[3 * i], (7 + i) & 63);
    }
    d = decodeone(rawchunk(flicolor, colourbody({{2, 1, 40}, {3, 2, 50}, {240, 10, 1}})));
    EXPECT_EQ(d.palette[3 * 2 + 1], 40);
    EXPECT_FALSE(d.result.touched[3]);
    EXPECT_EQ(d.palette[3 * 6], 50);
    EXPECT_EQ(d.palette[3 * 7 + 2], 51);
    // 8 + 240: entries 248..255 of the last packet fit, the other two are dropped.
    EXPECT_FALSE(d.result.touched[247]);
    EXPECT_EQ(d.palette[3 * 255], 8);
    int set = 0;
    for (bool t : d.result.touched)
        set += t;
    EXPECT_EQ(set, 11);
    EXPECT_EQ(d.result.consumed, 2 + (2 + 3) + (2 + 6) + (2 + 30u));
}

TEST(flidecode, PadByteFollowsAnOddDecode)
{
    // One packet of one entry: 2 + 2 + 3 = 7 bytes, whatever the size field
    // says: the decoder takes the packets and then one pad byte.
    bytes body = colourbody({{0, 1, 9}});
    for (long size : {13L, 14L, 100L}) {
        bytes data = rawchunk(flicolor, body, size) + bytes{0xAA, 0x55};
        decoded d = decodeone(data);
        EXPECT_EQ(d.result.consumed, 7u);
        EXPECT_EQ(d.end, 6 + 8u) << size;
    }
    // An even decode takes no pad byte.
    bytes even = rawchunk(flicolor, colourbody({{0, 2, 9}}));
    EXPECT_EQ(decodeone(even + bytes{1}).end, even.size());
}

TEST(flidecode, OtherTypesArePassedOverBySize)
{
    bytes data = rawchunk(18, bytes(10, 0x33)) + rawchunk(fliblack, {});
    decoded d = decodeone(data);
    EXPECT_EQ(d.end, 16u);
    EXPECT_EQ(d.result.first, 0);
    EXPECT_EQ(d.result.last, -1);
    EXPECT_EQ(d.frame[0], 0xEE);
    d = decodeone(rawchunk(fliblack, {}));
    EXPECT_TRUE(std::all_of(d.frame.begin(), d.frame.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(d.result.last, 199);
}

TEST(flidecode, BadDataStaysInsideTheFrame)
{
    // Each of these would write outside a line, the frame or the body if
    // taken as it stands; AddressSanitizer watches, and the frame keeps
    // the part that does fit.
    bytes past;
    add16(past, 195);
    add16(past, 30); // lines 195..224: the last 25 are dropped
    for (int y = 0; y < 30; ++y)
        past = past + bytes{2, 250, uint8_t(256 - 128), 4, 200, 3, 1, 2, 3};
    decoded d = decodeone(rawchunk(flilc, past));
    EXPECT_EQ(d.result.first, 195);
    EXPECT_EQ(d.result.last, 199);
    EXPECT_EQ(d.frame[199 * 320 + 250], 4);
    EXPECT_EQ(d.frame[199 * 320 + 319], 4); // the run was cut at the line's end

    bytes brun;
    for (int y = 0; y < 200; ++y)
        brun = brun + bytes{3, 127, 1, 127, 2, 127, 3}; // 381 pixels a line
    d = decodeone(rawchunk(flibrun, brun));
    EXPECT_EQ(d.frame[319], 3);
    EXPECT_EQ(d.frame[320], 1);

    // Cut-short bodies and chunk sizes past the end of the data.
    for (unsigned type : {12u, 15u, 16u, 11u, 99u}) {
        bytes cut = rawchunk(type, bytes{5, 0, 200, 1, 255}, 70000);
        d = decodeone(cut);
        EXPECT_LE(d.end, cut.size() + 0) << type;
    }
    // A failed allocation passes the chunk over (a body in memory needs none).
    bytes ok = rawchunk(flibrun, brunfill(7));
    d = decodeone(ok + bytes{1, 2}, {refuse, release}, true);
    EXPECT_EQ(d.end, ok.size());
    EXPECT_EQ(d.frame[0], 0xEE);
    EXPECT_EQ(d.result.last, -1);
}

} // namespace
