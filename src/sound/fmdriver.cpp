// The FM music driver, and the program's operations on it. The driver
// plays from the chip's timer, which the mixer runs on its own sample
// clock; its state is shared with that timer under the mixer's lock, the
// "interrupts disabled" of the PC.
#include "sound/fmdriver.h"

#include "formats/cmffile.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "sound/cmfplayer.h"

namespace zuk {

volatile uint8_t musicstatusbyte = 0;
uint16_t fmbaseport = 0x220;

namespace {

// The PC timer's own rate (divisor 0 = 65,536: 18.2 ticks a second) until
// a song sets its clock.
constexpr uint16_t defaultclock = 0;

volatile uint8_t driverstatus; // the driver's own byte until one is set
volatile uint8_t* statusaddress = &driverstatus;
volatile uint8_t* previousaddress;
uint16_t port = 0x220;
bool installed;
bool busy;
uint16_t clockvalue = defaultclock;
interrupthandler previouskeyboard;

void timerinterrupt()
{
    cmftick();
}

// The driver watches the keyboard only to pass it on.
void keyboardinterrupt()
{
    if (previouskeyboard) previouskeyboard();
}

// The end of the far block that holds `p`, so that reading can stay
// within it; nullptr when there is none.
const uint8_t* blockend(const void* p)
{
    uint32_t left = farbytesfrom(p);
    return left ? static_cast<const uint8_t*>(p) + left : nullptr;
}

uint16_t call(int function, uint16_t ax, uint16_t cx, const void* address,
              volatile uint8_t** previous)
{
    switch (function) {
    case -3:
        port = ax;
        return 0;
    case -1:
        if (installed) return 1;
        // The chip answers at the card's port when the machine has a card.
        if (!soundcardpresent() || port < 0x210 || port > 0x280 || (port & 0x0F) != 0) return 0;
        installed = true;
        cmfreset();
        opltimer(timerinterrupt, clockvalue);
        previouskeyboard = getvect(keyboardvector);
        setvect(keyboardvector, keyboardinterrupt);
        return 1;
    case -2:
        if (!installed) return 0;
        cmfstop();
        opltimer(nullptr, 0);
        oplringout();
        setvect(keyboardvector, previouskeyboard);
        installed = false;
        return 0;
    case 1:
        if (previous) *previous = statusaddress;
        statusaddress =
            address ? static_cast<volatile uint8_t*>(const_cast<void*>(address)) : &driverstatus;
        return 0;
    case 2: {
        const uint8_t* end = blockend(address);
        auto* table = static_cast<const uint8_t*>(address);
        int count = cx;
        if (!end)
            count = 0;
        else if (count > (end - table) / 16)
            count = static_cast<int>((end - table) / 16);
        cmfinstruments(table, count);
        return 0;
    }
    case 4:
        clockvalue = ax;
        if (installed) opltimer(timerinterrupt, clockvalue);
        return 0;
    case 6: {
        if (!installed) return 0;
        const uint8_t* end = blockend(address);
        auto* s = static_cast<const uint8_t*>(address);
        cmfplay(s, end && end > s ? end : s);
        return 0;
    }
    case 8:
        cmfstop();
        clockvalue = defaultclock;
        if (installed) {
            cmfreset();
            opltimer(timerinterrupt, clockvalue);
        }
        return 0;
    default:
        return 0xFFFF;
    }
}

} // namespace

void fmsetstatus(uint8_t value)
{
    *statusaddress = value;
}

uint16_t fmdriver(int function, uint16_t ax, uint16_t cx, const void* address,
                  volatile uint8_t** previous)
{
    audiolock();
    if (busy) {
        audiounlock();
        return 0xFFF8;
    }
    busy = true;
    uint16_t answer = call(function, ax, cx, address, previous);
    busy = false;
    audiounlock();
    return answer;
}

bool fmdriverinstalled()
{
    audiolock();
    bool i = installed;
    audiounlock();
    return i;
}

void initfmdriver()
{
    fmdriver(-3, fmbaseport);
    fmdriver(-1);
    fmdriver(1, 0, 0, const_cast<uint8_t*>(&musicstatusbyte), &previousaddress);
}

void startmusic(uint8_t* file)
{
    fmdriver(8);
    // A buffer too short for the header holds no song to start.
    if (!file || farsize(file) < cmfheadersize) return;
    // The driver takes the header as it stands, CTMF or not.
    cmfheader h = cmfheaderat(file);
    // The product is taken in 32 bits (two 16-bit words promote to int,
    // which their product can overflow) and kept to its low 16.
    fmdriver(4, static_cast<uint16_t>(uint32_t(h.clockticks) * h.basictempo));
    fmdriver(2, 0, h.instrumentcount, file + h.instrumentsat);
    fmdriver(6, 0, 0, file + h.musicat);
}

void resetfmdriver()
{
    fmdriver(8);
}

void closefmdriver()
{
    fmdriver(-2);
    fmdriver(1, 0, 0, const_cast<uint8_t*>(previousaddress));
}

int musicstatus()
{
    audiolock();
    audiosync(); // the driver has run up to now
    uint8_t value = musicstatusbyte;
    if (value != 0) musicstatusbyte = 0xFF;
    audiounlock();
    return value;
}

} // namespace zuk
