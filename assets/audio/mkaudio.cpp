// mkaudio OUTDIR: writes expl1.wav, expl2.wav, shoot1.wav, laser1.wav and
// wicked.cmf into OUTDIR. The same bytes on every run.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio.h"
#include "formats/wavfile.h"

using namespace zuk;

namespace {

bool writefile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

// Peaks normalised a little under full scale (the resampling on the way
// into a voice file overshoots on sharp attacks), a short fade at both ends so
// that no effect starts or stops with a click; 16-bit mono PCM.
std::vector<uint8_t> wavfile(std::vector<float> samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::fmax(peak, std::fabs(s));
    float gain = peak > 0 ? 0.85f / peak : 0.0f;
    const std::size_t fadein = effectrate / 1000, fadeout = effectrate / 100;
    for (std::size_t i = 0; i < samples.size(); i++) {
        float g = gain;
        if (i < fadein) g *= float(i) / float(fadein);
        std::size_t left = samples.size() - 1 - i;
        if (left < fadeout) g *= float(left) / float(fadeout);
        samples[i] *= g;
    }
    std::vector<int16_t> pcm;
    pcm.reserve(samples.size());
    for (float s : samples)
        pcm.push_back(int16_t(std::lround(s * 32767.0f)));
    return wavbytes(effectrate, 1, pcm);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: mkaudio OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    for (const effect& e : makeeffects()) {
        std::string path = dir + "/" + e.name + ".wav";
        if (!writefile(path, wavfile(e.samples))) {
            std::fprintf(stderr, "mkaudio: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::string song = dir + "/wicked.cmf";
    if (!writefile(song, makesong())) {
        std::fprintf(stderr, "mkaudio: cannot write %s\n", song.c_str());
        return 1;
    }
    return 0;
}
