// The resource library: one file holding every resource of the game, with
// a password and scrambled directory names. Every loader opens its file
// through openresource; nothing stays open between loads.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/libfile.h"
#include "platform/machine.h"
#include "resource/resource.h"

namespace zuk {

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

libheader header;

void freelibraryname()
{
    if (libraryname) {
        farfree(libraryname);
        libraryname = nullptr;
    }
}

void loadlibheader(FILE* fp)
{
    // A file cut short inside the header reads as zeros there; its
    // directory is then empty and every lookup reports the name missing.
    uint8_t bytes[libheadersize] = {};
    std::fseek(fp, 0, SEEK_SET);
    if (std::fread(bytes, 1, sizeof bytes, fp) != sizeof bytes) std::clearerr(fp);
    header = readlibheader(bytes);
}

// Finds the entry called `name` (any case) and leaves the stream at its
// data; a name that is not there is fatal. The walk ends at `end`, the
// file's size: past it every read fails anyway, and a library that is no
// regular file (a device such as /dev/zero, whose reads never end and
// whose entries of zeros step 16 bytes at a time) has no entries at all.
void findlibfile(FILE* fp, const char* name, long long end)
{
    std::string requested = name;
    const char* shown = name;
    long long p = libheadersize;
    for (;;) {
        uint8_t bytes[libentrysize];
        if (p > 0x7fffffffLL || p + (long long)libentrysize > end ||
            std::fseek(fp, long(p), SEEK_SET) != 0 ||
            std::fread(bytes, 1, sizeof bytes, fp) != sizeof bytes) {
            std::fclose(fp);
            fatal("File not found in library: %s", shown);
        }
        libentry e = readlibentry(bytes, std::size_t(p), header.seed, librandomstate);
        p += libentrysize + (long long)e.size;
        libupper(requested);
        shown = requested.c_str();
        // An entry whose length byte is not 1..12 has no name and is
        // passed over.
        if (!e.name.empty() && e.name == requested) {
            resourcesize = e.size;
            std::fseek(fp, long(p - (long long)e.size), SEEK_SET);
            return;
        }
    }
}

bool checkpassword()
{
    return libpasswordopens(header, librarypassword, librandomstate);
}

// Steps shared by openresource and lib2buf once a library is named: open
// it, find the entry, test the password.
FILE* openlibrary(const char* name)
{
    // A FIFO would hold the open until something writes to it.
    struct stat st;
    if (stat(libraryname, &st) == 0 && S_ISFIFO(st.st_mode))
        fatal("\nCannot find library file: %s\n", libraryname);
    FILE* fp = std::fopen(libraryname, "rb");
    if (!fp) fatal("\nCannot find library file: %s\n", libraryname);
    long long end = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
    loadlibheader(fp);
    findlibfile(fp, name, end);
    if (!checkpassword()) {
        std::fclose(fp);
        fatal("Incorrect password");
    }
    return fp;
}

} // namespace

int librandom()
{
    return libnext(librandomstate);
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

} // namespace zuk
