// Creative Music Files' header (cmffile.h).
#include "formats/cmffile.h"

#include <cstring>

#include "formats/bytes.h"

namespace zuk {

// Converts between the 40 bytes of a CTMF header and its struct: cmfheaderat picks fields out by
// offset, readcmfheader checks size and signature first, and cmfheaderbytes writes the same layout
// back.
cmfheader cmfheaderat(const uint8_t* p)
{
    cmfheader h;
    h.version = le16(p + 0x04);
    h.instrumentsat = le16(p + 0x06);
    h.musicat = le16(p + 0x08);
    h.ticksperquarter = le16(p + 0x0A);
    h.clockticks = le16(p + 0x0C);
    h.titleat = le16(p + 0x0E);
    h.composerat = le16(p + 0x10);
    h.remarksat = le16(p + 0x12);
    std::memcpy(h.channelsinuse, p + 0x14, 16);
    h.instrumentcount = le16(p + 0x24);
    h.basictempo = le16(p + 0x26);
    return h;
}

bool readcmfheader(const uint8_t* data, std::size_t size, cmfheader& header)
{
    // The size test comes first so that nothing past a short file is read; on false `header` is
    // left untouched.
    if (size < cmfheadersize || std::memcmp(data, "CTMF", 4) != 0) return false;
    header = cmfheaderat(data);
    return true;
}

std::vector<uint8_t> cmfheaderbytes(const cmfheader& h)
{
    std::vector<uint8_t> f = {'C', 'T', 'M', 'F'};
    // Order sets the offsets: 4 signature bytes and eight words end at 0x14, where channelsinuse
    // must start.
    for (uint16_t v : {h.version, h.instrumentsat, h.musicat, h.ticksperquarter, h.clockticks,
                       h.titleat, h.composerat, h.remarksat})
        putle16(f, v);
    f.insert(f.end(), h.channelsinuse, h.channelsinuse + 16);
    putle16(f, h.instrumentcount);
    putle16(f, h.basictempo);
    return f;
}

} // namespace zuk
