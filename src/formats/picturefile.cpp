// Block files and packed pictures.
#include "formats/picturefile.h"

#include <cstring>
#include <string>

#include "formats/bytes.h"
#include "formats/limits.h"

namespace zuk {

namespace {

// Decodes and encodes raw block files and run-length packed pictures in memory. Both decoders take
// the size from readpictureheader, clip what they store to it and put departures from it in the
// report; with a null pixel pointer they run the same checks and store nothing. The packing
// encoder cuts the pixels into runs and literal stretches, which decodepak takes back record by
// record.
std::string sizetext(const pictureheader& h)
{
    return std::to_string(h.width) + " x " + std::to_string(h.height);
}

} // namespace

pictureheader readpictureheader(const uint8_t* data, std::size_t size)
{
    uint8_t bytes[pictureheadersize] = {};
    // Copies only the bytes that exist over a zeroed buffer, so a 3-byte file still gives its
    // width and the low byte of its height.
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    return {le16(bytes), le16(bytes + 2)};
}

formatreport decodeblk(const uint8_t* data, std::size_t size, uint8_t* pixels)
{
    formatreport report;
    if (size < std::size_t(pictureheadersize)) {
        report.fault(0, " is too short for its 4-byte header");
        return report;
    }
    pictureheader h = readpictureheader(data, size);
    std::size_t total = h.pixels(), held = size - pictureheadersize;
    // Copies the smaller of the two amounts, so neither the input nor the caller's buffer is
    // overrun; pixels the file lacks keep what the caller put there.
    if (pixels) std::memcpy(pixels, data + pictureheadersize, held < total ? held : total);
    if (held < total)
        report.fault(size, " holds " + std::to_string(held) + " pixel bytes; its header asks for " +
                               std::to_string(total));
    else if (held > total)
        report.warn(pictureheadersize + total,
                    " has " + std::to_string(held - total) + " bytes after its pixels");
    return report;
}

formatreport decodepak(const uint8_t* data, std::size_t size, uint8_t* pixels)
{
    formatreport report;
    if (size < std::size_t(pictureheadersize)) {
        report.fault(0, " is too short for its 4-byte header");
        return report;
    }
    pictureheader h = readpictureheader(data, size);
    const std::size_t total = h.pixels();
    // A header can ask for up to 4 GiB of pixels in a few bytes; the game
    // never loads more than a far buffer holds.
    if (total + pictureheadersize > maxfarbuffer) {
        report.fault(0, " is " + sizetext(h) +
                            ": the game loads pictures of at most 65532 bytes "
                            "(width x height + 4)");
        return report;
    }
    std::size_t p = pictureheadersize, at = 0;
    bool overflow = false;
    for (;;) {
        // The subtraction cannot wrap: p moves by 2 only after this test, and past a literal
        // stretch only when all of it is there.
        if (size - p < 2) {
            report.fault(p, " ends before its end record");
            break;
        }
        const std::size_t record = p;
        unsigned c = data[p], v = data[p + 1];
        p += 2;
        // Tested before the literal case, since the end record also begins with a zero.
        if (c == 0 && v == 1) {
            if (at < total)
                report.warn(record, ": its records fill " + std::to_string(at) + " of " +
                                        std::to_string(total) + " pixels; the rest is colour 0");
            break;
        }
        std::size_t n = c ? c : (v >= 2 ? v : 0);
        // The flag limits this fault to the first record that overflows; later ones are read on
        // quietly.
        if (n > total - at && !overflow) {
            report.fault(record, ": its records hold more than the " + sizetext(h) +
                                     " pixels of its header");
            overflow = true;
        }
        // With 10 pixels in all and 8 filled, a run of 5 keeps 2. From then on at equals total and
        // further records keep 0.
        std::size_t keep = n > total - at ? total - at : n;
        if (c) {
            if (pixels) std::memset(pixels + at, int(v), keep);
            at += keep;
        } else if (n) {
            std::size_t got = size - p < keep ? size - p : keep;
            if (pixels) std::memcpy(pixels + at, data + p, got);
            at += got;
            // Compared with n and not with keep: a stretch must be whole in the file even when
            // some of its pixels are dropped, as the next record starts after all n bytes.
            if (size - p < n) {
                report.fault(p, " ends inside a literal stretch");
                break;
            }
            p += n;
        }
    }
    return report;
}

std::vector<uint8_t> encodeblk(unsigned width, unsigned height, const uint8_t* pixels)
{
    std::vector<uint8_t> out;
    putle16(out, width);
    putle16(out, height);
    out.insert(out.end(), pixels, pixels + std::size_t(width) * height);
    return out;
}

std::vector<uint8_t> encodepak(unsigned width, unsigned height, const uint8_t* px)
{
    std::vector<uint8_t> out;
    putle16(out, width);
    putle16(out, height);
    const std::size_t n = std::size_t(width) * height;
    // Length of the run of equal pixels from i on: at least 1, and at most 255 to fit the count
    // byte. A run of 300 goes out as 255 and then 45.
    auto runat = [&](std::size_t i) {
        std::size_t r = 1;
        while (i + r < n && r < 255 && px[i + r] == px[i])
            r++;
        return r;
    };
    std::size_t i = 0;
    while (i < n) {
        std::size_t r = runat(i);
        if (r >= 2) {
            out.push_back(uint8_t(r));
            out.push_back(px[i]);
            i += r;
            continue;
        }
        std::size_t j = i + 1;
        // Stops the stretch where two equal pixels begin, leaving them to the run branch. Pixels 5
        // 6 7 7 7 give the stretch 0, 2, 5, 6, then the run 3, 7, and the end record 0, 1.
        while (j < n && j - i < 255 && !(j + 1 < n && px[j] == px[j + 1]))
            j++;
        std::size_t len = j - i;
        if (len == 1) {
            out.push_back(1);
            out.push_back(px[i]);
        } else {
            out.push_back(0);
            out.push_back(uint8_t(len));
            out.insert(out.end(), px + i, px + j);
        }
        i = j;
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

} // namespace zuk
