// sound: the PC speaker and the voice driver. A scale on the speaker, then
// a tone made in memory as a voice file (the format codec writes it) and
// played in the background by the voice driver while the screen counts;
// a key ends it. The driver is $SOUND/DRV/CT-VOICE.DRV or CT-VOICE.DRV.
// Headless, --wav FILE keeps what was heard.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/vocfile.h"
#include "gfx/gfx.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "sound/voice.h"
#include "text/font.h"

using namespace zuk;

int main(int argc, char** argv)
{
    machinestart(argc, argv, "sound");
    vgamode();
    clearpage(1);
    settextcolor(15);
    settextback(1);
    drawtext(20, 20, "The speaker: a scale", nullptr);
    waitretrace();

    // sound() starts the speaker at a frequency, nosound() stops it.
    const unsigned scale[] = {262, 294, 330, 349, 392, 440, 494, 523};
    for (unsigned f : scale) {
        sound(f);
        delay(120);
    }
    nosound();

    // A second of a falling tone, 8-bit unsigned samples at 11,025 Hz, as a
    // voice file in a far buffer: the driver plays from its byte 26 on.
    std::vector<uint8_t> pcm(11025);
    double phase = 0;
    for (std::size_t i = 0; i < pcm.size(); i++) {
        phase += 2 * 3.14159265 * (660.0 - 330.0 * double(i) / double(pcm.size())) / 11025.0;
        pcm[i] = uint8_t(128 + 60 * std::sin(phase));
    }
    std::vector<uint8_t> voc = vocencode(pcm, 11025); // header and data blocks
    auto* buffer = static_cast<uint8_t*>(farmalloc(uint32_t(voc.size())));
    if (!buffer) outofmemory("Out of memory while allocating for a voice!\n", uint32_t(voc.size()));
    std::memcpy(buffer, voc.data(), voc.size());

    bool voice = loadvoicedriver() == 0 && initvoicedriver() == 0;
    drawtext(20, 40, voice ? "The voice driver: a falling tone" : "No voice driver", nullptr);
    if (voice) playvoice(buffer);
    for (int tick = 0; !kbhit(); tick++) {
        char text[32];
        std::snprintf(text, sizeof text, "tick %4d", tick);
        drawtext(20, 60, text, nullptr);
        waitretrace();
    }
    getch();
    if (voice) {
        stopvoice();
        closevoicedriver();
    }
    freevoice(buffer);
    pcexit(0);
}
