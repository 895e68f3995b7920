// The keyboard: interrupt vectors, port 60h, the BIOS's INT 9 work on its
// data area, and the DOS and BIOS key reads on the BIOS buffer.
#include <algorithm>
#include <atomic>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/scancodes.h"
#include "platform/script.h"

namespace zuk {

uint8_t biosdataarea[256];

namespace {

constexpr uint16_t bufferend = bioskeylast + 2; // one past the last slot

interrupthandler vectors[256];
uint8_t port60;
int pendingscan = -1; // the DOS read's second half of an extended key

// The Pause key sends E1 1D 45 when pressed and E1 9D C5 as its release
// half; the BIOS reads the first as "stop until the next key". How much of
// such a sequence has come: 1 after E1, 2 after E1 1D, 3 after E1 9D.
int pausesequence;
// The pause, as the BIOS keeps it in bit 3 of 40h:18h; also read by the
// audio device's thread, which plays silence meanwhile.
std::atomic<bool> pauseon;
constexpr uint8_t pausebit = 0x08;

void setpause(bool on)
{
    pauseon = on;
    uint8_t& flags2 = biosdataarea[biosshiftflags2];
    flags2 = on ? uint8_t(flags2 | pausebit) : uint8_t(flags2 & ~pausebit);
}

struct biosinit {
    biosinit()
    {
        setbiosword(bioskeyhead, bioskeyfirst);
        setbiosword(bioskeytail, bioskeyfirst);
        setbiosword(bioskeystart, bioskeyfirst);
        setbiosword(bioskeyend, bufferend);
        vectors[keyboardvector] = biosint9;
    }
} biosinitialiser;

// The next slot after `offset`, wrapping from the last slot to the first.
uint16_t nextslot(uint16_t offset)
{
    offset = uint16_t(offset + 2);
    return offset >= bufferend || offset < bioskeyfirst ? bioskeyfirst : offset;
}

// A pointer word can hold anything a program writes into it; read through
// it only inside the data area.
uint16_t slotword(uint16_t offset)
{
    offset &= 0xFF;
    return offset == 0xFF ? biosdataarea[0xFF] : biosword(offset);
}

} // namespace

void storekey(uint8_t character, uint8_t scan)
{
    uint16_t tail = biosword(bioskeytail);
    uint16_t next = nextslot(tail);
    if (next == biosword(bioskeyhead)) return; // full: the PC would beep and drop the key
    if ((tail & 0xFF) != 0xFF) setbiosword(tail & 0xFF, uint16_t(character | scan << 8));
    setbiosword(bioskeytail, next);
}

namespace {

bool bufferempty()
{
    return biosword(bioskeyhead) == biosword(bioskeytail);
}

uint16_t takekey()
{
    uint16_t head = biosword(bioskeyhead);
    uint16_t word = slotword(head);
    setbiosword(bioskeyhead, nextslot(head));
    return word;
}

void waitforkey()
{
    if (bufferempty()) {
        machinestep();
        while (bufferempty())
            currentbackend().waitkey();
    }
    holdwhilepaused();
}

// The keypad's thirteen keys, 7 (47h) to the period (53h), with Num Lock
// on (or Shift held).
constexpr uint8_t keypadfirst = scancode("kp7"), keypadlast = scancode("kpperiod");
const char keypaddigits[] = "789-456+1230.";

// The cursor keys 47h..53h with Ctrl (keypad or grey) and with Alt (grey
// only) have scan codes of their own, so that Ctrl+Left is not Left; 0
// where the key has none.
const uint8_t ctrlmovekeys[13] = {0x77, 0x8D, 0x84, 0,    0x73, 0,   0x74,
                                  0,    0x75, 0x91, 0x76, 0x92, 0x93};
const uint8_t altmovekeys[13] = {0x97, 0x98, 0x99, 0,    0x9B, 0,   0x9D,
                                 0,    0x9F, 0xA0, 0xA1, 0xA2, 0xA3};

// A cursor key as the BIOS stores it: character 0 and its scan code.
void storemovekey(uint8_t make, bool ctrl, bool alt, bool grey)
{
    uint8_t scan = make;
    if (alt && grey)
        scan = altmovekeys[make - keypadfirst];
    else if (ctrl)
        scan = ctrlmovekeys[make - keypadfirst];
    if (scan) storekey(0, scan);
}

} // namespace

interrupthandler getvect(int vector)
{
    return vector >= 0 && vector < 256 ? vectors[vector] : nullptr;
}

void setvect(int vector, interrupthandler handler)
{
    if (vector >= 0 && vector < 256) vectors[vector] = handler;
}

uint8_t inportb(uint16_t port)
{
    return port == keyboardport ? port60 : 0;
}

uint16_t biosword(uint16_t offset)
{
    offset &= 0xFF;
    return uint16_t(biosdataarea[offset] | (offset < 255 ? biosdataarea[offset + 1] << 8 : 0));
}

void setbiosword(uint16_t offset, uint16_t value)
{
    offset &= 0xFF;
    biosdataarea[offset] = uint8_t(value);
    if (offset < 255) biosdataarea[offset + 1] = uint8_t(value >> 8);
}

void keyboardbyte(uint8_t byte)
{
    port60 = byte;
    if (interrupthandler h = vectors[keyboardvector]) h();
}

namespace {
// The keys that ended a pause, kept until they are let go: theirs and
// their typematic repeats reach nobody.
bool endedpause[2][256];
} // namespace

void forgetpausekeys()
{
    for (auto& side : endedpause)
        std::fill(std::begin(side), std::end(side), false);
}

void keyboardkey(uint8_t make, bool extended, bool down)
{
    if (make == scanpauseprefix) {
        // The Pause key sends its whole sequence when pressed, nothing when
        // let go.
        if (down)
            for (uint8_t b : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5})
                keyboardbyte(b);
        return;
    }
    // The key that ends a pause does nothing else. On a PC its bytes went
    // through the whole vector-9 chain before the BIOS saw that it ended the
    // pause, so a program's own handler (the flight's) took it as pressed:
    // Esc after Pause ended the flight. The machine ends the pause itself
    // and hands the chain nothing of the key until its release, which goes
    // through (a handler that saw the key held before the pause sees it let
    // go).
    bool& ended = endedpause[extended][make];
    if (down && (ended || pauseon)) {
        if (pauseon) setpause(false);
        ended = true;
        return;
    }
    if (!down) ended = false;
    if (extended) keyboardbyte(scanprefix);
    keyboardbyte(down ? make : uint8_t(make | scanrelease));
}

bool keywaiting()
{
    return pendingscan >= 0 || !bufferempty();
}

void biosint9()
{
    uint8_t byte = inportb(keyboardport);
    uint8_t& flags = biosdataarea[biosshiftflags];
    uint8_t& flags2 = biosdataarea[biosshiftflags2];
    uint8_t& flags3 = biosdataarea[bioskeyflags3];
    if (byte == scanprefix) {
        flags3 |= 0x02;
        return;
    }
    if (byte == scanpauseprefix) {
        pausesequence = 1;
        return;
    }
    if (pausesequence) {
        int seen = pausesequence;
        pausesequence = 0;
        if (seen == 1 && (byte & uint8_t(~scanrelease)) == scancode("ctrl")) {
            pausesequence = byte & scanrelease ? 3 : 2;
            return;
        }
        // Pause pressed again while paused goes on: a controller's pause
        // button is then a toggle.
        if (seen == 2 && byte == scancode("numlock")) {
            setpause(!pauseon);
            return;
        }
        if (seen == 3 && byte == (scancode("numlock") | scanrelease)) return;
        // Anything else was no Pause key: the byte counts on its own.
    }
    const bool extended = flags3 & 0x02;
    flags3 &= uint8_t(~0x02);
    const bool release = byte & scanrelease;
    const uint8_t make = byte & uint8_t(~scanrelease);

    // The next key pressed ends the pause and goes no further: nothing is
    // stored for it and a lock key does not toggle. A shift key still
    // counts as held, so that its release finds the state it expects.
    if (pauseon && !release) {
        setpause(false);
        if (make != scancode("shift") && make != scancode("rshift") && make != scancode("ctrl") &&
            make != scancode("alt"))
            return;
    }

    // Shift keys and locks.
    switch (make) {
    case scancode("shift"):
    case scancode("rshift"):
        if (extended) // the keyboard's own fake shifts around grey keys
            return;
        {
            uint8_t bit = make == scancode("shift") ? 0x02 : 0x01;
            flags = release ? uint8_t(flags & ~bit) : uint8_t(flags | bit);
        }
        return;
    case scancode("ctrl"):
    case scancode("alt"): {
        const bool isctrl = make == scancode("ctrl");
        uint8_t left = isctrl ? 0x01 : 0x02;  // in flags2
        uint8_t right = isctrl ? 0x04 : 0x08; // in flags3
        uint8_t& side = extended ? flags3 : flags2;
        uint8_t bit = extended ? right : left;
        side = release ? uint8_t(side & ~bit) : uint8_t(side | bit);
        uint8_t any = isctrl ? 0x04 : 0x08;
        bool held = (flags2 & left) || (flags3 & right);
        flags = held ? uint8_t(flags | any) : uint8_t(flags & ~any);
        return;
    }
    case scancode("capslock"):
    case scancode("numlock"):
    case scancode("scrolllock"): {
        uint8_t toggle = make == scancode("capslock")  ? 0x40
                         : make == scancode("numlock") ? biosnumlock
                                                       : 0x10;
        if (release) {
            flags2 &= uint8_t(~toggle);
        } else if (!(flags2 & toggle)) { // typematic repeats do not toggle again
            flags2 |= toggle;
            flags ^= toggle;
        }
        return;
    }
    default:
        break;
    }
    if (release || make >= layoutsize) return;

    const bool shift = flags & 0x03;
    const bool ctrl = flags & 0x04;
    const bool alt = flags & 0x08;

    // Function keys: F1..F10 3Bh..44h, with Shift 54h.., Ctrl 5Eh.., Alt
    // 68h..; F11 and F12 85h/86h, 87h/88h, 89h/8Ah, 8Bh/8Ch.
    if (make >= scancode("f1") && make <= scancode("f10")) {
        int n = make - scancode("f1");
        storekey(0, uint8_t(alt ? 0x68 + n : ctrl ? 0x5E + n : shift ? 0x54 + n : make));
        return;
    }
    if (make == scancode("f11") || make == scancode("f12")) {
        int n = make - scancode("f11");
        storekey(0, uint8_t((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + n));
        return;
    }

    if (extended) {
        if (make == scancode("kpenter"))
            storekey(ctrl ? 10 : 13, make);
        else if (make == scancode("kpdivide"))
            storekey('/', make);
        else if (make >= keypadfirst && make <= keypadlast && make != scancode("kpminus") &&
                 make != scancode("kp5") && make != scancode("plus")) {
            if (make == scancode("insert")) flags ^= 0x80;
            storemovekey(make, ctrl, alt, true);
        }
        return;
    }

    // The keypad's own block.
    if (make >= keypadfirst && make <= keypadlast) {
        char digit = keypaddigits[make - keypadfirst];
        bool numbers = bool(flags & biosnumlock) != shift;
        if (make == scancode("kpminus") || make == scancode("plus") || (numbers && !alt && !ctrl)) {
            storekey(uint8_t(digit), make);
        } else if (make != scancode("kp5")) {
            if (make == scancode("kp0")) flags ^= 0x80;
            storemovekey(make, ctrl, alt, false);
        }
        return;
    }

    char plain = layoutplain[make];
    if (!plain) return;
    const bool letter = plain >= 'a' && plain <= 'z';
    if (alt) {
        if (make >= scancode("1") && make <= scancode("equals")) // the digit row: 78h..83h
            storekey(0, uint8_t(0x78 + make - scancode("1")));
        else
            storekey(0, make);
        return;
    }
    if (ctrl) {
        if (letter)
            storekey(uint8_t(plain - 'a' + 1), make);
        else if (make == scancode("enter"))
            storekey(10, make);
        else if (make == scancode("backspace"))
            storekey(127, make);
        else if (make == scancode("esc") || make == scancode("lbracket") ||
                 make == scancode("rbracket") || make == scancode("backslash"))
            storekey(uint8_t(layoutplain[make] == 27 ? 27 : (layoutshift[make] & 0x1F)), make);
        return;
    }
    bool upper = shift;
    if (letter && (flags & 0x40)) upper = !upper;
    char c = upper ? layoutshift[make] : plain;
    if (make == scancode("tab") && shift) { // Shift+Tab
        storekey(0, make);
        return;
    }
    storekey(uint8_t(c), make);
}

bool machinepaused()
{
    return pauseon;
}

void holdwhilepaused()
{
    while (pauseon)
        currentbackend().waitkey();
}

int kbhit()
{
    machinestep();
    currentbackend().poll();
    holdwhilepaused();
    return keywaiting() ? 1 : 0;
}

namespace {
bool readbybios; // the last key was read through INT 16h, not DOS
}

bool keyreadbybios()
{
    return readbybios;
}

int getch()
{
    readbybios = false;
    if (pendingscan >= 0) {
        int scan = pendingscan;
        pendingscan = -1;
        return scan;
    }
    waitforkey();
    uint16_t word = takekey();
    uint8_t character = uint8_t(word);
    if (character == 0 || character == 0xE0) {
        pendingscan = word >> 8;
        return 0;
    }
    return character;
}

int bioskey()
{
    readbybios = true;
    waitforkey();
    uint16_t word = takekey();
    uint8_t character = uint8_t(word);
    return character && character != 0xE0 ? character : 256 + (word >> 8);
}

} // namespace zuk
