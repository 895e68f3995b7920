// Input scripts and key names.
#include "platform/script.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/scancodes.h"

namespace zuk {

// clang-format off
const char layoutplain[layoutsize] = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,     // 00-0F
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13,  0,   'a', 's', // 10-1F
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,  '\\', 'z', 'x', 'c', 'v', // 20-2F
    'b', 'n', 'm', ',', '.', '/', 0,   '*', 0,   ' ', 0,   0,   0,   0,   0,   0,   // 30-3F
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   '-', 0,   0,   0,   '+', 0,   // 40-4F
    0,   0,   0,   0,   0,   0,   0,   0,   0,                                         // 50-58
};
// Indexed by make code like layoutplain, with 0 where a key gives no character. The two tables
// must stay aligned, since keyforchar() takes the index itself as the make code.
const char layoutshift[layoutsize] = {
    0,   27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8,   0,     // 00-0F
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 13,  0,   'A', 'S', // 10-1F
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', '~', 0,   '|', 'Z', 'X', 'C', 'V', // 20-2F
    'B', 'N', 'M', '<', '>', '?', 0,   '*', 0,   ' ', 0,   0,   0,   0,   0,   0,   // 30-3F
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   '-', 0,   0,   0,   '+', 0,   // 40-4F
    0,   0,   0,   0,   0,   0,   0,   0,   0,                                         // 50-58
};
// clang-format on

namespace {

// The make code and Shift state that type a character, or false.
bool keyforchar(char c, uint8_t& make, bool& shift)
{
    // The unshifted table goes first, so a character found in both, such as the space, is typed
    // without Shift.
    for (int pass = 0; pass < 2; ++pass) {
        const char* table = pass ? layoutshift : layoutplain;
        // The main keys before the keypad's '-', '+' and '*'.
        for (int m = 1; m < layoutsize; ++m) {
            // The keypad cells are skipped, so '*' is not taken from 0x37 in the plain table but
            // from 0x09 in the shifted one, which is Shift and 8. The test for 0 keeps a NUL in
            // the text from matching the empty cells.
            if (table[m] == c && c != 0 && m != scancode("kpmultiply") &&
                m != scancode("kpminus") && m != scancode("plus")) {
                make = uint8_t(m);
                shift = pass == 1;
                return true;
            }
        }
    }
    return false;
}

// Takes a whole word as a decimal number in min..max, and leaves `value` alone when it returns
// false.
bool parsenumber(const std::string& word, long min, long max, long& value)
{
    // strtol would skip leading blanks and take a '+', so the first character is checked here. A
    // lone '-' gets through but converts nothing, and *end then refuses it.
    if (word.empty() || !(std::isdigit(uint8_t(word[0])) || word[0] == '-')) return false;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (errno || *end || v < min || v > max) return false;
    value = v;
    return true;
}

// Appends one press or release. The event's bystep and line are filled in afterwards by
// parsescript(), for all the events of a script line at once.
void addkey(std::vector<scriptevent>& events, uint32_t tick, uint8_t make, bool extended, bool down)
{
    scriptevent e;
    e.what = scriptevent::key;
    e.tick = tick;
    e.make = make;
    e.extended = extended;
    e.down = down;
    events.push_back(e);
}

// Cuts blanks, tabs and carriage returns from both ends, so a script with CRLF line ends parses
// too. A string of nothing else gives an empty one.
std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

// Ignores case by lowering the name, so the names in keytable have to be lower case to be found.
// The outputs are set only when it returns true.
bool keybyname(const std::string& name, uint8_t& make, bool& extended)
{
    std::string n;
    // The cast matters because tolower() is undefined for a negative char, which a byte above 0x7F
    // can be.
    for (char c : name)
        n += char(std::tolower(uint8_t(c)));
    for (const keyrow& k : keytable) {
        if (n == k.name) {
            make = k.make;
            extended = k.extended;
            return true;
        }
    }
    // The Pause key has no make code of its own: its sequence starts E1.
    if (n == "pause") {
        make = scanpauseprefix;
        extended = false;
        return true;
    }
    return false;
}

// The reverse of keybyname(). The prefix flag has to match as well, since 0x48 is "kp8" without it
// and "up" with it. An unknown pair gives an empty string.
std::string keyname(uint8_t make, bool extended)
{
    for (const keyrow& k : keytable)
        if (k.make == make && k.extended == extended) return k.name;
    if (make == scanpauseprefix && !extended) return "pause";
    return {};
}

// The options a script line may set. `takesvalue` is written only for a name in the list.
bool recordedoption(const std::string& name, bool& takesvalue)
{
    static const std::pair<const char*, bool> options[] = {
        {"--seed", true}, {"--no-mouse", false}, {"--no-audio", false},
        {"--fps", true},  {"--memory", true},
    };
    for (const auto& [n, v] : options)
        if (name == n) {
            takesvalue = v;
            return true;
        }
    return false;
}

// Events gather in `parsed` and reach `events` only once the whole text is good, so a failure
// leaves the caller's list as it was and puts "name:line: reason" in `error`. `base` is added to
// the ticks until a "stamp steps" line.
bool parsescript(const std::string& text, const std::string& name, uint32_t base,
                 std::vector<scriptevent>& events, std::string& error)
{
    bool bystep = false;
    std::vector<scriptevent> parsed;
    std::istringstream in(text);
    std::string raw;
    int lineno = 0;
    // Events happen in the order written: a tick before the last one is a
    // slip (a line moved, a digit lost) that would replay differently from
    // what was meant, so it is refused rather than sorted.
    long lasttick = 0;
    // Returns false so that a caller can write `return fail(...)`. It holds lineno by reference
    // and so names the line being read.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineno) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineno;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("option ", 0) == 0) {
            std::istringstream ws(line.substr(7));
            std::string option, value, extra;
            // A word that is not there leaves its string empty, which is how the next check tells
            // a missing value from a surplus one.
            ws >> option >> value >> extra;
            bool takesvalue = false;
            if (!recordedoption(option, takesvalue))
                return fail("a script cannot set the option '" + option + "'");
            if (takesvalue ? value.empty() || !extra.empty() : !value.empty())
                return fail("option " + option + (takesvalue ? " needs one value" : " takes none"));
            long n = 0;
            // Each value must be a number that fits 32 bits, but the event keeps it as text.
            if (takesvalue && !parsenumber(value, 0, UINT32_MAX, n))
                return fail("option " + option + ": '" + value + "' is not a number");
            scriptevent e;
            e.what = scriptevent::option;
            e.path = option;
            e.value = value;
            e.line = lineno;
            parsed.push_back(e);
            continue;
        }
        // From here ticks count from 0 without `base`, so the order check starts afresh. With a
        // base of 100, "@5" means 105 above this line and 5 below it.
        if (line == "stamp steps") {
            bystep = true;
            lasttick = 0;
            continue;
        }
        if (line[0] != '@') return fail("expected '@TICK' at the start of the line: " + line);
        size_t sp = line.find_first_of(" \t");
        long tick = 0;
        // The '@' is left out, hence sp - 1 as the length: in "@120 press a" sp is 4 and the three
        // characters from index 1 are "120".
        if (!parsenumber(line.substr(1, sp == std::string::npos ? std::string::npos : sp - 1), 0,
                         INT32_MAX, tick))
            return fail("bad tick '" + line.substr(0, sp) + "'");
        if (sp == std::string::npos) return fail("missing command after '" + line + "'");
        // Equal ticks pass, so several lines can act at one tick. The ticks compared are those
        // written, before `base` is added.
        if (tick < lasttick)
            return fail("tick " + std::to_string(tick) + " comes before the tick " +
                        std::to_string(lasttick) + " of an earlier line: " + line);
        lasttick = tick;
        std::string rest = trim(line.substr(sp));
        size_t sp2 = rest.find_first_of(" \t");
        std::string command = rest.substr(0, sp2);
        std::string args = sp2 == std::string::npos ? std::string() : trim(rest.substr(sp2));
        // Added in 64 bits so that a large base cannot wrap round before the range check, which
        // also keeps 1024 ticks free at the top for the later ticks that 'type' and 'press' add.
        uint64_t at64 = (bystep ? 0 : uint64_t(base)) + uint64_t(tick);
        if (at64 > UINT32_MAX - 1024) return fail("tick out of range");
        uint32_t at = uint32_t(at64);
        // An index and not a pointer, because parsed may move its storage as it grows.
        size_t first = parsed.size();

        if (command == "type") {
            // The text runs to the end of the line; a '#' after a blank
            // starts a comment, so "#" itself can still be typed.
            size_t hash = args.find(" #");
            // Since args is already trimmed, "type #1" types both characters, while "type a#b #
            // note" types only "a#b".
            if (hash == std::string::npos) hash = args.find("\t#");
            if (hash != std::string::npos) args = trim(args.substr(0, hash));
            if (args.empty()) return fail("'type' needs a text");
            // Each character takes one tick and is let go at the next. "Hi" at tick 10 presses
            // Shift and h at 10, releases both and presses i at 11, and releases i at 12.
            uint32_t t = at;
            for (char c : args) {
                uint8_t make = 0;
                bool shift = false;
                if (!keyforchar(c, make, shift))
                    return fail(std::string("cannot type the character '") + c + "'");
                // Shift goes down before the key and up after it, and its release is queued ahead
                // of the next character's press, so it does not carry over to that one.
                if (shift) addkey(parsed, t, scancode("shift"), false, true);
                addkey(parsed, t, make, false, true);
                addkey(parsed, t + 1, make, false, false);
                if (shift) addkey(parsed, t + 1, scancode("shift"), false, false);
                ++t;
            }
            // Done here as well as at the end of the loop, which the `continue` below skips.
            for (size_t k = first; k < parsed.size(); ++k) {
                parsed[k].bystep = bystep;
                parsed[k].line = lineno;
            }
            continue;
        }

        // Everything else: words, with a '#' comment at the end allowed.
        size_t hash = args.find('#');
        if (hash != std::string::npos) args = trim(args.substr(0, hash));
        std::vector<std::string> words;
        std::istringstream ws(args);
        for (std::string w; ws >> w;)
            words.push_back(w);

        if (command == "down" || command == "up" || command == "press") {
            if (words.size() != 1) return fail("'" + command + "' needs one key name");
            uint8_t make = 0;
            bool extended = false;
            // "pause" passes too, with the prefix byte 0xE1 standing as its make code.
            if (!keybyname(words[0], make, extended)) return fail("unknown key '" + words[0] + "'");
            if (command == "press") {
                addkey(parsed, at, make, extended, true);
                addkey(parsed, at + 1, make, extended, false);
            } else {
                addkey(parsed, at, make, extended, command == "down");
            }
        } else if (command == "mouse") {
            long x = 0, y = 0, b = 0;
            if (words.size() != 3) return fail("'mouse' needs X Y BUTTONS");
            if (!parsenumber(words[0], 0, 319, x))
                return fail("mouse x '" + words[0] + "' is not in 0..319");
            if (!parsenumber(words[1], 0, 199, y))
                return fail("mouse y '" + words[1] + "' is not in 0..199");
            if (!parsenumber(words[2], 0, 7, b))
                return fail("mouse buttons '" + words[2] + "' is not in 0..7");
            scriptevent e;
            e.what = scriptevent::mouse;
            e.tick = at;
            e.x = int(x);
            e.y = int(y);
            e.buttons = int(b);
            parsed.push_back(e);
        } else if (command == "shot") {
            if (words.size() != 1) return fail("'shot' needs one file name");
            scriptevent e;
            e.what = scriptevent::shot;
            e.tick = at;
            e.path = words[0];
            // Before "stamp steps" these two fall through to the unknown command error, which then
            // adds that hint.
            parsed.push_back(e);
        } else if ((command == "clock" || command == "check") && bystep) {
            long v = 0;
            uint64_t sum = 0;
            if (words.size() != 1) return fail("'" + command + "' needs one number");
            if (command == "clock" && !parsenumber(words[0], 0, INT32_MAX, v))
                return fail("clock '" + words[0] + "' is not a tick");
            if (command == "check") {
                char* end = nullptr;
                errno = 0;
                // Read as hexadecimal, so "ff" is 255. More than 64 bits sets errno, and a stray
                // character stops the scan short of the end; both are refused.
                sum = std::strtoull(words[0].c_str(), &end, 16);
                if (errno || *end || words[0].empty())
                    return fail("check '" + words[0] + "' is not a hash");
            }
            scriptevent e;
            e.what = command == "clock" ? scriptevent::clocktick : scriptevent::check;
            e.tick = at;
            // One field serves both commands, so a reader must look at `what` to know whether it
            // holds a tick or a hash.
            e.number = command == "clock" ? uint64_t(v) : sum;
            parsed.push_back(e);
        } else if (command == "quit") {
            if (!words.empty()) return fail("'quit' takes nothing");
            scriptevent e;
            e.what = scriptevent::quit;
            e.tick = at;
            parsed.push_back(e);
        } else {
            return fail("unknown command '" + command + "'" +
                        (command == "clock" || command == "check" ? " before 'stamp steps'" : ""));
        }
        // Covers each event this line added, which for 'press' is two.
        for (size_t i = first; i < parsed.size(); ++i) {
            parsed[i].bystep = bystep;
            parsed[i].line = lineno;
        }
    }
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

} // namespace zuk
