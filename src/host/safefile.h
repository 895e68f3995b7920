// Output files written safely: every file that zuk or zuktool writes goes
// through here, so that a failed or interrupted write never leaves half a
// file under the target's name and never follows a link planted beside it.
//
// How a target is written:
// - "-" is standard output (only where the output is one stream);
// - a target that exists and is not a regular file (a device, a FIFO, a
//   terminal; also a link to one, such as /dev/stdout) is written in place,
//   without a temporary file or a rename: replacing a device node with a
//   regular file would break the system, and a FIFO's reader would never
//   see the data;
// - anything else is written into a temporary file made with mkstemp in the
//   target's own directory (so the rename stays on one file system), synced
//   with fsync and renamed over the target only when everything went well.
//   A link to a regular file is followed, so the file it points at is
//   replaced and the link stays. The temporary name is short, so targets
//   with names up to the system's limit (NAME_MAX) work.
// Error messages name the target and the reason (strerror), once.
//
// API, for one whole buffer:
//
//     std::string error;
//     if (!writewholefile(path, data, size, error)) report(error);
//
// for a stream (any FILE* call works on stream() until commit):
//
//     safefile out;
//     if (!out.open(path, error)) ...;
//     std::fprintf(out.stream(), ...);      // or fwrite, png_init_io, ...
//     if (!out.commit(error)) ...;          // flush, fsync, rename
//     // an object destroyed or discard()ed without commit removes its
//     // temporary file and leaves the target as it was
//
// A growing log calls out.publish(error) at each point where what it holds
// is complete, so that readers see it before the program ends.
//
// and for a set of files that must appear together or not at all (a folder
// of pictures), safefileset: add() each file, then commit() them all; on
// failure, or when destroyed uncommitted, it removes every temporary file
// and the folders that makefolder() created.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zuk {

// One output file, written into a temporary file and put in place by
// commit() as host/safefile.h describes; destroyed uncommitted, it leaves
// the target as it was. Not copyable.
class safefile {
  public:
    safefile() = default;
    safefile(const safefile&) = delete;
    safefile& operator=(const safefile&) = delete;
    ~safefile();

    // Opens `path` for writing as described above. On failure `error` says
    // "cannot write PATH: reason" and nothing was created.
    bool open(const std::string& path, std::string& error);

    // The stream to write to; nullptr when not open.
    FILE* stream() const { return file; }
    // False for standard output and targets written in place that cannot
    // seek (pipes, FIFOs, terminals): a header cannot be patched later.
    bool seekable() const;
    // Writes bytes; false after a failed write (commit then fails too).
    bool write(const void* data, std::size_t size);

    // Flushes, syncs and puts the file in place. Returns false, with the
    // reason in `error`, after any failed write on the way; the target is
    // then left as it was (for files written in place, as far as written).
    bool commit(std::string& error);
    // Drops what was written: the temporary file is removed.
    void discard();
    // For a log that grows while the program runs (the play trace): puts
    // what has been written in place now and keeps writing there, so the
    // file can be read while the program goes on. commit() then only
    // flushes and closes it, and discard() leaves it.
    bool publish(std::string& error);

    bool isopen() const { return file != nullptr; }
    const std::string& target() const { return path; }

    // The two halves of commit(), for a set: finish() flushes, syncs and
    // closes the temporary file (every write error shows here); place()
    // renames it over the target. `created` says the target did not exist
    // before, so that taking it back is removing it.
    bool finish(std::string& error);
    bool place(std::string& error, bool& created);
    const std::string& placed() const { return realpath; }

  private:
    enum class mode { closed, temporary, inplace, standardoutput };
    std::string path;     // as the caller named it, for messages
    std::string realpath; // the file replaced at commit
    std::string temppath; // the temporary file beside it
    FILE* file = nullptr;
    mode how = mode::closed;
    int keepmode = -1;     // an existing target's permission bits
    bool finished = false; // finish() done: the file is closed, not yet renamed
};

// Writes a whole buffer to `path` through a safefile.
bool writewholefile(const std::string& path, const void* data, std::size_t size,
                    std::string& error);

// Every temporary file a safefile holds, and every folder a safefileset
// made, is noted where a signal handler can find it: removetemporaries()
// removes them all, with unlink and rmdir alone (async-signal-safe), so
// that a program ended by a signal leaves nothing of a write behind.
void removetemporaries();
// Handlers for SIGINT, SIGTERM and SIGHUP that remove the temporaries and
// then end the program by the signal, as its default action would (for a
// program with no orderly end of its own, such as zuktool).
void removetemporariesonsignals();

// The largest input a program reads whole: far above any of the game's
// data, so that an endless input (/dev/zero) stops with a message instead
// of filling the memory.
inline constexpr std::size_t inputlimit = std::size_t(64) << 20;

// Reads the whole of `path`, which must be a regular file (a FIFO or a
// device would block or never end: they are refused before they are
// opened for reading) of at most `limit` bytes. On failure `error` says
// why: the system's reason, "not a regular file (a FIFO)" or "larger
// than 64 MiB".
bool readwholefile(const std::string& path, std::string& text, std::string& error,
                   std::size_t limit = inputlimit);

// Files that appear together or not at all: each add()ed or open()ed into
// its temporary file, then all put in place by commit(); destroyed
// uncommitted, it removes them and the folders it made. Not copyable.
class safefileset {
  public:
    safefileset() = default;
    safefileset(const safefileset&) = delete;
    safefileset& operator=(const safefileset&) = delete;
    ~safefileset();

    // Creates `folder` and its missing parents; the ones it created are
    // removed again if the set is not committed.
    bool makefolder(const std::string& folder, std::string& error);
    // Writes one file of the set into its temporary file.
    bool add(const std::string& path, const void* data, std::size_t size, std::string& error);
    // Opens one file of the set for streaming; write to it, then leave it
    // open: commit() finishes it with the others.
    safefile* open(const std::string& path, std::string& error);
    // Puts every file in place: all of them are written out and synced
    // first, and only then renamed, so that a failure (a full disk) leaves
    // none of them, and a rename that fails takes back the new files
    // renamed before it.
    bool commit(std::string& error);
    // Removes every temporary file and the folders made.
    void discard();

  private:
    std::vector<std::unique_ptr<safefile>> files;
    std::vector<std::string> madefolders; // parents first
    bool committed = false;
};

} // namespace zuk
