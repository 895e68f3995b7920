// FM music through the FM music driver.
#pragma once

#include <cstdint>

namespace zuk {

// The byte whose address the driver is given: FFh from a song's start, 0
// once it has stopped (the driver writes it from its timer).
extern volatile uint8_t musicstatusbyte;
// The card's I/O base port handed to the driver; 220h.
extern uint16_t fmbaseport;

// Sets the port, installs the driver (it takes the timer and the keyboard
// interrupt when a card answers) and registers musicstatusbyte.
void initfmdriver();
// Starts the song of the CMF file `file` (a far buffer holding the whole
// file) from its beginning: reset, clock value (ticks a second x tempo,
// low 16 bits), instruments, then the music block.
void startmusic(uint8_t* file);
// Stops the song; default instruments, clock and transposition.
void resetfmdriver();
// Removes the driver (the interrupts given back) and restores the status
// address it had before initfmdriver().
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
