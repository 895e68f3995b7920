// zuktool cmf to-wav: a song played as a flight plays it, through the
// game's own FM driver and the machine's mixer, into a WAV file. The only
// command of the tool that runs the machine: the headless backend alone,
// whose clock stands still, so that the mixer renders exactly the samples
// asked for and no window or sound device is ever touched.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/limits.h"
#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "sound/fmdriver.h"
#include "tools/cmfwav.h"
#include "tools/toolcommon.h"
#include "tools/zuktool.h"

using namespace zuk;

namespace {

// Rendered and checked in steps of 10 ms, about the length of a frame of
// the game, which looks at the song once a frame.
constexpr std::size_t step = audiorate / 100;
// Played once, a song that never ends stops here.
constexpr double longestsong = 30 * 60;
// After the end, the notes' release rings out until the chip falls silent,
// or this long at most.
constexpr std::size_t ringout = audiorate * 2;

std::vector<uint8_t> wavfile(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> wav;
    const uint32_t bytes = uint32_t(samples.size() * 2);
    wav.reserve(44 + bytes);
    auto put = [&](const char* tag) {
        for (int i = 0; i < 4; i++)
            wav.push_back(uint8_t(tag[i]));
    };
    put("RIFF");
    putle32(wav, 36 + bytes);
    put("WAVE");
    put("fmt ");
    putle32(wav, 16);
    putle16(wav, 1); // PCM
    putle16(wav, 1); // mono
    putle32(wav, audiorate);
    putle32(wav, audiorate * 2);
    putle16(wav, 2);
    putle16(wav, 16);
    put("data");
    putle32(wav, bytes);
    for (int16_t v : samples)
        putle16(wav, uint16_t(v));
    return wav;
}

// The machine as the tool borrows it: the headless backend and a running
// mixer for as long as the object lives, then the backend and the mixer as
// they were (zuktool also runs in process, inside the fuzz targets).
class borrowedmachine {
  public:
    borrowedmachine() : saved(currentbackend()), hadsound(soundcardpresent())
    {
        usebackend(headlessbackend);
        audiocapturestart();
    }
    ~borrowedmachine()
    {
        if (!hadsound) audiostop();
        usebackend(saved);
    }
    borrowedmachine(const borrowedmachine&) = delete;
    borrowedmachine& operator=(const borrowedmachine&) = delete;

    // The next `count` samples of the mix.
    void render(std::size_t count, std::vector<int16_t>& out)
    {
        audiocapturestart(); // only empties what was kept
        audioadvance(count);
        const std::vector<int16_t>& got = audiocaptured();
        out.insert(out.end(), got.begin(), got.end());
    }

  private:
    machinebackend saved;
    bool hadsound;
};

} // namespace

int tool::cmftowav(const std::string& in, const std::string& out, double seconds)
{
    const std::string cmd = "cmf to-wav";
    std::vector<uint8_t> file;
    std::string error;
    if (!tool::readfile(in, file, error)) return tool::fail(cmd, error);
    // What the game's lib2buf could not load, the game never plays.
    if (file.size() > maxfarbuffer)
        return tool::fail(cmd, in + " is " + std::to_string(file.size()) +
                                   " bytes: the game loads songs of at most 65532 bytes");
    if (file.size() < 0x28)
        return tool::fail(cmd, in + " is " + std::to_string(file.size()) +
                                   " bytes, shorter than a song's 40-byte header");
    if (std::memcmp(file.data(), "CTMF", 4) != 0)
        tool::warn(cmd, in + " does not begin with CTMF; played as the game would play it");

    borrowedmachine machine;
    auto* song = static_cast<uint8_t*>(farmalloc(uint32_t(file.size())));
    if (!song) return tool::fail(cmd, "out of far memory for the song");
    std::memcpy(song, file.data(), file.size());

    std::vector<int16_t> samples;
    const bool once = seconds <= 0;
    const std::size_t total = std::size_t((once ? longestsong : seconds) * audiorate + 0.5);
    initfmdriver();
    startmusic(song);
    bool ended = false;
    while (samples.size() < total) {
        machine.render(std::min(step, total - samples.size()), samples);
        if (musicstatus() != 0) continue;
        if (once) {
            ended = true;
            break;
        }
        // As a flight does: a song that has ended starts again.
        startmusic(song);
    }
    if (once && !ended)
        tool::warn(cmd, in + " had not ended after " + std::to_string(int(longestsong)) +
                            " seconds; written up to there");
    if (ended) {
        // The notes released at the end sound on a little.
        std::size_t limit = samples.size() + ringout;
        while (samples.size() < limit) {
            std::size_t from = samples.size();
            machine.render(step, samples);
            if (std::all_of(samples.begin() + long(from), samples.end(),
                            [](int16_t v) { return v == 0; })) {
                samples.resize(from);
                break;
            }
        }
    }
    resetfmdriver();
    closefmdriver();
    farfree(song);
    if (!tool::writefile(out, wavfile(samples), error)) return tool::fail(cmd, error);
    return tool::ok;
}
