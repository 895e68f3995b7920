// zuktool pack, list, extract, check: the resource library.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/libfile.h"
#include "formats/limits.h"
#include "tools/images.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"
#include "zukinstall.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

// Packs, lists, extracts from, tests and edits resource libraries, and finds and reads the game's
// own library for other tools. Each command parses its arguments, does its work on whole files
// held in memory, and returns an exit code. All but pack go through openwithpassword, which reads
// the directory and then tests the password, so nothing is listed or copied from a library whose
// password is wrong. Directory entries hold offsets into the buffer that was read, so directory
// and buffer are passed around together, and truncated must be asked before an entry's data is
// used.
const char passwordhelp[] = "The library's password, 1..15 characters (default: the build's)";

// Only pack asks this, since it creates the password. The other commands just try the one given
// against the library's header. An empty password fails here too, so -p "" does not fall back to
// the default.
bool validpassword(const std::string& command, const std::string& password)
{
    if (password.empty() || password.size() > std::size_t(libpasswordsize)) {
        tool::fail(command, "the password must be 1 to 15 characters, not " +
                                std::to_string(password.size()));
        return false;
    }
    return true;
}

// Fills lib and data as a pair: the entries' offsets count from the start of data, so the caller
// has to keep both unchanged while it uses either.
bool readlibrary(const std::string& command, const std::string& path, libdirectory& lib,
                 std::vector<uint8_t>& data)
{
    std::string error;
    if (!tool::readfile(path, data, error)) {
        tool::fail(command, error);
        return false;
    }
    // A directory that ends inside an entry's data is still listed: list
    // and extract tell which entry it is.
    formatreport report = readlibdirectory(data.data(), data.size(), lib);
    // A faulty report is fatal only when no entry at all was read. With at least one entry the
    // caller goes on and must test each one with truncated. A well-formed library with no files
    // passes.
    if (lib.entries.empty() && !report.ok()) {
        tool::fail(command, path + report.firstfault()->what);
        return false;
    }
    return true;
}

// Reads first, because the password is tested against the header that readlibrary fills in. On a
// wrong password lib and data are already filled, so callers must go by the result and not by
// their contents.
bool openwithpassword(const std::string& command, const std::string& path,
                      const std::string& password, libdirectory& lib, std::vector<uint8_t>& data)
{
    if (!readlibrary(command, path, lib, data)) return false;
    if (!libpasswordopens(lib.header, password)) {
        tool::fail(command, "Incorrect password for " + path);
        return false;
    }
    return true;
}

// True when the entry's data runs past the end of the buffer. Each caller that copies data asks
// this first, as e.data and e.size come from the file and would otherwise lead to reads beyond it.
bool truncated(const libentry& e, const std::vector<uint8_t>& data)
{
    return libtruncated(e, data.size());
}

// ---------------------------------------------------------------- pack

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
    // A result of zero or more is an exit code and ends the command here. A negative one means the
    // arguments were taken and the work can begin.
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    if (!validpassword("pack", password)) return tool::failed;

    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> contents;
    // Maps each upper-case name to the path it came from, so that the message about a clash can
    // name both files.
    std::map<std::string, std::string> seen;
    for (const auto& file : files) {
        std::string name = tool::basename(file);
        // Refused rather than cut short, since two long names could shrink to the same one. A name
        // of 12 characters passes, one of 13 does not.
        if (name.empty() || name.size() > std::size_t(libnamesize))
            return tool::fail("pack", "cannot store " + file + ": the name '" + name + "' has " +
                                          std::to_string(name.size()) +
                                          " characters; a library name has 1 to 12");
        libupper(name);
        // The test comes after upper-casing, so a/star.spr and b/STAR.SPR clash: both would be
        // stored as STAR.SPR, and a lookup stops at the first of a name.
        if (seen.count(name))
            return tool::fail("pack", "cannot store " + file + ": " + seen[name] +
                                          " is already stored as " + name);
        seen[name] = file;
        std::vector<uint8_t> data;
        std::string error;
        if (!tool::readfile(file, data, error)) return tool::fail("pack", error);
        // An entry keeps its size in four bytes, so 4294967295 bytes is the most it can state.
        if (data.size() > 0xffffffffu)
            return tool::fail("pack", file + " is too large for a library (4 GiB or more)");
        // Only a warning: the file is stored whole, and the tools here can still read it back.
        if (data.size() > maxfarbuffer)
            tool::warn("pack", name + " is " + std::to_string(data.size()) +
                                   " bytes: the game's lib2buf loads at most 65532 bytes");
        // names and contents run in parallel: index i in both is the same file, in command-line
        // order. Every check that can refuse a file has to come before these two lines, or the
        // lists would get out of step.
        names.push_back(name);
        contents.push_back(std::move(data));
    }

    // Asks whether the option was given instead of testing for 0, because --seed 0 is a valid
    // choice and must not be replaced by the derived seed.
    if (!seedopt.count()) seed = libcontentseed(names, contents);
    std::vector<uint8_t> lib = buildlibrary(seed, password, names, contents);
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
    libdirectory lib;
    std::vector<uint8_t> data;
    if (!openwithpassword("list", path, password, lib, data)) return tool::failed;
    // A bad entry turns the exit code to failed, but the loop goes on, so the sound entries after
    // it are still listed.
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
        // Asked for nameless entries as well, so one entry can bring two warnings. A named entry
        // that is cut short still has its line printed, with the size it claims.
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
    libdirectory lib;
    std::vector<uint8_t> data;
    if (!openwithpassword("extract", path, password, lib, data)) return tool::failed;
    std::string wanted = name;
    libupper(wanted);
    for (const auto& e : lib.entries) {
        // Entries with an invalid name length have an empty name. Skipping them keeps an empty
        // NAME argument from matching one. The first match decides, even if a later entry has the
        // same name.
        if (e.name.empty() || e.name != wanted) continue;
        if (truncated(e, data))
            return tool::fail("extract",
                              path + " ends inside the data of " + tool::printable(e.name));
        // With -o the user has chosen the path, so the stored name is not used for it and needs no
        // test.
        if (out.empty()) {
            // A stored name is data, not a path: only a plain name is
            // taken, and only into the current folder.
            std::string stored = e.name;
            // Changes the letters A to Z only, whatever the locale: STAR.SPR becomes star.spr, and
            // other bytes stay as stored. The test below then sees exactly the name that would be
            // written.
            for (char& c : stored)
                if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
            std::string why;
            if (!tool::plainfilename(stored, why))
                return tool::fail("extract", "the stored name \"" + tool::printable(stored) +
                                                 "\" is not a plain file name (" + why +
                                                 "); name the output with -o FILE");
            // The prefix also makes sure the result is taken as a file: a bare - would mean
            // standard output.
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
    libdirectory lib;
    std::vector<uint8_t> data;
    // Opening is the whole test. Entries that are cut short or have no valid name do not fail it,
    // and they are included in the count printed below.
    if (!openwithpassword("check", path, password, lib, data)) return tool::failed;
    std::printf("%s: the password opens it (%zu files)\n", path.c_str(), lib.entries.size());
    return tool::ok;
}

// ---------------------------------------------------------------- replace

int runreplace(int argc, char** argv)
{
    tool::commandline app{
        "Puts FILE's bytes in place of one member of a resource library. Every other\n"
        "byte stays as it was: the header with its seed and password, the other\n"
        "entries and their data, the order; only the member's size and data change.\n"
        "The member is found in any case, as the game finds it (the first of that\n"
        "name, the one the game loads).",
        "zuktool replace"};
    std::string path, name, in, out;
    std::string password = ZUK_LIBRARY_PASSWORD;
    app.add("LIB", path, "The library").required();
    app.add("NAME", name, "The stored file to replace").required();
    app.add("FILE", in, "The file whose bytes it gets").required();
    app.add("-o,--output", out, "Write the new library here (default: over LIB)");
    app.add("--password,-p", password, passwordhelp);
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    libdirectory lib;
    std::vector<uint8_t> data;
    if (!openwithpassword("replace", path, password, lib, data)) return tool::failed;
    std::string wanted = name;
    libupper(wanted);
    // Points into lib.entries, so lib must not change until the result is built.
    const libentry* found = nullptr;
    for (const auto& e : lib.entries) {
        // A library cut short would lose its tail: refuse it whole.
        if (truncated(e, data))
            return tool::fail("replace", path + " ends inside the data of the entry at offset " +
                                             std::to_string(e.entry) + "; nothing written");
        // Keeps the first match but does not leave the loop, because the entries after it still
        // have to pass the truncation test.
        if (!found && !e.name.empty() && e.name == wanted) found = &e;
    }
    if (!found)
        return tool::fail("replace", "File not found in library: " + tool::printable(wanted));
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tool::readfile(in, bytes, error)) return tool::fail("replace", error);
    // Keeps old library and new bytes together within 32 bits. With a library of 1000000 bytes the
    // new file may have up to 4293967295. The member about to be dropped is not deducted.
    if (bytes.size() > 0xffffffffu - data.size())
        return tool::fail("replace", in + " is too large for a library");
    if (bytes.size() > maxfarbuffer)
        tool::warn("replace", found->name + " is " + std::to_string(bytes.size()) +
                                  " bytes: the game's lib2buf loads at most 65532 bytes");
    // Copies everything before the member's data, which includes its own entry. Say the data is at
    // 100 with 50 bytes and the new file has 70: bytes 0 to 99 are kept, the size at 96 to 99
    // becomes 70, the new bytes fill 100 to 169, and the old tail from 150 on follows at 170.
    std::vector<uint8_t> result(data.begin(), data.begin() + long(found->data));
    // The size is the entry's last four bytes.
    setle32(result.data() + found->data - 4, uint32_t(bytes.size()));
    result.insert(result.end(), bytes.begin(), bytes.end());
    result.insert(result.end(), data.begin() + long(found->data + found->size), data.end());
    // The old library is wholly in memory and the result complete by now, so writing over LIB does
    // not disturb what is being written.
    if (!tool::writefile(out.empty() ? path : out, result, error))
        return tool::fail("replace", error);
    return tool::ok;
}

// Ties the command's name and its one-line summary to the function that runs it. The run functions
// are local to this file and are handed out only through these objects.
toolcommand packcommand("pack", "a resource library from files", runpack);
toolcommand listcommand("list", "the names and sizes of a library's files", runlist);
toolcommand extractcommand("extract", "one file out of a library", runextract);
toolcommand checkcommand("check", "does a password open a library", runcheck);
toolcommand replacecommand("replace",
                           "one file of a library changed, the rest and the password kept",
                           runreplace);

} // namespace

// Gives other tools one member's bytes, with the name matched in any case. It tries only the
// build's password. On failure the reason has been reported, false is returned and data is left as
// it was.
bool tool::librarymember(const std::string& command, const std::string& path,
                         const std::string& name, std::vector<uint8_t>& data)
{
    libdirectory lib;
    std::vector<uint8_t> file;
    if (!openwithpassword(command, path, ZUK_LIBRARY_PASSWORD, lib, file)) return false;
    std::string wanted = name;
    libupper(wanted);
    for (const auto& e : lib.entries) {
        if (e.name.empty() || e.name != wanted) continue;
        // The comma drops the exit code that fail gives and returns false. Returned directly, a
        // nonzero code would turn into true.
        if (truncated(e, file))
            return tool::fail(command, path + " ends inside the data of " + e.name), false;
        // A copy, since the buffer with the whole library goes away on return.
        data.assign(file.begin() + long(e.data), file.begin() + long(e.data + e.size));
        return true;
    }
    return tool::fail(command, "File not found in library: " + wanted + " (in " + path + ")"),
           false;
}

std::string tool::gamelibrary()
{
    // The library the game itself would load, looked for where the game
    // looks: $ZUK_DATA when set, else the installed data folder beside the
    // executable's, the executable's own folder (as built), then zuk under
    // the XDG data folders. An installed zuktool lives in bin/ with the
    // data in share/zuk, so the build's layout alone would never find it.
    std::vector<std::filesystem::path> places;
    // Turns an unset variable into an empty string, as a std::string cannot be built from a null
    // pointer. Unset and empty are therefore treated alike below.
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    if (const std::string given = env("ZUK_DATA"); !given.empty())
        places.push_back(given);
    else {
        std::error_code ec;
        // The link leads to the running executable on Linux. If it cannot be read, the two folders
        // derived from it are left out and the search goes on.
        auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            places.push_back(self.parent_path() / ZUK_DATA_RELATIVE);
            places.push_back(self.parent_path());
        }
        std::string home = env("XDG_DATA_HOME");
        if (home.empty() && !env("HOME").empty()) home = env("HOME") + "/.local/share";
        if (!home.empty()) places.push_back(std::filesystem::path(home) / "zuk");
        std::string dirs = env("XDG_DATA_DIRS");
        if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
        // Splits at the colons. For /a:/b, of length 5, it takes /a at 0, then /b at 3, and ends
        // with at = 6. A missing colon gives npos, which min brings down to the length, so the
        // last folder is taken too.
        for (std::size_t at = 0; at <= dirs.size();) {
            std::size_t colon = std::min(dirs.find(':', at), dirs.size());
            const std::string dir = dirs.substr(at, colon - at);
            // Empty and relative items are passed over, so the result does not depend on the
            // current folder.
            if (!dir.empty() && dir[0] == '/') places.push_back(std::filesystem::path(dir) / "zuk");
            at = colon + 1;
        }
    }
    for (const auto& place : places) {
        std::error_code ec;
        // The error_code form makes a folder that cannot be examined count as having no library,
        // where the other form would throw.
        if (std::filesystem::is_regular_file(place / "star.zuk", ec))
            return (place / "star.zuk").lexically_normal().string();
    }
    return "";
}
