// Digitized sound through the voice driver CT-VOICE.DRV.
#pragma once

#include <cstdint>
#include <string>

namespace zuk {

// The loaded driver image (at a 16-byte boundary), or nullptr.
extern uint8_t* voicedriver;

// 0 loaded; 1 not enough memory; 2 the driver file cannot be opened.
int loadvoicedriver();
// 0 when the driver found its card and set up.
int initvoicedriver();
// Starts the data blocks at buffer + 26 in the background.
void playvoice(uint8_t* buffer);
void stopvoice();
void closevoicedriver();
void freevoice(uint8_t* buffer);

// The host path loadvoicedriver() opens: "SOUND" + "\DRV\CT-VOICE.DRV" or
// "CT-VOICE.DRV", with the host's separators; `fits` is false when the DOS
// path does not fit the driver's 128-character buffer (then it is not
// opened at all).
std::string voicedriverpath(bool& fits);

} // namespace zuk
