// FM music through the FM music driver.
#pragma once

#include <cstdint>

extern volatile uint8_t musicstatusbyte;
extern uint16_t fmbaseport;

void initfmdriver();
void startmusic(uint8_t* file);
void resetfmdriver();
void closefmdriver();
// 0 once the song has stopped, else the status byte (then set back to FFh).
int musicstatus();
