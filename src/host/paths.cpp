// Host paths: the executable's folder, the XDG base directories and the
// search for the game's data.
#include "host/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zuk {

namespace {

// An unset variable and one set to an empty string both come back as "", so callers need only test
// for empty.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// An XDG variable counts only when it holds an absolute path.
std::string xdgbase(const char* variable, const char* underhome)
{
    std::string v = env(variable);
    if (!v.empty() && v[0] == '/') return v;
    std::string home = env("HOME");
    // Without HOME the result is empty, which callers take to mean that there is no such folder.
    return home.empty() ? std::string() : home + "/" + underhome;
}

// True for anything stat can reach, file or folder; a symbolic link counts only if its target
// exists.
bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

std::string executabledir()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    // The slash itself is kept only for a program directly in the root: "/opt/zuk/game" gives
    // "/opt/zuk", while "/game" gives "/" rather than an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

std::string confighome()
{
    return xdgbase("XDG_CONFIG_HOME", ".config");
}

std::string datahome()
{
    return xdgbase("XDG_DATA_HOME", ".local/share");
}

std::vector<std::string> datadirs()
{
    std::string v = env("XDG_DATA_DIRS");
    if (v.empty()) v = "/usr/local/share:/usr/share";
    std::vector<std::string> dirs;
    size_t start = 0;
    // The last entry has no colon after it, so the end of the string stands in for one. With
    // "/a:/b" start goes 0, 3, 6, and 6 is past the size of 5, which ends the loop.
    while (start <= v.size()) {
        size_t colon = v.find(':', start);
        if (colon == std::string::npos) colon = v.size();
        std::string dir = v.substr(start, colon - start);
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
        start = colon + 1;
    }
    return dirs;
}

// user-dirs.dirs is a shell fragment of lines XDG_PICTURES_DIR="$HOME/Pictures";
// the folder may be given as $HOME/... or as an absolute path.
std::string picturesdir()
{
    std::string v = env("XDG_PICTURES_DIR");
    if (!v.empty() && v[0] == '/') return v;
    std::string config = confighome();
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of(" \t");
        // The key must be the first thing after the indent, so a line commented out with # is
        // passed over.
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        if (value.size() < 2 || value.front() != '"') continue;
        size_t close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        if (value.rfind("$HOME", 0) == 0) {
            std::string home = env("HOME");
            if (home.empty()) return {};
            // Dropping the five characters of $HOME leaves the rest with its slash, as in
            // "/Pictures".
            value = home + value.substr(5);
        }
        // xdg-user-dirs sets a folder to $HOME itself to mean "none".
        if (value.empty() || value[0] != '/' || value == env("HOME") || value == env("HOME") + "/")
            return {};
        return value;
    }
    return {};
}

std::vector<std::string> datasearch(const std::string& given, const std::string& program,
                                    const std::string& relative)
{
    // An explicit folder, or else ZUK_DATA, becomes the sole place to look; nothing is added as a
    // fallback.
    if (!given.empty()) return {given};
    std::string fromenv = env("ZUK_DATA");
    if (!fromenv.empty()) return {fromenv};
    std::vector<std::string> places;
    std::string exe = executabledir();
    if (!exe.empty()) {
        // The order is the priority, since firstholding returns the first match: beside the
        // program, then the user's data folder, then the system ones.
        if (!relative.empty()) places.push_back(exe + "/" + relative);
        places.push_back(exe);
    }
    std::string home = datahome();
    if (!home.empty()) places.push_back(home + "/" + program);
    for (const std::string& dir : datadirs())
        places.push_back(dir + "/" + program);
    return places;
}

std::string firstholding(const std::vector<std::string>& places, const std::string& marker)
{
    for (const std::string& place : places)
        if (exists(place + "/" + marker)) return place;
    return {};
}

std::string screenshotfolder(const std::string& setting, const std::string& program)
{
    if (!setting.empty()) {
        if (setting.rfind("~/", 0) == 0) {
            std::string home = env("HOME");
            // Only the tilde is cut, so "~/shots" becomes HOME followed by "/shots".
            return home.empty() ? std::string() : home + setting.substr(1);
        }
        return setting;
    }
    std::string pictures = picturesdir();
    if (!pictures.empty()) return pictures + "/" + program;
    std::string data = datahome();
    return data.empty() ? std::string() : data + "/" + program + "/screenshots";
}

bool makefolders(const std::string& dir)
{
    // Starting at 1 skips the leading slash: "/a/b/c" makes "/a" and "/a/b" here, and the full
    // path after the loop. Results are ignored because mkdir also fails on a folder that already
    // exists; the final stat decides.
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        mkdir(dir.substr(0, at).c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string claimnumbered(const std::string& dir, const std::string& stem, const std::string& ext)
{
    for (int n = 1; n < 10000; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        std::string path = dir + "/" + stem + "-" + number + "." + ext;
        // O_EXCL makes the existence test and the creation one step, so two processes cannot claim
        // the same number. The empty file stays behind to hold the name for the caller.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Only a taken name is worth another number; other errors, such as a missing folder, end
        // the search.
        if (errno != EEXIST) return {};
    }
    return {};
}

} // namespace zuk
