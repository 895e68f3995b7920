// The bytes an open resource stream would read from where it stands to the
// end of its file, for the format codecs that work on bytes. A loader of the
// library reads on past its own entry when the entry's size lies, exactly as
// reading the stream would; the file is mapped, not read, so a loader that
// needs a few bytes of a large library touches only those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace zuk {

class streambytes {
  public:
    explicit streambytes(FILE* fp);
    ~streambytes();
    streambytes(const streambytes&) = delete;
    streambytes& operator=(const streambytes&) = delete;

    const uint8_t* data() const { return start; }
    std::size_t size() const { return length; }

  private:
    void* mapping = nullptr;
    std::size_t mapped = 0;
    std::vector<uint8_t> copy; // a stream that cannot be mapped, read whole
    const uint8_t* start = nullptr;
    std::size_t length = 0;
};

} // namespace zuk
