// Creative Voice File data blocks.
#include "formats/vocfile.h"

#include "formats/bytes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zuk {

namespace {

int16_t alaw(uint8_t v)
{
    v ^= 0x55;
    int seg = (v >> 4) & 7;
    int t = (v & 0x0F) << 4;
    t = seg == 0 ? t + 8 : (t + 0x108) << (seg - 1);
    return static_cast<int16_t>((v & 0x80) ? t : -t);
}

int16_t mulaw(uint8_t v)
{
    v = ~v;
    int t = (((v & 0x0F) << 3) + 0x84) << ((v >> 4) & 7);
    return static_cast<int16_t>((v & 0x80) ? 0x84 - t : t - 0x84);
}

enum codec { pcm8, pcm16, alawcodec, mulawcodec, adpcm4, adpcm3, adpcm2, unsupported };

// Creative's ADPCM: each code moves an 8-bit reference sample by a step
// from the table, chosen by the code and the current scale, and adjusts the
// scale. The first byte of a sound block is the starting reference; a
// continuation block goes on from where the block before it ended.
struct adpcmtables {
    int bits; // per code
    std::vector<int> step;
    std::vector<int> adjust;
};

const adpcmtables& adpcmfor(codec c)
{
    static const adpcmtables four{
        4,
        {0, 1,  2,  3,  4,  5,  6,  7,  0,  -1,  -2,  -3,  -4,  -5,  -6,  -7,
         1, 3,  5,  7,  9,  11, 13, 15, -1, -3,  -5,  -7,  -9,  -11, -13, -15,
         2, 6,  10, 14, 18, 22, 26, 30, -2, -6,  -10, -14, -18, -22, -26, -30,
         4, 12, 20, 28, 36, 44, 52, 60, -4, -12, -20, -28, -36, -44, -52, -60},
        {0,  0,  0,   0,  0,   16, 16, 16, 0,  0,  0,   0, 0,   16, 16, 16, 240, 0,  0,   0, 0, 16,
         16, 16, 240, 0,  0,   0,  0,  16, 16, 16, 240, 0, 0,   0,  0,  16, 16,  16, 240, 0, 0, 0,
         0,  16, 16,  16, 240, 0,  0,  0,  0,  0,  0,   0, 240, 0,  0,  0,  0,   0,  0,   0}};
    static const adpcmtables three{
        3,
        {0,  1,  2,   3,   0, -1, -2, -3, 1,  3,   5,   7,   -1, -3, -5, -7, 2,  6,   10,  14,
         -2, -6, -10, -14, 4, 12, 20, 28, -4, -12, -20, -28, 5,  15, 25, 35, -5, -15, -25, -35},
        {0,   0, 0, 8, 0,   0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 8,
         248, 0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 0, 248, 0, 0, 0}};
    static const adpcmtables two{
        2,
        {0, 1, 0, -1, 1, 3, -1, -3, 2, 6, -2, -6, 4, 12, -4, -12, 8, 24, -8, -24, 16, 48, -16, -48},
        {0,   4, 0,   4, 252, 4, 252, 4, 252, 4, 252, 4,
         252, 4, 252, 4, 252, 4, 252, 4, 252, 0, 252, 0}};
    return c == adpcm4 ? four : c == adpcm3 ? three : two;
}

codec adpcmpacking(int packing)
{
    switch (packing) {
    case 0:
        return pcm8;
    case 1:
        return adpcm4;
    case 2:
        return adpcm3;
    case 3:
        return adpcm2;
    default:
        return unsupported;
    }
}

struct format {
    uint32_t rate = 0;
    int channels = 1;
    codec kind = unsupported;
};

struct decoder {
    vocsound out;
    // ADPCM state, carried on through continuation blocks.
    bool adpcmstarted = false;
    int reference = 0;
    int scale = 0;
    size_t total = 0;
    size_t maxsamples;
    // The next sound starts a segment of its own (an endless loop's body).
    bool split = false;
    // Past the segment limit: the sound ends where it got to.
    bool stopped = false;

    // The segment the next sound goes to; nullptr when it would be one more
    // than maxvocsegments.
    vocsegment* segmentfor(uint32_t rate, int channels)
    {
        if (split || out.segments.empty() || out.segments.back().rate != rate ||
            out.segments.back().channels != channels) {
            if (out.segments.size() >= maxvocsegments) {
                out.limited = true;
                stopped = true;
                return nullptr;
            }
            out.segments.push_back({rate, channels, {}});
        }
        split = false;
        return &out.segments.back();
    }

    bool full() const { return total >= maxsamples || stopped; }

    void adpcmcode(vocsegment& s, const adpcmtables& t, int code)
    {
        int i = std::clamp(code + scale, 0, int(t.step.size()) - 1);
        // Kept at 16 bits, so the top is 32,767 rather than 127 * 256 (as
        // sox has it; the difference is below one 8-bit step).
        reference = std::clamp(reference + t.step[size_t(i)] * 256, -32768, 32767);
        scale = (scale + t.adjust[size_t(i)]) & 0xFF;
        s.samples.push_back(static_cast<int16_t>(reference));
    }

    void addadpcm(const format& f, const uint8_t* p, size_t n)
    {
        vocsegment* segment = segmentfor(f.rate, 1);
        if (!segment) return;
        vocsegment& s = *segment;
        const adpcmtables& t = adpcmfor(f.kind);
        size_t start = s.samples.size();
        size_t i = 0;
        if (!adpcmstarted && n > 0) {
            reference = (p[0] - 128) * 256;
            scale = 0;
            adpcmstarted = true;
            s.samples.push_back(static_cast<int16_t>(reference));
            i = 1;
        }
        for (; i < n && s.samples.size() - start < maxsamples - total; i++) {
            uint8_t b = p[i];
            switch (t.bits) {
            case 4:
                adpcmcode(s, t, b >> 4);
                adpcmcode(s, t, b & 0x0F);
                break;
            case 3: // three codes a byte, the last one a bit short
                adpcmcode(s, t, b >> 5);
                adpcmcode(s, t, (b >> 2) & 7);
                adpcmcode(s, t, (b & 3) << 1);
                break;
            default:
                for (int shift = 6; shift >= 0; shift -= 2)
                    adpcmcode(s, t, (b >> shift) & 3);
                break;
            }
        }
        size_t added = std::min(s.samples.size() - start, maxsamples - total);
        s.samples.resize(start + added);
        total += added;
    }

    void addsound(const format& f, const uint8_t* p, size_t n)
    {
        if (f.kind == unsupported || f.rate == 0) return;
        if (f.kind == adpcm4 || f.kind == adpcm3 || f.kind == adpcm2) {
            addadpcm(f, p, n);
            return;
        }
        vocsegment* segment = segmentfor(f.rate, f.channels);
        if (!segment) return;
        vocsegment& s = *segment;
        size_t count = f.kind == pcm16 ? n / 2 : n;
        count -= count % f.channels; // a stray half frame at the end is dropped
        count = std::min(count, maxsamples - total);
        // Grown once for the block (and by doubling, over a loop's passes).
        const size_t at = s.samples.size();
        s.samples.resize(at + count);
        int16_t* to = s.samples.data() + at;
        for (size_t i = 0; i < count; i++) {
            switch (f.kind) {
            case pcm8:
                to[i] = static_cast<int16_t>((p[i] ^ 0x80) << 8);
                break;
            case pcm16:
                to[i] = static_cast<int16_t>(le16(p + 2 * i));
                break;
            case alawcodec:
                to[i] = alaw(p[i]);
                break;
            case mulawcodec:
                to[i] = mulaw(p[i]);
                break;
            default:
                break;
            }
        }
        total += count;
    }

    void addsilence(uint32_t rate, size_t count)
    {
        if (rate == 0) return;
        vocsegment* s = segmentfor(rate, 1);
        if (!s) return;
        count = std::min(count, maxsamples - total);
        s->samples.insert(s->samples.end(), count, 0);
        total += count;
    }
};

uint32_t tcrate(uint32_t tc)
{
    return 1000000 / (256 - tc);
}

} // namespace

vocsound vocdecode(const uint8_t* blocks, size_t size, size_t maxsamples)
{
    decoder d;
    d.maxsamples = maxsamples;
    format last;           // what a continuation block continues
    bool extended = false; // a type-8 block waits for its type-1 block
    format extformat;
    size_t loopstart = 0; // offset of the block after the repeat start
    size_t loopsegments = 0;
    size_t looppass = 0; // samples before the current pass
    uint32_t loopsleft = 0;
    bool inloop = false;
    // Repeats visit the same blocks again; a file of many tiny blocks in a
    // long loop must not cost seconds. A million visits is a thousand
    // times what any real file needs.
    size_t visits = 0;

    size_t pos = 0;
    while (pos < size && !d.full()) {
        if (++visits > maxblockvisits) {
            d.out.limited = true;
            break;
        }
        uint8_t type = blocks[pos];
        if (type == 0) break;
        if (size - pos < 4) {
            d.out.truncated = true;
            break;
        }
        uint32_t len = le24(blocks + pos + 1);
        const uint8_t* p = blocks + pos + 4;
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
                f.kind = adpcmpacking(p[1]);
                if (extended) f = extformat;
                d.adpcmstarted = false;
                extended = false;
                last = f;
                d.addsound(f, p + 2, len - 2);
            }
            break;
        case 2:
            d.addsound(last, p, len);
            break;
        case 3:
            if (len >= 3) d.addsilence(tcrate(p[2]), le16(p) + 1);
            break;
        case 6:
            if (len >= 2) {
                inloop = true;
                loopsleft = le16(p);
                loopstart = next;
                looppass = d.total;
                // An endless loop's body starts a segment of its own, so
                // that the loop's start is a segment boundary. The passes
                // of a finite loop run on in the segment they are in: they
                // are one stretch of sound.
                if (loopsleft == 0xFFFF) d.split = true;
                loopsegments = d.out.segments.size();
            }
            break;
        case 7:
            if (inloop) {
                if (loopsleft == 0xFFFF) {
                    // Endless: what follows is never reached. A loop with
                    // sound in it repeats; an empty one is just passed.
                    if (d.total > looppass) {
                        d.out.loopsegment = loopsegments;
                        next = size;
                    }
                    d.split = false;
                    inloop = false;
                } else if (loopsleft > 0 && d.total > looppass) {
                    loopsleft--;
                    looppass = d.total;
                    next = loopstart;
                } else {
                    // Done, or a body without sound: another pass would
                    // add nothing but time.
                    inloop = false;
                }
            }
            break;
        case 8:
            if (len >= 4) {
                uint32_t tc = le16(p);
                int channels = p[3] ? 2 : 1;
                extformat.channels = channels;
                extformat.rate = 256000000u / (65536 - tc) / channels;
                extformat.kind = adpcmpacking(p[2]);
                if (channels == 2 && extformat.kind != pcm8) extformat.kind = unsupported;
                extended = true;
            }
            break;
        case 9:
            if (len >= 12) {
                format f;
                f.rate = le32(p);
                int bits = p[4];
                f.channels = p[5];
                switch (le16(p + 6)) {
                case 0:
                    f.kind = bits == 8 ? pcm8 : unsupported;
                    break;
                case 4:
                    f.kind = bits == 16 ? pcm16 : unsupported;
                    break;
                case 1:
                    f.kind = adpcm4;
                    break;
                case 2:
                    f.kind = adpcm3;
                    break;
                case 3:
                    f.kind = adpcm2;
                    break;
                case 6:
                    f.kind = alawcodec;
                    break;
                case 7:
                    f.kind = mulawcodec;
                    break;
                default:
                    f.kind = unsupported;
                    break;
                }
                if (f.channels < 1 || f.channels > 2 || f.rate == 0 || f.rate > 1000000)
                    f.kind = unsupported;
                if (f.channels != 1 && f.kind != pcm8 && f.kind != pcm16) f.kind = unsupported;
                last = f;
                d.adpcmstarted = false;
                d.addsound(f, p + 12, len - 12);
            }
            break;
        default:
            break; // 4 marker, 5 text, and the unknown ones
        }
        pos = next;
    }
    if (d.full() && pos < size && blocks[pos] != 0) d.out.limited = true;
    // Drop any empty segment (none should be left; the loop index follows).
    std::vector<vocsegment> kept;
    size_t loop = SIZE_MAX;
    for (size_t i = 0; i < d.out.segments.size(); i++) {
        if (i == d.out.loopsegment) loop = kept.size();
        if (!d.out.segments[i].samples.empty()) kept.push_back(std::move(d.out.segments[i]));
    }
    d.out.segments = std::move(kept);
    d.out.loopsegment = loop < d.out.segments.size() ? loop : SIZE_MAX;
    return std::move(d.out); // a member: not moved out by itself
}

std::vector<uint8_t> vocheader()
{
    const char sig[] = "Creative Voice File\x1A";
    std::vector<uint8_t> h(sig, sig + 20);
    uint16_t version = 0x010A;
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
    constexpr size_t piece = 0xFFFFFF - 2;
    size_t pos = 0;
    do {
        size_t n = std::min(piece, pcm8.size() - pos);
        uint32_t len = static_cast<uint32_t>(n + 2);
        f.push_back(1);
        f.push_back(len & 0xFF);
        f.push_back((len >> 8) & 0xFF);
        f.push_back(len >> 16);
        f.push_back(static_cast<uint8_t>(tc));
        f.push_back(0);
        f.insert(f.end(), pcm8.begin() + static_cast<long>(pos),
                 pcm8.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < pcm8.size());
    f.push_back(0);
    return f;
}

} // namespace zuk
