// "wicked.cmf": the music of a play. A driving tune in A minor at about
// 150 beats a minute, forty bars (a little over a minute) that end where
// they began, so the restart at the song's end closes the loop.
//
// Lead, bass, arpeggio and pad play on four melodic channels; the drums use
// the FM chip's rhythm mode (bass drum, snare, hi-hat, cymbal, tom).
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "audio.h"
#include "formats/cmffile.h"

using namespace zuk;

namespace {

// MIDI channels of the parts. In rhythm mode channels 11..15 are the
// bass drum, snare, tom, cymbal and hi-hat.
enum : int {
    lead = 0,
    bass = 1,
    arp = 2,
    pad = 3,
    kick = 11,
    snare = 12,
    tom = 13,
    cymbal = 14,
    hihat = 15
};

constexpr int quarter = 48; // ticks a quarter note
constexpr int eighth = quarter / 2;
constexpr int sixteenth = quarter / 4;
constexpr int barlength = 4 * quarter;

// The header's clock words: the driver's timer divisor is their product,
// 120 x 83 = 9,960, which is 119.8 ticks a second, 149.7 quarters a minute.
constexpr int clockticks = 120;
constexpr int basictempo = 83;

struct event {
    int tick;
    int order; // at one tick: set-up first, then note-offs, then note-ons
    std::vector<uint8_t> bytes;
};

struct score {
    std::vector<event> events;
    void note(int channel, int tick, int length, int key, int velocity)
    {
        events.push_back({tick, 2, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
        events.push_back({tick + length, 1, {uint8_t(0x80 | channel), uint8_t(key), 0}});
    }
    void setup(int channel, int tick, std::vector<uint8_t> bytes)
    {
        bytes[0] = uint8_t(bytes[0] | channel);
        events.push_back({tick, 0, bytes});
    }
};

// "E5", "G#4", "Bb3" -> MIDI key number (A4 = 69).
int key(const std::string& name)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int k = semitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        k++, i++;
    else if (name[i] == 'b')
        k--, i++;
    int octave = std::stoi(name.substr(i));
    return 12 * (octave + 1) + k;
}

// Plays a melody written as "E5:2 A5:2 r:2 ..." (lengths in eighths) from
// `tick`; returns the tick after it.
int melody(score& s, int channel, int tick, const std::string& line, int velocity,
           int transpose = 0)
{
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        auto colon = word.find(':');
        std::string name = word.substr(0, colon);
        int length = std::stoi(word.substr(colon + 1)) * eighth;
        if (name != "r") s.note(channel, tick, length - 3, key(name) + transpose, velocity);
        tick += length;
    }
    return tick;
}

struct chord {
    int root;  // pitch class, C = 0
    int third; // semitones above the root
};

chord chordof(const std::string& name)
{
    static const std::map<char, int> root = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    bool minor = name.size() > 1 && name.back() == 'm';
    return {root.at(name[0]), minor ? 3 : 4};
}

// Octave-jumping eighths on the chord's root, the fifth on the seventh.
void bassbar(score& s, int tick, chord c, bool busy)
{
    int low = 36 + c.root;
    if (low < 38) low += 12;
    const int pattern[8] = {0, 0, 12, 0, 0, 12, 7, 12};
    for (int i = 0; i < 8; i++) {
        if (!busy && (i % 2)) continue;
        int length = busy ? eighth - 6 : quarter - 8;
        s.note(bass, tick + i * eighth, length, low + pattern[i], i % 2 ? 104 : 122);
    }
}

// Sixteenths up and down the chord.
void arpbar(score& s, int tick, chord c, int velocity)
{
    int root = 57 + (c.root + 12 - 9) % 12; // A3..G#4
    const int tones[4] = {root, root + c.third, root + 7, root + 12};
    const int walk[8] = {0, 1, 2, 3, 2, 1, 0, 1};
    for (int i = 0; i < 16; i++)
        s.note(arp, tick + i * sixteenth, sixteenth - 2, tones[walk[i % 8]] + 12,
               velocity - (i % 4 ? 10 : 0));
}

// The chord's third and fifth held through the bar.
void padbar(score& s, int tick, chord c)
{
    int root = 57 + (c.root + 12 - 9) % 12;
    s.note(pad, tick, barlength - 6, root + c.third, 72);
    s.note(pad, tick, barlength - 6, root + 7, 72);
}

enum class beat { light, full, fill, crash };

void drumbar(score& s, int tick, beat style, bool crash)
{
    constexpr int bd = 48, sd = 60, hh = 60, cy = 72, tt = 72;
    auto at = [&](int step) { return tick + step * sixteenth; };
    if (crash) s.note(cymbal, at(0), quarter * 2, cy, 100);
    for (int step = 0; step < 16; step += 2)
        s.note(hihat, at(step), sixteenth, hh, step % 4 ? 86 : 64);
    if (style == beat::light) {
        for (int step : {0, 8})
            s.note(kick, at(step), sixteenth, bd, 127);
        return;
    }
    for (int step : {0, 7, 8, 10})
        s.note(kick, at(step), sixteenth, bd, step % 8 ? 112 : 127);
    if (style == beat::full) {
        for (int step : {4, 12})
            s.note(snare, at(step), sixteenth, sd, 118);
        return;
    }
    // A fill into the next section: snare on the beat, then rolling in.
    s.note(snare, at(4), sixteenth, sd, 118);
    int velocity = 84;
    for (int step : {8, 10, 12, 13, 14, 15}) {
        s.note(step < 12 ? tom : snare, at(step), sixteenth, step < 12 ? tt : sd, velocity);
        velocity += 8;
    }
}

const char* const sectiona[8] = {
    "E5:2 A5:2 E5:1 C5:1 A4:2", "F5:2 E5:1 D5:1 C5:2 A4:2",  "G4:2 C5:2 E5:2 G5:2",
    "F5:3 E5:1 D5:4",           "E5:2 A5:2 B5:1 C6:1 B5:2",  "A5:2 F5:2 C5:2 A4:2",
    "B4:2 D5:2 G5:2 F5:1 E5:1", "E5:3 D5:1 C5:1 B4:1 G#4:2",
};
const char* const chordsa[8] = {"Am", "F", "C", "G", "Am", "F", "G", "E"};

const char* const sectionb[8] = {
    "D5:2 F5:2 A5:3 G5:1", "E5:4 C5:2 A4:2",      "D5:2 F5:2 A5:2 D6:2", "B5:4 G#5:2 E5:2",
    "C6:2 A5:2 F5:2 A5:2", "B5:2 G5:2 D5:2 B4:2", "C5:2 E5:2 A5:4",      "A5:2 r:2 A4:2 r:2",
};
const char* const chordsb[8] = {"Dm", "Am", "Dm", "E", "F", "G", "Am", "Am"};

const char* const chordsintro[4] = {"Am", "F", "C", "G"};
const char* const chordsbridge[4] = {"F", "G", "E", "E"};

// The instruments, as the 16-byte records of the file's instrument block:
// modulator and carrier characteristic, scaling/level, attack/decay,
// sustain/release, wave select, then feedback/connection.
struct instrument {
    uint8_t b[11];
};
const instrument instruments[] = {
    // 0 lead: a bright, brassy two-operator voice with feedback
    {{0x21, 0x21, 0x17, 0x00, 0xF3, 0xF2, 0x45, 0x14, 0x00, 0x00, 0x0C}},
    // 1 bass: a plucked electric bass whose brightness decays quickly
    {{0x01, 0x01, 0x11, 0x00, 0xF8, 0xF5, 0x67, 0x46, 0x00, 0x00, 0x0A}},
    // 2 arpeggio: a glassy pluck, the modulator an octave and a fifth up
    {{0x03, 0x01, 0x1F, 0x04, 0xF6, 0xF5, 0x43, 0x36, 0x00, 0x00, 0x04}},
    // 3 pad: two sines added, a slow swell
    {{0x22, 0x21, 0x22, 0x06, 0x63, 0x64, 0x24, 0x25, 0x00, 0x00, 0x01}},
    // 4 bass drum
    {{0x00, 0x00, 0x0B, 0x00, 0xF8, 0xF6, 0xF8, 0xF6, 0x00, 0x00, 0x08}},
    // 5 snare
    {{0x00, 0x00, 0x00, 0x00, 0xF7, 0xF7, 0xF7, 0xF7, 0x00, 0x00, 0x00}},
    // 6 hi-hat
    {{0x00, 0x00, 0x02, 0x02, 0xF9, 0xF9, 0xF9, 0xF9, 0x00, 0x00, 0x00}},
    // 7 cymbal
    {{0x01, 0x01, 0x00, 0x00, 0xF4, 0xF4, 0xF4, 0xF4, 0x00, 0x00, 0x00}},
    // 8 tom
    {{0x02, 0x02, 0x00, 0x00, 0xF6, 0xF6, 0xF6, 0xF6, 0x00, 0x00, 0x00}},
};

score compose()
{
    score s;
    s.setup(0, 0, {0xB0, 0x67, 1}); // rhythm mode on
    const std::pair<int, int> programs[] = {{lead, 0},  {bass, 1},   {arp, 2},
                                            {pad, 3},   {kick, 4},   {snare, 5},
                                            {hihat, 6}, {cymbal, 7}, {tom, 8}};
    for (auto [channel, program] : programs)
        s.setup(channel, 0, {0xC0, uint8_t(program)});

    int bar = 0;
    auto tickof = [&](int b) { return b * barlength; };

    // Intro: drums and bass, the arpeggio joining halfway.
    for (int i = 0; i < 4; i++, bar++) {
        chord c = chordof(chordsintro[i]);
        bassbar(s, tickof(bar), c, i >= 2);
        if (i >= 2) arpbar(s, tickof(bar), c, 70);
        drumbar(s, tickof(bar), i == 3 ? beat::fill : beat::light, i == 0);
    }
    auto section = [&](const char* const* tune, const char* const* chords, bool withpad,
                       int transpose) {
        for (int i = 0; i < 8; i++, bar++) {
            chord c = chordof(chords[i]);
            melody(s, lead, tickof(bar), tune[i], 112, transpose);
            bassbar(s, tickof(bar), c, true);
            arpbar(s, tickof(bar), c, 78);
            if (withpad) padbar(s, tickof(bar), c);
            drumbar(s, tickof(bar), i == 7 ? beat::fill : beat::full, i == 0);
        }
    };
    section(sectiona, chordsa, false, 0);
    section(sectionb, chordsb, true, 0);
    section(sectiona, chordsa, true, 12);
    // Bridge: the lead rests, the pad and bass carry the harmony.
    for (int i = 0; i < 4; i++, bar++) {
        chord c = chordof(chordsbridge[i]);
        bassbar(s, tickof(bar), c, false);
        arpbar(s, tickof(bar), c, 84);
        padbar(s, tickof(bar), c);
        drumbar(s, tickof(bar), i == 3 ? beat::fill : beat::light, i == 0);
    }
    section(sectionb, chordsb, true, 0);
    // The end of the song lies exactly on the last bar line.
    s.events.push_back({tickof(bar), 3, {0xFF, 0x2F, 0x00}});
    return s;
}

void putdelta(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = uint8_t(v & 0x7F);
    while (v >>= 7)
        bytes[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n)
        out.push_back(bytes[--n]);
}

} // namespace

std::vector<uint8_t> makesong()
{
    score s = compose();
    std::stable_sort(s.events.begin(), s.events.end(), [](const event& a, const event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<uint8_t> music;
    int last = 0;
    uint8_t running = 0;
    for (const event& e : s.events) {
        putdelta(music, uint32_t(e.tick - last));
        last = e.tick;
        // Running status: a repeated status byte is left out.
        std::size_t from = (e.bytes[0] == running && e.bytes[0] < 0xF0) ? 1 : 0;
        music.insert(music.end(), e.bytes.begin() + long(from), e.bytes.end());
        running = e.bytes[0] < 0xF0 ? e.bytes[0] : 0;
    }

    const char title[] = "Wicked";
    const char composer[] = "zuk";
    const char remarks[] = "The music of a play: loops at its end.";
    int titleat = int(cmfheadersize);
    int composerat = titleat + int(sizeof title);
    int remarksat = composerat + int(sizeof composer);
    int instrumentsat = remarksat + int(sizeof remarks);
    int count = int(sizeof instruments / sizeof instruments[0]);
    int musicat = instrumentsat + int(cmfinstrumentsize) * count;

    cmfheader header;
    header.instrumentsat = uint16_t(instrumentsat);
    header.musicat = uint16_t(musicat);
    header.ticksperquarter = uint16_t(quarter);
    header.clockticks = uint16_t(clockticks);
    header.titleat = uint16_t(titleat);
    header.composerat = uint16_t(composerat);
    header.remarksat = uint16_t(remarksat);
    for (int channel : {lead, bass, arp, pad, kick, snare, tom, cymbal, hihat})
        header.channelsinuse[channel] = 1;
    header.instrumentcount = uint16_t(count);
    header.basictempo = uint16_t(basictempo);
    std::vector<uint8_t> file = cmfheaderbytes(header);
    file.insert(file.end(), title, title + sizeof title);
    file.insert(file.end(), composer, composer + sizeof composer);
    file.insert(file.end(), remarks, remarks + sizeof remarks);
    for (const instrument& i : instruments) {
        file.insert(file.end(), i.b, i.b + 11);
        file.insert(file.end(), cmfinstrumentsize - 11, 0);
    }
    file.insert(file.end(), music.begin(), music.end());
    return file;
}
