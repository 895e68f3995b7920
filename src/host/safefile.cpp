// Safe output files: mkstemp beside the target, fsync, rename; devices,
// FIFOs and standard output written in place.
#include "host/safefile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace zuk {

namespace {

// The registry of temporary files and made folders, for removetemporaries()
// in a signal handler: fixed tables of pointers to their names, each set
// and cleared with one atomic step, so a handler that interrupts the
// program in the middle of a change still reads a whole name or none. A
// set of more files than slots writes on, and a signal then leaves the
// ones past the table behind.
constexpr std::size_t registryslots = 8192;
std::atomic<char*> temporaries[registryslots];
std::atomic<char*> notedfolders[registryslots];

void note(std::atomic<char*>* table, const std::string& name)
{
    char* copy = ::strdup(name.c_str());
    if (!copy) return;
    for (std::size_t i = 0; i < registryslots; i++) {
        char* none = nullptr;
        if (table[i].compare_exchange_strong(none, copy)) return;
    }
    std::free(copy);
}

void forget(std::atomic<char*>* table, const std::string& name)
{
    for (std::size_t i = 0; i < registryslots; i++) {
        char* at = table[i].load();
        if (at && std::strcmp(at, name.c_str()) == 0 &&
            table[i].compare_exchange_strong(at, nullptr)) {
            std::free(at);
            return;
        }
    }
}

// Holds the stop signals off while a name and the registry disagree (a
// temporary made and not yet noted, a file renamed and its temporary not
// yet forgotten), so that a handler never misses a file.
class holdstops {
  public:
    holdstops()
    {
        sigset_t stops;
        sigemptyset(&stops);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops, sig);
        pthread_sigmask(SIG_BLOCK, &stops, &saved);
    }
    ~holdstops() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
    holdstops(const holdstops&) = delete;
    holdstops& operator=(const holdstops&) = delete;

  private:
    sigset_t saved;
};

extern "C" void removeandend(int sig)
{
    removetemporaries();
    // The default action, so that the parent sees the signal as the cause.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    ::raise(sig);
}

std::string filekind(mode_t mode)
{
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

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
    } else {
        // A link to a file that is not there yet (a dangling link) is
        // followed as the shell's '>' follows it: the file it names is
        // made, and the link stays.
        std::string at = target;
        for (int hops = 0;; hops++) {
            struct stat lst;
            if (::lstat(at.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) break;
            if (hops == 40) {
                error = reason(target, ELOOP);
                return false;
            }
            std::vector<char> to(PATH_MAX + 1);
            ssize_t n = ::readlink(at.c_str(), to.data(), PATH_MAX);
            if (n <= 0) break;
            std::string next(to.data(), std::size_t(n));
            at = next[0] == '/' ? next : folderof(at) + "/" + next;
        }
        realpath = at;
    }
    std::string name = folderof(realpath) + "/.zukXXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    int fd;
    {
        holdstops hold;
        fd = ::mkostemp(buffer.data(), O_CLOEXEC);
        if (fd >= 0) note(temporaries, buffer.data());
    }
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
        forget(temporaries, temppath);
        temppath.clear();
        return false;
    }
    how = mode::temporary;
    finished = false;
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

bool safefile::finish(std::string& error)
{
    if (how != mode::temporary || finished) return true;
    if (!file) {
        error = reason(path, EBADF);
        return false;
    }
    int err = flushed(file);
    if (!err && ::fsync(::fileno(file)) != 0) err = errno;
    if (std::fclose(file) != 0 && !err) err = errno;
    file = nullptr;
    finished = true;
    if (err) {
        error = reason(path, err);
        discard();
        return false;
    }
    return true;
}

bool safefile::place(std::string& error, bool& created)
{
    created = false;
    if (how != mode::temporary) return commit(error);
    if (!finish(error)) return false;
    created = keepmode < 0;
    {
        // A new file of a set stays a temporary, for a signal, until the
        // whole set is in place (safefileset::commit forgets it then).
        holdstops hold;
        if (std::rename(temppath.c_str(), realpath.c_str()) != 0) {
            error = reason(path, errno);
            discard();
            return false;
        }
        if (created) note(temporaries, realpath);
        forget(temporaries, temppath);
    }
    syncfolder(folderof(realpath));
    temppath.clear();
    how = mode::closed;
    finished = false;
    return true;
}

bool safefile::commit(std::string& error)
{
    if (how == mode::temporary && finished) {
        bool created;
        bool placed = place(error, created);
        if (placed && created) forget(temporaries, realpath); // one file: in place is done
        return placed;
    }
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
        {
            holdstops hold;
            if (!err && std::rename(temppath.c_str(), realpath.c_str()) != 0) err = errno;
            if (err) ::unlink(temppath.c_str());
            forget(temporaries, temppath);
        }
        if (!err) syncfolder(folderof(realpath));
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
        holdstops hold;
        if (std::rename(temppath.c_str(), realpath.c_str()) != 0)
            err = errno;
        else {
            forget(temporaries, temppath);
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
    if (!temppath.empty()) {
        ::unlink(temppath.c_str());
        forget(temporaries, temppath);
    }
    temppath.clear();
    file = nullptr;
    how = mode::closed;
    finished = false;
}

void removetemporaries()
{
    for (auto& slot : temporaries)
        if (char* name = slot.load()) ::unlink(name);
    // Inner folders before the ones around them: made parents first, they
    // sit in the table in that order, and a second pass takes what an
    // out-of-order slot left.
    for (int pass = 0; pass < 2; pass++)
        for (std::size_t i = registryslots; i-- > 0;)
            if (char* name = notedfolders[i].load()) ::rmdir(name);
}

void removetemporariesonsignals()
{
    struct sigaction sa = {};
    sa.sa_handler = removeandend;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&sa.sa_mask, sig);
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

bool readwholefile(const std::string& path, std::string& text, std::string& error,
                   std::size_t limit)
{
    text.clear();
    // Looked at before it is opened: opening a FIFO for reading waits for
    // a writer, and reading a device may never end.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    auto refused = [&](const struct stat& what) {
        if (S_ISDIR(what.st_mode))
            error = std::strerror(EISDIR);
        else if (!S_ISREG(what.st_mode))
            error = "not a regular file (" + filekind(what.st_mode) + ")";
        else if (std::size_t(what.st_size) > limit)
            error = "larger than " + std::to_string(limit >> 20) + " MiB";
        else
            return false;
        return true;
    };
    if (refused(st)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The same file, unless it was swapped since.
    if (::fstat(fd, &st) != 0 || refused(st)) {
        if (error.empty()) error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    text.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            // At the size the file had: one more read tells whether it
            // grew while it was read (then on, up to the limit), without
            // growing the buffer, and a copy of it, for nothing.
            if (got > limit) break;
            char more[65536];
            ssize_t n = ::read(fd, more, std::min(sizeof more, limit + 1 - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) {
                    error = std::strerror(errno);
                    ::close(fd);
                    text.clear();
                    return false;
                }
                break;
            }
            text.append(more, std::size_t(n));
            got += std::size_t(n);
            continue;
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            text.clear();
            return false;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    text.resize(got);
    if (got > limit) {
        text.clear();
        error = "larger than " + std::to_string(limit >> 20) + " MiB";
        return false;
    }
    return true;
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
        note(notedfolders, f);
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
    // Every file written out first: a full disk shows here, before any of
    // them is in place.
    bool good = true;
    for (auto& f : files)
        if (!f->finish(error)) {
            good = false;
            break;
        }
    // Then the renames; one that fails takes back the new files renamed
    // before it (a file that was replaced cannot be had back).
    std::vector<std::string> created;
    for (auto& f : files) {
        if (!good) break;
        bool isnew = false;
        if (!f->place(error, isnew))
            good = false;
        else if (isnew)
            created.push_back(f->placed());
    }
    for (const std::string& name : created) {
        if (!good) ::unlink(name.c_str());
        forget(temporaries, name);
    }
    files.clear();
    committed = good;
    if (good) {
        for (const std::string& f : madefolders)
            forget(notedfolders, f);
        madefolders.clear();
    } else {
        discard();
    }
    return good;
}

void safefileset::discard()
{
    files.clear(); // each safefile removes its temporary file
    for (auto it = madefolders.rbegin(); it != madefolders.rend(); ++it) {
        ::rmdir(it->c_str()); // only when empty: nothing of anyone else's goes
        forget(notedfolders, *it);
    }
    madefolders.clear();
}

} // namespace zuk
