// Sprite files.
#include "formats/spritefile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/bytes.h"

namespace zuk {

namespace {

// Reads and writes sprite files held in memory. The reader walks the bytes once from header to
// last record, filling the caller's info as it goes and noting faults in a report, so whatever was
// found before a fault stays usable. Pixels are not copied: entries hold offsets into the input.
// The writer lays out the same format from a palette and a numbered map.
bool sametag(const uint8_t* tag)
{
    for (int i = 0; i < spritetagsize; i++) {
        int a = tag[i], b = uint8_t(spritetag[i]);
        if (a >= 'A' && a <= 'Z') a += 'a' - 'A';
        if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
        if (a != b) return false;
    }
    return true;
}

} // namespace

formatreport readspritefile(const uint8_t* data, std::size_t size, spritefileinfo& info)
{
    formatreport report;
    info = {};
    constexpr std::size_t headersize = spritecountoffset + 2;
    // Not a return: a short file that still has its tag goes on to give its palette bytes.
    if (size < headersize) report.fault(0, " is not a sprite file: too short");
    if (size < std::size_t(2 + spritetagsize) || !sametag(data + 2)) {
        report.fault(2, " is not a sprite file: no \" Sprite File \" tag");
        return report;
    }
    info.tagged = true;
    for (std::size_t i = 0; i < 768 && 15 + i < size; i++)
        info.palette[i] = data[15 + i];
    if (size < headersize) return report;
    // The cast keeps the sign: a stored FFFFh is -1, and the record loop then runs no turn.
    info.count = int16_t(le16(data + spritecountoffset));
    int count = info.count;
    if (count > maxsprites) {
        report.warn(spritecountoffset,
                    " counts " + std::to_string(count) + " sprites; the game reads the first 200");
        count = maxsprites;
    }
    std::size_t p = headersize;
    for (int i = 1; i <= count; i++) {
        // p never passes size, since each advance follows a check of the bytes left, so this
        // unsigned subtraction cannot wrap.
        if (size - p < 2) {
            report.fault(p, " ends before the record of sprite " + std::to_string(i));
            break;
        }
        unsigned flag = le16(data + p);
        p += 2;
        // Such a record is its flag alone, yet it uses up its number.
        if (flag != 1) continue;
        if (size - p < 4) {
            report.fault(p, " ends inside sprite " + std::to_string(i));
            break;
        }
        spriteentry r;
        r.number = i;
        r.width = le16(data + p);
        r.height = le16(data + p + 2);
        p += 4;
        // A bad size is noted but does not end the reading; the stored size still tells where the
        // next record starts.
        if (r.width < 1 || r.width > 320 || r.height < 1 || r.height > 200)
            report.fault(p - 4, ": sprite " + std::to_string(i) + " is " + std::to_string(r.width) +
                                    " x " + std::to_string(r.height) +
                                    " (a sprite is 1..320 x 1..200)");
        std::size_t n = std::size_t(r.width) * r.height;
        r.pixels = p;
        // With 60 bytes left, a 10 x 10 sprite gets available 60 and is kept before the fault
        // below ends the loop.
        r.available = size - p < n ? size - p : n;
        info.sprites.push_back(r);
        if (size - p < n) {
            report.fault(p, " ends inside sprite " + std::to_string(i));
            break;
        }
        p += n;
    }
    return report;
}

std::vector<uint8_t> encodespritefile(const uint8_t* palette,
                                      const std::map<int, spriteimage>& sprites)
{
    // The map is ordered, so its last key is the highest number: sprites 1 and 4 give count 4 and
    // flags 1, 0, 0, 1.
    int count = sprites.empty() ? 0 : sprites.rbegin()->first;
    // Two bytes the game does not read, the tag and the palette.
    std::vector<uint8_t> file(2 + spritetagsize + 768, 0);
    std::copy(spritetag, spritetag + spritetagsize, file.begin() + 2);
    std::copy(palette, palette + 768, file.begin() + 2 + spritetagsize);
    putle16(file, unsigned(count));
    for (int i = 1; i <= count; i++) {
        auto it = sprites.find(i);
        if (it == sprites.end()) {
            putle16(file, 0);
            continue;
        }
        putle16(file, 1);
        putle16(file, it->second.width);
        putle16(file, it->second.height);
        file.insert(file.end(), it->second.pixels.begin(), it->second.pixels.end());
    }
    return file;
}

} // namespace zuk
