// zuktool fli: FLI animations from indexed PNG frames, and their frames back
// out, decoded by the player's own chunk decoders.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "anim/flidecode.h"
#include "anim/fliwriter.h"
#include "platform/pngfile.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

namespace {

struct decodedframe {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
};

void* heapallocate(uint32_t size)
{
    return new (std::nothrow) uint8_t[size];
}

void heaprelease(void* p)
{
    delete[] static_cast<uint8_t*>(p);
}

// Decodes the frames of a file as the player shows them on its first play
// (every colour chunk loaded). False, with a message, for a file the player
// refuses.
bool decodefli(const std::vector<uint8_t>& file, std::vector<decodedframe>& frames, std::string& error)
{
    if (file.size() < 128 || fliword(file.data() + 4) != flifilemagic) {
        error = "Invalid FLI file.";
        return false;
    }
    flimemorysource in(file.data(), file.size());
    in.skip(128);
    int count = static_cast<int16_t>(fliword(file.data() + 6));
    std::vector<uint8_t> pixels(fliframesize, 0), palette(768, 0);
    const fliallocator alloc{heapallocate, heaprelease};
    for (int frame = 1; frame <= count; ++frame) {
        uint8_t header[16];
        if (in.read(header, 16) != 16 || fliword(header + 4) != fliframemagic) {
            error = "Invalid frame header (frame " + std::to_string(frame) + ")";
            return false;
        }
        unsigned chunks = fliword(header + 6);
        for (unsigned c = 0; c < chunks; ++c) {
            uint8_t chunk[6];
            if (in.read(chunk, 6) != 6)
                break;
            flidecodechunk(in, flidword(chunk), fliword(chunk + 4), pixels.data(), palette.data(), alloc);
        }
        frames.push_back({pixels, palette});
    }
    return true;
}

std::string framename(const std::string& dir, int n, const char* ext)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.%s", n, ext);
    return dir + "/" + name;
}

int decode(const std::string& in, const std::string& outdir, bool raw)
{
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error))
        return tool::fail("fli", error);
    std::vector<decodedframe> frames;
    if (!decodefli(file, frames, error))
        return tool::fail("fli", in + ": " + error);
    if (!tool::makedirectory(outdir, error))
        return tool::fail("fli", error);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        int n = static_cast<int>(i) + 1;
        const decodedframe& f = frames[i];
        bool ok = raw ? tool::writefile(framename(outdir, n, "idx"), f.pixels, error) &&
                            tool::writefile(framename(outdir, n, "pal"), f.palette, error)
                      : writepngindexed(framename(outdir, n, "png"), fliwidth, fliheight, f.pixels.data(),
                                        f.palette.data(), error);
        if (!ok)
            return tool::fail("fli", error);
    }
    return tool::ok;
}

int encode(const std::string& out, const std::vector<std::string>& pngs, int speed)
{
    fliwriter writer(speed);
    std::string error;
    for (const auto& path : pngs) {
        pngimage image;
        if (!readpngindexed(path, image, error))
            return tool::fail("fli", path + ": " + error);
        if (image.width != fliwidth || image.height != fliheight)
            return tool::fail("fli", path + ": frames must be 320x200, not " + std::to_string(image.width) + "x" +
                                         std::to_string(image.height));
        uint8_t palette[768];
        for (int i = 0; i < 768; ++i)
            palette[i] = static_cast<uint8_t>(image.palette[i] >> 2);
        writer.addframe(image.pixels.data(), palette);
    }
    if (!writer.save(out, error))
        return tool::fail("fli", error);
    return tool::ok;
}

int runfli(int argc, char** argv)
{
    CLI::App app{"FLI animations (320x200, 256 colours)", "zuktool fli"};
    app.require_subcommand(1);
    std::string out, in, outdir;
    std::vector<std::string> pngs;
    int speed = 5;
    bool raw = false;
    auto* enc = app.add_subcommand("encode", "an FLI from indexed 320x200 PNG frames, in order");
    enc->add_option("OUT.fli", out, "animation to write")->required();
    enc->add_option("FRAME.png", pngs, "frames; each PNG's palette, narrowed to 6 bits, is its frame's")
        ->required();
    enc->add_option("--speed", speed, "display ticks (1/70 s) a frame, stored in the header")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    auto* dec = app.add_subcommand("decode", "the frames of an FLI as frame_0001.png, ...");
    dec->add_option("IN.fli", in, "animation")->required();
    dec->add_option("OUTDIR", outdir, "directory for the frames (made if missing)")->required();
    dec->add_flag("--raw", raw,
                  "frame_0001.idx (64,000 colour indexes) and frame_0001.pal (768 6-bit levels) instead");
    if (int code = tool::parse(app, argc, argv); code >= 0)
        return code;
    return enc->parsed() ? encode(out, pngs, speed) : decode(in, outdir, raw);
}

toolcommand fli("fli", "FLI animations: encode OUT.fli FRAME.png... | decode IN.fli OUTDIR [--raw]", runfli);

} // namespace
