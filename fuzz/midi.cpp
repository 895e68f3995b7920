// MIDI files, songs and instrument banks (cmf from-midi, to-midi): the
// same bytes through each reader, and what reads written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/codec/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    codec::midifile midi;
    if (codec::readmidi(bytes, midi, error)) {
        std::vector<codec::timedevent> channel;
        // Only channel messages go to the writer: 0x90 passes, while 0xF0 and 0xFF (system and
        // meta events) are left out.
        for (const auto& e : midi.events)
            if (e.bytes[0] < 0xF0) channel.push_back(e);
        codec::midifile again;
        // With those events gone the result can differ from the input, so it need only read again.
        if (!codec::readmidi(codec::writemidi(midi.division, 500000, channel, midi.endtick), again,
                             error))
            __builtin_trap();
    }
    codec::cmfsong song;
    if (codec::readcmf(bytes, song, error)) {
        codec::cmfsong again;
        // The song must keep its event count through the writer; the events' contents are not
        // compared.
        if (!codec::readcmf(codec::writecmf(song), again, error) ||
            again.events.size() != song.events.size())
            __builtin_trap();
    }
    codec::bank bank;
    // Refusal and success count alike here: both readers' results are dropped.
    codec::readibk(bytes, bank, error);
    codec::instrument instrument;
    std::string name;
    codec::readsbi(bytes, instrument, name, error);
    return 0;
}
