// FLI files built byte by byte, for the decoder and player tests (the
// scratch folder is the shared kit's).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/flidecode.h"
#include "support/files.h"

using namespace zuk;

using bytes = std::vector<uint8_t>;

// A file in memory read as the player reads its file: the bytes are copied
// out, never lent, so chunk bodies go through the allocator's buffer.
struct streamsource final : flisource {
    flimemorysource file;
    streamsource(const uint8_t* d, std::size_t n) : file(d, n) {}
    std::size_t read(void* dst, std::size_t n) override { return file.read(dst, n); }
    void skip(std::size_t n) override { file.skip(n); }
};

inline void add16(bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void add32(bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline bytes operator+(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A chunk as given: its size field is 6 + the body unless `size` says
// otherwise; no pad byte is added.
inline bytes rawchunk(unsigned type, const bytes& body, long size = -1)
{
    bytes b;
    add32(b, uint32_t(size < 0 ? long(6 + body.size()) : size));
    add16(b, type);
    return b + body;
}
// A chunk with its pad byte counted, as writers make them.
inline bytes chunk(unsigned type, bytes body)
{
    if (body.size() & 1) body.push_back(0);
    return rawchunk(type, body);
}

inline bytes frame(const std::vector<bytes>& chunks, unsigned magic = 0xF1FA)
{
    bytes all;
    for (const auto& c : chunks)
        all = all + c;
    bytes b;
    add32(b, uint32_t(16 + all.size()));
    add16(b, magic);
    add16(b, unsigned(chunks.size()));
    b.resize(16, 0);
    return b + all;
}

inline bytes flifile(const std::vector<bytes>& frames, int speed = 0, int count = -1,
                     unsigned magic = 0xAF11)
{
    bytes all;
    for (const auto& f : frames)
        all = all + f;
    bytes b;
    add32(b, uint32_t(128 + all.size()));
    add16(b, magic);
    add16(b, unsigned(count < 0 ? int(frames.size()) : count));
    add16(b, 320);
    add16(b, 200);
    add16(b, 8);
    add16(b, 0);
    add16(b, unsigned(speed));
    b.resize(128, 0);
    return b + all;
}

// A colour chunk body: packets of (skip, count, first level).
struct colourpacket {
    int skip;
    int count;     // 0 stands for 256
    uint8_t level; // entry k of the packet gets (level + k) & 63 in all three
};
inline bytes colourbody(const std::vector<colourpacket>& packets)
{
    bytes b;
    add16(b, unsigned(packets.size()));
    for (const auto& p : packets) {
        b.push_back(uint8_t(p.skip));
        b.push_back(uint8_t(p.count));
        int n = p.count ? p.count : 256;
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c)
                b.push_back(uint8_t((p.level + k) & 63));
    }
    return b;
}

// A line-compressed body filling lines first..first+count-1 with `value`,
// three repeat packets a line (128 + 128 + 64).
inline bytes lcfill(int first, int count, uint8_t value)
{
    bytes b;
    add16(b, unsigned(first));
    add16(b, unsigned(count));
    for (int y = 0; y < count; ++y) {
        b.push_back(3);
        for (int n : {128, 128, 64}) {
            b.push_back(0);
            b.push_back(uint8_t(256 - n));
            b.push_back(value);
        }
    }
    return b;
}

// A byte-run body filling the whole frame with `value`.
inline bytes brunfill(uint8_t value)
{
    bytes b;
    for (int y = 0; y < 200; ++y) {
        b.push_back(3);
        for (int n : {127, 127, 66}) {
            b.push_back(uint8_t(n));
            b.push_back(value);
        }
    }
    return b;
}

// Runs a command line; returns its exit code, with its output in `output`.
inline int run(const std::string& command, std::string* output = nullptr)
{
    std::string log = "/tmp/zukanim-" + std::to_string(getpid()) + ".log";
    int status = std::system((command + " >" + log + " 2>&1").c_str());
    if (output) *output = readtext(log);
    std::filesystem::remove(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
