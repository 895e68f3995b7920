// Creative Voice File data blocks.
#include "sound/vocfile.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts a chain of Creative Voice File blocks to 16-bit samples grouped in segments of one rate
// and channel count, and writes 8-bit mono sound back as such a file. The decoder walks the blocks
// by offset, and each sound or silence block goes through one accumulator that holds the output
// and the sample limit. Finite repeats are unrolled by moving the offset back, while an endless
// one is recorded as the segment where it begins. Segments left empty are removed at the end, so
// the loop index is translated only then.
uint32_t get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t get24(const uint8_t* p) { return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16); }
uint32_t get32(const uint8_t* p) { return get24(p) | (uint32_t(p[3]) << 24); }

// Undoes the inversion of the even bits, then expands segment and mantissa; a set top bit means
// positive. Byte D5h becomes 80h, segment 0, and gives the smallest positive step, 8.
int16_t alaw(uint8_t v)
{
    v ^= 0x55;
    int seg = (v >> 4) & 7;
    int t = (v & 0x0F) << 4;
    t = seg == 0 ? t + 8 : (t + 0x108) << (seg - 1);
    return static_cast<int16_t>((v & 0x80) ? t : -t);
}

// The bias 84h is added before the shift and taken off after it, so FFh decodes to exactly 0 and
// 00h to 132 - 32256 = -32124.
int16_t mulaw(uint8_t v)
{
    v = ~v;
    int t = (((v & 0x0F) << 3) + 0x84) << ((v >> 4) & 7);
    return static_cast<int16_t>((v & 0x80) ? 0x84 - t : t - 0x84);
}

enum codec { pcm8, pcm16, alawcodec, mulawcodec, unsupported };

struct format {
    uint32_t rate = 0;
    int channels = 1;
    codec kind = unsupported;
};

// Keeps total at or below maxsamples, so that maxsamples - total cannot wrap. The count is of
// single samples: a stereo frame takes two.
struct decoder {
    vocsound out;
    size_t total = 0;
    size_t maxsamples;

    // Consecutive blocks of the same format share a segment. The markers pushed with rate 0 match
    // no sound, since rate 0 is turned away before this call, so sound after a marker opens a new
    // segment.
    vocsegment& segmentfor(uint32_t rate, int channels)
    {
        if (out.segments.empty() || out.segments.back().rate != rate ||
            out.segments.back().channels != channels)
            out.segments.push_back({rate, channels, {}});
        return out.segments.back();
    }

    bool full() const { return total >= maxsamples; }

    void addsound(const format& f, const uint8_t* p, size_t n)
    {
        // This must come before the remainder below: a type-9 block may declare 0 channels, and it
        // arrives here marked unsupported.
        if (f.kind == unsupported || f.rate == 0) return;
        vocsegment& s = segmentfor(f.rate, f.channels);
        size_t count = f.kind == pcm16 ? n / 2 : n;
        count -= count % f.channels;  // a stray half frame at the end is dropped
        count = std::min(count, maxsamples - total);
        for (size_t i = 0; i < count; i++) {
            switch (f.kind) {
            // Unsigned bytes centre on 80h: 80h gives 0, FFh gives 7F00h and 00h gives -32768.
            case pcm8: s.samples.push_back(static_cast<int16_t>((p[i] ^ 0x80) << 8)); break;
            case pcm16: s.samples.push_back(static_cast<int16_t>(get16(p + 2 * i))); break;
            case alawcodec: s.samples.push_back(alaw(p[i])); break;
            case mulawcodec: s.samples.push_back(mulaw(p[i])); break;
            case unsupported: break;
            }
        }
        total += count;
    }

    void addsilence(uint32_t rate, size_t count)
    {
        if (rate == 0) return;
        vocsegment& s = segmentfor(rate, 1);
        count = std::min(count, maxsamples - total);
        s.samples.insert(s.samples.end(), count, 0);
        total += count;
    }
};

// The divisor runs from 256 down to 1, so it is not zero for a one-byte constant; 131 gives
// 1000000 / 125 = 8000 Hz.
uint32_t tcrate(uint32_t tc) { return 1000000 / (256 - tc); }

}  // namespace

vocsound vocdecode(const uint8_t* blocks, size_t size, size_t maxsamples)
{
    decoder d;
    d.maxsamples = maxsamples;
    format last;          // what a continuation block continues
    bool extended = false;  // a type-8 block waits for its type-1 block
    format extformat;
    size_t loopstart = 0;  // offset of the block after the repeat start
    size_t loopsegments = 0;
    uint32_t loopsleft = 0;
    bool inloop = false;

    size_t pos = 0;
    while (pos < size && !d.full()) {
        uint8_t type = blocks[pos];
        // The terminator is a lone byte without a length, so it is tested before four header bytes
        // are demanded.
        if (type == 0) break;
        if (size - pos < 4) {
            d.out.truncated = true;
            break;
        }
        uint32_t len = get24(blocks + pos + 1);
        const uint8_t* p = blocks + pos + 4;
        // The check above keeps size - pos - 4 from wrapping. A block that runs past the data is
        // dropped whole, and what was decoded before it is kept.
        if (len > size - pos - 4) {
            d.out.truncated = true;
            break;
        }
        size_t next = pos + 4 + len;
        switch (type) {
        case 1:
            if (len >= 2) {
                format f;
                f.rate = tcrate(p[0]);
                f.kind = p[1] == 0 ? pcm8 : unsupported;
                // The type-8 format replaces this block's own rate and codec, for one block only.
                if (extended) f = extformat;
                extended = false;
                last = f;
                d.addsound(f, p + 2, len - 2);
            }
            break;
        // Before any sound block, last is still unsupported and the data is skipped.
        case 2: d.addsound(last, p, len); break;
        case 3:
            if (len >= 3) d.addsilence(tcrate(p[2]), get16(p) + 1);
            break;
        case 6:
            if (len >= 2) {
                inloop = true;
                // The count is of extra passes: 2 plays the body three times. A second repeat
                // start replaces the first, as only one loop is tracked.
                loopsleft = get16(p);
                loopstart = next;
                // The body starts a segment of its own, so that an endless
                // loop's start is a segment boundary.
                d.out.segments.push_back({0, 1, {}});
                loopsegments = d.out.segments.size() - 1;
            }
            break;
        case 7:
            if (inloop) {
                if (loopsleft == 0xFFFF) {
                    // Endless: what follows is never reached. A loop with
                    // sound in it repeats; an empty one is just passed.
                    bool sound = false;
                    for (size_t i = loopsegments; i < d.out.segments.size(); i++)
                        sound |= !d.out.segments[i].samples.empty();
                    if (sound) {
                        d.out.loopsegment = loopsegments;
                        next = size;
                    }
                    inloop = false;
                } else if (loopsleft > 0) {
                    loopsleft--;
                    // Each pass of the body starts its own segment so that
                    // the loop points stay at segment boundaries.
                    d.out.segments.push_back({0, 1, {}});
                    next = loopstart;
                } else {
                    inloop = false;
                }
            }
            break;
        case 8:
            if (len >= 4) {
                uint32_t tc = get16(p);
                int channels = p[3] ? 2 : 1;
                extformat.channels = channels;
                // The constant covers both channels: with 65536 - tc = 8000, stereo gives 32000 /
                // 2 = 16000 Hz.
                extformat.rate = 256000000u / (65536 - tc) / channels;
                extformat.kind = p[2] == 0 ? pcm8 : unsupported;
                extended = true;
            }
            break;
        case 9:
            if (len >= 12) {
                format f;
                f.rate = get32(p);
                int bits = p[4];
                f.channels = p[5];
                switch (get16(p + 6)) {
                case 0: f.kind = bits == 8 ? pcm8 : unsupported; break;
                case 4: f.kind = bits == 16 ? pcm16 : unsupported; break;
                case 6: f.kind = alawcodec; break;
                case 7: f.kind = mulawcodec; break;
                default: f.kind = unsupported; break;
                }
                if (f.channels < 1 || f.channels > 2 || f.rate == 0 || f.rate > 1000000) f.kind = unsupported;
                last = f;
                d.addsound(f, p + 12, len - 12);
            }
            break;
        default: break;  // 4 marker, 5 text, and the unknown ones
        }
        pos = next;
    }
    // Drop the empty segments that loop passes may have left.
    std::vector<vocsegment> kept;
    size_t loop = SIZE_MAX;
    for (size_t i = 0; i < d.out.segments.size(); i++) {
        // Noted before the push, so an empty marker maps to the next segment kept.
        if (i == d.out.loopsegment) loop = kept.size();
        if (!d.out.segments[i].samples.empty()) kept.push_back(std::move(d.out.segments[i]));
    }
    d.out.segments = std::move(kept);
    d.out.loopsegment = loop < d.out.segments.size() ? loop : SIZE_MAX;
    return d.out;
}

std::vector<uint8_t> vocheader()
{
    const char sig[] = "Creative Voice File\x1A";
    std::vector<uint8_t> h(sig, sig + 20);
    uint16_t version = 0x010A;
    // For 010Ah this is FEF5h + 1234h, cut to 1129h.
    uint16_t check = static_cast<uint16_t>(~version + 0x1234);
    for (uint16_t w : {uint16_t(26), version, check}) {
        h.push_back(w & 0xFF);
        h.push_back(w >> 8);
    }
    return h;
}

std::vector<uint8_t> vocencode(const std::vector<uint8_t>& pcm8, uint32_t rate)
{
    // The time constant is one byte: rates from 3,906 to 1,000,000 / 1 Hz
    // (the cards played up to 44 kHz mono).
    long tc = std::lround(256.0 - 1000000.0 / std::max<uint32_t>(rate, 1));
    tc = std::clamp(tc, 0L, 255L);
    std::vector<uint8_t> f = vocheader();
    // The 24-bit block length also counts the rate and codec bytes.
    constexpr size_t piece = 0xFFFFFF - 2;
    size_t pos = 0;
    // The body runs once even for empty input, giving a block of length 2 with no samples.
    do {
        size_t n = std::min(piece, pcm8.size() - pos);
        uint32_t len = static_cast<uint32_t>(n + 2);
        f.push_back(1);
        f.push_back(len & 0xFF);
        f.push_back((len >> 8) & 0xFF);
        f.push_back(len >> 16);
        f.push_back(static_cast<uint8_t>(tc));
        f.push_back(0);
        f.insert(f.end(), pcm8.begin() + static_cast<long>(pos), pcm8.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < pcm8.size());
    f.push_back(0);
    return f;
}
