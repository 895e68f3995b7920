// The voice driver CT-VOICE.DRV. The driver file the game finds is a small
// stand-in (see docs/formats.md): it is found, loaded and released exactly
// as the real one would be, but never executed; its functions are served
// here, with the machine's voice channel as the card.
#include "sound/voice.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/vocfile.h"
#include "platform/audio.h"
#include "platform/machine.h"

namespace zuk {

uint8_t* voicedriver;
static void* voicedriverblock;
static uint32_t voicedriverlength;

namespace {

constexpr char signature[] = "CT-VOICE.DRV zuk stand-in 1";

// The settings built into the driver file.
struct driversettings {
    unsigned port = 0x220, irq = 7, dma = 1;
    unsigned volume = 100; // per cent of the channel's level
};
driversettings settings;
bool initialised;

// Parses the image: the signature line, then "name value" lines; '#'
// starts a comment. False when the image is not the stand-in's.
bool parseimage(const uint8_t* image, uint32_t length, driversettings& out)
{
    std::string text(reinterpret_cast<const char*>(image), length);
    size_t eol = text.find('\n');
    std::string first = text.substr(0, eol);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (first != signature) return false;
    driversettings s;
    size_t pos = eol == std::string::npos ? text.size() : eol + 1;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        line = line.substr(0, line.find('#'));
        char name[16];
        char value[16];
        if (std::sscanf(line.c_str(), "%15s %15s", name, value) != 2) continue;
        char* rest = nullptr;
        unsigned long v = std::strtoul(value, &rest, std::strcmp(name, "port") == 0 ? 16 : 10);
        if (*rest != '\0') return false;
        if (std::strcmp(name, "port") == 0)
            s.port = static_cast<unsigned>(v);
        else if (std::strcmp(name, "irq") == 0)
            s.irq = static_cast<unsigned>(v);
        else if (std::strcmp(name, "dma") == 0)
            s.dma = static_cast<unsigned>(v);
        else if (std::strcmp(name, "volume") == 0)
            s.volume = static_cast<unsigned>(v > 100 ? 100 : v);
    }
    out = s;
    return true;
}

// The longest sound the channel is handed: a damaged or crafted file can
// repeat its blocks into hours of sound, which would take seconds and
// gigabytes to prepare; two minutes is far more than any effect needs.
constexpr size_t longestclip = size_t(audiorate) * 120;

// One stream to resample: consecutive segments of one rate and channel
// count. The passes of a repeated stretch come as segments of their own;
// resampled one by one, each would lose the fraction of a sample at its end
// (40 passes would come out 34 samples short), so they go through together.
struct stream {
    uint32_t rate = 0;
    int channels = 1;
    std::vector<const std::vector<int16_t>*> parts;
};

// Resamples one stream to the output rate, mono, adding at most `room`
// samples to `out`.
void appendresampled(const stream& st, unsigned volume, size_t room, std::vector<int16_t>& out)
{
    size_t frames = 0;
    for (const auto* p : st.parts)
        frames += p->size() / st.channels;
    // Only the input that can reach the output is converted.
    size_t needed = size_t(double(room) * st.rate / audiorate) + 2;
    if (frames > needed) frames = needed;
    if (frames == 0 || room == 0) return;
    std::vector<float> in(frames);
    size_t i = 0;
    for (const auto* p : st.parts) {
        size_t n = std::min(p->size() / st.channels, frames - i);
        const int16_t* s = p->data();
        for (size_t k = 0; k < n; k++, i++) {
            float sum = 0;
            for (int c = 0; c < st.channels; c++)
                sum += s[k * st.channels + c];
            in[i] = sum / (32768.0f * st.channels) * (volume / 100.0f);
        }
        if (i == frames) break;
    }
    std::vector<float> res;
    if (st.rate == static_cast<uint32_t>(audiorate)) {
        res = std::move(in);
    } else {
        double ratio = double(audiorate) / st.rate;
        res.resize(static_cast<size_t>(frames * ratio) + 64);
        SRC_DATA d{};
        d.data_in = in.data();
        d.input_frames = static_cast<long>(frames);
        d.data_out = res.data();
        d.output_frames = static_cast<long>(res.size());
        d.src_ratio = ratio;
        d.end_of_input = 1;
        if (src_simple(&d, SRC_SINC_FASTEST, 1) != 0) return;
        res.resize(static_cast<size_t>(d.output_frames_gen));
    }
    if (res.size() > room) res.resize(room);
    for (float f : res) {
        long v = std::lround(f * 32767.0f);
        out.push_back(static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v));
    }
}

// Decodes and resamples the data blocks at `blocks` into a clip.
voiceclip makeclip(const uint8_t* blocks, size_t size, unsigned volume)
{
    // Decoding stops at 4M samples too: over two minutes at the rates of
    // the cards, so the cut below is still where it ends.
    vocsound snd = vocdecode(blocks, size, size_t(1) << 22);
    voiceclip clip;
    size_t i = 0;
    while (i < snd.segments.size() && clip.samples.size() < longestclip) {
        // An endless loop's start begins a stream of its own, so that the
        // repeat starts at a sample of its own.
        if (i == snd.loopsegment) clip.loopstart = clip.samples.size();
        stream st{snd.segments[i].rate, snd.segments[i].channels, {}};
        do {
            st.parts.push_back(&snd.segments[i].samples);
            i++;
        } while (i < snd.segments.size() && i != snd.loopsegment &&
                 snd.segments[i].rate == st.rate && snd.segments[i].channels == st.channels);
        appendresampled(st, volume, longestclip - clip.samples.size(), clip.samples);
    }
    return clip;
}

// Every clip the driver has made, kept with the bytes it was made from: a
// game plays the same few effects over and over, and decoding and
// resampling a clip again for every shot cost far more than the rest of a
// frame. A clip is used again only for the same bytes at the same address
// and volume, so a buffer changed or reused in between is made anew.
struct cachedclip {
    const uint8_t* blocks;
    unsigned volume;
    std::vector<uint8_t> bytes;
    voiceclip clip;
    uint64_t lastuse;
};
std::vector<cachedclip> clipcache;
uint64_t clipuses;
// A handful of buffers at a time is what a game plays; past that the
// longest unused is dropped, so that memory stays bounded whatever is played.
constexpr size_t cachedclips = 16;

const voiceclip& clipfor(const uint8_t* blocks, size_t size, unsigned volume)
{
    clipuses++;
    for (cachedclip& c : clipcache)
        if (c.blocks == blocks && c.volume == volume && c.bytes.size() == size &&
            std::memcmp(c.bytes.data(), blocks, size) == 0) {
            c.lastuse = clipuses;
            return c.clip;
        }
    // The entry for this buffer (or the longest unused one) is replaced.
    auto slot = std::find_if(clipcache.begin(), clipcache.end(),
                             [&](const cachedclip& c) { return c.blocks == blocks; });
    if (slot == clipcache.end() && clipcache.size() >= cachedclips)
        slot = std::min_element(
            clipcache.begin(), clipcache.end(),
            [](const cachedclip& a, const cachedclip& b) { return a.lastuse < b.lastuse; });
    cachedclip made{blocks, volume, std::vector<uint8_t>(blocks, blocks + size),
                    makeclip(blocks, size, volume), clipuses};
    if (slot == clipcache.end()) {
        clipcache.push_back(std::move(made));
        return clipcache.back().clip;
    }
    *slot = std::move(made);
    return slot->clip;
}

void forgetclips(const uint8_t* blocks)
{
    std::erase_if(clipcache, [&](const cachedclip& c) { return c.blocks == blocks; });
}

// Function 6: starts the data blocks at `blocks`, which lie in `size` bytes.
void startoutput(const uint8_t* blocks, size_t size)
{
    voicechannelplay(clipfor(blocks, size, settings.volume));
}

// The driver's entry: function number in BX, the answer in AX.
uint16_t voicedrivercall(uint16_t bx, const uint8_t* esdi = nullptr, size_t size = 0)
{
    switch (bx) {
    case 3: // initialise: 1 when there is no card to drive, 2 on a bad image
        if (!parseimage(voicedriver, voicedriverlength, settings)) return 2;
        if (!soundcardpresent()) return 1;
        initialised = true;
        return 0;
    case 6:
        if (!initialised) return 1;
        voicechannelstop();
        startoutput(esdi, size);
        return 0;
    case 8:
        if (initialised) voicechannelstop();
        return 0;
    case 9:
        if (initialised) voicechannelstop();
        initialised = false;
        return 0;
    default:
        return 0xFFFF;
    }
}

} // namespace

// The path: SOUND's value followed directly by "\DRV\CT-VOICE.DRV", or
// "CT-VOICE.DRV" without it, in a 128-character buffer; DOS separators
// become the host's. A value too long for the buffer counts as no file.
std::string voicedriverpath(bool& fits)
{
    const char* dir = std::getenv("SOUND");
    std::string path = dir ? std::string(dir) + "\\DRV\\CT-VOICE.DRV" : "CT-VOICE.DRV";
    fits = path.size() < 128;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

int loadvoicedriver()
{
    bool fits = false;
    std::string path = voicedriverpath(fits);
    if (!fits) return 2;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 2;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (n < 0 || n > 65520) n = 65520; // the driver file is at most that long
    // The block is 15 bytes longer so that a paragraph boundary falls in
    // it; the far heap gives no block over 65,532 bytes, so the longest
    // files get what fits, which is enough whenever the block starts near
    // a boundary (the heap's blocks start on one).
    uint32_t blocksize = std::min<uint32_t>(static_cast<uint32_t>(n) + 15, 65532);
    void* block = farmalloc(blocksize);
    if (!block) {
        std::fclose(f);
        return 1;
    }
    auto* image = static_cast<uint8_t*>(block);
    while (reinterpret_cast<uintptr_t>(image) % 16 != 0)
        image++;
    if (image + n > static_cast<uint8_t*>(block) + blocksize) {
        farfree(block);
        std::fclose(f);
        return 1;
    }
    // Reads stop at the first that delivers nothing, and never run past
    // the length measured above (a file that grew meanwhile is cut there).
    uint32_t total = 0;
    while (total < static_cast<uint32_t>(n)) {
        size_t want = std::min<size_t>(16384, static_cast<size_t>(n) - total);
        size_t got = std::fread(image + total, 1, want, f);
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    std::fclose(f);
    if (voicedriverblock) farfree(voicedriverblock); // a second load replaces the first
    voicedriverblock = block;
    voicedriver = image;
    voicedriverlength = total;
    return 0;
}

int initvoicedriver()
{
    if (!voicedriver) return 1;
    return voicedrivercall(3);
}

void playvoice(uint8_t* buffer)
{
    if (!voicedriver) return;
    // The driver is handed buffer + 26 and plays up to the buffer's end.
    uint32_t size = buffer ? farsize(buffer) : 0;
    if (size <= 26) {
        voicedrivercall(8);
        return;
    }
    voicedrivercall(6, buffer + 26, size - 26);
}

void stopvoice()
{
    if (voicedriver) voicedrivercall(8);
}

void closevoicedriver()
{
    if (!voicedriver) return;
    voicedrivercall(9);
    farfree(voicedriverblock);
    voicedriverblock = nullptr;
    voicedriver = nullptr;
    voicedriverlength = 0;
}

void freevoice(uint8_t* buffer)
{
    if (buffer) forgetclips(buffer + 26);
    farfree(buffer);
}

} // namespace zuk
