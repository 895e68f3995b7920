// PNG reading and writing through libpng.
#include "platform/pngfile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace {

// Writes pictures to PNG files and reads palette-indexed ones back as one byte a pixel. Both
// public writers pass their colour type and pixel size to writepng(), which builds the file under
// a temporary name. When libpng fails it calls pngerror(), which stores the message and jumps back
// to the setjmp() in the function at work, where the libpng structs are freed. Open files belong
// to a unique_ptr with this deleter, so early returns close them.
struct filecloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using fileptr = std::unique_ptr<FILE, filecloser>;

// libpng requires that this handler does not return, hence the jump. The string is the one handed
// over when the struct was created.
void pngerror(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}

void pngwarning(png_structp, png_const_charp) {}

// Writes rows of `bytesperpixel` through libpng into `path` via a
// temporary file that is renamed over it only when all went well.
bool writepng(const std::string& path, int width, int height, int colortype, const uint8_t* data,
              int bytesperpixel, const png_color* plte, int plteentries, std::string& error)
{
    if (width <= 0 || height <= 0) {
        error = "picture has no pixels";
        return false;
    }
    // Lies beside the target, so rename() stays within one file system, and a failed write leaves
    // an existing picture untouched.
    std::string temp = path + ".tmp";
    fileptr f(std::fopen(temp.c_str(), "wb"));
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        f.reset();
        std::remove(temp.c_str());
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        f.reset();
        std::remove(temp.c_str());
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colortype,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (plte) png_set_PLTE(png, info, plte, plteentries);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, data + std::size_t(y) * std::size_t(width) * bytesperpixel);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closed by hand to see the result: buffered bytes may be written only now, so a full disk can
    // first show here. release() keeps the deleter from closing the file again.
    if (std::fclose(f.release()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

bool writepngindexed(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t* palette6, std::string& error)
{
    png_color plte[256];
    for (int i = 0; i < 256; i++) {
        // Widens 6 bits to 8 by repeating the top two at the bottom, so the full range is reached:
        // 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130, and 0 stays 0.
        auto widen = [](uint8_t c) { return png_byte(((c & 63) << 2) | ((c & 63) >> 4)); };
        plte[i].red = widen(palette6[3 * i]);
        plte[i].green = widen(palette6[3 * i + 1]);
        plte[i].blue = widen(palette6[3 * i + 2]);
    }
    return writepng(path, width, height, PNG_COLOR_TYPE_PALETTE, pixels, 1, plte, 256, error);
}

bool writepngrgb(const std::string& path, int width, int height, const uint8_t* rgb,
                 std::string& error)
{
    return writepng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, 3, nullptr, 0, error);
}

bool readpngindexed(const std::string& path, pngimage& image, std::string& error)
{
    fileptr f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, 8, f.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = path + " is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngerror, pngwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": " + error;
        return false;
    }
    png_init_io(png, f.get());
    // The signature has already been read from the file; without this call libpng would look for
    // it again and fail.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colortype = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (colortype != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": not a palette-indexed PNG";
        return false;
    }
    // Checked before anything is allocated, which limits the pixel buffer to 4096 * 4096 =
    // 16777216 bytes.
    if (width > 4096 || height > 4096) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + ": picture too large";
        return false;
    }
    // Depths 1, 2 and 4 pack several pixels into a byte. Unpacking makes each row `width` bytes
    // long, as the buffer below expects.
    if (depth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_colorp plte = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &plte, &entries);
    // The caller's image is untouched up to here; an error later on may leave it partly filled.
    image = pngimage{};
    image.width = int(width);
    image.height = int(height);
    image.colours = entries;
    for (int i = 0; i < entries && i < 256; i++) {
        // These are the file's 8-bit levels, whereas writepngindexed() takes 6-bit ones.
        image.palette[3 * i] = plte[i].red;
        image.palette[3 * i + 1] = plte[i].green;
        image.palette[3 * i + 2] = plte[i].blue;
    }
    image.pixels.assign(std::size_t(width) * height, 0);
    std::vector<png_bytep> rows(height);
    // The rows point into image.pixels, so it must not be resized before the reading is done.
    for (png_uint_32 y = 0; y < height; y++) rows[y] = image.pixels.data() + std::size_t(y) * width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
