// The CMF sequencer. The music block is a MIDI track without its chunk
// header: delta times, running status, channel messages, system-exclusive
// and meta events. MIDI channels share the nine melodic OPL2 channels
// (six in rhythm mode, when MIDI channels 11 to 15 play the five
// percussion voices).
#include "sound/cmfplayer.h"

#include <cmath>
#include <cstring>

#include "platform/audio.h"

namespace zuk {

namespace {

constexpr int opldefaultclock = 49716; // OPL2 sample rate: F-number unit

// Operator offsets of the nine channels (modulator; carrier is +3).
constexpr int opoffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};

struct instrument {
    uint8_t modchar, carchar, modlevel, carlevel, modad, carad, modsr, carsr, modwave, carwave,
        fbconn;
};

// A plain organ-like tone, as the driver's built-in patch for every program.
constexpr instrument defaultinstrument{0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0,
                                       0x77, 0x77, 0x00, 0x00, 0x08};

struct midichannel {
    int program = 0;
    int transpose = 0; // in 1/128 semitone
};

struct oplchannel {
    int midich = -1;
    int note = -1;
    bool on = false;
    uint32_t stamp = 0; // when it last started or stopped a note
    const instrument* loaded = nullptr;
};

const uint8_t* table;
int tablecount;
instrument tableinstruments[128];
midichannel channels[16];
oplchannel voices[9];
uint32_t noteclock; // the player's ticks: a voice's stamp says when it last changed
bool rhythm;
uint8_t rhythmbits; // BDh: depth bits | rhythm enable | drum key-ons
uint8_t depthbits;

const uint8_t* song;
const uint8_t* songpos;
const uint8_t* songend;
bool playing;
uint32_t wait;
uint8_t runningstatus;

const instrument& programinstrument(int program)
{
    if (program < tablecount) return tableinstruments[program];
    return defaultinstrument;
}

void loadoperator(int op, uint8_t chr, uint8_t level, uint8_t ad, uint8_t sr, uint8_t wave)
{
    oplwrite(0x20 + op, chr);
    oplwrite(0x40 + op, level);
    oplwrite(0x60 + op, ad);
    oplwrite(0x80 + op, sr);
    oplwrite(0xE0 + op, wave & 3);
}

// Total level (0..63 attenuation) raised for a softer velocity.
uint8_t withvelocity(uint8_t level, int velocity)
{
    int tl = (level & 0x3F) + (127 - velocity) / 8;
    return static_cast<uint8_t>((level & 0xC0) | (tl > 63 ? 63 : tl));
}

void loadvoice(int c, const instrument& ins, int velocity)
{
    int op = opoffset[c];
    bool additive = ins.fbconn & 1;
    loadoperator(op, ins.modchar, additive ? withvelocity(ins.modlevel, velocity) : ins.modlevel,
                 ins.modad, ins.modsr, ins.modwave);
    loadoperator(op + 3, ins.carchar, withvelocity(ins.carlevel, velocity), ins.carad, ins.carsr,
                 ins.carwave);
    oplwrite(0xC0 + c, ins.fbconn & 0x0F);
    voices[c].loaded = &ins;
}

// F-number and block of a note (MIDI 69 = A4 = 440 Hz), shifted by
// `transpose` 1/128 semitones.
void notefrequency(int note, int transpose, int& fnum, int& block)
{
    double freq = 440.0 * std::pow(2.0, (note - 69 + transpose / 128.0) / 12.0);
    for (block = 0; block < 7; block++) {
        if (freq * (1 << (20 - block)) / opldefaultclock < 1023.5) break;
    }
    fnum = static_cast<int>(std::lround(freq * (1 << (20 - block)) / opldefaultclock));
    if (fnum > 1023) fnum = 1023;
    if (fnum < 0) fnum = 0;
}

void setfrequency(int c, int note, int transpose, bool keyon)
{
    int fnum = 0;
    int block = 0;
    notefrequency(note, transpose, fnum, block);
    oplwrite(0xA0 + c, fnum & 0xFF);
    oplwrite(0xB0 + c, (keyon ? 0x20 : 0) | (block << 2) | (fnum >> 8));
}

void keyoff(int c)
{
    oplchannel& v = voices[c];
    if (!v.on) return;
    int fnum = 0;
    int block = 0;
    notefrequency(v.note, channels[v.midich].transpose, fnum, block);
    oplwrite(0xB0 + c, (block << 2) | (fnum >> 8));
    v.on = false;
    v.stamp = noteclock;
}

void writerhythm()
{
    oplwrite(0xBD, depthbits | (rhythm ? 0x20 : 0) | rhythmbits);
}

// The five drums: MIDI channel 11 bass drum (channel 6, both operators),
// 12 snare (channel 7 carrier), 13 tom-tom (channel 8 modulator),
// 14 top cymbal (channel 8 carrier), 15 hi-hat (channel 7 modulator).
struct drum {
    int channel;
    int op; // operator offset
    bool carrier;
    uint8_t bit;
};
constexpr drum drums[5] = {{6, 0x10, false, 0x10},
                           {7, 0x14, true, 0x08},
                           {8, 0x12, false, 0x04},
                           {8, 0x15, true, 0x02},
                           {7, 0x11, false, 0x01}};

void drumon(int ch, int note, int velocity)
{
    const drum& d = drums[ch - 11];
    const instrument& ins = programinstrument(channels[ch].program);
    if (ch == 11) {
        loadvoice(6, ins, velocity);
    } else if (d.carrier) {
        loadoperator(d.op, ins.carchar, withvelocity(ins.carlevel, velocity), ins.carad, ins.carsr,
                     ins.carwave);
    } else {
        loadoperator(d.op, ins.modchar, withvelocity(ins.modlevel, velocity), ins.modad, ins.modsr,
                     ins.modwave);
        if (ch == 13) oplwrite(0xC0 + 8, ins.fbconn & 0x0F);
    }
    setfrequency(d.channel, note, channels[ch].transpose, false);
    rhythmbits &= ~d.bit;
    writerhythm();
    rhythmbits |= d.bit;
    writerhythm();
}

void drumoff(int ch)
{
    rhythmbits &= ~drums[ch - 11].bit;
    writerhythm();
}

int melodicvoices()
{
    return rhythm ? 6 : 9;
}

void noteoff(int ch, int note)
{
    if (rhythm && ch >= 11) {
        drumoff(ch);
        return;
    }
    for (int c = 0; c < melodicvoices(); c++)
        if (voices[c].on && voices[c].midich == ch && voices[c].note == note) keyoff(c);
}

void noteon(int ch, int note, int velocity)
{
    if (velocity == 0) {
        noteoff(ch, note);
        return;
    }
    if (rhythm && ch >= 11) {
        drumon(ch, note, velocity);
        return;
    }
    const instrument& ins = programinstrument(channels[ch].program);
    // A free channel, the one that has been free longest; else the note
    // that has sounded longest gives way.
    int pick = -1;
    for (int c = 0; c < melodicvoices(); c++) {
        if (voices[c].on) continue;
        if (pick < 0 || voices[c].stamp < voices[pick].stamp) pick = c;
    }
    if (pick < 0) {
        for (int c = 0; c < melodicvoices(); c++)
            if (pick < 0 || voices[c].stamp < voices[pick].stamp) pick = c;
        keyoff(pick);
    }
    oplchannel& v = voices[pick];
    loadvoice(pick, ins, velocity);
    v.midich = ch;
    v.note = note;
    v.on = true;
    v.stamp = noteclock;
    setfrequency(pick, note, channels[ch].transpose, true);
}

void setrhythm(bool on)
{
    if (on == rhythm) return;
    for (int c = 6; c < 9; c++)
        keyoff(c);
    rhythm = on;
    rhythmbits = 0;
    writerhythm();
}

void controller(int ch, int number, int value)
{
    switch (number) {
    case 0x63:
        depthbits = static_cast<uint8_t>(((value & 2) ? 0x80 : 0) | ((value & 1) ? 0x40 : 0));
        writerhythm();
        break;
    case 0x66:
        // A marker shows in the status byte; 0 there means the song has
        // stopped, so a marker of 0 would have the game restart a song
        // that still plays: it is not shown.
        if (value != 0) fmsetstatus(static_cast<uint8_t>(value));
        break;
    case 0x67:
        setrhythm(value != 0);
        break;
    case 0x68:
        channels[ch].transpose = value;
        break;
    case 0x69:
        channels[ch].transpose = -value;
        break;
    case 0x7B: // all notes off
        for (int c = 0; c < 9; c++)
            if (voices[c].midich == ch) keyoff(c);
        break;
    default:
        break;
    }
}

void silence()
{
    for (int c = 0; c < 9; c++) {
        keyoff(c);
        voices[c] = oplchannel{};
    }
    rhythmbits = 0;
    writerhythm();
}

void endsong()
{
    silence();
    playing = false;
    fmsetstatus(0);
}

bool readbyte(uint8_t& b)
{
    if (songpos >= songend) return false;
    b = *songpos++;
    return true;
}

bool readvarlen(uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; i++) {
        uint8_t b = 0;
        if (!readbyte(b)) return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return true; // a fifth byte would be malformed; take the four
}

bool skip(uint32_t n)
{
    if (n > static_cast<uint32_t>(songend - songpos)) return false;
    songpos += n;
    return true;
}

// One event. False at the end of the track or of the data.
bool event()
{
    uint8_t status = 0;
    if (!readbyte(status)) return false;
    if (status < 0x80) {
        if (runningstatus < 0x80) return false; // data with no status before it
        songpos--;
        status = runningstatus;
    }
    if (status >= 0xF0) {
        uint32_t len = 0;
        if (status == 0xF0 || status == 0xF7) return readvarlen(len) && skip(len);
        if (status == 0xFF) {
            uint8_t type = 0;
            if (!readbyte(type) || !readvarlen(len)) return false;
            if (type == 0x2F) return false;
            return skip(len);
        }
        return true; // the one-byte system messages carry no data here
    }
    runningstatus = status;
    int ch = status & 0x0F;
    uint8_t a = 0;
    uint8_t b = 0;
    switch (status & 0xF0) {
    case 0x80:
        if (!readbyte(a) || !readbyte(b)) return false;
        noteoff(ch, a & 0x7F);
        break;
    case 0x90:
        if (!readbyte(a) || !readbyte(b)) return false;
        noteon(ch, a & 0x7F, b & 0x7F);
        break;
    case 0xA0:
    case 0xE0:
        if (!readbyte(a) || !readbyte(b)) return false;
        break;
    case 0xB0:
        if (!readbyte(a) || !readbyte(b)) return false;
        controller(ch, a & 0x7F, b & 0x7F);
        break;
    case 0xC0:
        if (!readbyte(a)) return false;
        channels[ch].program = a & 0x7F;
        break;
    case 0xD0:
        if (!readbyte(a)) return false;
        break;
    }
    return true;
}

} // namespace

void cmfreset()
{
    playing = false;
    oplwrite(0x01, 0x20); // waveform select on
    oplwrite(0x08, 0x00);
    depthbits = 0;
    rhythm = false;
    silence();
    for (midichannel& m : channels)
        m = midichannel{};
    tablecount = 0;
    table = nullptr;
}

void cmfinstruments(const uint8_t* t, int count)
{
    table = t;
    tablecount = count < 0 ? 0 : count > 128 ? 128 : count;
    for (int i = 0; i < tablecount; i++) {
        const uint8_t* r = t + i * 16;
        tableinstruments[i] = {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]};
    }
}

void cmfplay(const uint8_t* s, const uint8_t* end)
{
    silence();
    song = s;
    songpos = s;
    songend = end;
    runningstatus = 0;
    playing = true;
    fmsetstatus(0xFF);
    // What the song holds at time 0 happens now; an event d ticks later
    // at the d-th tick from here.
    if (!readvarlen(wait)) endsong();
    while (playing && wait == 0) {
        if (!event() || !readvarlen(wait)) endsong();
    }
}

void cmfstop()
{
    if (!playing) return;
    endsong();
}

bool cmfplaying()
{
    return playing;
}

void cmftick()
{
    noteclock++;
    if (!playing) return;
    wait--;
    while (playing && wait == 0) {
        if (!event() || !readvarlen(wait)) endsong();
    }
}

} // namespace zuk
