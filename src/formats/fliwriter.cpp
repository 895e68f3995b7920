// The FLI encoder.
#include "formats/fliwriter.h"

#include "host/safefile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/bytes.h"
#include "formats/flidecode.h"
#include "formats/limits.h"

namespace zuk {

namespace {

// A chunk around a body. Its size counts the pad byte that keeps the next
// chunk at an even distance.
std::vector<uint8_t> chunk(uint16_t type, const std::vector<uint8_t>& content)
{
    std::vector<uint8_t> out;
    std::size_t padded = content.size() + (content.size() & 1);
    putle32(out, static_cast<uint32_t>(6 + padded));
    putle16(out, type);
    out.insert(out.end(), content.begin(), content.end());
    if (content.size() & 1) out.push_back(0);
    return out;
}

// Runs of three or more equal pixels become repeat packets (at most 127),
// everything else literal stretches (at most 128). No packet is empty:
// readers disagree about what a size byte of 0 means.
void brunline(const uint8_t* line, std::vector<uint8_t>& out)
{
    std::size_t countat = out.size();
    out.push_back(0);
    int packets = 0;
    int x = 0;
    auto runat = [&](int at) {
        int r = 1;
        while (at + r < fliwidth && line[at + r] == line[at] && r < 127)
            ++r;
        return r;
    };
    while (x < fliwidth) {
        int r = runat(x);
        if (r >= 3 || x + r == fliwidth) {
            out.push_back(static_cast<uint8_t>(r));
            out.push_back(line[x]);
            x += r;
        } else {
            int start = x;
            while (x < fliwidth && x - start < 128 && (x == start || runat(x) < 3))
                ++x;
            out.push_back(static_cast<uint8_t>(256 - (x - start)));
            out.insert(out.end(), line + start, line + x);
        }
        ++packets;
    }
    out[countat] = static_cast<uint8_t>(packets);
}

// One line of a line-compressed delta: the changed stretches (joined across
// gaps of one or two pixels, which cost less as literals), each reached by
// a column skip of at most 255.
void lcline(const uint8_t* before, const uint8_t* line, std::vector<uint8_t>& out)
{
    std::size_t countat = out.size();
    out.push_back(0);
    int packets = 0;
    int x = 0; // the reader's column
    int i = 0;
    while (i < fliwidth) {
        if (before[i] == line[i]) {
            ++i;
            continue;
        }
        int a = i, b = i + 1;
        for (;;) {
            while (b < fliwidth && before[b] != line[b])
                ++b;
            int gap = 0;
            while (b + gap < fliwidth && before[b + gap] == line[b + gap] && gap < 3)
                ++gap;
            if (gap <= 2 && b + gap < fliwidth) {
                b += gap;
                continue;
            }
            break;
        }
        if (a - x > 255) a = x + 255; // the rest of the way as literal pixels
        int skip = a - x;
        for (int p = a; p < b;) {
            int r = 1;
            while (p + r < b && line[p + r] == line[p] && r < 128)
                ++r;
            out.push_back(static_cast<uint8_t>(skip));
            skip = 0;
            if (r >= 4) {
                out.push_back(static_cast<uint8_t>(256 - r));
                out.push_back(line[p]);
                p += r;
            } else {
                int start = p;
                while (p < b && p - start < 127) {
                    int q = 1;
                    while (p + q < b && line[p + q] == line[p] && q < 4)
                        ++q;
                    if (q >= 4) break;
                    ++p;
                }
                if (p == start) ++p;
                out.push_back(static_cast<uint8_t>(p - start));
                out.insert(out.end(), line + start, line + p);
            }
            ++packets;
        }
        x = b;
        i = b;
    }
    out[countat] = static_cast<uint8_t>(packets);
}

bool allzero(const uint8_t* frame)
{
    return std::all_of(frame, frame + fliframesize, [](uint8_t v) { return v == 0; });
}

// The chunks that take a reader from (frompixels, frompalette) to
// (pixels, palette); null "from" for the first frame.
std::vector<std::vector<uint8_t>> framechunks(const uint8_t* frompixels, const uint8_t* frompalette,
                                              const uint8_t* pixels, const uint8_t* palette)
{
    std::vector<std::vector<uint8_t>> chunks;
    if (auto c = fliencodecolor(frompalette, palette); !c.empty()) chunks.push_back(std::move(c));
    if (frompixels && std::memcmp(frompixels, pixels, fliframesize) == 0) return chunks;
    std::vector<uint8_t> best = fliencodecopy(pixels);
    auto consider = [&](std::vector<uint8_t> c) {
        if (!c.empty() && c.size() < best.size()) best = std::move(c);
    };
    consider(fliencodebrun(pixels));
    if (frompixels) {
        consider(fliencodelc(frompixels, pixels));
        if (allzero(pixels)) consider(fliencodeblack());
    }
    bool black = best.size() == 6;
    chunks.push_back(std::move(best));
    // Some readers (Pillow) want at least ten bytes from the start of every
    // chunk to the end of its frame; a black chunk is six. An empty
    // line-compressed chunk after it changes nothing and keeps them reading.
    if (black) chunks.push_back(chunk(flilc, {0, 0, 0, 0}));
    return chunks;
}

} // namespace

std::vector<uint8_t> fliencodecolor(const uint8_t* previous, const uint8_t* palette)
{
    std::vector<uint8_t> content;
    putle16(content, 0);
    unsigned packets = 0;
    int index = 0; // the reader's colour index
    for (int i = 0; i < 256;) {
        if (previous && std::memcmp(previous + 3 * i, palette + 3 * i, 3) == 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 256 && !(previous && std::memcmp(previous + 3 * j, palette + 3 * j, 3) == 0))
            ++j;
        content.push_back(static_cast<uint8_t>(i - index));
        content.push_back(static_cast<uint8_t>(j - i)); // 256 is written as 0
        for (int k = 3 * i; k < 3 * j; ++k)
            content.push_back(std::min<uint8_t>(palette[k], 63));
        ++packets;
        index = j;
        i = j;
    }
    if (!packets) return {};
    content[0] = static_cast<uint8_t>(packets);
    content[1] = static_cast<uint8_t>(packets >> 8);
    return chunk(flicolor, content);
}

std::vector<uint8_t> fliencodebrun(const uint8_t* frame)
{
    std::vector<uint8_t> content;
    for (int y = 0; y < fliheight; ++y)
        brunline(frame + y * fliwidth, content);
    return chunk(flibrun, content);
}

std::vector<uint8_t> fliencodelc(const uint8_t* previous, const uint8_t* frame)
{
    int first = -1, last = -1;
    for (int y = 0; y < fliheight; ++y)
        if (std::memcmp(previous + y * fliwidth, frame + y * fliwidth, fliwidth) != 0) {
            if (first < 0) first = y;
            last = y;
        }
    if (first < 0) return {};
    std::vector<uint8_t> content;
    putle16(content, static_cast<unsigned>(first));
    putle16(content, static_cast<unsigned>(last - first + 1));
    for (int y = first; y <= last; ++y)
        lcline(previous + y * fliwidth, frame + y * fliwidth, content);
    // The player reads a chunk body into one far buffer.
    if (content.size() + (content.size() & 1) > maxfarbuffer) return {};
    return chunk(flilc, content);
}

std::vector<uint8_t> fliencodecopy(const uint8_t* frame)
{
    return chunk(flicopy, std::vector<uint8_t>(frame, frame + fliframesize));
}

std::vector<uint8_t> fliencodeblack()
{
    return chunk(fliblack, {});
}

std::vector<uint8_t> fliencodeframe(const std::vector<std::vector<uint8_t>>& chunks)
{
    std::vector<uint8_t> out;
    uint32_t size = 16;
    for (const auto& c : chunks)
        size += static_cast<uint32_t>(c.size());
    putle32(out, size);
    putle16(out, fliframemagic);
    putle16(out, static_cast<unsigned>(chunks.size()));
    out.resize(16, 0);
    for (const auto& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

std::vector<uint8_t> fliencodeheader(uint32_t size, int frames, int speed)
{
    std::vector<uint8_t> out;
    putle32(out, size);
    putle16(out, flifilemagic);
    putle16(out, static_cast<unsigned>(frames));
    putle16(out, fliwidth);
    putle16(out, fliheight);
    putle16(out, 8); // bits a pixel
    putle16(out, 3); // flags: the file was finished and its ring frame written
    putle16(out, static_cast<unsigned>(speed));
    out.resize(128, 0);
    return out;
}

fliwriter::fliwriter(int s) : speed(s) {}

void fliwriter::addframe(const uint8_t* pixels, const uint8_t* palette)
{
    std::vector<uint8_t> pal(palette, palette + 768);
    for (auto& v : pal)
        v = std::min<uint8_t>(v, 63);
    std::vector<std::vector<uint8_t>> chunks;
    if (count == 0) {
        chunks = framechunks(nullptr, nullptr, pixels, pal.data());
        firstpixels.assign(pixels, pixels + fliframesize);
        firstpalette = pal;
    } else {
        chunks = framechunks(lastpixels.data(), lastpalette.data(), pixels, pal.data());
    }
    auto frame = fliencodeframe(chunks);
    body.insert(body.end(), frame.begin(), frame.end());
    lastpixels.assign(pixels, pixels + fliframesize);
    lastpalette = pal;
    ++count;
}

std::vector<uint8_t> fliwriter::finish() const
{
    std::vector<uint8_t> ring;
    if (count > 0)
        ring = fliencodeframe(framechunks(lastpixels.data(), lastpalette.data(), firstpixels.data(),
                                          firstpalette.data()));
    auto out =
        fliencodeheader(static_cast<uint32_t>(128 + body.size() + ring.size()), count, speed);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), ring.begin(), ring.end());
    return out;
}

bool fliwriter::save(const std::string& path, std::string& error) const
{
    auto data = finish();
    return writewholefile(path, data.data(), data.size(), error);
}

} // namespace zuk
