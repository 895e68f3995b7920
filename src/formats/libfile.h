// The resource library's format: a 21-byte header (2 bytes not interpreted,
// the signed 32-bit seed, 15 scrambled password bytes), then entries of 19
// bytes (name length, 12 name bytes, 2 bytes not interpreted, 32-bit size),
// each followed by its file's data. A name or password byte b is stored as
// (b + librandom()) mod 256, the generator restarted from the seed for
// every name and for the password. Bytes in, bytes out: the game's library
// (resource/library.cpp) and zuktool both read and write through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/report.h"

namespace zuk {

// Bytes of the header.
inline constexpr int libheadersize = 21;
// Bytes of an entry, before its file's data.
inline constexpr int libentrysize = 19;
// The longest stored name.
inline constexpr int libnamesize = 12;
// The password's bytes in the header (shorter ones padded with zeros).
inline constexpr int libpasswordsize = 15;

// One step of the scrambling generator: the next value, from `state` on.
int libnext(int32_t& state);
// Adds (sign +1) or takes off (-1) the scrambling of `count` bytes, the
// generator restarted from `seed` in `state` (left where it ends).
void libscramble(int32_t seed, uint8_t* bytes, std::size_t count, int sign, int32_t& state);
void libscramble(int32_t seed, uint8_t* bytes, std::size_t count, int sign);

// Upper-cases a-z (and nothing else), as names and passwords are compared.
void libupper(std::string& s);

// A library's header as read: the scrambling seed and the password bytes.
struct libheader {
    int32_t seed = 0;
    uint8_t password[libpasswordsize] = {}; // as stored, scrambled
};
// From the header's 21 bytes.
libheader readlibheader(const uint8_t* bytes);
// The password the header holds: up to its first zero byte (shorter
// passwords are padded with zeros) or all 15 bytes.
std::string libpassword(const libheader& header, int32_t& state);
// Whether `password` (any case) is the one stored. One longer than the 15
// bytes a library can store never is: cutting it would let a wrong one in.
bool libpasswordopens(const libheader& header, const std::string& password, int32_t& state);
bool libpasswordopens(const libheader& header, const std::string& password);

// One entry of the directory: its name, where it and its data lie, and
// the data's size.
struct libentry {
    std::string name;      // decoded, upper case; empty when its length is bad
    int length = 0;        // the name length byte as stored (signed)
    std::size_t entry = 0; // offset of the 19-byte entry
    std::size_t data = 0;  // offset of its data
    uint32_t size = 0;
};
// From an entry's 19 bytes at offset `at`. A name length outside 1..12
// cannot be named: such an entry keeps an empty name and is passed over.
libentry readlibentry(const uint8_t* bytes, std::size_t at, int32_t seed, int32_t& state);

// A whole library's header and entries, in the file's order.
struct libdirectory {
    libheader header;
    std::vector<libentry> entries;
};
// The directory of a whole library file, read as the game reads it: entry
// after entry while a whole entry is there, up to the first one whose data
// runs past the end. Faults: no whole header; data cut short (the last
// entry). Warnings: names of a bad length.
formatreport readlibdirectory(const uint8_t* data, std::size_t size, libdirectory& dir);
// True when the entry's data runs past the end of a file of `size` bytes.
inline bool libtruncated(const libentry& e, std::size_t size)
{
    return e.data > size || e.size > size - e.data;
}

// A library of the given files (names of 1..12 characters, upper case) in
// the given order, the password (1..15 characters) padded with zeros.
std::vector<uint8_t> buildlibrary(int32_t seed, const std::string& password,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::vector<uint8_t>>& contents);
// A seed derived from the names and contents, so that the same files always
// give the same library: FNV-1a over each name with its zero and its bytes,
// kept to 31 bits.
int32_t libcontentseed(const std::vector<std::string>& names,
                       const std::vector<std::vector<uint8_t>>& contents);

} // namespace zuk
