// FM music through the FM music driver.
#pragma once

#include <cstdint>

namespace zuk {

extern volatile uint8_t musicstatusbyte;
extern uint16_t fmbaseport;

void initfmdriver();
void startmusic(uint8_t* file);
void resetfmdriver();
void closefmdriver();
// 0 once the song has stopped, else the status byte (then set back to FFh).
int musicstatus();

// The driver's entry: a function number (BX) with its arguments (AX, CX,
// and DX:AX as `address` where a function takes an address); the answer is
// AX, and function 1 also gives the previous status address in *previous.
// Functions: -3 port, -1 install (1 installed, 0 no chip), -2 remove,
// 1 status address, 2 instruments (CX records at address), 4 clock divisor,
// 6 play (the music block at address), 8 reset. FFFFh for any other,
// FFF8h while the driver is busy. The addresses given to 2 and 6 must lie
// in a far block (they are read within it).
uint16_t fmdriver(int function, uint16_t ax = 0, uint16_t cx = 0, const void* address = nullptr,
                  volatile uint8_t** previous = nullptr);
// True while the driver is installed (has the timer).
bool fmdriverinstalled();

} // namespace zuk
