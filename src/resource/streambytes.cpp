/*
 * Maps the stream's file and points the view at its current position, or, failing that, drains the
 * stream into a vector.
 */
#include "resource/inside/streambytes.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace zuk {

namespace {

// Something to point at for an empty view.
const uint8_t nothing = 0;

} // namespace

streambytes::streambytes(FILE* fp) : start(&nothing)
{
    long at = std::ftell(fp);
    struct stat st;
    if (at >= 0 && fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode)) {
        std::size_t filesize = std::size_t(st.st_size);
        if (std::size_t(at) >= filesize) return;
        // Mapped from 0 because mmap offsets must be page-aligned; position 100 of 1000 bytes
        // leaves a view of 900.
        void* p = mmap(nullptr, filesize, PROT_READ, MAP_PRIVATE, fileno(fp), 0);
        if (p != MAP_FAILED) {
            mapping = p;
            mapped = filesize;
            start = static_cast<const uint8_t*>(p) + at;
            length = filesize - std::size_t(at);
            return;
        }
    }
    uint8_t chunk[16384];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0)
        copy.insert(copy.end(), chunk, chunk + n);
    if (!copy.empty()) {
        // Taken after the last insert, since growth moves the storage.
        start = copy.data();
        length = copy.size();
    }
}

streambytes::~streambytes()
{
    // The mapping outlasts fclose, so callers may close the stream first.
    if (mapping) munmap(mapping, mapped);
}

} // namespace zuk
