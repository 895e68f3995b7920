// Helpers shared by zuktool's commands: whole-file reading, atomic output,
// messages and exit codes.
//
// Exit codes of every command: 0 done, 1 bad input or a failed write
// (nothing half-written is left behind), 2 a bad command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

inline constexpr int ok = 0;
inline constexpr int failed = 1;
inline constexpr int usage = 2;

// Reads a whole file. On failure `error` says why.
bool readfile(const std::string& path, std::vector<uint8_t>& data, std::string& error);

// Writes a whole file through the safe writer (platform/safefile.h): a
// temporary file beside `path`, synced and renamed over it; devices, FIFOs
// and "-" (standard output) written in place; on any failure `path` is
// left as it was.
bool writefile(const std::string& path, const void* data, std::size_t size, std::string& error);
inline bool writefile(const std::string& path, const std::vector<uint8_t>& data, std::string& error)
{
    return writefile(path, data.data(), data.size(), error);
}

// Creates a directory (and its parents) unless it exists.
bool makedirectory(const std::string& path, std::string& error);

// "zuktool CMD: message" on standard error; returns tool::failed.
int fail(const std::string& command, const std::string& message);
// "zuktool CMD: warning: message" on standard error.
void warn(const std::string& command, const std::string& message);

// The file name without its directory.
std::string basename(const std::string& path);

// Little-endian helpers for building and reading files.
inline void put16(std::vector<uint8_t>& out, unsigned v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8_t(v >> (8 * i)));
}
inline unsigned get16(const uint8_t* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}
inline uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace tool
