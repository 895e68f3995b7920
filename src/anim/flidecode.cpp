// The FLI chunk decoders.
#include "anim/flidecode.h"

#include <algorithm>
#include <cstring>

std::size_t flimemorysource::read(void* dst, std::size_t n)
{
    // pos never passes size, so size - pos cannot wrap; a request beyond the end gets what is
    // left, and after that 0 bytes.
    std::size_t got = std::min(n, size - pos);
    if (got) std::memcpy(dst, data + pos, got);
    pos += got;
    return got;
}

void flimemorysource::skip(std::size_t n)
{
    pos += std::min(n, size - pos);
}

namespace {

// A bounded reader over a chunk body: past the end every byte reads as 0
// and `over` is set, so a cut-short body decodes no further.
struct bodyreader {
    const uint8_t* p;
    const uint8_t* end;
    bool over = false;
    uint8_t byte()
    {
        // Only a read beyond the end sets over, not taking the last byte, so a body that ends
        // exactly on a packet still has that packet drawn.
        if (p >= end) {
            over = true;
            return 0;
        }
        return *p++;
    }
    // The next n bytes, or fewer at the end of the body.
    const uint8_t* take(std::size_t n, std::size_t& got)
    {
        got = std::min<std::size_t>(n, static_cast<std::size_t>(end - p));
        if (got < n) over = true;
        const uint8_t* at = p;
        p += got;
        return at;
    }
};

// Writes of one packet within one line: the pixels from x up to the
// line's end get them, the rest are dropped.
void putrun(uint8_t* line, int x, int n, uint8_t value)
{
    // Callers advance x by the full run length even past the edge, so x may already lie beyond the
    // line; this test keeps fliwidth - x positive below. With x = 310 and n = 20, 10 pixels are
    // written.
    if (x >= fliwidth || n <= 0) return;
    std::memset(line + x, value, static_cast<std::size_t>(std::min(n, fliwidth - x)));
}

void putcopy(uint8_t* line, int x, const uint8_t* src, std::size_t n)
{
    if (x >= fliwidth || n == 0) return;
    std::memcpy(line + x, src, std::min<std::size_t>(n, static_cast<std::size_t>(fliwidth - x)));
}

std::size_t decodecolor(flisource& in, uint8_t* palette, bool* touched)
{
    std::size_t consumed = 0;
    uint8_t head[2];
    consumed += in.read(head, 2);
    if (consumed < 2) return consumed;
    unsigned packets = fliword(head);
    unsigned index = 0;
    for (unsigned i = 0; i < packets; ++i) {
        std::size_t got = in.read(head, 2);
        consumed += got;
        if (got < 2) break;
        // The skip counts from the entry after the previous packet's last: skip 2 with count 3
        // sets entries 2..4, and a following skip of 1 starts at 6.
        index += head[0];
        // A count byte of 0 stands for 256 entries, which fill the 768 bytes of rgb exactly.
        unsigned count = head[1] ? head[1] : 256;
        uint8_t rgb[768];
        got = in.read(rgb, 3 * count);
        consumed += got;
        for (unsigned k = 0; k < got / 3; ++k, ++index) {
            if (index < 256) {
                std::memcpy(palette + 3 * index, rgb + 3 * k, 3);
                touched[index] = true;
            }
        }
        if (got < 3 * count) break;
    }
    return consumed;
}

} // namespace

void flidecodebrun(const uint8_t* body, std::size_t size, uint8_t* frame)
{
    bodyreader r{body, body + size};
    for (int y = 0; y < fliheight && !r.over; ++y) {
        uint8_t* line = frame + y * fliwidth;
        int packets = r.byte();
        int x = 0;
        for (int i = 0; i < packets && !r.over; ++i) {
            int n = r.byte();
            if (r.over) break;
            // Below 128 one byte is repeated, otherwise 256 - n bytes are copied, the reverse of
            // flidecodelc: 5 then 7 gives five pixels of 7, while 253 copies three bytes.
            if (n < 128) {
                uint8_t value = r.byte();
                if (r.over) break;
                putrun(line, x, n, value);
                x += n;
            } else {
                std::size_t got;
                const uint8_t* src = r.take(static_cast<std::size_t>(256 - n), got);
                putcopy(line, x, src, got);
                x += 256 - n;
            }
        }
    }
}

void flidecodelc(const uint8_t* body, std::size_t size, uint8_t* frame, int& first, int& last)
{
    bodyreader r{body, body + size};
    int start = r.byte();
    start |= r.byte() << 8;
    int count = r.byte();
    count |= r.byte() << 8;
    // The band starts out empty, so a body too short for its two leading words reports no changed
    // lines.
    first = 0;
    last = -1;
    if (r.over) return;
    for (int j = 0; j < count && !r.over; ++j) {
        int y = start + j;
        // Lines below the frame are read and dropped.
        uint8_t* line = y < fliheight ? frame + y * fliwidth : nullptr;
        int packets = r.byte();
        int x = 0;
        for (int i = 0; i < packets && !r.over; ++i) {
            // Skipped pixels keep what the frame held before, so the caller has to carry the same
            // frame from chunk to chunk.
            x += r.byte();
            int n = r.byte();
            if (r.over) break;
            if (n < 128) {
                std::size_t got;
                const uint8_t* src = r.take(static_cast<std::size_t>(n), got);
                if (line) putcopy(line, x, src, got);
                x += n;
            } else {
                uint8_t value = r.byte();
                if (r.over) break;
                if (line) putrun(line, x, 256 - n, value);
                x += 256 - n;
            }
        }
    }
    // The band the chunk names, inside the frame.
    if (count > 0 && start < fliheight) {
        // The band comes from the leading words even when the body ended early: start 190 with
        // count 20 gives 190..199.
        first = start;
        last = std::min(start + count - 1, fliheight - 1);
    }
}

flichunkresult flidecodechunk(flisource& in, uint32_t size, uint16_t type, uint8_t* frame,
                              uint8_t* palette, const fliallocator& alloc)
{
    flichunkresult result;
    // A size smaller than the 6-byte header gives an empty body instead of wrapping to a huge one.
    uint32_t body = size >= 6 ? size - 6 : 0;
    switch (type) {
    case flicolor:
        result.colours = true;
        result.consumed = decodecolor(in, palette, result.touched);
        break;
    case flilc:
    case flibrun: {
        uint8_t* buffer = body ? static_cast<uint8_t*>(alloc.allocate(body)) : nullptr;
        if (body && !buffer) {
            in.skip(body);
            // Counting the whole body as consumed lets the pad test below leave the source at the
            // next chunk.
            result.consumed = body;
            break;
        }
        // An empty body leaves buffer null and got 0, and the decoders then stop at their first
        // byte without touching the frame.
        std::size_t got = body ? in.read(buffer, body) : 0;
        result.consumed = got;
        if (type == flilc) {
            flidecodelc(buffer, got, frame, result.first, result.last);
        } else {
            flidecodebrun(buffer, got, frame);
            result.first = 0;
            result.last = fliheight - 1;
        }
        if (buffer) alloc.release(buffer);
        break;
    }
    case fliblack:
        std::memset(frame, 0, fliframesize);
        result.first = 0;
        result.last = fliheight - 1;
        break;
    case flicopy:
        result.consumed = in.read(frame, fliframesize);
        result.first = 0;
        result.last = fliheight - 1;
        break;
    default:
        in.skip(body);
        result.consumed = body;
        break;
    }
    // Chunk bodies are padded to an even length: after 7 bytes one more must be passed, or the
    // next chunk header would be read one byte early.
    if (result.consumed & 1) {
        uint8_t pad;
        in.read(&pad, 1);
    }
    return result;
}
