// Digitized sound through the voice driver CT-VOICE.DRV.
#pragma once

#include <cstdint>

// 0 loaded; 1 not enough memory; 2 the driver file cannot be opened.
int loadvoicedriver();
// 0 when the driver found its card and set up.
int initvoicedriver();
// Starts the data blocks at buffer + 26 in the background.
void playvoice(uint8_t* buffer);
void stopvoice();
void closevoicedriver();
void freevoice(uint8_t* buffer);
