// zuktool cmf: Creative Music Files from Standard MIDI Files with OPL
// instruments from a bank, and back to MIDI with the song's instruments as
// a bank.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "tools/cmfwav.h"
#include "tools/codec/codecs.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

using codec::timedevent;

// The FM driver's timer runs at the PC's 1,193,180 Hz clock divided by the
// header's word 0Ch times word 26h: one song tick each period.
constexpr double pitclock = 1193180.0;
constexpr uint32_t defaulttempo = 500000; // a quarter note in microseconds, when a file names none

// The rhythm voices in the player's channels 11..15, the General MIDI
// drum note each is written as, and the pitch it is played at (the game's
// song's, which the voices were tuned with).
struct drum {
    int voice, channel, gmnote, pitch;
};
const drum drums[] = {
    {codec::bassdrum, 11, 36, 48}, {codec::snare, 12, 38, 60}, {codec::tom, 13, 45, 72},
    {codec::cymbal, 14, 49, 72},   {codec::hihat, 15, 42, 60},
};

// The rhythm voice that plays a General MIDI drum note: kicks, snares and
// claps, toms, cymbals; everything else (hi-hats, shakers, bells, latin
// percussion) on the hi-hat.
const drum& drumfor(int note)
{
    if (note == 35 || note == 36) return drums[0];
    if (note < 35 || (note >= 37 && note <= 40)) return drums[1];
    if (note == 41 || note == 43 || note == 45 || note == 47 || note == 48 || note == 50)
        return drums[2];
    if (note == 49 || note == 51 || note == 52 || note == 53 || note == 55 || note == 57 ||
        note == 59)
        return drums[3];
    return drums[4];
}

bool isnote(const std::vector<uint8_t>& e)
{
    return (e[0] & 0xE0) == 0x80; // 8n or 9n
}

// ---------------------------------------------------------------- from-midi

struct tempopoint {
    uint32_t tick;
    uint32_t tempo;
};

int frommidi(const std::string& in, const std::string& out, const std::string& bankpath,
             const std::vector<std::string>& sbis, double seconds)
{
    const std::string cmd = "cmf from-midi";
    // A --sbi that is not PROGRAM=FILE is a fault of the command line (exit
    // 2, as for any other), found before any file is read.
    for (const auto& arg : sbis) {
        std::size_t eq = arg.find('=');
        std::string what = arg.substr(0, eq);
        bool drum = false;
        for (const char* name : {"bassdrum", "snare", "tom", "cymbal", "hihat"})
            drum = drum || what == name;
        if (eq == std::string::npos) {
            tool::fail(cmd, "--sbi '" + arg + "' is not PROGRAM=FILE.sbi");
            return tool::usage;
        }
        if (!drum &&
            (what.empty() || what.size() > 3 ||
             what.find_first_not_of("0123456789") != std::string::npos || std::stoi(what) >= 128)) {
            tool::fail(cmd, "--sbi '" + arg +
                                "': PROGRAM is 0..127 or one of bassdrum, "
                                "snare, tom, cymbal, hihat");
            return tool::usage;
        }
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error)) return tool::fail(cmd, error);
    codec::midifile midi;
    if (!codec::readmidi(file, midi, error)) return tool::fail(cmd, in + ": " + error);

    codec::bank bank = codec::defaultbank();
    if (!bankpath.empty()) {
        std::vector<uint8_t> b;
        if (!tool::readfile(bankpath, b, error)) return tool::fail(cmd, error);
        if (!codec::readibk(b, bank, error)) return tool::fail(cmd, bankpath + ": " + error);
    }
    for (const auto& arg : sbis) {
        std::size_t eq = arg.find('=');
        std::string what = arg.substr(0, eq);
        if (eq == std::string::npos)
            return tool::fail(cmd, "--sbi '" + arg + "' is not PROGRAM=FILE.sbi");
        std::string path = arg.substr(eq + 1);
        int slot = -1, voice = 0;
        for (const auto& d : drums) {
            const char* names[] = {"",         "",      "",    "",       "",     "",
                                   "bassdrum", "snare", "tom", "cymbal", "hihat"};
            if (what == names[d.voice]) voice = d.voice;
        }
        if (voice) {
            // A drum replaces the entry that plays its voice.
            for (int p = 0; p < 128 && slot < 0; p++)
                if (bank.entries[std::size_t(p)][11] == voice) slot = p;
        } else if (!what.empty() && what.size() <= 3 &&
                   what.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoi(what) < 128) {
            slot = std::stoi(what);
        } else {
            return tool::fail(cmd, "--sbi '" + arg +
                                       "': PROGRAM is 0..127 or one of bassdrum, "
                                       "snare, tom, cymbal, hihat");
        }
        std::vector<uint8_t> b;
        if (!tool::readfile(path, b, error)) return tool::fail(cmd, error);
        codec::instrument ins;
        std::string name;
        if (!codec::readsbi(b, ins, name, error)) return tool::fail(cmd, path + ": " + error);
        if (slot < 0) slot = 0;
        ins[11] = uint8_t(voice);
        bank.entries[std::size_t(slot)] = ins;
    }

    // The channels that sound: percussion (channel 10) on the rhythm
    // voices, up to nine others on the player's channels 0..8.
    std::set<int> melodic;
    bool percussion = false, anynote = false;
    for (const auto& e : midi.events) {
        if (!isnote(e.bytes)) continue;
        int channel = e.bytes[0] & 15;
        if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2]) anynote = true;
        if (channel == 9)
            percussion = true;
        else
            melodic.insert(e.port * 16 + channel);
    }
    if (!anynote) return tool::fail(cmd, in + ": the song plays no notes");
    if (melodic.size() > 9)
        return tool::fail(cmd, in + ": " + std::to_string(melodic.size()) +
                                   " MIDI channels play notes besides the percussion; a CMF "
                                   "song has nine melodic channels (the FM chip's nine voices)");
    std::map<int, int> slotof;
    std::set<int> free = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int key : melodic)
        if (key < 9) slotof[key] = key, free.erase(key);
    for (int key : melodic)
        if (!slotof.count(key)) slotof[key] = *free.begin(), free.erase(free.begin());

    // Times: a MIDI tick lasts tempo / division microseconds, the tempo
    // changing along the song; a CMF tick lasts one fixed period. The
    // period is the shortest tick of the song (halved while the driver's
    // 16-bit divisor cannot hold it, doubled while the divisor is so small
    // that its rounding would bend the tempo), so a song of one tempo keeps
    // its ticks exactly.
    std::vector<tempopoint> tempos = {{0, defaulttempo}};
    for (const auto& e : midi.events)
        if (e.bytes[0] == 0xFF) {
            uint32_t t = uint32_t(e.bytes[3]) << 16 | uint32_t(e.bytes[4]) << 8 | e.bytes[5];
            if (t == 0) continue;
            if (e.tick == tempos.back().tick)
                tempos.back().tempo = t;
            else
                tempos.push_back({e.tick, t});
        }
    uint32_t fastest = tempos[0].tempo;
    for (const auto& t : tempos)
        fastest = std::min(fastest, t.tempo);
    const double division = midi.division;
    int finer = 0, coarser = 0;
    auto divisorfor = [&] {
        return std::llround(fastest * std::ldexp(1.0, coarser - finer) / division * pitclock / 1e6);
    };
    while (divisorfor() > 65535)
        finer++;
    while (divisorfor() < 2500 && finer == 0)
        coarser++;
    const long long divisor = divisorfor();
    // Microseconds x division since the start, exactly. The time at each
    // tempo change is summed once, and an event finds its change by a
    // binary search: a song may change tempo on every beat, and walking the
    // changes for every event made a long song's conversion quadratic.
    std::vector<long long> tempostart(tempos.size());
    for (std::size_t i = 1; i < tempos.size(); i++)
        tempostart[i] = tempostart[i - 1] +
                        (long long)(tempos[i].tick - tempos[i - 1].tick) * tempos[i - 1].tempo;
    auto midtime = [&](uint32_t tick) {
        // The last change at or before `tick` (the first is at tick 0).
        auto after = std::upper_bound(tempos.begin() + 1, tempos.end(), tick,
                                      [](uint32_t t, const tempopoint& p) { return t < p.tick; });
        std::size_t i = std::size_t(after - tempos.begin()) - 1;
        return tempostart[i] + (long long)(tick - tempos[i].tick) * tempos[i].tempo;
    };
    auto cmftick = [&](uint32_t tick) {
        long long num = midtime(tick) << finer, den = (long long)fastest << coarser;
        return uint32_t((num + den / 2) / den);
    };
    const long long cut = seconds > 0 ? std::llround(seconds * 1e6 * division) : -1;

    codec::cmfsong song;
    // Ticks a second to the nearest factor of the divisor that gives them;
    // the basic tempo is the rest.
    const double persecond = 1e6 * division / (fastest * std::ldexp(1.0, coarser - finer));
    int best = 1;
    for (int f = 1; f <= divisor; f++)
        if (divisor % f == 0 && std::abs(f - persecond) < std::abs(best - persecond)) best = f;
    song.clockticks = best;
    song.basictempo = int(divisor / best);
    song.ticksperquarter = int(std::clamp(
        std::lround(division * tempos[0].tempo / fastest * std::ldexp(1.0, finer - coarser)), 1L,
        65535L));

    std::vector<timedevent>& ev = song.events;
    std::set<int> programs;
    std::map<int, int> drumprogram; // rhythm channel -> bank entry
    if (percussion) {
        ev.push_back({0, 0, 0, {0xB0, 0x67, 0x01}}); // rhythm mode on
        for (const auto& e : midi.events)
            if (isnote(e.bytes) && (e.bytes[0] & 15) == 9) {
                const drum& d = drumfor(e.bytes[1]);
                if (drumprogram.count(d.channel)) continue;
                int entry = -1;
                for (int p = 0; p < 128 && entry < 0; p++)
                    if (bank.entries[std::size_t(p)][11] == d.voice) entry = p;
                if (entry < 0)
                    for (int p = 0; p < 128 && entry < 0; p++)
                        if (codec::defaultbank().entries[std::size_t(p)][11] == d.voice)
                            entry = p, bank.entries[std::size_t(p)] =
                                           codec::defaultbank().entries[std::size_t(p)];
                drumprogram[d.channel] = entry;
            }
        for (auto [channel, entry] : drumprogram) {
            ev.push_back({0, 0, 0, {uint8_t(0xC0 | channel), uint8_t(entry)}});
            programs.insert(entry);
        }
    }
    // A channel that plays before its first program change plays program
    // 0, as in General MIDI.
    std::map<int, bool> named;
    for (const auto& e : midi.events) {
        int key = e.port * 16 + (e.bytes[0] & 15);
        if (e.bytes[0] >= 0xF0 || !slotof.count(key) || named.count(key)) continue;
        if ((e.bytes[0] & 0xF0) == 0xC0) named[key] = true;
        if (isnote(e.bytes)) {
            named[key] = true;
            ev.push_back({0, 0, 0, {uint8_t(0xC0 | slotof[key]), 0}});
            programs.insert(0);
        }
    }
    std::map<std::pair<int, int>, int> sounding; // (channel, key) -> count
    uint32_t endtick = cmftick(midi.endtick);
    for (const auto& e : midi.events) {
        if (cut >= 0 && midtime(e.tick) > cut) {
            endtick = uint32_t(((cut << finer) + ((long long)fastest << coarser) / 2) /
                               ((long long)fastest << coarser));
            break;
        }
        const auto& b = e.bytes;
        if (b[0] >= 0xF0) continue;
        int type = b[0] & 0xF0, channel = b[0] & 15;
        uint32_t tick = cmftick(e.tick);
        if (channel == 9) {
            if (!isnote(b)) continue;
            const drum& d = drumfor(b[1]);
            ev.push_back({tick, 0, 0, {uint8_t(type | d.channel), uint8_t(d.pitch), b[2]}});
            continue;
        }
        int key = e.port * 16 + channel;
        if (!slotof.count(key)) continue;
        uint8_t slot = uint8_t(slotof[key]);
        if (isnote(b)) {
            ev.push_back({tick, 0, 0, {uint8_t(type | slot), b[1], b[2]}});
            int& n = sounding[{slot, b[1]}];
            n = std::max(0, n + (type == 0x90 && b[2] ? 1 : -1));
        } else if (type == 0xC0) {
            ev.push_back({tick, 0, 0, {uint8_t(0xC0 | slot), b[1]}});
            programs.insert(b[1]);
        } else if (type == 0xB0 &&
                   (b[1] == 0x63 || b[1] == 0x66 || b[1] == 0x68 || b[1] == 0x69 || b[1] == 0x7B)) {
            // The controllers the player knows; rhythm mode is set above.
            ev.push_back({tick, 0, 0, {uint8_t(0xB0 | slot), b[1], b[2]}});
        }
        // Aftertouch, channel pressure, pitch bend and other controllers:
        // the player reads and ignores them, so they only cost room.
    }
    if (cut >= 0)
        for (auto [what, n] : sounding)
            for (int i = 0; i < n; i++)
                ev.push_back(
                    {endtick, 0, 0, {uint8_t(0x80 | what.first), uint8_t(what.second), 0}});
    song.endtick = endtick;
    int table = programs.empty() ? 0 : *programs.rbegin() + 1;
    for (int p = 0; p < table; p++) {
        codec::instrument i{};
        std::copy(bank.entries[std::size_t(p)].begin(), bank.entries[std::size_t(p)].begin() + 11,
                  i.begin());
        song.instruments.push_back(i);
    }
    std::vector<uint8_t> cmf = codec::writecmf(song);
    if (cmf.size() > maxfarbuffer)
        return tool::fail(cmd, in + " makes a song of " + std::to_string(cmf.size()) +
                                   " bytes; the game loads at most 65,532 (--length cuts it)");
    if (!tool::writefile(out, cmf, error)) return tool::fail(cmd, error);
    return tool::ok;
}

// ---------------------------------------------------------------- to-midi

int tomidi(const std::string& in, const std::string& out, std::string bankpath)
{
    const std::string cmd = "cmf to-midi";
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error)) return tool::fail(cmd, error);
    codec::cmfsong song;
    if (!codec::readcmf(file, song, error)) return tool::fail(cmd, in + ": " + error);
    bool rhythm = false;
    for (const auto& e : song.events)
        if ((e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 0x67 && e.bytes[2]) rhythm = true;
    long long divisor = (long long)song.clockticks * song.basictempo % 65536;
    if (divisor == 0) divisor = 65536; // the timer's divisor 0 counts 65,536
    const int division =
        song.ticksperquarter >= 1 && song.ticksperquarter <= 0x7FFF ? song.ticksperquarter : 48;
    const long long tempo = std::llround(double(divisor) / pitclock * 1e6 * division);
    if (tempo < 1 || tempo > 0xFFFFFF)
        return tool::fail(cmd, in + ": " + std::to_string(division) +
                                   " ticks a quarter at this clock make a tempo MIDI cannot "
                                   "state");

    codec::bank bank = codec::defaultbank();
    std::set<int> voices;
    std::vector<timedevent> ev;
    for (const auto& e : song.events) {
        const auto& b = e.bytes;
        if (b[0] >= 0xF0) continue;
        int type = b[0] & 0xF0, channel = b[0] & 15;
        const drum* d = nullptr;
        for (const auto& x : drums)
            if (rhythm && x.channel == channel) d = &x;
        if (d) {
            if (isnote(b))
                ev.push_back({e.tick, 0, 0, {uint8_t(type | 9), uint8_t(d->gmnote), b[2]}});
            else if (type == 0xC0 && !voices.count(d->voice) && b[1] < 128) {
                voices.insert(d->voice);
                bank.entries[b[1]][11] = uint8_t(d->voice);
            } else if (type == 0xB0) {
                ev.push_back({e.tick, 0, 0, {uint8_t(0xB9), b[1], b[2]}});
            }
            continue;
        }
        if (channel == 15 || (channel > 10 && rhythm))
            return tool::fail(cmd, in + ": plays on channel " + std::to_string(channel + 1) +
                                       "; its melodic channels do not all fit beside MIDI's "
                                       "percussion channel");
        uint8_t to = uint8_t(channel < 9 ? channel : channel + 1);
        if (type == 0x80 || type == 0x90 || type == 0xB0)
            ev.push_back({e.tick, 0, 0, {uint8_t(type | to), b[1], b[2]}});
        else if (type == 0xC0)
            ev.push_back({e.tick, 0, 0, {uint8_t(0xC0 | to), b[1]}});
    }
    // The bank: the song's instruments by program number, the project's
    // after them; a drum the song defines plays from the song's entry.
    for (std::size_t p = 0; p < 128; p++) {
        if (p < song.instruments.size()) {
            uint8_t voice = bank.entries[p][11];
            bank.entries[p] = codec::instrument{};
            std::copy(song.instruments[p].begin(), song.instruments[p].begin() + 11,
                      bank.entries[p].begin());
            bank.entries[p][11] = voices.count(voice) ? voice : 0;
            bank.names[p] = "song " + std::to_string(p);
        } else if (voices.count(bank.entries[p][11])) {
            bank.entries[p][11] = 0;
        }
    }
    if (song.instruments.size() > 128)
        tool::warn(cmd, in + " has " + std::to_string(song.instruments.size()) +
                            " instruments; the bank holds the first 128");
    if (bankpath.empty()) bankpath = std::filesystem::path(out).replace_extension(".ibk").string();
    std::vector<uint8_t> midi = codec::writemidi(division, uint32_t(tempo), ev, song.endtick);
    std::vector<uint8_t> ibk = codec::writeibk(bank);
    if (!tool::writefile(bankpath, ibk, error)) return tool::fail(cmd, error);
    if (!tool::writefile(out, midi, error)) {
        std::remove(bankpath.c_str());
        return tool::fail(cmd, error);
    }
    return tool::ok;
}

int runcmf(int argc, char** argv)
{
    tool::commandline app{
        "Converts Creative Music Files (.cmf, the FM music the game plays) to and from\n"
        "Standard MIDI Files. from-midi reads types 0 and 1 with their tempo changes; up to\n"
        "nine channels play on the FM chip's voices (channels 1..9 keep their numbers,\n"
        "others take the free ones), and the percussion channel (10) on its rhythm voices:\n"
        "kicks on the bass drum, snares and claps on the snare, toms on the tom, crashes\n"
        "and rides on the cymbal, the rest on the hi-hat. Program p plays entry p of the\n"
        "instrument bank; a drum, the bank's entry for its voice. to-midi writes type 0\n"
        "with the song's ticks and tempo, and its instruments as an IBK bank (entry p is\n"
        "the song's instrument p) that from-midi --bank takes back. to-wav plays a song\n"
        "through the game's own FM driver, as a flight plays it.",
        "zuktool cmf"};
    app.requiresubcommand();
    std::string in, out, bank;
    std::vector<std::string> sbis;
    double seconds = 0;
    auto& from = app.subcommand("from-midi", "IN.mid OUT.cmf: a song from a MIDI file");
    from.add("IN", in, "The MIDI file").required();
    from.add("OUT", out, "The song to write").required();
    from.add("--bank", bank,
             "An IBK instrument bank (default: the project's, made from the game's nine "
             "instruments)");
    from.add("--sbi", sbis,
             "PROGRAM=FILE.sbi: one instrument in place of the bank's (PROGRAM 0..127, or "
             "bassdrum, snare, tom, cymbal, hihat); may be given again");
    from.add("--length", seconds, "Cut the song after this many seconds").range(0, 3600);
    auto& to = app.subcommand("to-midi", "IN.cmf OUT.mid: a MIDI file and a bank from a song");
    to.add("IN", in, "The song").required();
    to.add("OUT", out, "The MIDI file to write").required();
    to.add("--bank", bank, "Where to write the bank (default: OUT with .ibk)");
    auto& wav = app.subcommand("to-wav", "IN.cmf OUT.wav: the song as the game plays it, "
                                         "16-bit mono at 44,100 Hz");
    wav.add("IN", in, "The song").required();
    wav.add("OUT", out, "The WAV file to write").required();
    wav.add("--seconds", seconds,
            "Exactly this long, the song started again whenever it ends, as in a flight "
            "(default: the song once, to its end)")
        .range(0.01, 3600);
    if (int rc = app.parse(argc, argv); rc >= 0) return rc;
    if (from.parsed()) return frommidi(in, out, bank, sbis, seconds);
    if (wav.parsed()) return tool::cmftowav(in, out, seconds);
    return tomidi(in, out, bank);
}

toolcommand cmfcommand("cmf",
                       "FM songs to and from MIDI files, with OPL instrument banks, and to WAV",
                       runcmf);

} // namespace
