// The encoder: what it writes, and that this player, zuktool's decoder and
// ffmpeg all read the same frames back from it.
#include <cstdlib>
#include <cstring>
#include <set>

#include "anim/fli.h"
#include "fixtures.h"
#include "formats/flidecode.h"
#include "formats/fliwriter.h"
#include "formats/pngfile.h"
#include "gfx/gfx.h"
#include "platform/machine.h"

using namespace zuk;

namespace {

struct picture {
    bytes pixels = bytes(64000, 0);
    bytes palette = bytes(768, 0);
};

// Eight frames that call for every chunk type: a banded picture (byte run)
// with its palette, a box drawn on it (line compressed), colours changed
// and the box moved (colour and line compressed), a black frame, noise
// (copy), the picture again (byte run), an unchanged frame (no chunks) and
// a change at the far right of a line with long runs (line compressed).
std::vector<picture> animation()
{
    std::vector<picture> frames;
    picture p;
    for (int i = 0; i < 256; ++i) {
        p.palette[3 * i] = uint8_t(i & 63);
        p.palette[3 * i + 1] = uint8_t((i * 3) & 63);
        p.palette[3 * i + 2] = uint8_t(63 - (i & 63));
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            p.pixels[320 * y + x] =
                uint8_t((y / 8 + x / 16) % 16 +
                        ((x - 160) * (x - 160) + (y - 100) * (y - 100) < 900 ? 100 : 0));
    frames.push_back(p);
    auto box = [](picture& q, int x0, int y0, uint8_t c) {
        for (int y = y0; y < y0 + 20; ++y)
            for (int x = x0; x < x0 + 30; ++x)
                q.pixels[320 * y + x] = c;
    };
    picture q = p;
    box(q, 50, 40, 200);
    frames.push_back(q);
    picture r = p;
    box(r, 57, 44, 200);
    for (int i = 10; i <= 20; ++i)
        r.palette[3 * i + 1] = 5;
    r.palette[3 * 201] = 63; // an odd-sized colour chunk
    frames.push_back(r);
    picture black;
    black.palette = r.palette;
    frames.push_back(black);
    picture noise;
    noise.palette = r.palette;
    uint32_t seed = 12345;
    for (auto& v : noise.pixels) {
        seed = seed * 1103515245 + 12345;
        v = uint8_t(seed >> 16);
    }
    frames.push_back(noise);
    picture again = p;
    again.palette = r.palette;
    frames.push_back(again);
    frames.push_back(again);
    picture right = again;
    for (int x = 0; x < 320; ++x)
        right.pixels[320 * 150 + x] = 9;
    right.pixels[320 * 199 + 318] = 1;
    right.pixels[320 * 199 + 319] = 2;
    frames.push_back(right);
    return frames;
}

bytes encode(const std::vector<picture>& frames, int speed = 5)
{
    fliwriter w(speed);
    for (const auto& f : frames)
        w.addframe(f.pixels.data(), f.palette.data());
    EXPECT_EQ(w.frames(), int(frames.size()));
    return w.finish();
}

// The chunk types of each frame of a file, the ring frame included.
std::vector<std::vector<unsigned>> chunktypes(const bytes& file)
{
    std::vector<std::vector<unsigned>> types;
    std::size_t at = 128;
    while (at + 16 <= file.size()) {
        EXPECT_EQ(fliword(&file[at + 4]), fliframemagic);
        uint32_t framesize = flidword(&file[at]);
        std::vector<unsigned> t;
        std::size_t c = at + 16;
        for (unsigned i = 0; i < fliword(&file[at + 6]); ++i) {
            uint32_t size = flidword(&file[c]);
            EXPECT_EQ(size % 2, 0u);
            t.push_back(fliword(&file[c + 4]));
            c += size;
        }
        EXPECT_EQ(c, at + framesize);
        types.push_back(t);
        at += framesize;
    }
    EXPECT_EQ(at, file.size());
    return types;
}

TEST(fliencoder, WritesEveryChunkTypeAndTheRingFrame)
{
    auto frames = animation();
    bytes file = encode(frames, 6);
    EXPECT_EQ(flidword(&file[0]), file.size());
    EXPECT_EQ(fliword(&file[4]), 0xAF11);
    EXPECT_EQ(fliword(&file[6]), 8);
    EXPECT_EQ(fliword(&file[8]), 320);
    EXPECT_EQ(fliword(&file[10]), 200);
    EXPECT_EQ(fliword(&file[12]), 8);
    EXPECT_EQ(fliword(&file[16]), 6);
    EXPECT_TRUE(
        std::all_of(file.begin() + 18, file.begin() + 128, [](uint8_t v) { return v == 0; }));
    // The black frame carries an empty line-compressed chunk after its black
    // chunk; the last frame is the ring frame, back to the first picture.
    std::vector<std::vector<unsigned>> expected = {
        {flicolor, flibrun}, {flilc}, {flicolor, flilc}, {fliblack, flilc}, {flicopy},
        {flibrun},           {},      {flilc},           {flicolor, flilc},
    };
    EXPECT_EQ(chunktypes(file), expected);
}

TEST(fliencoder, PlayerAndToolDecodeWhatWasEncoded)
{
    scratchdir scratch;
    auto frames = animation();
    std::string path = scratch.write("anim.fli", encode(frames));
    // zuktool's decoder: every frame and palette.
    ASSERT_EQ(run(std::string(ZUK_BIN_DIR) + "/zuktool fli decode " + path + " " +
                  scratch.file("raw") + " --raw"),
              0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "raw/frame_%04zu.", i + 1);
        EXPECT_EQ(scratch.read(std::string(name) + "idx"), frames[i].pixels) << name;
        EXPECT_EQ(scratch.read(std::string(name) + "pal"), frames[i].palette) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.file("raw/frame_0009.idx")));
    // The player: the last frame on the screen and in the DAC.
    vgamode();
    block buffer = newblock(0, 0, 319, 199);
    fliframebuffer = buffer;
    flipalettereload = 1;
    startfli(path.c_str());
    EXPECT_EQ(flidelay, 50);
    flidelay = 0;
    playfli(path.c_str());
    EXPECT_EQ(bytes(vgamemory, vgamemory + 64000), frames.back().pixels);
    EXPECT_EQ(bytes(dacregisters(), dacregisters() + 768), frames.back().palette);
    fliframebuffer = nullptr;
    freeblock(buffer);
}

TEST(fliencoder, FfmpegDecodesTheSameFrames)
{
    if (run("ffmpeg -version") != 0)
        GTEST_SKIP() << "ffmpeg is not installed; the cross-check is skipped";
    scratchdir scratch;
    auto frames = animation();
    std::string path = scratch.write("anim.fli", encode(frames));
    std::string out = scratch.file("out.raw"), log;
    // pal8 raw video: each frame's 64,000 indices, then 256 palette entries
    // of 4 bytes (blue, green, red, alpha).
    ASSERT_EQ(run("ffmpeg -v error -i " + path +
                      " -f rawvideo -pix_fmt pal8 -fps_mode passthrough " + out,
                  &log),
              0)
        << log;
    bytes raw = scratch.read("out.raw");
    constexpr std::size_t framebytes = 64000 + 1024;
    ASSERT_EQ(raw.size() % framebytes, 0u);
    std::size_t count = raw.size() / framebytes;
    // ffmpeg shows the ring frame too, which is the first frame again.
    ASSERT_GE(count, frames.size());
    ASSERT_LE(count, frames.size() + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const picture& want = frames[i % frames.size()];
        const uint8_t* got = raw.data() + i * framebytes;
        EXPECT_TRUE(std::equal(got, got + 64000, want.pixels.begin())) << "frame " << i + 1;
        bytes palette(768);
        for (int e = 0; e < 256; ++e)
            for (int c = 0; c < 3; ++c)
                palette[3 * e + c] = uint8_t(got[64000 + 4 * e + 2 - c] >> 2);
        EXPECT_EQ(palette, want.palette) << "frame " << i + 1;
    }
}

TEST(fliencoder, ToolEncodesPngFramesAndRefusesBadOnes)
{
    scratchdir scratch;
    auto frames = animation();
    std::string error, list;
    for (int i = 0; i < 3; ++i) {
        std::string png = scratch.file("f" + std::to_string(i) + ".png");
        ASSERT_TRUE(writepngindexed(png, 320, 200, frames[i].pixels.data(),
                                    frames[i].palette.data(), error))
            << error;
        list += " " + png;
    }
    std::string tool = std::string(ZUK_BIN_DIR) + "/zuktool fli ";
    std::string fli = scratch.file("a.fli");
    ASSERT_EQ(run(tool + "encode " + fli + list + " --speed 3"), 0);
    EXPECT_EQ(scratch.read("a.fli"), encode({frames[0], frames[1], frames[2]}, 3));
    ASSERT_EQ(run(tool + "decode " + fli + " " + scratch.file("png")), 0);
    pngimage img;
    ASSERT_TRUE(readpngindexed(scratch.file("png/frame_0003.png"), img, error)) << error;
    EXPECT_EQ(img.pixels, frames[2].pixels);
    EXPECT_EQ(img.palette[3 * 12 + 1] >> 2, frames[2].palette[3 * 12 + 1]);

    // A frame of the wrong size, a file that is not there, a file that is
    // not an FLI: a message, exit code 1 and no output.
    std::string small = scratch.file("small.png");
    ASSERT_TRUE(
        writepngindexed(small, 10, 10, frames[0].pixels.data(), frames[0].palette.data(), error));
    std::string output;
    EXPECT_EQ(run(tool + "encode " + scratch.file("b.fli") + list + " " + small, &output), 1);
    EXPECT_NE(output.find("320x200"), std::string::npos) << output;
    EXPECT_EQ(run(tool + "encode " + scratch.file("b.fli") + " " + scratch.file("nope.png")), 1);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("b.fli")));
    EXPECT_EQ(run(tool + "decode " + small + " " + scratch.file("none"), &output), 1);
    EXPECT_NE(output.find("Invalid FLI file."), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("none")));
    EXPECT_EQ(run(tool + "encode " + fli), 2); // no frames
}

TEST(fliencoder, CorruptedFilesDecodeInsideTheirBuffers)
{
    // Random bytes changed in an encoded animation, and cuts: the decoders
    // must stay inside the file, the frame and the palette (AddressSanitizer
    // watches), whatever the chunk sizes, counts and runs now say.
    bytes good = encode(animation());
    const fliallocator alloc{[](uint32_t n) -> void* { return std::malloc(n); }, std::free};
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1103515245 + 12345;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        bytes file = good;
        for (int k = 0; k < 1 + round % 20; ++k)
            file[128 + next() % (file.size() - 128)] = uint8_t(next());
        if (round % 3 == 0) file.resize(128 + next() % (file.size() - 128));
        flimemorysource in(file.data(), file.size());
        in.skip(128);
        bytes pixels(fliframesize), palette(768);
        for (int f = 0; f < 9; ++f) {
            uint8_t header[16];
            if (in.read(header, 16) != 16) break;
            for (unsigned c = 0; c < fliword(header + 6) && c < 64; ++c) {
                uint8_t ch[6];
                if (in.read(ch, 6) != 6) break;
                flidecodechunk(in, flidword(ch), fliword(ch + 4), pixels.data(), palette.data(),
                               alloc);
            }
        }
        EXPECT_LE(in.pos, file.size());
    }
}

// Bodies held in memory are decoded where they lie; from a file they are
// read into a buffer first; packets are written with plain stores or, where
// the processor has them, with masked wide ones. All four give the same
// frames, palettes and file positions, for good files and for the same
// damaged ones.
TEST(fliencoder, BodiesDecodeAlikeInPlaceAndFromABufferWithEveryWriter)
{
    bytes good = encode(animation());
    const fliallocator alloc{[](uint32_t n) -> void* { return std::malloc(n); }, std::free};
    uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1103515245 + 12345;
        return seed >> 8;
    };
    for (int round = 0; round < 200; ++round) {
        bytes file = good;
        for (int k = 0; round > 0 && k < 1 + round % 10; ++k)
            file[128 + next() % (file.size() - 128)] = uint8_t(next());
        if (round % 4 == 3) file.resize(128 + next() % (file.size() - 128));
        flimemorysource memory(file.data(), file.size());
        streamsource stream(file.data(), file.size());
        // Plain writes from memory, wide (where there are any) from a file.
        bytes pixels[2] = {bytes(fliframesize, 1), bytes(fliframesize, 1)};
        bytes palettes[2] = {bytes(768, 1), bytes(768, 1)};
        flisource* sources[2] = {&memory, &stream};
        for (int way = 0; way < 2; ++way) {
            flidecodewide(way == 1 && round % 2 == 0);
            flisource& in = *sources[way];
            in.skip(128);
            for (int f = 0; f < 9; ++f) {
                uint8_t header[16];
                if (in.read(header, 16) != 16) break;
                for (unsigned c = 0; c < fliword(header + 6) && c < 64; ++c) {
                    uint8_t ch[6];
                    if (in.read(ch, 6) != 6) break;
                    flidecodechunk(in, flidword(ch), fliword(ch + 4), pixels[way].data(),
                                   palettes[way].data(), alloc);
                }
            }
        }
        flidecodewide(true);
        ASSERT_EQ(memory.pos, stream.file.pos) << "round " << round;
        ASSERT_TRUE(pixels[0] == pixels[1]) << "round " << round;
        ASSERT_TRUE(palettes[0] == palettes[1]) << "round " << round;
    }
}

} // namespace
