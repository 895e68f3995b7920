// Standard MIDI Files and the music block of Creative Music Files: both are
// MIDI event streams with delta times and running status.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/cmffile.h"
#include "tools/codec/codecs.h"

using namespace zuk;

namespace codec {
namespace {

// Carries the reason a file is refused from any depth of reading up to readmidi or readcmf, whose
// catch copies the message into `error` and returns false. It does not derive from std::exception,
// so a handler for that type would miss it.
struct failure {
    std::string message;
};

// The data bytes a channel event's status takes.
int databytes(uint8_t status)
{
    // The low four bits are the channel and play no part: 0xC3 takes one byte, 0x93 two. Statuses
    // from 0xF0 up would fall into the default, so read deals with them before it asks.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return 2;
    }
}

// Reads one event stream: `what` names it in messages. Channel events and
// tempos are kept; other meta and system-exclusive events are passed over.
// Ends at FF 2F or the end of the bytes; returns the tick of the end.
struct streamreader {
    // The cursor, shared by byte, varlen and read. The bytes are borrowed and must outlive the
    // reader.
    const uint8_t* p;
    const uint8_t* end;
    std::string what;

    uint8_t byte()
    {
        if (p >= end) throw failure{what + " ends inside an event"};
        return *p++;
    }
    // Seven bits a byte, highest first, with the top bit set on every byte but the last: 81 48 is
    // 1 << 7 | 0x48 = 200. Four bytes reach at most 0x0FFFFFFF.
    uint32_t varlen()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) {
            uint8_t b = byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        throw failure{what + " holds a delta time longer than four bytes"};
    }

    uint32_t read(std::vector<timedevent>& out, int track, bool endrequired, std::size_t limit)
    {
        uint32_t tick = 0;
        uint8_t running = 0;
        int port = 0;
        while (p < end) {
            uint32_t delta = varlen();
            // Added in 64 bits so the sum cannot wrap. The limit is the largest number varlen can
            // read, so a gap between two kept events always fits the four bytes when putstream
            // writes it again.
            if (tick + uint64_t(delta) > 0x0FFFFFFFu) throw failure{what + " is too long"};
            tick += delta;
            uint8_t status = byte();
            if (status == 0xFF) {
                uint8_t type = byte();
                uint32_t len = varlen();
                // Compared with the bytes left before `p` moves, so that `p` never passes `end`.
                if (len > uint32_t(end - p)) throw failure{what + " ends inside a meta event"};
                const uint8_t* data = p;
                p += len;
                // The delta before the end event is already in `tick`, so silence after the last
                // note counts. Bytes behind the marker are not looked at.
                if (type == 0x2F) return tick;
                // Kept whole, with status, type and length, so that putstream can copy it out as
                // it stands.
                if (type == 0x51 && len == 3)
                    out.push_back({tick, track, port, {0xFF, 0x51, 3, data[0], data[1], data[2]}});
                // Holds for the later events of this stream; the next track starts again at port
                // 0.
                if (type == 0x21 && len == 1) port = data[0] & 0x7F;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                uint32_t len = varlen();
                if (len > uint32_t(end - p))
                    throw failure{what + " ends inside a system-exclusive event"};
                p += len;
                // The next channel event must bring its own status. A meta event, above, leaves
                // `running` as it was.
                running = 0;
                continue;
            }
            if (status >= 0xF0)
                throw failure{what + " holds a system event (" + std::to_string(status) +
                              ") not allowed in a file"};
            uint8_t first, second;
            // The top bit tells a status from a data byte. After 90 3C 40, a delta and then 3E 40
            // read as 90 3E 40: the byte just taken as `status` is really the event's first data
            // byte.
            if (status & 0x80) {
                running = status;
                first = status;
                second = byte();
            } else {
                if (!running)
                    throw failure{what + " has a data byte where an event's status belongs"};
                first = running;
                second = status;
            }
            // The event's bytes are made at their size: a file holds tens of
            // thousands of events, and growing each one cost most of a read.
            bool three = databytes(first) == 2;
            uint8_t third = three ? byte() : 0;
            // One test for both data bytes; `third` is 0 for a two-byte event and cannot trip it.
            if ((second | third) & 0x80)
                throw failure{what + " has a status byte inside an event's data"};
            if (three)
                out.push_back({tick, track, port, {first, second, third}});
            else
                out.push_back({tick, track, port, {first, second}});
            // readmidi passes the same vector for every track, so the limit is on the whole file,
            // not on one track.
            if (out.size() > limit)
                throw failure{what + " holds more than " + std::to_string(limit) +
                              " events (a song of the game holds at most 32,766)"};
        }
        // Reached when the bytes run out between two events. A MIDI track must have its end
        // marker; readcmf lets the music block stop without one.
        if (endrequired) throw failure{what + " ends without its end-of-track event"};
        return tick;
    }
};

// The inverse of varlen. The groups are gathered lowest first and written in reverse: 200 gives
// 48, then 81, and goes out as 81 48. Zero is still one byte, and five groups are enough for 32
// bits.
void putvarlen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[5];
    int n = 0;
    b[n++] = uint8_t(v & 0x7F);
    while (v >>= 7)
        b[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n)
        out.push_back(b[--n]);
}

// Events with delta times and running status, then FF 2F at `endtick`.
void putstream(std::vector<uint8_t>& out, const std::vector<timedevent>& events, uint32_t endtick)
{
    uint32_t last = 0;
    uint8_t running = 0;
    for (const auto& e : events) {
        // Events must come in tick order: the difference is unsigned, and a step back would wrap
        // to a huge delta.
        putvarlen(out, e.tick - last);
        last = e.tick;
        // A channel status equal to the one before is left out. Events from 0xF0 up are written in
        // full and clear `running`, so the channel event after a tempo carries its status again.
        std::size_t from = (e.bytes[0] == running && e.bytes[0] < 0xF0) ? 1 : 0;
        out.insert(out.end(), e.bytes.begin() + long(from), e.bytes.end());
        running = e.bytes[0] < 0xF0 ? e.bytes[0] : 0;
    }
    // An `endtick` before the last event gives a delta of 0 instead of wrapping.
    putvarlen(out, std::max(endtick, last) - last);
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
}

// A song of the game is at most 65,532 bytes, and an event takes at least
// two of them (a delta time and a data byte under running status): 32,766
// events at most. Eight times that leaves room for what the conversion
// drops (pitch bends, aftertouch, controllers the player ignores) and for
// a song cut short with --length, and keeps a hostile file of millions of
// events from costing hundreds of megabytes.
constexpr std::size_t eventlimit = 262144;

} // namespace

// Merges the tracks into one list in tick order. On failure `midi` may be left partly filled, so
// its contents count only when this returns true.
bool readmidi(const std::vector<uint8_t>& f, midifile& midi, std::string& error)
{
    try {
        // 14 bytes are the chunk's 8-byte head and its three 16-bit fields, which makes the fixed
        // reads below stay inside the file.
        if (f.size() < 14 || std::memcmp(f.data(), "MThd", 4) != 0)
            throw failure{"not a Standard MIDI File (no MThd header)"};
        uint32_t hlen = be32(&f[4]);
        // A header longer than 6 bytes is accepted; `at` steps over the extra ones.
        if (hlen < 6 || hlen > f.size() - 8) throw failure{"the MThd header is cut short"};
        midi.format = int(be16(&f[8]));
        unsigned tracks = be16(&f[10]);
        unsigned division = be16(&f[12]);
        if (midi.format > 1)
            throw failure{"a type " + std::to_string(midi.format) +
                          " MIDI file; zuktool reads types 0 and 1"};
        if (division & 0x8000)
            throw failure{"time in SMPTE frames; zuktool reads files timed in ticks a quarter "
                          "note"};
        if (division == 0) throw failure{"a time division of 0 ticks a quarter note"};
        if (tracks == 0) throw failure{"no tracks"};
        if (midi.format == 0 && tracks != 1)
            throw failure{"a type 0 file with " + std::to_string(tracks) + " tracks"};
        midi.division = int(division);
        midi.events.clear();
        midi.endtick = 0;
        std::size_t at = 8 + hlen;
        unsigned found = 0;
        while (found < tracks) {
            // `at` never exceeds the file's size, since each length is checked before it is added,
            // so these subtractions cannot wrap.
            if (f.size() - at < 8)
                throw failure{"the file ends after " + std::to_string(found) + " of its " +
                              std::to_string(tracks) + " tracks"};
            uint32_t len = be32(&f[at + 4]);
            if (len > f.size() - at - 8)
                throw failure{"track " + std::to_string(found + 1) + " is cut short (" +
                              std::to_string(f.size() - at - 8) + " of its " + std::to_string(len) +
                              " bytes)"};
            // Chunks of other types are stepped over and do not count towards `tracks`.
            if (std::memcmp(&f[at], "MTrk", 4) == 0) {
                found++;
                streamreader r{&f[at + 8], &f[at + 8] + len, "track " + std::to_string(found)};
                // The song ends with its longest track.
                midi.endtick =
                    std::max(midi.endtick, r.read(midi.events, int(found), true, eventlimit));
            }
            at += 8 + len;
        }
        // At the same tick the lower track goes first, so a tempo in track 1 precedes a note in
        // track 2. The sort must be stable to keep the order of one track's events at one tick.
        auto earlier = [](const timedevent& a, const timedevent& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
        };
        // One track (every type 0 file) is in order already.
        if (!std::is_sorted(midi.events.begin(), midi.events.end(), earlier))
            std::stable_sort(midi.events.begin(), midi.events.end(), earlier);
        return true;
    } catch (const failure& e) {
        error = e.message;
        return false;
    }
}

std::vector<uint8_t> writemidi(int division, uint32_t tempo, const std::vector<timedevent>& events,
                               uint32_t endtick)
{
    std::vector<uint8_t> track;
    // The tempo's 24 bits, high byte first: 500,000 is 07 A1 20. Its delta is 0 and putstream
    // counts from tick 0, so the events keep their ticks.
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, uint8_t(tempo >> 16), uint8_t(tempo >> 8),
                               uint8_t(tempo)});
    putstream(track, events, endtick);
    std::vector<uint8_t> f = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(division >> 8), uint8_t(division)};
    f.insert(f.end(), {'M', 'T', 'r', 'k'});
    // The chunk's length, high byte first, known only once the track is built.
    for (int s = 24; s >= 0; s -= 8)
        f.push_back(uint8_t(track.size() >> s));
    f.insert(f.end(), track.begin(), track.end());
    return f;
}

bool readcmf(const std::vector<uint8_t>& f, cmfsong& song, std::string& error)
{
    try {
        cmfheader h;
        if (!readcmfheader(f.data(), f.size(), h))
            throw failure{"not a Creative Music File (no CTMF header)"};
        unsigned instat = h.instrumentsat, musicat = h.musicat, count = h.instrumentcount;
        song.ticksperquarter = int(h.ticksperquarter);
        song.clockticks = int(h.clockticks);
        song.basictempo = int(h.basictempo);
        // Summed as std::size_t so that a large count cannot wrap past the check; the copies below
        // rely on it.
        if (instat + 16 * std::size_t(count) > f.size())
            throw failure{"the instrument table (" + std::to_string(count) + " instruments at " +
                          std::to_string(instat) + ") runs past the end of the file"};
        // An offset equal to the file's size passes and gives a song without events that ends at
        // tick 0.
        if (musicat < 0x28 || musicat > f.size())
            throw failure{"the music block's offset " + std::to_string(musicat) +
                          " lies outside the file"};
        song.instruments.assign(count, instrument{});
        for (unsigned i = 0; i < count; i++)
            std::copy(&f[instat + 16 * i], &f[instat + 16 * i] + 16, song.instruments[i].begin());
        song.events.clear();
        streamreader r{f.data() + musicat, f.data() + f.size(), "the music block"};
        song.endtick = r.read(song.events, 0, false, eventlimit);
        if (!song.events.empty()) song.endtick = std::max(song.endtick, song.events.back().tick);
        return true;
    } catch (const failure& e) {
        error = e.message;
        return false;
    }
}

std::vector<uint8_t> writecmf(const cmfsong& song)
{
    std::vector<uint8_t> music;
    putstream(music, song.events, song.endtick);
    cmfheader h; // no title, composer or remarks
    h.instrumentsat = uint16_t(cmfheadersize);
    // The blocks lie in the order header, instruments, music. Offsets and counts are cut to 16
    // bits here, so the caller must keep the song within them.
    h.musicat = uint16_t(cmfheadersize + cmfinstrumentsize * song.instruments.size());
    h.ticksperquarter = uint16_t(song.ticksperquarter);
    h.clockticks = uint16_t(song.clockticks);
    // Only channel events have a channel in their low four bits; a tempo's 0xFF would mark channel
    // 15.
    for (const auto& e : song.events)
        if (e.bytes[0] < 0xF0) h.channelsinuse[e.bytes[0] & 15] = 1;
    h.instrumentcount = uint16_t(song.instruments.size());
    h.basictempo = uint16_t(song.basictempo);
    std::vector<uint8_t> f = cmfheaderbytes(h);
    for (const auto& i : song.instruments)
        f.insert(f.end(), i.begin(), i.end());
    f.insert(f.end(), music.begin(), music.end());
    return f;
}

} // namespace codec
