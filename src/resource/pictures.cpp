// Picture files: block files (the block's own bytes) and packed pictures
// (the same header, then run-length records), decoded by their codec.
#include <cstring>

#include "formats/bytes.h"
#include "formats/picturefile.h"
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "resource/inside/streambytes.h"
#include "resource/resource.h"

namespace zuk {

namespace {

const char blockmemory[] = "Out of memory while allocating for a newblock!\n";

// The steps both loaders share: open, read the header, test the memory and
// the buffer limit, allocate, decode. Returns null when there is nothing to
// load. The pixels start out as 0, so a file cut short gives a picture
// whose missing part is colour 0.
block loadpicture(const char* name, bool packed)
{
    FILE* fp = openresource(name);
    if (!fp) return nullptr;
    streambytes file(fp);
    pictureheader h = readpictureheader(file.data(), file.size());
    uint32_t size = uint32_t(h.pixels()) + 4; // at most 65535 * 65535 + 4: no overflow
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
    setle16(b, h.width);
    setle16(b + 2, h.height);
    std::memset(b + 4, 0, size - 4);
    // What the codec finds wrong does not stop the game: it shows what the
    // file holds, as it always did.
    if (packed)
        decodepak(file.data(), file.size(), b + 4);
    else
        decodeblk(file.data(), file.size(), b + 4);
    std::fclose(fp);
    return b;
}

} // namespace

block loadblock(const char* name)
{
    return loadpicture(name, false);
}

block loadpak(const char* name)
{
    return loadpicture(name, true);
}

} // namespace zuk
