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

// The largest input file zuktool reads: far above any of the game's data,
// so that an endless input (/dev/zero, a FIFO that never ends) stops with
// a message instead of filling the memory.
inline constexpr std::size_t inputlimit = std::size_t(64) << 20;

// Reads a whole file of at most `limit` bytes. On failure `error` says why.
bool readfile(const std::string& path, std::vector<uint8_t>& data, std::string& error,
              std::size_t limit = inputlimit);

// Writes a whole file through the safe writer (host/safefile.h): a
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

// A name read from a file, fit to print on a line: bytes outside printable
// ASCII, and the backslash, become \xNN (the backslash itself \\).
std::string printable(const std::string& name);

// Whether a name read from a file can be used as a file name in the current
// folder as it stands: not empty, not "." or "..", no '/' or '\\', no
// control or non-ASCII bytes. When not, `why` says what is wrong with it.
bool plainfilename(const std::string& name, std::string& why);

} // namespace tool
