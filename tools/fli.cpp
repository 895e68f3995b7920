// zuktool fli: FLI animations from indexed PNG frames, and their frames back
// out, decoded by the player's own chunk decoders.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/flidecode.h"
#include "formats/fliwriter.h"
#include "formats/pngfile.h"
#include "host/safefile.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

// Converts between FLI animations and per-frame picture files. The command line in runfli picks
// one of two paths. Encoding feeds same-sized PNG frames, in argument order, to one fliwriter and
// saves at the end. Decoding loads the whole animation into memory and runs decodefli over it
// twice: first with a callback that does nothing, to validate the file, then with one that writes
// each frame. Both passes share decodefli's header checks, and its canvas and palette carry over
// from frame to frame, so frames have to be decoded in order from the first.
void* heapallocate(uint32_t size)
{
    // The nothrow form reports exhausted memory as a null pointer rather than an exception.
    return new (std::nothrow) uint8_t[size];
}

void heaprelease(void* p)
{
    // The block came from new uint8_t[], so it has to go back through delete[] with the same
    // element type.
    delete[] static_cast<uint8_t*>(p);
}

// Decodes the frames of a file as the player shows them on its first play
// (every colour chunk loaded), handing each to `each` (which may stop the
// decoding by returning false). False, with a message, for a file the
// player refuses.
template <class F> bool decodefli(const std::vector<uint8_t>& file, F each, std::string& error)
{
    // The size test comes first because the magic word at offset 4 and the frame count at offset 6
    // are read straight from the buffer.
    if (file.size() < 128 || fliword(file.data() + 4) != flifilemagic) {
        error = "Invalid FLI file.";
        return false;
    }
    flimemorysource in(file.data(), file.size());
    in.skip(128);
    // The count is taken as signed: 0x8000 and above turn negative, the loop runs no times and the
    // result is success without frames.
    int count = static_cast<int16_t>(fliword(file.data() + 6));
    // These live outside the loop because a frame's chunks may change just part of the picture or
    // palette; what they leave alone must still hold the previous frame.
    std::vector<uint8_t> pixels(fliframesize, 0), palette(768, 0);
    const fliallocator alloc{heapallocate, heaprelease};
    for (int frame = 1; frame <= count; ++frame) {
        uint8_t header[16];
        if (in.read(header, 16) != 16 || fliword(header + 4) != fliframemagic) {
            error = "Invalid frame header (frame " + std::to_string(frame) + ")";
            return false;
        }
        // A frame may hold 0 chunks; it is still handed to the callback, as a repeat of the
        // previous picture.
        unsigned chunks = fliword(header + 6);
        for (unsigned c = 0; c < chunks; ++c) {
            uint8_t chunk[6];
            // Data ending at a chunk header ends this frame without an error. If the count
            // promises more frames, the next header read then fails.
            if (in.read(chunk, 6) != 6) break;
            flidecodechunk(in, flidword(chunk), fliword(chunk + 4), pixels.data(), palette.data(),
                           alloc);
        }
        // No message is set here; a callback that stops the decoding has to fill in the error
        // itself.
        if (!each(frame, pixels, palette)) return false;
    }
    return true;
}

std::string framename(const std::string& dir, int n, const char* ext)
{
    // Four digits are a minimum width: frame 12 gives frame_0012, while frame 12345 keeps all five
    // digits.
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.%s", n, ext);
    return dir + "/" + name;
}

int decode(const std::string& in, const std::string& outdir, bool raw)
{
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error)) return tool::fail("fli", error);
    // One pass: the frames go into a set of files that appear only once
    // the whole file has decoded and every frame is written, so a file the
    // player refuses leaves nothing behind either.
    safefileset set;
    if (!set.makefolder(outdir, error)) return tool::fail("fli", error);
    auto write = [&](int n, const std::vector<uint8_t>& pixels,
                     const std::vector<uint8_t>& palette) {
        if (raw)
            return set.add(framename(outdir, n, "idx"), pixels.data(), pixels.size(), error) &&
                   set.add(framename(outdir, n, "pal"), palette.data(), palette.size(), error);
        std::vector<uint8_t> png;
        std::string path = framename(outdir, n, "png");
        if (!encodepngindexed(fliwidth, fliheight, pixels.data(), palette.data(), png, error)) {
            error = "cannot write " + path + ": " + error;
            return false;
        }
        return set.add(path, png.data(), png.size(), error);
    };
    // A write that fails takes the frames before it away again, and the
    // folder when it was made for them.
    bool writefailed = false;
    auto tracked = [&](int n, const std::vector<uint8_t>& pixels,
                       const std::vector<uint8_t>& palette) {
        writefailed = !write(n, pixels, palette);
        return !writefailed;
    };
    if (!decodefli(file, tracked, error))
        return tool::fail("fli", writefailed ? error : in + ": " + error);
    if (!set.commit(error)) return tool::fail("fli", error);
    return tool::ok;
}

int encode(const std::string& out, const std::vector<std::string>& pngs, int speed)
{
    fliwriter writer(speed);
    std::string error;
    for (const auto& path : pngs) {
        pngimage image;
        if (!readpngindexed(path, image, error)) return tool::fail("fli", error);
        if (image.width != fliwidth || image.height != fliheight)
            return tool::fail("fli", path + ": frames must be 320x200, not " +
                                         std::to_string(image.width) + "x" +
                                         std::to_string(image.height));
        uint8_t palette[768];
        for (int i = 0; i < 768; ++i)
            palette[i] = static_cast<uint8_t>(image.palette[i] >> 2);
        writer.addframe(image.pixels.data(), palette);
    }
    if (!writer.save(out, error)) return tool::fail("fli", error);
    return tool::ok;
}

int runfli(int argc, char** argv)
{
    tool::commandline app{"FLI animations (320x200, 256 colours)", "zuktool fli"};
    app.requiresubcommand();
    std::string out, in, outdir;
    std::vector<std::string> pngs;
    int speed = 5;
    bool raw = false;
    auto& enc = app.subcommand("encode", "an FLI from indexed 320x200 PNG frames, in order");
    enc.add("OUT.fli", out, "animation to write").required();
    enc.add("FRAME.png", pngs, "frames; each PNG's palette, narrowed to 6 bits, is its frame's")
        .required();
    enc.add("--speed", speed,
            "the header's speed: 1/70 s a frame to most players; the game's own "
            "player waits speed x 10 ms after every chunk")
        .range(0, 65535)
        .showdefault();
    auto& dec = app.subcommand("decode", "the frames of an FLI as frame_0001.png, ...");
    dec.add("IN.fli", in, "animation").required();
    dec.add("OUTDIR", outdir, "directory for the frames (made if missing)").required();
    dec.flag(
        "--raw", raw,
        "frame_0001.idx (64,000 colour indexes) and frame_0001.pal (768 6-bit levels) instead");
    if (int code = app.parse(argc, argv); code >= 0) return code;
    return enc.parsed() ? encode(out, pngs, speed) : decode(in, outdir, raw);
}

toolcommand fli("fli", "FLI animations: encode OUT.fli FRAME.png... | decode IN.fli OUTDIR [--raw]",
                runfli);

} // namespace
