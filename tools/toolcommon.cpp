#include "tools/toolcommon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {

bool readfile(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
    data.clear();
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    bool bad = std::ferror(fp);
    std::fclose(fp);
    if (bad) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool writefile(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    std::string dir = std::filesystem::path(path).parent_path().string();
    std::string temp = (dir.empty() ? std::string(".") : dir) + "/." +
                       std::filesystem::path(path).filename().string() + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(name.data());
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    // mkstemp makes the file private; output files get the usual mode.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0 || std::rename(name.data(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(name.data());
        return false;
    }
    return true;
}

bool makedirectory(const std::string& path, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec || !std::filesystem::is_directory(path)) {
        error = "cannot make directory " + path + (ec ? ": " + ec.message() : "");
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
    return std::filesystem::path(path).filename().string();
}

} // namespace tool
