// The resource library: one file holding every resource of the game, with
// a password and scrambled directory names. Every loader opens its file
// through openresource; nothing stays open between loads.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "resource/resource.h"
#include "zuksettings.h"

uint32_t resourcesize = 0;
int32_t librandomstate = 0;

namespace {

// A heap copy of the library's name; null while no library is named.
char* libraryname = nullptr;
bool exitroutineset = false;

// The password given with setpassword. It is kept whole: a password longer
// than the 15 bytes a library can store never matches (cutting it to 15
// would let a wrong password through).
std::string librarypassword;

int32_t libseed = 0;
uint8_t storedpassword[libpasswordsize];

void freelibraryname()
{
    if (libraryname) {
        farfree(libraryname);
        libraryname = nullptr;
    }
}

uint32_t readle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void readlibheader(FILE* fp)
{
    // A file cut short inside the header reads as zeros there; its
    // directory is then empty and every lookup reports the name missing.
    uint8_t header[libheadersize] = {};
    std::fseek(fp, 0, SEEK_SET);
    if (std::fread(header, 1, sizeof header, fp) != sizeof header) std::clearerr(fp);
    libseed = int32_t(readle32(header + 2));
    std::memcpy(storedpassword, header + 6, libpasswordsize);
}

// Finds the entry called `name` (any case) and leaves the stream at its
// data; a name that is not there is fatal.
void findlibfile(FILE* fp, const char* name)
{
    std::string requested = name;
    const char* shown = name;
    long long p = libheadersize;
    for (;;) {
        librandomstate = libseed;
        uint8_t entry[libentrysize];
        if (p > 0x7fffffffLL || std::fseek(fp, long(p), SEEK_SET) != 0 ||
            std::fread(entry, 1, sizeof entry, fp) != sizeof entry) {
            std::fclose(fp);
            fatal("File not found in library: %s", shown);
        }
        uint32_t size = readle32(entry + 15);
        p += libentrysize + (long long)size;
        libupper(requested);
        shown = requested.c_str();

        // The name length is a signed byte of 1..12; an entry with any
        // other length cannot be named and is passed over.
        int n = int8_t(entry[0]);
        if (n < 1 || n > libnamesize || std::size_t(n) != requested.size()) continue;
        bool same = true;
        for (int k = 0; k < n; k++) {
            int c = uint8_t(entry[1 + k] - librandom());
            if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
            if (c != uint8_t(requested[std::size_t(k)])) same = false;
        }
        if (same) {
            resourcesize = size;
            std::fseek(fp, long(p - (long long)size), SEEK_SET);
            return;
        }
    }
}

bool checkpassword()
{
    librandomstate = libseed;
    char decoded[libpasswordsize + 1] = {};
    for (int k = 0; k < libpasswordsize; k++)
        decoded[k] = char(uint8_t(storedpassword[k] - librandom()));
    std::string wanted = librarypassword;
    libupper(wanted);
    // The stored password ends at its first zero byte (shorter passwords
    // are padded with zeros) or fills all 15 bytes.
    return wanted == std::string(decoded, std::strlen(decoded));
}

// Steps shared by openresource and lib2buf once a library is named: open
// it, find the entry, test the password.
FILE* openlibrary(const char* name)
{
    FILE* fp = std::fopen(libraryname, "rb");
    if (!fp) fatal("\nCannot find library file: %s\n", libraryname);
    readlibheader(fp);
    findlibfile(fp, name);
    if (!checkpassword()) {
        std::fclose(fp);
        fatal("Incorrect password");
    }
    return fp;
}

} // namespace

void libupper(std::string& s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - ('a' - 'A'));
}

int librandom()
{
    // Signed 32-bit arithmetic that wraps on overflow; the remainder takes
    // the sign of the dividend.
    int32_t product = int32_t(uint32_t(librandomstate) * uint32_t(ZUK_LIBRANDOM_MULTIPLIER) +
                              uint32_t(ZUK_LIBRANDOM_INCREMENT));
    librandomstate = product % int32_t(ZUK_LIBRANDOM_MODULUS);
    float q = float(librandomstate) / float(ZUK_LIBRANDOM_MODULUS);
    float r = q * float(ZUK_LIBRANDOM_SCALE);
    return int16_t(int32_t(r));
}

void setlibrary(const char* name)
{
    if (!exitroutineset) {
        pcatexit(freelibraryname);
        exitroutineset = true;
    }
    // The name may be the current one (setlibrary(libraryfile())): keep it
    // before the old copy goes.
    std::string given = name ? name : "";
    freelibraryname();
    if (!name) return;
    name = given.c_str();
    uint32_t size = uint32_t(std::strlen(name)) + 1;
    auto* copy = static_cast<char*>(farmalloc(size));
    // Going on without the name would silently read disk files in place of
    // the library's: stop with the usual report instead.
    if (!copy) outofmemory("Out of memory while allocating for the library name!\n", size);
    std::memcpy(copy, name, size);
    libraryname = copy;
}

void setpassword(const char* password)
{
    librarypassword = password ? password : "";
}

const char* libraryfile()
{
    return libraryname;
}

FILE* openresource(const char* name)
{
    if (!libraryname) {
        FILE* fp = std::fopen(name, "rb");
        if (!fp) return nullptr;
        std::fseek(fp, 0, SEEK_END);
        long length = std::ftell(fp);
        std::fseek(fp, 0, SEEK_SET);
        resourcesize = length > 0 ? uint32_t(length) : 0;
        return fp;
    }
    return openlibrary(name);
}

uint8_t* lib2buf(const char* name)
{
    if (!libraryname) return nullptr;
    FILE* fp = openlibrary(name);
    uint32_t size = resourcesize;
    if (farcoreleft() < size) {
        std::fclose(fp);
        outofmemory("Out of memory while allocating in lib2buf!\n", size);
    }
    if (size > maxfarbuffer) {
        std::fclose(fp);
        return nullptr;
    }
    // An empty entry counts as a failed read: there is nothing to return.
    auto* buffer = size ? static_cast<uint8_t*>(farmalloc(size)) : nullptr;
    if (size && !buffer) {
        std::fclose(fp);
        outofmemory("Out of memory while allocating in lib2buf!\n", size);
    }
    if (size == 0 || std::fread(buffer, 1, size, fp) != size) {
        std::fclose(fp);
        if (buffer) farfree(buffer);
        fatalgraphics("Read Failed (lib2buf).\n");
    }
    std::fclose(fp);
    return buffer;
}
