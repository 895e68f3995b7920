// Picture files: block files (the block's own bytes) and packed pictures
// (the same header, then run-length records).
#include <cstring>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "resource/resource.h"

namespace {

const char blockmemory[] = "Out of memory while allocating for a newblock!\n";

// The steps both loaders share: open, read the header, test the memory and
// the buffer limit, allocate. Returns null (stream closed) when there is
// nothing to load. The pixels start out as 0, so a file cut short gives a
// picture whose missing part is colour 0.
block openpicture(const char* name, FILE*& fp)
{
    fp = openresource(name);
    if (!fp) return nullptr;
    uint8_t header[4] = {};
    if (std::fread(header, 1, 4, fp) != 4) std::clearerr(fp);
    uint32_t width = uint32_t(header[0]) | uint32_t(header[1]) << 8;
    uint32_t height = uint32_t(header[2]) | uint32_t(header[3]) << 8;
    uint32_t size = width * height + 4; // at most 65535 * 65535 + 4: no overflow
    if (farcoreleft() < size) {
        std::fclose(fp);
        outofmemory(blockmemory, size);
    }
    if (size > maxfarbuffer) {
        std::fclose(fp);
        return nullptr;
    }
    auto b = static_cast<block>(farmalloc(size));
    if (!b) {
        std::fclose(fp);
        outofmemory(blockmemory, size);
    }
    std::memcpy(b, header, 4);
    std::memset(b + 4, 0, size - 4);
    return b;
}

} // namespace

block loadblock(const char* name)
{
    FILE* fp;
    block b = openpicture(name, fp);
    if (!b) return nullptr;
    std::size_t count = std::size_t(blockwidth(b)) * std::size_t(blockheight(b));
    std::size_t got = std::fread(b + 4, 1, count, fp);
    (void)got; // a short file leaves the rest of the picture at colour 0
    std::fclose(fp);
    return b;
}

block loadpak(const char* name)
{
    FILE* fp;
    block b = openpicture(name, fp);
    if (!b) return nullptr;
    uint8_t* pixels = b + 4;
    std::size_t total = std::size_t(blockwidth(b)) * std::size_t(blockheight(b));
    std::size_t at = 0;
    // Records that run past the last pixel are read but their extra pixels
    // dropped; a file that ends before its end record gives what it has.
    for (;;) {
        int c = std::getc(fp);
        int v = std::getc(fp);
        if (c == EOF || v == EOF) break;
        if (c != 0) {
            std::size_t n = std::size_t(c);
            if (n > total - at) n = total - at;
            std::memset(pixels + at, v, n);
            at += n;
        } else if (v == 1) {
            break;
        } else if (v >= 2) {
            std::size_t n = std::size_t(v);
            std::size_t keep = n > total - at ? total - at : n;
            std::size_t got = std::fread(pixels + at, 1, keep, fp);
            at += got;
            if (got < keep || (n > keep && std::fseek(fp, long(n - keep), SEEK_CUR) != 0)) break;
        }
    }
    std::fclose(fp);
    return b;
}
