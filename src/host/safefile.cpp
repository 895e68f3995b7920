// Safe output files: mkstemp beside the target, fsync, rename; devices,
// FIFOs and standard output written in place.
#include "host/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace zuk {

namespace {

std::string reason(const std::string& path, int err)
{
    return "cannot write " + path + ": " + std::strerror(err);
}

std::string folderof(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Syncs a folder so that a rename into it survives a crash; best effort,
// as some file systems refuse to sync a folder.
void syncfolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What has gone wrong with the stream so far, once it is flushed: 0 when
// nothing has. A failed fprintf or fwrite leaves errno at its cause.
int flushed(std::FILE* file)
{
    int err = std::ferror(file) ? (errno ? errno : EIO) : 0;
    if (std::fflush(file) != 0 && !err) err = errno;
    return err;
}

} // namespace

safefile::~safefile()
{
    discard();
}

bool safefile::open(const std::string& target, std::string& error)
{
    discard();
    path = target;
    if (target.empty()) {
        error = "cannot write an empty file name";
        return false;
    }
    if (target == "-") {
        file = stdout;
        how = mode::standardoutput;
        return true;
    }
    struct stat st;
    realpath = target;
    keepmode = -1;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = reason(target, EISDIR);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // O_NONBLOCK would make a FIFO without a reader fail at once;
            // waiting for the reader is what a shell user expects.
            int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0 || !(file = ::fdopen(fd, "wb"))) {
                error = reason(target, errno);
                if (fd >= 0) ::close(fd);
                return false;
            }
            how = mode::inplace;
            return true;
        }
        keepmode = int(st.st_mode & 07777);
        struct stat lst;
        if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            // Replace the file the link points at, not the link.
            char* resolved = ::realpath(target.c_str(), nullptr);
            if (!resolved) {
                error = reason(target, errno);
                return false;
            }
            realpath = resolved;
            std::free(resolved);
        }
    } else if (errno != ENOENT) {
        error = reason(target, errno);
        return false;
    }
    std::string name = folderof(realpath) + "/.zukXXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
        error = reason(target, errno);
        return false;
    }
    temppath = buffer.data();
    // mkstemp makes the file private; a new output gets the usual mode and
    // a replaced one keeps its own.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, keepmode >= 0 ? mode_t(keepmode) : (0666 & ~mask));
    file = ::fdopen(fd, "wb");
    if (!file) {
        error = reason(target, errno);
        ::close(fd);
        ::unlink(temppath.c_str());
        temppath.clear();
        return false;
    }
    how = mode::temporary;
    return true;
}

bool safefile::seekable() const
{
    if (!file) return false;
    if (how == mode::temporary) return true;
    return ::lseek(::fileno(file), 0, SEEK_CUR) != off_t(-1);
}

bool safefile::write(const void* data, std::size_t size)
{
    if (!file) return false;
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool safefile::commit(std::string& error)
{
    if (!file) {
        error = reason(path.empty() ? std::string("(nothing)") : path, EBADF);
        return false;
    }
    int err = flushed(file);
    if (how == mode::standardoutput) {
        file = nullptr;
        how = mode::closed;
        if (err) error = reason("standard output", err);
        return !err;
    }
    int fd = ::fileno(file);
    if (!err && ::fsync(fd) != 0 && how == mode::temporary) err = errno;
    // Devices and FIFOs may not sync; what was written has been handed on.
    if (std::fclose(file) != 0 && !err) err = errno;
    file = nullptr;
    if (how == mode::temporary) {
        if (!err && std::rename(temppath.c_str(), realpath.c_str()) != 0) err = errno;
        if (err)
            ::unlink(temppath.c_str());
        else
            syncfolder(folderof(realpath));
        temppath.clear();
    }
    how = mode::closed;
    if (err) error = reason(path, err);
    return !err;
}

bool safefile::publish(std::string& error)
{
    if (!file) {
        error = reason(path.empty() ? std::string("(nothing)") : path, EBADF);
        return false;
    }
    int err = flushed(file);
    if (!err && how == mode::temporary) {
        // No fsync: a log is put in place to be read at once, and a sync
        // on a busy disk can take longer than its reader waits.
        if (std::rename(temppath.c_str(), realpath.c_str()) != 0)
            err = errno;
        else {
            temppath.clear();
            how = mode::inplace;
        }
    }
    if (err) error = reason(path, err);
    return !err;
}

void safefile::discard()
{
    if (file && how != mode::standardoutput) std::fclose(file);
    if (how == mode::standardoutput) std::fflush(stdout);
    if (!temppath.empty()) ::unlink(temppath.c_str());
    temppath.clear();
    file = nullptr;
    how = mode::closed;
}

bool writewholefile(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    safefile out;
    if (!out.open(path, error)) return false;
    out.write(data, size);
    return out.commit(error);
}

// ------------------------------------------------------------ sets of files

safefileset::~safefileset()
{
    if (!committed) discard();
}

bool safefileset::makefolder(const std::string& folder, std::string& error)
{
    if (folder.empty()) return true;
    // Each missing component, outermost first.
    std::vector<std::string> missing;
    std::string at = folder;
    while (!at.empty() && at != "/" && at != ".") {
        struct stat st;
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = "cannot make folder " + folder + ": " + std::strerror(ENOTDIR);
                return false;
            }
            break;
        }
        missing.insert(missing.begin(), at);
        std::string up = folderof(at);
        if (up == at) break;
        at = up;
    }
    for (const std::string& f : missing) {
        if (::mkdir(f.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot make folder " + folder + ": " + std::strerror(errno);
            return false;
        }
        madefolders.push_back(f);
    }
    return true;
}

safefile* safefileset::open(const std::string& path, std::string& error)
{
    auto f = std::make_unique<safefile>();
    if (!f->open(path, error)) return nullptr;
    files.push_back(std::move(f));
    return files.back().get();
}

bool safefileset::add(const std::string& path, const void* data, std::size_t size,
                      std::string& error)
{
    safefile* f = open(path, error);
    if (!f) return false;
    if (!f->write(data, size)) {
        // Report the reason now, while errno still holds it.
        error = reason(path, errno ? errno : EIO);
        return false;
    }
    return true;
}

bool safefileset::commit(std::string& error)
{
    bool good = true;
    for (auto& f : files) {
        if (!good) {
            f->discard();
            continue;
        }
        if (!f->commit(error)) good = false;
    }
    files.clear();
    committed = good;
    if (!good) discard();
    return good;
}

void safefileset::discard()
{
    files.clear(); // each safefile removes its temporary file
    for (auto it = madefolders.rbegin(); it != madefolders.rend(); ++it)
        ::rmdir(it->c_str()); // only when empty: nothing of anyone else's goes
    madefolders.clear();
}

} // namespace zuk
