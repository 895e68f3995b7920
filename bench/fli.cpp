// FLI decoding: the chunk decoders on a whole file in memory, beside ffmpeg
// and Pillow decoding the same file in the same run (each with its own
// start-up taken out), as frames a second and as ratios; and the player,
// which reads its file chunk by chunk and copies every frame through the
// clip window to the screen. The files: two generated ones of 2,000 frames
// (an intro-like one of mixed chunks, mostly line-compressed deltas with a
// colour cycle and a byte-run key frame every 100 frames, whose small
// deltas flatter the decoders, and one of byte-run frames only); the game's
// own intro; and real picture content, two of ffmpeg's test sources (a
// moving test card and a zoom into the Mandelbrot set) reduced to one
// palette by ffmpeg and encoded by zuktool. A file or peer that cannot be
// had is skipped with a note in the label.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/fli.h"
#include "formats/flidecode.h"
#include "formats/fliwriter.h"
#include "gfx/gfx.h"
#include "platform/machine.h"

using namespace zuk;

namespace {

constexpr int fileframes = 2000;

// A star field under a few moving discs. The mixed file keeps the field
// still for 100 frames at a time (so most frames are small deltas) and
// cycles its palette every fourth frame; the byte-run file scrolls the
// field every frame, so that every frame is a whole new picture.
void drawframe(int f, bool scrolling, std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette)
{
    for (int i = 0; i < 256; ++i) {
        palette[3 * i] = static_cast<uint8_t>((i + (scrolling ? 0 : f / 4)) & 63);
        palette[3 * i + 1] = static_cast<uint8_t>((i / 4) & 63);
        palette[3 * i + 2] = static_cast<uint8_t>(63 - (i & 63));
    }
    int shift = scrolling ? f * 3 : (f / 100) * 7;
    for (int y = 0; y < fliheight; ++y)
        for (int x = 0; x < fliwidth; ++x) {
            unsigned h = static_cast<unsigned>((x + shift) * 73856093u ^ y * 19349663u);
            pixels[y * fliwidth + x] = static_cast<uint8_t>(h % 97 == 0 ? 15 : (y + shift) / 25);
        }
    for (int d = 0; d < 4; ++d) {
        int cx = static_cast<int>(160 + 120 * std::sin(f * 0.03 + d * 1.6));
        int cy = static_cast<int>(100 + 70 * std::cos(f * 0.05 + d));
        for (int y = cy - 20; y <= cy + 20; ++y)
            for (int x = cx - 20; x <= cx + 20; ++x)
                if (x >= 0 && x < fliwidth && y >= 0 && y < fliheight &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 400)
                    pixels[y * fliwidth + x] =
                        static_cast<uint8_t>(40 + d * 20 + (x - cx + 20) / 3);
    }
}

std::vector<uint8_t> mixedfile(int frames)
{
    fliwriter w(0);
    std::vector<uint8_t> pixels(fliframesize), palette(768);
    for (int f = 0; f < frames; ++f) {
        drawframe(f, false, pixels, palette);
        w.addframe(pixels.data(), palette.data());
    }
    return w.finish();
}

// Every frame a byte-run chunk (and the first its palette too).
std::vector<uint8_t> brunfile(int frames)
{
    std::vector<uint8_t> pixels(fliframesize), palette(768), body;
    for (int f = 0; f < frames; ++f) {
        drawframe(f, true, pixels, palette);
        std::vector<std::vector<uint8_t>> chunks;
        if (f == 0) chunks.push_back(fliencodecolor(nullptr, palette.data()));
        chunks.push_back(fliencodebrun(pixels.data()));
        std::vector<uint8_t> frame = fliencodeframe(chunks);
        body.insert(body.end(), frame.begin(), frame.end());
    }
    std::vector<uint8_t> file = fliencodeheader(uint32_t(128 + body.size()), frames, 0);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

struct testfile {
    std::string label;
    std::vector<uint8_t> bytes;
    std::string path;    // the file on disk, for the player and the peers
    std::string onepath; // its first frame alone, for the peers' start-up
    int frames = 0;      // frame chunks in the file, the ring frame too
    std::string missing; // why there is no file
};

std::vector<std::string> scratchfiles;
std::string scratchdir;

void removefiles()
{
    for (const std::string& p : scratchfiles)
        std::remove(p.c_str());
    if (!scratchdir.empty()) std::filesystem::remove_all(scratchdir);
}

std::string writefile(const char* what, const std::vector<uint8_t>& bytes)
{
    if (scratchfiles.empty()) std::atexit(removefiles);
    std::string path =
        "/tmp/zukbench-" + std::string(what) + "-" + std::to_string(getpid()) + ".fli";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    scratchfiles.push_back(path);
    return path;
}

std::vector<uint8_t> readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The frame chunks after the header, up to the end or the first that does
// not fit; and the file cut after its first, with a header saying so.
int countframes(const std::vector<uint8_t>& file, std::vector<uint8_t>* first)
{
    int frames = 0;
    size_t at = 128;
    while (at + 16 <= file.size()) {
        uint32_t size = flidword(file.data() + at);
        if (fliword(file.data() + at + 4) != fliframemagic || size < 16 || size > file.size() - at)
            break;
        if (first && frames == 0) {
            first->assign(file.begin(), file.begin() + long(at + size));
            setle32(first->data(), uint32_t(first->size()));
            setle16(first->data() + 6, 1);
        }
        frames++;
        at += size;
    }
    return frames;
}

// ffmpeg's test source SOURCE, 200 frames at 320 x 200 with one palette of
// 256 colours made from all of them, as indexed PNGs encoded by zuktool.
std::string realcontent(const std::string& source, const std::string& out)
{
    if (scratchdir.empty()) {
        char dir[] = "/tmp/zukbench-realXXXXXX";
        if (mkdtemp(dir) == nullptr) return "no scratch folder";
        scratchdir = dir;
        if (scratchfiles.empty()) std::atexit(removefiles);
    }
    std::string frames = scratchdir + "/" + source;
    std::filesystem::create_directories(frames);
    // The sources never end by themselves, and the palette is made only at
    // the end of its input: the trim ends it.
    std::string ffmpeg = "timeout 300 ffmpeg -v error -nostdin -f lavfi -i '" + source +
                         "=size=320x200:rate=25' -vf 'trim=end_frame=200,split[a][b];[a]"
                         "palettegen=stats_mode=full[p];[b][p]paletteuse=dither=none' "
                         "-pix_fmt pal8 " +
                         frames + "/f%04d.png >/dev/null 2>&1";
    if (std::system(ffmpeg.c_str()) != 0) return "ffmpeg could not make it";
    std::string zuktool = std::string(ZUK_BIN_DIR) + "/zuktool fli encode " + out + " " + frames +
                          "/f*.png >/dev/null 2>&1";
    if (std::system(zuktool.c_str()) != 0) return "zuktool could not encode it";
    return {};
}

enum fileid { mixed, brun, intro, testcard, mandelbrot, filecount };

const testfile& fileof(int id)
{
    static testfile files[filecount];
    testfile& t = files[id];
    if (!t.label.empty()) return t;
    static const char* const labels[] = {
        "generated, mixed chunks", "generated, byte-run frames only", "the game's intro",
        "ffmpeg's testsrc2 by zuktool", "ffmpeg's mandelbrot by zuktool"};
    static const char* const names[] = {"mixed", "brun", "intro", "testsrc2", "mandelbrot"};
    t.label = labels[id];
    if (id == mixed || id == brun) {
        t.bytes = id == brun ? brunfile(fileframes) : mixedfile(fileframes);
        t.path = writefile(names[id], t.bytes);
    } else if (id == intro) {
        t.path = std::string(ZUK_BIN_DIR) + "/quorva.fli";
        t.bytes = readfile(t.path);
        if (t.bytes.empty()) t.missing = "not built";
    } else {
        t.path = writefile(names[id], {});
        t.missing = realcontent(names[id], t.path);
        if (t.missing.empty()) t.bytes = readfile(t.path);
    }
    std::vector<uint8_t> first;
    if (t.missing.empty()) t.frames = countframes(t.bytes, &first);
    if (t.missing.empty() && t.frames == 0) t.missing = "no frames";
    if (t.missing.empty()) t.onepath = writefile((std::string(names[id]) + "1").c_str(), first);
    return t;
}

double secondssince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds of a command's run, the best of three; -1 when it fails.
double bestof3(const std::string& command)
{
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
        double s = secondssince(t0);
        if (best < 0 || s < best) best = s;
    }
    return best;
}

// ffmpeg's frames a second on the file, on one thread: its decode of the
// file over and over (ten times, or as often as makes 20,000 frames, so
// that its start-up is small beside it) to the null muxer, less its decode
// of the first frame alone (its start-up); 0 without it. Every frame chunk
// counts, the ring frame too, which ffmpeg decodes as well.
double ffmpegrate(const testfile& t)
{
    const int perpass = t.frames;
    const int passes = std::max(10, 20000 / std::max(1, perpass));
    std::string ffmpeg = "ffmpeg -v error -nostdin -threads 1 ";
    double full = bestof3(ffmpeg + "-stream_loop " + std::to_string(passes - 1) + " -i " + t.path +
                          " -f null -");
    double one = bestof3(ffmpeg + "-i " + t.onepath + " -f null -");
    if (full <= 0 || one <= 0 || full <= one) return 0;
    return (double(passes) * perpass - 1) / (full - one);
}

// Pillow's frames a second, timed inside Python around its frame loop
// (each frame sought and loaded, up to the header's count: Pillow does not
// count the ring frame); 0 without Python or Pillow.
double pillowrate(const testfile& t)
{
    static const char* script = "import sys, time\n"
                                "from PIL import Image\n"
                                "im = Image.open(sys.argv[1])\n"
                                "n = int(sys.argv[2])\n"
                                "best = 1e9\n"
                                "for rep in range(3):\n"
                                "    im.seek(0); im.load()\n"
                                "    t = time.perf_counter()\n"
                                "    for i in range(1, n):\n"
                                "        im.seek(i); im.load()\n"
                                "    best = min(best, time.perf_counter() - t)\n"
                                "print((n - 1) / best)\n";
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (std::system((std::string(python) + " -c 'import PIL' >/dev/null 2>&1").c_str()) != 0)
            continue;
        std::string scriptpath = writefile("pillow", {});
        std::ofstream(scriptpath) << script;
        std::string command = std::string(python) + " " + scriptpath + " " + t.path + " " +
                              std::to_string(fliword(t.bytes.data() + 6)) + " 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        if (!p) return 0;
        double rate = 0;
        if (std::fscanf(p, "%lf", &rate) != 1) rate = 0;
        pclose(p);
        return rate;
    }
    return 0;
}

// Decodes every frame of a file in memory into one frame buffer.
void decodeall(const testfile& t, std::vector<uint8_t>& frame, std::vector<uint8_t>& palette)
{
    static const fliallocator alloc{[](uint32_t n) -> void* { return std::malloc(n); }, std::free};
    flimemorysource in(t.bytes.data(), t.bytes.size());
    in.skip(128);
    for (int i = 0; i < t.frames; ++i) {
        uint8_t header[16];
        if (in.read(header, 16) != 16) break;
        for (unsigned c = 0; c < fliword(header + 6); ++c) {
            uint8_t ch[6];
            if (in.read(ch, 6) != 6) break;
            flidecodechunk(in, flidword(ch), fliword(ch + 4), frame.data(), palette.data(), alloc);
        }
    }
}

void fli_decode(benchmark::State& state)
{
    const testfile& t = fileof(int(state.range(0)));
    if (!t.missing.empty()) {
        state.SkipWithError((t.label + ": " + t.missing).c_str());
        for (auto _ : state) {
        }
        return;
    }
    std::vector<uint8_t> frame(fliframesize), palette(768);
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        decodeall(t, frame, palette);
        seconds += secondssince(t0);
        benchmark::DoNotOptimize(frame.data());
    }
    double rate = double(state.iterations()) * t.frames / seconds;
    state.counters["zuk frames/s"] = rate;
    std::string label = t.label + ", " + std::to_string(t.frames) + " frames";
    double ffmpeg = ffmpegrate(t);
    double pillow = pillowrate(t);
    if (ffmpeg > 0) {
        state.counters["ffmpeg frames/s"] = ffmpeg;
        state.counters["zuk/ffmpeg"] = rate / ffmpeg;
    } else {
        label += "; ffmpeg skipped: not installed";
    }
    if (pillow > 0) {
        state.counters["Pillow frames/s"] = pillow;
        state.counters["zuk/Pillow"] = rate / pillow;
    } else {
        label += "; Pillow skipped: no python3 with PIL";
    }
    state.SetLabel(label);
}
BENCHMARK(fli_decode)
    ->DenseRange(0, filecount - 1)
    ->ArgName("file")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The player: the mixed file read chunk by chunk from disk, each frame
// copied through the game's clip window to the screen.
void fli_play(benchmark::State& state)
{
    const testfile& t = fileof(mixed);
    vgamode();
    block buffer = newblock(0, 0, 319, 199);
    fliframebuffer = buffer;
    setclip(26, 23, 295, 132);
    startfli(t.path.c_str());
    for (auto _ : state) {
        flidelay = 0;
        playfli(t.path.c_str());
        benchmark::DoNotOptimize(vgamemory[0]);
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * fileframes, benchmark::Counter::kIsRate);
    fliframebuffer = nullptr;
    freeblock(buffer);
    setclip(0, 0, 319, 199);
}
BENCHMARK(fli_play)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
