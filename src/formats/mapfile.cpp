// World maps.
#include "formats/mapfile.h"

#include <string>

namespace zuk {

// Reads and writes maps held in memory. The reader fills in the map before it judges the input, so
// the size and cell pointer are set even after a fault. The cells stay in the input buffer, which
// must outlive the map.
formatreport readmapfile(const uint8_t* data, std::size_t size, mapinfo& map)
{
    formatreport report;
    map = {};
    map.width = size > 0 ? data[0] : 0;
    map.height = size > 1 ? data[1] : 0;
    map.cells = data + (size > 2 ? 2 : size);
    map.available = size > 2 ? size - 2 : 0;
    std::size_t n = map.cellcount();
    if (size < 2) {
        report.fault(0, " is too short for a map");
    } else if (n == 0) {
        report.fault(0, " is an empty map (" + std::to_string(map.width) + " x " +
                            std::to_string(map.height) + ")");
    } else if (map.available < n) {
        report.fault(size, " ends after " + std::to_string(map.available) + " of its " +
                               std::to_string(n) + " cells");
    } else if (map.available > n) {
        // Offset of the first surplus byte: a 3 x 2 map in a 10-byte file has 8 bytes available
        // for 6 cells, so 2 are left over from offset 8 on.
        report.warn(2 + n,
                    " has " + std::to_string(map.available - n) + " bytes after its last cell");
    }
    return report;
}

std::vector<uint8_t> encodemap(unsigned width, unsigned height, const uint8_t* cells)
{
    std::size_t n = std::size_t(width) * height;
    std::vector<uint8_t> out;
    out.reserve(2 + n);
    out.push_back(uint8_t(width));
    out.push_back(uint8_t(height));
    out.insert(out.end(), cells, cells + n);
    return out;
}

} // namespace zuk
