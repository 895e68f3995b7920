// OPL instrument banks: IBK files (128 instruments and their names), SBI
// files (one instrument), and the project's own bank.
#include <cstring>
#include <string>
#include <vector>

#include "tools/codec/codecs.h"

namespace codec {
namespace {

// The game's nine instruments, as its song's instrument table holds them:
// modulator and carrier characteristic, scaling/level, attack/decay,
// sustain/release, wave select, then feedback/connection.
struct source {
    const char* name;
    uint8_t b[11];
};
const source game[9] = {
    {"lead", {0x21, 0x21, 0x17, 0x00, 0xF3, 0xF2, 0x45, 0x14, 0x00, 0x00, 0x0C}},
    {"bass", {0x01, 0x01, 0x11, 0x00, 0xF8, 0xF5, 0x67, 0x46, 0x00, 0x00, 0x0A}},
    {"pluck", {0x03, 0x01, 0x1F, 0x04, 0xF6, 0xF5, 0x43, 0x36, 0x00, 0x00, 0x04}},
    {"pad", {0x22, 0x21, 0x22, 0x06, 0x63, 0x64, 0x24, 0x25, 0x00, 0x00, 0x01}},
    {"bassdrum", {0x00, 0x00, 0x0B, 0x00, 0xF8, 0xF6, 0xF8, 0xF6, 0x00, 0x00, 0x08}},
    {"snare", {0x00, 0x00, 0x00, 0x00, 0xF7, 0xF7, 0xF7, 0xF7, 0x00, 0x00, 0x00}},
    {"hihat", {0x00, 0x00, 0x02, 0x02, 0xF9, 0xF9, 0xF9, 0xF9, 0x00, 0x00, 0x00}},
    {"cymbal", {0x01, 0x01, 0x00, 0x00, 0xF4, 0xF4, 0xF4, 0xF4, 0x00, 0x00, 0x00}},
    {"tom", {0x02, 0x02, 0x00, 0x00, 0xF6, 0xF6, 0xF6, 0xF6, 0x00, 0x00, 0x00}},
};

enum { lead, bass, pluck, pad, kick, snaredrum, hat, crash, lowtom };

// Which of the nine each family of eight General MIDI programs gets: keys,
// mallets and guitars pluck; organs, strings, choirs, pipes and synth pads
// swell; brass, reeds and synth leads take the brassy lead.
const int family[16] = {
    pluck, // piano
    pluck, // chromatic percussion
    pad,   // organ
    pluck, // guitar
    bass,  // bass
    pad,   // strings
    pad,   // ensemble
    lead,  // brass
    lead,  // reed
    pad,   // pipe
    lead,  // synth lead
    pad,   // synth pad
    pad,   // synth effects
    pluck, // ethnic
    pluck, // percussive
    pad,   // sound effects
};

bank makedefault()
{
    bank b;
    for (int p = 0; p < 128; p++) {
        const source& s = game[family[p / 8]];
        std::memcpy(b.entries[std::size_t(p)].data(), s.b, 11);
        b.names[std::size_t(p)] = s.name;
    }
    // The drums sit on the percussive programs whose sound they are.
    const std::pair<int, int> drums[] = {
        {115, hat}, {116, kick}, {117, lowtom}, {118, snaredrum}, {119, crash}};
    const int voice[] = {0, 0, 0, 0, bassdrum, snare, hihat, cymbal, tom};
    for (auto [program, which] : drums) {
        instrument& e = b.entries[std::size_t(program)];
        e = instrument{};
        std::memcpy(e.data(), game[which].b, 11);
        e[11] = uint8_t(voice[which]);
        b.names[std::size_t(program)] = game[which].name;
    }
    return b;
}

} // namespace

const bank& defaultbank()
{
    static const bank b = makedefault();
    return b;
}

bool readibk(const std::vector<uint8_t>& f, bank& b, std::string& error)
{
    if (f.size() < 4 || std::memcmp(f.data(), "IBK\x1A", 4) != 0) {
        error = "not an IBK instrument bank (no IBK header)";
        return false;
    }
    if (f.size() < 4 + 128 * 16) {
        error = "the bank is cut short: " + std::to_string(f.size()) +
                " bytes, its 128 "
                "instruments take " +
                std::to_string(4 + 128 * 16);
        return false;
    }
    for (std::size_t i = 0; i < 128; i++) {
        std::memcpy(b.entries[i].data(), &f[4 + 16 * i], 16);
        b.names[i].clear();
        // The names (9 bytes each) are optional; a bank without them is whole.
        std::size_t at = 4 + 128 * 16 + 9 * i;
        for (std::size_t k = 0; k < 9 && at + k < f.size() && f[at + k]; k++)
            b.names[i] += char(f[at + k]);
    }
    return true;
}

std::vector<uint8_t> writeibk(const bank& b)
{
    std::vector<uint8_t> f = {'I', 'B', 'K', 0x1A};
    for (const auto& e : b.entries)
        f.insert(f.end(), e.begin(), e.end());
    for (const auto& n : b.names) {
        std::size_t k = 0;
        for (; k < 8 && k < n.size(); k++)
            f.push_back(uint8_t(n[k]));
        f.insert(f.end(), 9 - k, 0);
    }
    return f;
}

bool readsbi(const std::vector<uint8_t>& f, instrument& i, std::string& name, std::string& error)
{
    if (f.size() < 4 || std::memcmp(f.data(), "SBI\x1A", 4) != 0) {
        error = "not an SBI instrument (no SBI header)";
        return false;
    }
    if (f.size() < 4 + 32 + 11) {
        error = "the instrument is cut short: " + std::to_string(f.size()) +
                " bytes, an SBI file has at least 47";
        return false;
    }
    i = instrument{};
    std::memcpy(i.data(), &f[36], 11);
    name.clear();
    for (std::size_t k = 4; k < 36 && f[k]; k++)
        name += char(f[k]);
    return true;
}

} // namespace codec
