// The resource library's format: scrambling, header, directory, writer.
#include "formats/libfile.h"

#include <algorithm>

#include "formats/bytes.h"
#include "zuksettings.h"

namespace zuk {

namespace {

// What the library's first two bytes hold; the game does not read them.
const uint8_t libmagic[2] = {'Z', 'K'};

// Continues a running hash from h, so several buffers can be hashed as one stream by passing each
// result into the next call. With n of 0 it returns h unchanged.
uint32_t fnv1a(uint32_t h, const uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

} // namespace

int libnext(int32_t& state)
{
    // Signed 32-bit arithmetic that wraps on overflow; the remainder takes
    // the sign of the dividend.
    int32_t product = int32_t(uint32_t(state) * uint32_t(ZUK_LIBRANDOM_MULTIPLIER) +
                              uint32_t(ZUK_LIBRANDOM_INCREMENT));
    state = product % int32_t(ZUK_LIBRANDOM_MODULUS);
    // The division and scaling stay in single precision and the last line truncates toward zero.
    // Wider arithmetic could round a boundary value differently, and bytes scrambled before would
    // no longer decode. A negative state gives a negative or zero result.
    float q = float(state) / float(ZUK_LIBRANDOM_MODULUS);
    float r = q * float(ZUK_LIBRANDOM_SCALE);
    return int16_t(int32_t(r));
}

void libscramble(int32_t seed, uint8_t* bytes, std::size_t count, int sign, int32_t& state)
{
    state = seed;
    // The cast keeps the sum modulo 256, which makes the two signs exact inverses: 250 with a step
    // of 10 is stored as 4, and 4 - 10 = -6 comes back as 250.
    for (std::size_t k = 0; k < count; k++)
        bytes[k] = uint8_t(bytes[k] + sign * libnext(state));
}

void libscramble(int32_t seed, uint8_t* bytes, std::size_t count, int sign)
{
    // Needs no starting value, as the overload called sets it from the seed before the first step.
    int32_t state;
    libscramble(seed, bytes, count, sign, state);
}

void libupper(std::string& s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
}

libheader readlibheader(const uint8_t* bytes)
{
    libheader h;
    // The seed lies in bytes 2..5 and the password in 6..20. Nothing here checks a length, so the
    // caller must have all 21 bytes.
    h.seed = int32_t(le32(bytes + 2));
    std::copy(bytes + 6, bytes + 6 + libpasswordsize, h.password);
    return h;
}

std::string libpassword(const libheader& header, int32_t& state)
{
    uint8_t decoded[libpasswordsize];
    std::copy(header.password, header.password + libpasswordsize, decoded);
    libscramble(header.seed, decoded, libpasswordsize, -1, state);
    std::string stored;
    for (uint8_t c : decoded) {
        if (!c) break;
        stored.push_back(char(c));
    }
    return stored;
}

// Only the password given is upper-cased. The stored one is compared as decoded, so a library must
// hold it in upper case, as buildlibrary writes it.
bool libpasswordopens(const libheader& header, const std::string& password, int32_t& state)
{
    std::string wanted = password;
    libupper(wanted);
    return libpassword(header, state) == wanted;
}

bool libpasswordopens(const libheader& header, const std::string& password)
{
    int32_t state;
    return libpasswordopens(header, password, state);
}

libentry readlibentry(const uint8_t* bytes, std::size_t at, int32_t seed, int32_t& state)
{
    libentry e;
    e.entry = at;
    // Read as signed, so a byte of 200 becomes -56, fails the range test below and leaves the name
    // empty.
    e.length = int8_t(bytes[0]);
    e.size = le32(bytes + 15);
    e.data = at + libentrysize;
    // Set before the length test, so that an entry whose name is not decoded still leaves the
    // caller a defined state.
    state = seed;
    if (e.length >= 1 && e.length <= libnamesize) {
        uint8_t name[libnamesize];
        std::copy(bytes + 1, bytes + 1 + e.length, name);
        // Unscrambles just the bytes that the length covers, matching the writer, which leaves the
        // rest of the 12 as plain zeros.
        libscramble(seed, name, std::size_t(e.length), -1, state);
        e.name.assign(name, name + e.length);
        libupper(e.name);
    }
    return e;
}

formatreport readlibdirectory(const uint8_t* data, std::size_t size, libdirectory& dir)
{
    formatreport report;
    dir = {};
    if (size < std::size_t(libheadersize)) {
        report.fault(0, " is not a library: " + std::to_string(size) +
                            " bytes, shorter than its 21-byte header");
        return report;
    }
    dir.header = readlibheader(data);
    std::size_t p = libheadersize;
    int32_t state;
    // The header check guarantees at least 21 bytes, so the subtraction cannot wrap. A 45-byte
    // library with one 5-byte file has its entry at 21 and data at 40; p then becomes 45, which is
    // past 26, and the loop ends. A tail shorter than an entry ends it without a report.
    while (size >= std::size_t(libentrysize) && p <= size - libentrysize) {
        libentry e = readlibentry(data + p, p, dir.header.seed, state);
        if (e.name.empty())
            report.warn(p, " has an entry at offset " + std::to_string(p) +
                               " with a name length of " + std::to_string(e.length) +
                               " (not 1 to 12); the game passes it over");
        // Added before the truncation test, so an entry with cut data is still listed, as the last
        // one.
        dir.entries.push_back(e);
        if (libtruncated(e, size)) {
            report.fault(p, " ends inside the data of the entry at offset " + std::to_string(p));
            break;
        }
        // Cannot pass the end, as libtruncated has just ruled that out. An entry with a bad name
        // is stepped over by its size like the others.
        p = e.data + e.size;
    }
    return report;
}

std::vector<uint8_t> buildlibrary(int32_t seed, const std::string& password,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::vector<uint8_t>>& contents)
{
    std::vector<uint8_t> lib(libmagic, libmagic + 2);
    putle32(lib, uint32_t(seed));
    // A password shorter than 15 bytes is padded with zeros, where the
    // game's comparison ends the stored copy.
    uint8_t pw[libpasswordsize] = {};
    std::string upper = password.substr(0, libpasswordsize);
    libupper(upper);
    std::copy(upper.begin(), upper.end(), pw);
    // The zero padding is scrambled too, because libpassword unscrambles all 15 bytes before it
    // looks for the first zero.
    libscramble(seed, pw, libpasswordsize, +1);
    lib.insert(lib.end(), pw, pw + libpasswordsize);
    // Names and contents are paired by index; extra items in the longer list are ignored.
    for (std::size_t i = 0; i < names.size() && i < contents.size(); i++) {
        uint8_t name[libnamesize] = {};
        std::size_t n = std::min(names[i].size(), std::size_t(libnamesize));
        std::copy(names[i].begin(), names[i].begin() + long(n), name);
        libscramble(seed, name, n, +1);
        lib.push_back(uint8_t(n));
        lib.insert(lib.end(), name, name + libnamesize);
        putle16(lib, 0);
        putle32(lib, uint32_t(contents[i].size()));
        lib.insert(lib.end(), contents[i].begin(), contents[i].end());
    }
    return lib;
}

int32_t libcontentseed(const std::vector<std::string>& names,
                       const std::vector<std::vector<uint8_t>>& contents)
{
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < names.size() && i < contents.size(); i++) {
        // The extra byte is the string's terminating zero, which marks where the name ends: name A
        // with content B hashes A, 0, B, while name AB with no content hashes A, B, 0.
        h = fnv1a(h, reinterpret_cast<const uint8_t*>(names[i].data()), names[i].size() + 1);
        h = fnv1a(h, contents[i].data(), contents[i].size());
    }
    // Clearing the top bit keeps the seed from being negative.
    return int32_t(h & 0x7fffffffu);
}

} // namespace zuk
