// An FLI encoder: frames of 320x200 colour indexes with their palettes in,
// a file that this player, ffmpeg and other FLI readers play out.
//
//   fliwriter w(5);                       // speed: 1/70 s a frame
//   for (...) w.addframe(pixels, palette6);
//   w.save("intro.fli", error);
//
// The first frame is a byte-run frame (or a copy, when that is smaller)
// with its whole palette; each later frame carries a colour chunk only when
// the palette changed, and its pixels as the smallest of a line-compressed
// delta, a byte-run frame, a copy or a black chunk (no pixel chunk at all
// when nothing changed; a black chunk is followed by an empty line-compressed
// one, for readers that want ten bytes after every chunk start). After the
// last frame comes the ring frame, the delta from the last frame back to
// the first, which looping readers play instead of the first frame; the
// header's frame count leaves it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk {

// An FLI file being made, frame by frame: fliwriter(speed) takes the
// frame delay in 1/70 s; addframe adds one, finish returns the file's
// bytes (header, frames, ring frame), save writes them to a path.
class fliwriter {
  public:
    explicit fliwriter(int speed = 5);
    // 64,000 colour indexes, row by row, and 768 levels of 0..63 (higher
    // levels are taken as 63).
    void addframe(const uint8_t* pixels, const uint8_t* palette);
    int frames() const { return count; }
    // The whole file.
    std::vector<uint8_t> finish() const;
    // Writes the file through the safe writer (host/safefile.h).
    bool save(const std::string& path, std::string& error) const;

  private:
    int speed;
    int count = 0;
    std::vector<uint8_t> body; // the frames so far
    std::vector<uint8_t> firstpixels, firstpalette;
    std::vector<uint8_t> lastpixels, lastpalette;
};

// The chunk encoders, each giving a whole chunk (header, body and pad byte)
// or an empty vector when the chunk would be larger than its alternatives
// allow (see each).

// A 64-level colour chunk of the entries of `palette` that differ from
// `previous` (all 256 when `previous` is null); empty when none differ.
std::vector<uint8_t> fliencodecolor(const uint8_t* previous, const uint8_t* palette);
// A byte-run chunk of the whole frame.
std::vector<uint8_t> fliencodebrun(const uint8_t* frame);
// A line-compressed chunk of the lines of `frame` that differ from
// `previous`; empty when no line differs.
std::vector<uint8_t> fliencodelc(const uint8_t* previous, const uint8_t* frame);
// A copy chunk and a black chunk.
std::vector<uint8_t> fliencodecopy(const uint8_t* frame);
std::vector<uint8_t> fliencodeblack();
// A frame (its header and chunks).
std::vector<uint8_t> fliencodeframe(const std::vector<std::vector<uint8_t>>& chunks);
// The 128-byte file header for `frames` frames and a file of `size` bytes.
std::vector<uint8_t> fliencodeheader(uint32_t size, int frames, int speed);

} // namespace zuk
