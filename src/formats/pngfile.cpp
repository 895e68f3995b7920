// PNG reading and writing through libpng.
#include "formats/pngfile.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/safefile.h"

namespace zuk {

namespace {

// Converts between indexed pictures and PNG data, with libpng working on memory buffers only.
// Writing widens the palette, encodes the whole picture into a byte vector and then hands it to
// the file writer, so an encoding failure never touches the file. Reading loads the file up to a
// size limit and decodes it from memory. Failures inside libpng reach pngerror, which jumps back
// to the setjmp in encodepng or readpngmemory, where the libpng structures are freed and the
// message is passed on.
struct filecloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using fileptr = std::unique_ptr<FILE, filecloser>;

// libpng requires that an error handler does not return, hence the jump. The text is copied first
// into the string registered when the structure was created, because the landing code reports it
// from there.
void pngerror(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}

// Drops warnings, which libpng would otherwise print to standard error.
void pngwarning(png_structp, png_const_charp) {}

void appendbytes(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// The vector already holds each byte, so there is nothing to flush. It is still passed because
// libpng replaces a null flush function with its own, which takes the io pointer for a FILE.
void noflush(png_structp) {}

// Encodes rows of `bytesperpixel` through libpng into `out`.
bool encodepng(int width, int height, int colortype, const uint8_t* data, int bytesperpixel,
               const png_color* plte, int plteentries, std::vector<uint8_t>& out,
               std::string& error)
{
    out.clear();
    if (width <= 0 || height <= 0) {
        error = "the picture has no pixels";
        return false;
    }
    std::string message;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // Returns 0 when set up and nonzero when pngerror jumps here. The partial output is then
    // cleared, so a caller never gets half a PNG.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        error = message;
        return false;
    }
    png_set_write_fn(png, &out, appendbytes, noflush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colortype,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before png_write_info, which writes out the chunks that precede the
    // pixels.
    if (plte) png_set_PLTE(png, info, plte, plteentries);
    png_write_info(png, info);
    // Rows lie one after another with no padding. The offset is computed in size_t, as an int
    // product could overflow for a large picture.
    for (int y = 0; y < height; y++)
        png_write_row(png, data + std::size_t(y) * std::size_t(width) * bytesperpixel);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the encoded picture through the safe writer: nothing is left
// under the name when a write fails.
bool writepng(const std::string& path, int width, int height, int colortype, const uint8_t* data,
              int bytesperpixel, const png_color* plte, int plteentries, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!encodepng(width, height, colortype, data, bytesperpixel, plte, plteentries, bytes,
                   error)) {
        error = "cannot write " + path + ": " + error;
        return false;
    }
    return writewholefile(path, bytes.data(), bytes.size(), error);
}

void widenpalette(const uint8_t* palette6, png_color* plte)
{
    for (int i = 0; i < 256; i++) {
        // Repeats the top two of the six bits at the bottom, so the full range is reached: 0 stays
        // 0, 32 becomes 130 and 63 becomes 255. Bits above the sixth are masked off.
        auto widen = [](uint8_t c) { return png_byte(((c & 63) << 2) | ((c & 63) >> 4)); };
        plte[i].red = widen(palette6[3 * i]);
        plte[i].green = widen(palette6[3 * i + 1]);
        plte[i].blue = widen(palette6[3 * i + 2]);
    }
}

// Reads from memory for libpng, with no way past the end.
struct memoryreader {
    // Borrowed from the caller, and must stay valid until decoding ends.
    const uint8_t* data;
    std::size_t size;
    // Offset of the next byte to hand out. It never exceeds size, so size - at in readmemory
    // cannot wrap.
    std::size_t at;
};

void readmemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* r = static_cast<memoryreader*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when all the bytes asked for are
    // there.
    if (count > r->size - r->at) png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->at, count);
    r->at += count;
}

} // namespace

bool writepngindexed(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t* palette6, std::string& error)
{
    png_color plte[256];
    widenpalette(palette6, plte);
    return writepng(path, width, height, PNG_COLOR_TYPE_PALETTE, pixels, 1, plte, 256, error);
}

bool encodepngindexed(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                      std::vector<uint8_t>& out, std::string& error)
{
    png_color plte[256];
    widenpalette(palette6, plte);
    return encodepng(width, height, PNG_COLOR_TYPE_PALETTE, pixels, 1, plte, 256, out, error);
}

bool readpngindexed(const std::string& path, pngimage& image, std::string& error)
{
    fileptr f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // The largest picture read (4096 x 4096) compresses far below this;
    // an endless input (a device, a FIFO) stops here.
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        // Checked before the chunk is added, so the buffer never holds more than the limit; a file
        // of exactly that size is accepted.
        if (data.size() + n > pngfilelimit) {
            error = path + ": larger than " + std::to_string(pngfilelimit >> 20) + " MiB";
            return false;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    if (std::ferror(f.get())) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!readpngmemory(data.data(), data.size(), image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool readpngmemory(const uint8_t* data, std::size_t size, pngimage& image, std::string& error)
{
    // The size is tested first because png_sig_cmp reads 8 bytes.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    // Everything that owns memory lives outside the stretch that libpng can
    // jump out of, so a damaged file leaks nothing.
    image = pngimage{};
    std::vector<png_bytep> rows;
    // Starts past the 8 signature bytes checked above. This must agree with the count given to
    // png_set_sig_bytes, or libpng would look for the signature in the wrong place.
    memoryreader reader{data, size, 8};
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        image = pngimage{};
        error = message;
        return false;
    }
    png_set_read_fn(png, &reader, readmemory);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colortype = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (colortype != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a palette-indexed PNG";
        return false;
    }
    // Tested before the pixels are allocated, so a small file with a huge stated size can claim at
    // most 4096 x 4096 bytes, 16 MiB.
    if (width > 4096 || height > 4096) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "picture too large";
        return false;
    }
    // Spreads pixels of 1, 2 or 4 bits to a byte each, which the row pointers below count on. Such
    // requests must come before png_read_update_info, which puts them into effect.
    if (depth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_colorp plte = nullptr;
    int entries = 0;
    // The palette returned belongs to libpng's structures, so its entries are copied before those
    // are destroyed.
    png_get_PLTE(png, info, &plte, &entries);
    image.width = int(width);
    image.height = int(height);
    image.colours = entries;
    for (int i = 0; i < entries && i < 256; i++) {
        image.palette[3 * i] = plte[i].red;
        image.palette[3 * i + 1] = plte[i].green;
        image.palette[3 * i + 2] = plte[i].blue;
    }
    // Sized before the row pointers are taken; resizing it before png_read_image is done would
    // leave them dangling.
    image.pixels.assign(std::size_t(width) * height, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; y++)
        rows[y] = image.pixels.data() + std::size_t(y) * width;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so an error found after the last row still fails the whole read.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace zuk
