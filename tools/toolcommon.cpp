/*
 * Reads whole input files into memory under a size limit, passes output to writewholefile, and
 * checks or escapes names taken from files. The functions that can fail return false and leave the
 * reason in a string the caller owns; a command hands that string to fail() and returns its result
 * as the exit code. The functions share no state, so they can be called in any order.
 */
#include "tools/toolcommon.h"

#include "host/safefile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace zuk;

namespace tool {

bool readfile(const std::string& path, std::vector<uint8_t>& data, std::string& error,
              std::size_t limit)
{
    data.clear();
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) {
        // Checked before the insert, so data never grows past limit; a file of exactly limit bytes
        // still passes.
        if (data.size() + n > limit) {
            std::fclose(fp);
            data.clear();
            error = path + " is larger than " + std::to_string(limit >> 20) +
                    " MiB, more than zuktool reads";
            return false;
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    // Saved before fclose, which may overwrite errno. fread returns 0 both at the end of the file
    // and on an error, and only ferror tells them apart.
    int err = errno;
    bool bad = std::ferror(fp);
    std::fclose(fp);
    if (bad) {
        error = "cannot read " + path + ": " + std::strerror(err);
        return false;
    }
    return true;
}

bool writefile(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    return writewholefile(path, data, size, error);
}

bool makedirectory(const std::string& path, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The result of create_directories is no test: it is also false when the directory already
    // exists.
    if (ec || !std::filesystem::is_directory(path)) {
        error = "cannot make directory " + path + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

std::string printable(const std::string& name)
{
    std::string out;
    // Unsigned, so that byte 0xE9 compares as 233 and prints as \xE9, not as a sign-extended
    // negative number.
    for (unsigned char c : name) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool plainfilename(const std::string& name, std::string& why)
{
    if (name.empty()) {
        why = "it is empty";
        return false;
    }
    if (name == "." || name == "..") {
        why = "it names a folder";
        return false;
    }
    for (unsigned char c : name) {
        if (c == '/' || c == '\\') {
            why = "it holds a path separator";
            return false;
        }
        if (c < 0x20 || c >= 0x7F) {
            why = "it holds a control or non-ASCII byte";
            return false;
        }
    }
    // Also refuses a harmless-looking "a..b", not just a whole name of "..".
    if (name.find("..") != std::string::npos) {
        why = "it holds \"..\"";
        return false;
    }
    return true;
}

int fail(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "zuktool %s: %s\n", command.c_str(), message.c_str());
    return failed;
}

void warn(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "zuktool %s: warning: %s\n", command.c_str(), message.c_str());
}

std::string basename(const std::string& path)
{
    // A path ending in a slash gives an empty name.
    return std::filesystem::path(path).filename().string();
}

} // namespace tool
