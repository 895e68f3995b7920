// zuktool pack, list, extract, check: the resource library.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "resource/resource.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"
#include "zuksettings.h"

namespace {

// What the library's first two bytes hold; the game does not read them.
const uint8_t libmagic[2] = {'Z', 'K'};

const char passwordhelp[] = "The library's password, 1..15 characters (default: the build's)";

struct libentry {
    std::string name;      // decoded, upper case; empty when its length is bad
    int length = 0;        // the name length byte as stored
    std::size_t entry = 0; // offset of the 19-byte entry
    std::size_t data = 0;  // offset of its data
    uint32_t size = 0;
};

struct library {
    int32_t seed = 0;
    uint8_t password[libpasswordsize] = {};
    std::vector<libentry> entries;
};

bool validpassword(const std::string& command, const std::string& password)
{
    if (password.empty() || password.size() > std::size_t(libpasswordsize)) {
        tool::fail(command, "the password must be 1 to 15 characters, not " +
                                std::to_string(password.size()));
        return false;
    }
    return true;
}

// Scrambles (sign +1) or unscrambles (-1) bytes with the generator
// restarted from the seed, as the game decodes names and the password.
void scramble(int32_t seed, uint8_t* bytes, std::size_t count, int sign)
{
    librandomstate = seed;
    for (std::size_t k = 0; k < count; k++)
        bytes[k] = uint8_t(bytes[k] + sign * librandom());
}

bool readlibrary(const std::string& command, const std::string& path, library& lib,
                 std::vector<uint8_t>& data)
{
    std::string error;
    if (!tool::readfile(path, data, error)) {
        tool::fail(command, error);
        return false;
    }
    if (data.size() < std::size_t(libheadersize)) {
        tool::fail(command, path + " is not a library: " + std::to_string(data.size()) +
                                " bytes, shorter than its 21-byte header");
        return false;
    }
    lib.seed = int32_t(tool::get32(&data[2]));
    std::copy(&data[6], &data[6] + libpasswordsize, lib.password);
    // The directory goes on while a whole entry can be read, as the game
    // reads it.
    std::size_t p = libheadersize;
    while (data.size() >= std::size_t(libentrysize) && p <= data.size() - libentrysize) {
        libentry e;
        e.entry = p;
        e.length = int8_t(data[p]);
        e.size = tool::get32(&data[p + 15]);
        e.data = p + libentrysize;
        if (e.length >= 1 && e.length <= libnamesize) {
            uint8_t name[libnamesize];
            std::copy(&data[p + 1], &data[p + 1] + e.length, name);
            scramble(lib.seed, name, std::size_t(e.length), -1);
            e.name.assign(name, name + e.length);
            libupper(e.name);
        }
        lib.entries.push_back(e);
        if (e.size > data.size() - e.data) break;
        p = e.data + e.size;
    }
    return true;
}

bool passwordopens(const library& lib, const std::string& password)
{
    uint8_t decoded[libpasswordsize];
    std::copy(lib.password, lib.password + libpasswordsize, decoded);
    scramble(lib.seed, decoded, libpasswordsize, -1);
    std::string stored;
    for (uint8_t c : decoded) {
        if (!c) break;
        stored.push_back(char(c));
    }
    std::string wanted = password;
    libupper(wanted);
    return password.size() <= std::size_t(libpasswordsize) && stored == wanted;
}

bool openwithpassword(const std::string& command, const std::string& path,
                      const std::string& password, library& lib, std::vector<uint8_t>& data)
{
    if (!readlibrary(command, path, lib, data)) return false;
    if (!passwordopens(lib, password)) {
        tool::fail(command, "Incorrect password for " + path);
        return false;
    }
    return true;
}

bool truncated(const libentry& e, const std::vector<uint8_t>& data)
{
    return e.size > data.size() - e.data;
}

// ---------------------------------------------------------------- pack

uint32_t fnv1a(uint32_t h, const uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

int runpack(int argc, char** argv)
{
    tool::commandline app{
        "Builds a resource library from files. Each file is stored under its base\n"
        "name in upper case (1 to 12 characters; a name may be used once). The\n"
        "seed of the name scrambling is derived from the contents unless --seed\n"
        "gives it, so the same files always give the same library.",
        "zuktool pack"};
    std::string out;
    std::vector<std::string> files;
    std::string password = ZUK_LIBRARY_PASSWORD;
    int32_t seed = 0;
    app.add("OUT", out, "The library to write (e.g. star.zuk)").required();
    app.add("FILE", files, "Files to store, in this order");
    app.add("--password,-p", password, passwordhelp);
    auto& seedopt = app.add("--seed", seed, "Seed of the scrambling (signed 32-bit)");
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    if (!validpassword("pack", password)) return tool::failed;

    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> contents;
    std::map<std::string, std::string> seen;
    for (const auto& file : files) {
        std::string name = tool::basename(file);
        if (name.empty() || name.size() > std::size_t(libnamesize))
            return tool::fail("pack", "cannot store " + file + ": the name '" + name + "' has " +
                                          std::to_string(name.size()) +
                                          " characters; a library name has 1 to 12");
        libupper(name);
        if (seen.count(name))
            return tool::fail("pack", "cannot store " + file + ": " + seen[name] +
                                          " is already stored as " + name);
        seen[name] = file;
        std::vector<uint8_t> data;
        std::string error;
        if (!tool::readfile(file, data, error)) return tool::fail("pack", error);
        if (data.size() > 0xffffffffu)
            return tool::fail("pack", file + " is too large for a library (4 GiB or more)");
        if (data.size() > maxfarbuffer)
            tool::warn("pack", name + " is " + std::to_string(data.size()) +
                                   " bytes: the game's lib2buf loads at most 65532 bytes");
        names.push_back(name);
        contents.push_back(std::move(data));
    }

    if (!seedopt.count()) {
        uint32_t h = 2166136261u;
        for (std::size_t i = 0; i < names.size(); i++) {
            h = fnv1a(h, reinterpret_cast<const uint8_t*>(names[i].data()), names[i].size() + 1);
            h = fnv1a(h, contents[i].data(), contents[i].size());
        }
        seed = int32_t(h & 0x7fffffffu);
    }

    std::vector<uint8_t> lib(libmagic, libmagic + 2);
    tool::put32(lib, uint32_t(seed));
    // A password shorter than 15 bytes is padded with zeros, where the
    // game's comparison ends the stored copy.
    uint8_t pw[libpasswordsize] = {};
    std::string upper = password;
    libupper(upper);
    std::copy(upper.begin(), upper.end(), pw);
    scramble(seed, pw, libpasswordsize, +1);
    lib.insert(lib.end(), pw, pw + libpasswordsize);
    for (std::size_t i = 0; i < names.size(); i++) {
        uint8_t name[libnamesize] = {};
        std::copy(names[i].begin(), names[i].end(), name);
        scramble(seed, name, names[i].size(), +1);
        lib.push_back(uint8_t(names[i].size()));
        lib.insert(lib.end(), name, name + libnamesize);
        tool::put16(lib, 0);
        tool::put32(lib, uint32_t(contents[i].size()));
        lib.insert(lib.end(), contents[i].begin(), contents[i].end());
    }
    std::string error;
    if (!tool::writefile(out, lib, error)) return tool::fail("pack", error);
    return tool::ok;
}

// ---------------------------------------------------------------- list

int runlist(int argc, char** argv)
{
    tool::commandline app{"Lists the files of a resource library, one line each: NAME SIZE.",
                          "zuktool list"};
    std::string path;
    std::string password = ZUK_LIBRARY_PASSWORD;
    app.add("LIB", path, "The library").required();
    app.add("--password,-p", password, passwordhelp);
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    library lib;
    std::vector<uint8_t> data;
    if (!openwithpassword("list", path, password, lib, data)) return tool::failed;
    int rc = tool::ok;
    for (const auto& e : lib.entries) {
        if (e.name.empty()) {
            tool::warn("list", "the entry at offset " + std::to_string(e.entry) +
                                   " has a name length of " + std::to_string(e.length) +
                                   " (not 1 to 12); the game passes it over");
            rc = tool::failed;
        } else {
            // Names are data from the file: what a terminal would act on
            // is shown escaped.
            std::printf("%s %u\n", tool::printable(e.name).c_str(), unsigned(e.size));
        }
        if (truncated(e, data)) {
            tool::warn("list", "the file ends inside the data of the entry at offset " +
                                   std::to_string(e.entry));
            rc = tool::failed;
        }
    }
    return rc;
}

// ---------------------------------------------------------------- extract

int runextract(int argc, char** argv)
{
    tool::commandline app{
        "Copies one file out of a resource library. The name is found in any case,\n"
        "as the game finds it.",
        "zuktool extract"};
    std::string path, name, out;
    std::string password = ZUK_LIBRARY_PASSWORD;
    app.add("LIB", path, "The library").required();
    app.add("NAME", name, "The stored file's name").required();
    app.add("-o,--output", out,
            "Where to write it, - for standard output (default: the stored name in lower "
            "case, in the current folder)");
    app.add("--password,-p", password, passwordhelp);
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    library lib;
    std::vector<uint8_t> data;
    if (!openwithpassword("extract", path, password, lib, data)) return tool::failed;
    std::string wanted = name;
    libupper(wanted);
    for (const auto& e : lib.entries) {
        if (e.name.empty() || e.name != wanted) continue;
        if (truncated(e, data))
            return tool::fail("extract",
                              path + " ends inside the data of " + tool::printable(e.name));
        if (out.empty()) {
            // A stored name is data, not a path: only a plain name is
            // taken, and only into the current folder.
            std::string stored = e.name;
            for (char& c : stored)
                if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
            std::string why;
            if (!tool::plainfilename(stored, why))
                return tool::fail("extract", "the stored name \"" + tool::printable(stored) +
                                                 "\" is not a plain file name (" + why +
                                                 "); name the output with -o FILE");
            out = "./" + stored;
        }
        std::string error;
        if (!tool::writefile(out, data.data() + e.data, e.size, error))
            return tool::fail("extract", error);
        return tool::ok;
    }
    return tool::fail("extract", "File not found in library: " + tool::printable(wanted));
}

// ---------------------------------------------------------------- check

int runcheck(int argc, char** argv)
{
    tool::commandline app{
        "Tests whether a password opens a resource library: exit code 0 when it does,\n"
        "1 when it does not (or the file is no library).",
        "zuktool check"};
    std::string path;
    std::string password = ZUK_LIBRARY_PASSWORD;
    app.add("LIB", path, "The library").required();
    app.add("--password,-p", password, passwordhelp);
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    library lib;
    std::vector<uint8_t> data;
    if (!openwithpassword("check", path, password, lib, data)) return tool::failed;
    std::printf("%s: the password opens it (%zu files)\n", path.c_str(), lib.entries.size());
    return tool::ok;
}

toolcommand packcommand("pack", "a resource library from files", runpack);
toolcommand listcommand("list", "the names and sizes of a library's files", runlist);
toolcommand extractcommand("extract", "one file out of a library", runextract);
toolcommand checkcommand("check", "does a password open a library", runcheck);

} // namespace
