// Tiled maps (.tmx) read with tinyxml2 and zlib.
#include <tinyxml2.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tools/codec/codecs.h"

namespace codec {
namespace {

// Also what parse assumes for a map that leaves out its tile width or height.
constexpr int tilesize = 16;

// Thrown by the helpers and by parse at the first thing wrong, and caught in readtmx, which hands
// the message to its caller.
struct tmxerror {
    std::string message;
};

// A whole number as the text says it, all of it: an optional sign, then
// digits, with blanks around. tinyxml2's own reading stops at the first
// character that is not a digit, so "1e3" would be 1 and "12abc" 12.
bool wholenumber(const char* text, long long& v)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    // An empty text or a sign alone is not a number.
    if (*p < '0' || *p > '9') return false;
    v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        // Tested after each digit, so `v` is at most 0xFFFFFFFF before the next one and ten times
        // that cannot overflow. The limit leaves room for any 32-bit gid. On a false return `v`
        // may hold the digits read so far.
        if (v > 0xFFFFFFFFll) return false;
    }
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    if (*p) return false;
    if (negative) v = -v;
    return true;
}

int attribute(const tinyxml2::XMLElement* e, const char* name, const std::string& where)
{
    const char* text = e->Attribute(name);
    long long v = 0;
    // A missing attribute, a malformed one and one too large for an int are all refused here; the
    // message quotes at most 40 characters of the text.
    if (!text || !wholenumber(text, v) || v < INT_MIN || v > INT_MAX)
        throw tmxerror{where + " has no whole-number '" + name + "' attribute" +
                       (text ? " ('" + std::string(text).substr(0, 40) + "')" : "")};
    return int(v);
}

// An attribute that may be left out, then `otherwise`.
long long attribute(const tinyxml2::XMLElement* e, const char* name, const std::string& where,
                    long long otherwise)
{
    // Only absence gives `otherwise`; an attribute that is there but malformed is still an error.
    // The result stays a long long so that a gid above INT_MAX reaches the caller's own range
    // check.
    if (!e->Attribute(name)) return otherwise;
    const char* text = e->Attribute(name);
    long long v = 0;
    if (!wholenumber(text, v))
        throw tmxerror{where + " has a '" + name + "' attribute that is not a whole number ('" +
                       std::string(text).substr(0, 40) + "')"};
    return v;
}

// What a map of the game can hold, checked over the text before the XML
// parser sees it: tinyxml2 keeps every element and attribute in memory (a
// quarter of a kilobyte an element), and checks each new attribute against
// all the others of its tag, which makes a tag of many attributes cost
// their square. A level is at most 255 x 255 cells, one <tile> element
// each in the XML encoding, with a few dozen elements around them.
constexpr std::size_t maxcells = 255 * 255;
// 65,025 cells and 4,096 others: 69,121 elements.
constexpr std::size_t maxelements = maxcells + 4096;
// One gid for each cell and 16,384 others: 81,409 attributes.
constexpr std::size_t maxattributes = maxcells + 16384;
constexpr std::size_t maxtagattributes = 64;

// Counts tags and attributes in one pass and builds nothing. It does not judge whether the XML is
// well formed; that is left to tinyxml2 afterwards.
void prescan(const std::string& text)
{
    std::size_t elements = 0, attributes = 0;
    int line = 1;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; i++) {
        if (text[i] == '\n') line++;
        if (text[i] != '<') continue;
        // Moves `i` to the first character of `end`, counting the lines passed; the outer loop's
        // i++ then steps on. Without an `end`, `i` becomes `size` and the scan is over.
        auto skipto = [&](const char* end) {
            std::size_t at = text.find(end, i);
            at = at == std::string::npos ? size : at;
            for (std::size_t k = i; k < at; k++)
                line += text[k] == '\n';
            i = at;
        };
        // Comments and CDATA come before the general "<!" case, which stops at the first '>'. They
        // may hold '>' and '<' themselves, and what follows would then be counted as tags.
        if (text.compare(i, 4, "<!--") == 0) {
            skipto("-->");
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipto("]]>");
            continue;
        }
        if (i + 1 < size && (text[i + 1] == '?' || text[i + 1] == '!' || text[i + 1] == '/')) {
            skipto(">");
            continue;
        }
        // An opening tag: its attributes are the '=' outside quotes.
        if (++elements > maxelements)
            throw tmxerror{"more than " + std::to_string(maxelements) +
                           " XML elements; a level of at most 255 x 255 cells needs far fewer"};
        std::size_t here = 0;
        // The open quote character, or 0 outside a value. In name="a=b>c" only the first '='
        // counts, and the '>' does not end the tag.
        char quote = 0;
        for (i++; i < size; i++) {
            char c = text[i];
            if (c == '\n') line++;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++here > maxtagattributes)
                    throw tmxerror{"a tag with more than " + std::to_string(maxtagattributes) +
                                   " attributes (line " + std::to_string(line) +
                                   "); a Tiled map's tags have a dozen at most"};
                if (++attributes > maxattributes)
                    throw tmxerror{"more than " + std::to_string(maxattributes) +
                                   " XML attributes; a level of at most 255 x 255 cells needs "
                                   "far fewer"};
            } else if (c == '>' || c == '<') {
                break;
            }
        }
        // A '<' inside an unfinished tag starts the next one: stepping back lets the outer loop
        // land on it again and count it.
        if (i < size && text[i] == '<') i--;
    }
}

// Decodes until the text ends, a '=' comes or `most` bytes are out. Blanks are skipped, since the
// text may be broken into lines, and bits left over at the end that do not fill a byte are
// dropped.
std::vector<uint8_t> base64(const char* text, std::size_t most)
{
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (const char* p = text; *p; p++) {
        char c = *p;
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        else
            throw tmxerror{std::string("the layer data holds '") + c + "', which is not base64"};
        // Only the low `bits` bits of `acc` are still wanted, at most 12, so older ones may shift
        // out at the top. For "TW", 19 << 6 | 22 is 1238 in 12 bits; shifted right by 4 it gives
        // the byte 77, and 4 bits wait for the next character.
        acc = acc << 6 | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
            if (out.size() >= most) break;
        }
    }
    return out;
}

// zlib or gzip (windowBits 15 + 32 reads both). `expected` bounds the
// output, so a small hostile stream cannot inflate without end.
std::vector<uint8_t> inflate(const std::vector<uint8_t>& in, std::size_t expected)
{
    // The one byte to spare shows a stream that holds too much. A 2 x 2 layer expects 16 bytes; a
    // longer one comes back as 17, which parse refuses because it is not a multiple of four.
    std::vector<uint8_t> out(expected + 1);
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) throw tmxerror{"cannot start zlib"};
    // zlib declares its input pointer without const by default but does not write through it.
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // One call is enough, as all the input and the whole output buffer are at hand. The :: picks
    // zlib's function over this one of the same name.
    int rc = ::inflate(&z, Z_FINISH);
    std::size_t got = out.size() - z.avail_out;
    // Before the check that may throw, so zlib's state is released on both paths.
    inflateEnd(&z);
    // Z_BUF_ERROR with the output full means more data than expected, which is returned for the
    // caller to refuse. With room left it means that the input ran out early.
    if (rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_out == 0))
        throw tmxerror{"the layer's compressed data is damaged or cut short"};
    out.resize(got);
    return out;
}

// Checks the map's shape, finds its one tileset and one layer, gathers the layer's gids from
// whichever encoding it uses, and turns them into tile numbers. The first problem throws.
levelmap parse(const std::string& text)
{
    // Has to come before doc.Parse, which is what its limits protect from an oversized text.
    prescan(text);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        throw tmxerror{"not well-formed XML (line " + std::to_string(doc.ErrorLineNum()) +
                       "): " + doc.ErrorStr()};
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) throw tmxerror{"no <map> element; not a Tiled map"};
    const char* orientation = map->Attribute("orientation");
    // A map that does not state its orientation is taken as orthogonal.
    if (orientation && std::strcmp(orientation, "orthogonal") != 0)
        throw tmxerror{std::string("the map is ") + orientation + "; the game's is orthogonal"};
    if (attribute(map, "infinite", "<map>", 0))
        throw tmxerror{"an infinite map; the game needs a fixed size (Map > Map "
                       "Properties, Infinite off)"};
    long long tw = attribute(map, "tilewidth", "<map>", tilesize),
              th = attribute(map, "tileheight", "<map>", tilesize);
    if (tw != tilesize || th != tilesize)
        throw tmxerror{"tiles of " + std::to_string(tw) + " x " + std::to_string(th) +
                       "; the game's are 16 x 16"};
    levelmap m;
    m.width = attribute(map, "width", "<map>");
    m.height = attribute(map, "height", "<map>");
    // Bounds the cell count `n` to 65,025, and with it the sizes of the buffers below.
    if (m.width < 1 || m.height < 1 || m.width > 255 || m.height > 255)
        throw tmxerror{"the map is " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                       "; a level is 1..255 x 1..255 tiles"};

    int tilesets = 0, firstgid = 1;
    const tinyxml2::XMLElement* layer = nullptr;
    // Children with other names, such as object groups, are passed over without a message.
    for (const auto* e = map->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string name = e->Name();
        if (name == "tileset") {
            if (++tilesets > 1)
                throw tmxerror{"a second tileset; the game draws every cell from one, "
                               "its scene.spr"};
            firstgid = attribute(e, "firstgid", "<tileset>");
        } else if (name == "layer") {
            if (layer)
                throw tmxerror{"a second tile layer ('" +
                               std::string(e->Attribute("name") ? e->Attribute("name") : "") +
                               "'); the game's level is one layer"};
            layer = e;
        } else if (name == "group") {
            throw tmxerror{"a group layer; the game's level is one tile layer"};
        }
    }
    if (!tilesets) throw tmxerror{"no tileset"};
    if (!layer) throw tmxerror{"no tile layer"};
    int lw = attribute(layer, "width", "<layer>"), lh = attribute(layer, "height", "<layer>");
    // The cells are laid out by the map's width, so a layer of another width would shift every row
    // after the first.
    if (lw != m.width || lh != m.height)
        throw tmxerror{"the layer is " + std::to_string(lw) + " x " + std::to_string(lh) +
                       ", the map " + std::to_string(m.width) + " x " + std::to_string(m.height)};
    const tinyxml2::XMLElement* data = layer->FirstChildElement("data");
    if (!data) throw tmxerror{"the layer has no <data>"};
    if (data->FirstChildElement("chunk")) throw tmxerror{"the layer is stored in chunks"};

    const std::size_t n = std::size_t(m.width) * std::size_t(m.height);
    // Filled by each encoding below, which may stop at n + 1 entries: enough for the count check
    // after them to see that there are too many.
    std::vector<uint32_t> gids;
    const char* encoding = data->Attribute("encoding");
    const char* compression = data->Attribute("compression");
    // GetText gives null for an element without text. An empty body yields no gids and fails the
    // count check.
    const char* body = data->GetText() ? data->GetText() : "";
    if (!encoding) {
        for (const auto* t = data->FirstChildElement("tile"); t && gids.size() <= n;
             t = t->NextSiblingElement("tile")) {
            // A <tile> without a gid is an empty cell, 0.
            long long gid = attribute(t, "gid", "a <tile>", 0);
            if (gid < 0 || gid > 0xFFFFFFFFll)
                throw tmxerror{"a <tile> with gid " + std::to_string(gid) + ", not a tile"};
            gids.push_back(uint32_t(gid));
        }
    } else if (!std::strcmp(encoding, "csv")) {
        std::string s(body);
        std::size_t at = 0;
        while (at < s.size()) {
            std::size_t end = s.find(',', at);
            if (end == std::string::npos) end = s.size();
            std::string cell = s.substr(at, end - at);
            // For a cell of blanks alone the search returns npos, and the erase empties the whole
            // string. The next line's npos + 1 is then 0, which is valid on an empty string.
            cell.erase(0, cell.find_first_not_of(" \t\r\n"));
            cell.erase(cell.find_last_not_of(" \t\r\n") + 1);
            // An empty piece is let through only at the very end of the text, so "1,2," is two
            // tiles while "1,,2" is refused.
            if (!cell.empty() || end < s.size()) {
                if (cell.empty() || cell.size() > 10 ||
                    cell.find_first_not_of("0123456789") != std::string::npos)
                    throw tmxerror{"'" + cell + "' in the CSV data is not a tile"};
                gids.push_back(uint32_t(std::stoul(cell)));
            }
            at = end + 1;
            if (gids.size() > n) break;
        }
    } else if (!std::strcmp(encoding, "base64")) {
        // The layer's bytes: four a cell, and a compressed stream is at
        // most a little larger than what it holds; decoding stops past
        // that, so a huge body is not turned into a huge buffer.
        std::vector<uint8_t> bytes =
            base64(body, compression && *compression ? 8 * n + 4096 : 4 * (n + 1));
        // An empty compression attribute counts as none, here and in the size limit above.
        if (compression && (!std::strcmp(compression, "zlib") || !std::strcmp(compression, "gzip")))
            bytes = inflate(bytes, 4 * n);
        else if (compression && *compression)
            throw tmxerror{std::string("layer data compressed with ") + compression +
                           "; zuktool reads CSV, base64, and base64 with zlib or gzip"};
        // Each gid is four bytes, lowest first: 05 01 00 00 is 0x105 = 261.
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
            gids.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 |
                           uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24);
        if (bytes.size() % 4) throw tmxerror{"the layer data is cut inside a tile"};
    } else {
        throw tmxerror{std::string("layer encoding '") + encoding + "' is not CSV or base64"};
    }
    if (gids.size() != n)
        throw tmxerror{"the layer holds " + std::to_string(gids.size()) +
                       (gids.size() > n ? " or more" : "") + " tiles; " + std::to_string(m.width) +
                       " x " + std::to_string(m.height) + " needs " + std::to_string(n)};
    // The new cells are 0, which is why an empty cell below needs no assignment.
    m.cells.resize(n);
    for (std::size_t i = 0; i < n; i++) {
        std::string where = " at column " + std::to_string(i % std::size_t(m.width) + 1) +
                            ", row " + std::to_string(i / std::size_t(m.width) + 1);
        // Tiled keeps its flip and rotation flags in the top four bits of a gid. They are tested
        // before the subtraction so that a flipped tile gets its own message and not that of an
        // unknown one.
        if (gids[i] & 0xF0000000u)
            throw tmxerror{"a flipped or rotated tile" + where +
                           "; the game draws tiles only as they are"};
        // An empty cell is tile 0, which the game draws as black, open space.
        if (gids[i] == 0) continue;
        // With a firstgid of 1, gid 38 is tile 37. The result has to fit the one byte of a cell,
        // hence 0..255.
        long t = long(gids[i]) - firstgid;
        if (t < 0 || t > 255)
            throw tmxerror{"unknown tile (gid " + std::to_string(gids[i]) + ")" + where +
                           "; the tileset's tiles are gids " + std::to_string(firstgid) + ".." +
                           std::to_string(firstgid + 255)};
        m.cells[i] = uint8_t(t);
    }
    return m;
}

} // namespace

// `map` is assigned only after parse has returned, so a refused text leaves the caller's map as it
// was. Exceptions other than tmxerror, such as std::bad_alloc, pass through to the caller.
bool readtmx(const std::string& text, levelmap& map, std::string& error)
{
    try {
        map = parse(text);
    } catch (const tmxerror& e) {
        error = e.message;
        return false;
    }
    return true;
}

} // namespace codec
