// The settings file: read with inih, checked row by row, written back line
// by line so that what the user wrote stays as it was.
#include "platform/settings.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>

#include "host/paths.h"
#include "host/safefile.h"
#include "platform/inside/backend.h"

namespace zuk {

namespace {

bool isflag(const std::string& v, bool& out)
{
    std::string l = v;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
    if (l == "true" || l == "yes" || l == "on" || l == "1") return out = true, true;
    if (l == "false" || l == "no" || l == "off" || l == "0") return out = false, true;
    return false;
}

// The knobs that have a key.
bool haskey(const knob& k)
{
    return k.section && k.name;
}

struct state {
    std::string file;
    std::vector<std::string> lines;            // the file as read, for the write-back
    std::map<std::string, std::string> values; // "section.name" -> a checked value
    std::vector<std::pair<std::string, settingentry>> others; // the rowless sections' entries
    std::map<std::pair<std::string, std::string>, std::string> kept;
};

state& current()
{
    static state s;
    return s;
}

const knob* findrow(const std::string& section, const std::string& name)
{
    for (const knob* r : settingtable())
        if (section == r->section && name == r->name) return r;
    return nullptr;
}

bool sectionhasrows(const std::string& section)
{
    for (const knob* r : settingtable())
        if (section == r->section) return true;
    return false;
}

const knob& needrow(const char* section, const char* name)
{
    const knob* r = findrow(section, name);
    if (!r) {
        std::fprintf(stderr, "settings: no setting %s.%s\n", section, name);
        std::abort();
    }
    return *r;
}

std::string key(const knob& r)
{
    return std::string(r.section) + "." + r.name;
}

// Checks `value` for `row`: "" with the value in canonical form, else the reason.
std::string check(const knob& r, std::string& value)
{
    switch (r.type) {
    case settingtype::flag: {
        bool f = false;
        if (!isflag(value, f)) return "'" + value + "' is not true or false";
        value = f ? "true" : "false";
        return "";
    }
    case settingtype::number: {
        if (value.empty()) return "";
        errno = 0;
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        if (errno || *end || end == value.c_str() || n < r.low || n > r.high)
            return "'" + value + "' is not a number in " + std::to_string(r.low) + ".." +
                   std::to_string(r.high);
        value = std::to_string(n);
        return "";
    }
    case settingtype::choice: {
        std::string words = r.choices;
        std::stringstream in(words);
        std::string word;
        while (std::getline(in, word, '|'))
            if (word == value) return "";
        std::string list = words;
        std::replace(list.begin(), list.end(), '|', ' ');
        return "'" + value + "' is not one of: " + list;
    }
    case settingtype::text:
        return r.verify ? r.verify(value) : "";
    }
    return "";
}

std::string valueof(const knob& r)
{
    auto it = current().values.find(key(r));
    return it == current().values.end() ? r.fallback : it->second;
}

struct reading {
    const std::vector<std::string>* lines;
    size_t next = 0; // the line the reader hands out next; the handler's is next - 1
};

char* readline(char* str, int num, void* stream)
{
    reading* r = static_cast<reading*>(stream);
    if (r->next >= r->lines->size() || num < 2) return nullptr;
    // Handed over without its indentation: inih would take an indented
    // line for the continuation of the value above, and a player who
    // indents a key means the key.
    const std::string& whole = (*r->lines)[r->next++];
    size_t from = std::min(whole.find_first_not_of(" \t"), whole.size());
    size_t n = std::min(whole.size() - from, size_t(num - 2));
    std::memcpy(str, whole.data() + from, n);
    str[n] = '\n';
    str[n + 1] = 0;
    return str;
}

struct parse {
    reading in;
    std::string file;
};

int onentry(void* user, const char* section, const char* name, const char* raw)
{
    parse* p = static_cast<parse*>(user);
    size_t line = p->in.next;
    const knob* r = findrow(section, name);
    if (!r) {
        if (sectionhasrows(section))
            std::fprintf(stderr, "%s:%zu: warning: unknown setting %s.%s (kept, not used)\n",
                         p->file.c_str(), line, section, name);
        else
            current().others.push_back({section, settingentry{name, raw, line}});
        return 1;
    }
    std::string value = raw;
    std::string why = check(*r, value);
    if (!why.empty()) {
        std::fprintf(stderr, "%s:%zu: warning: %s.%s: %s; the default (%s) is used\n",
                     p->file.c_str(), line, section, name, why.c_str(),
                     *r->fallback ? r->fallback : "unset");
        return 1;
    }
    current().values[key(*r)] = value;
    return 1;
}

// A line's key, when it is a `key = value` line: its name before = or :.
std::string linekey(const std::string& line)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';' || line[start] == '#' ||
        line[start] == '[')
        return {};
    size_t eq = line.find_first_of("=:", start);
    if (eq == std::string::npos) return {};
    size_t end = line.find_last_not_of(" \t", eq - 1);
    return end == std::string::npos || end < start ? std::string()
                                                   : line.substr(start, end - start + 1);
}

std::string linesection(const std::string& line)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] != '[') return {};
    size_t close = line.find(']', start);
    if (close == std::string::npos) return {};
    std::string s = line.substr(start + 1, close - start - 1);
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// `line` with its value replaced; the indentation, the key as written and
// an inline comment stay.
std::string withvalue(const std::string& line, const std::string& value)
{
    size_t eq = line.find_first_of("=:");
    std::string head = line.substr(0, eq + 1);
    std::string rest = line.substr(eq + 1);
    std::string comment;
    for (size_t i = 1; i < rest.size(); ++i)
        if (rest[i] == ';' && (rest[i - 1] == ' ' || rest[i - 1] == '\t')) {
            size_t keepfrom = rest.find_last_not_of(" \t", i - 1);
            comment = rest.substr(keepfrom == std::string::npos ? 0 : keepfrom + 1);
            break;
        }
    return head + " " + value + comment;
}

} // namespace

const std::vector<const knob*>& settingtable()
{
    static const std::vector<const knob*> rows = [] {
        std::vector<const knob*> keyed;
        std::vector<std::string> sections;
        for (const knob& k : knobtable())
            if (haskey(k) &&
                std::find(sections.begin(), sections.end(), k.section) == sections.end())
                sections.push_back(k.section);
        for (const std::string& section : sections)
            for (const knob& k : knobtable())
                if (haskey(k) && section == k.section) keyed.push_back(&k);
        return keyed;
    }();
    return rows;
}

std::string settingsdocumentation()
{
    std::string out;
    const char* section = "";
    for (const knob* r : settingtable()) {
        if (std::strcmp(section, r->section) != 0) {
            section = r->section;
            out += std::string(out.empty() ? "" : "\n") + "[" + section + "]\n";
        }
        std::string takes;
        switch (r->type) {
        case settingtype::flag:
            takes = "true or false";
            break;
        case settingtype::number:
            takes = std::to_string(r->low) + ".." + std::to_string(r->high);
            break;
        case settingtype::choice:
            takes = r->choices;
            std::replace(takes.begin(), takes.end(), '|', ' ');
            takes = "one of: " + takes;
            break;
        case settingtype::text:
            takes = "text";
            break;
        }
        std::string help = r->help;
        for (size_t at; (at = help.find("PROGRAM")) != std::string::npos;)
            help.replace(at, 7, settings().program);
        out += "; " + takes + ": " + help + "\n" + r->name + " =" +
               (*r->fallback ? std::string(" ") + r->fallback : std::string()) + "\n";
    }
    return out;
}

bool setsetting(const knob& r, std::string value, std::string& why)
{
    why = check(r, value);
    if (!why.empty()) return false;
    current().values[key(r)] = value;
    if (r.apply) r.apply(value);
    return true;
}

const std::string& settingsfile()
{
    return current().file;
}

std::string defaultsettingsfile(const std::string& program)
{
    std::string home = confighome();
    return home.empty() ? std::string() : home + "/" + program + "/settings.ini";
}

void resetsettings()
{
    current() = state{};
}

void loadsettings(const std::string& path)
{
    state& s = current();
    s.file = path;
    // Read again, a file is what it holds now, not that twice.
    s.lines.clear();
    s.others.clear();
    if (!path.empty()) {
        // A regular file of at most 64 MiB: a FIFO would block the start,
        // and a device (/dev/zero) would fill the memory.
        std::string text, error;
        struct stat st;
        bool there = stat(path.c_str(), &st) == 0;
        bool missing = !there && errno == ENOENT;
        if (!readwholefile(path, text, error)) {
            // No file yet is the usual first run: nothing to say.
            if (!missing)
                std::fprintf(stderr,
                             "%s: warning: cannot read the settings: %s; the defaults are used\n",
                             path.c_str(), error.c_str());
            // What is there is not written over: a device or a FIFO is no
            // place for the window's place, and a huge file is kept.
            if (there && (!S_ISREG(st.st_mode) || std::size_t(st.st_size) > inputlimit))
                s.file.clear();
        } else {
            std::istringstream in(text);
            std::string().swap(text);
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                s.lines.push_back(line);
            }
            parse p{{&s.lines, 0}, path};
            int bad = ini_parse_stream(readline, &p.in, onentry, &p);
            if (bad > 0)
                std::fprintf(stderr,
                             "%s:%d: warning: not a 'key = value' line nor a [section]; ignored\n",
                             path.c_str(), bad);
        }
    }
    for (const knob* r : settingtable())
        if (r->apply) r->apply(valueof(*r));
}

bool settingflag(const char* section, const char* name)
{
    const knob& r = needrow(section, name);
    bool f = false;
    isflag(valueof(r), f);
    return f;
}

std::optional<long> settingnumber(const char* section, const char* name)
{
    std::string v = valueof(needrow(section, name));
    if (v.empty()) return std::nullopt;
    return std::strtol(v.c_str(), nullptr, 10);
}

std::string settingtext(const char* section, const char* name)
{
    return valueof(needrow(section, name));
}

std::vector<settingentry> settingsection(const char* section)
{
    std::vector<settingentry> out;
    for (const auto& [sec, entry] : current().others)
        if (sec == section) out.push_back(entry);
    return out;
}

bool overridesetting(const std::string& assignment, std::string& error)
{
    size_t dot = assignment.find('.');
    size_t eq = assignment.find('=');
    if (dot == std::string::npos || eq == std::string::npos || dot > eq) {
        error = "'" + assignment + "' is not SECTION.KEY=VALUE";
        return false;
    }
    std::string section = assignment.substr(0, dot);
    std::string name = assignment.substr(dot + 1, eq - dot - 1);
    std::string value = assignment.substr(eq + 1);
    const knob* r = findrow(section, name);
    // A section without rows ([keys]) takes any key, as in the file: it
    // stands for the file's line of that name.
    if (!r && !name.empty() && !sectionhasrows(section)) {
        auto& others = current().others;
        std::erase_if(others,
                      [&](const auto& o) { return o.first == section && o.second.name == name; });
        others.push_back({section, settingentry{name, value, 0}});
        return true;
    }
    if (!r) {
        error = "there is no setting " + section + "." + name;
        return false;
    }
    std::string why;
    if (!setsetting(*r, value, why)) {
        error = section + "." + name + ": " + why;
        return false;
    }
    return true;
}

void keepsetting(const char* section, const char* name, const std::string& value)
{
    current().kept[{section, name}] = value;
}

namespace {

// A file made where there was none: every section with each of its keys
// at its default, commented out, and a line of help above each, so that a
// player sees what can be set; the values written are put in below.
std::vector<std::string> firstfile()
{
    std::vector<std::string> lines = {
        "; " + settings().program + "'s settings. A line '; key = value' is the default;",
        "; take the ';' away to change it. --help lists the command line's forms."};
    std::istringstream doc(settingsdocumentation());
    for (std::string line; std::getline(doc, line);) {
        if (!line.empty() && line[0] != ';' && line[0] != '[') line = "; " + line;
        lines.push_back(line);
    }
    lines.push_back("");
    lines.push_back("[keys]");
    lines.push_back("; a host key (SDL's name, or the PC key's it is unbound) = a PC key, e.g.");
    lines.push_back("; Z = ctrl");
    return lines;
}

} // namespace

bool savesettings()
{
    state& s = current();
    if (s.file.empty() || s.kept.empty()) return true;
    std::vector<std::string> lines = s.lines;
    bool changed = false;
    struct stat there;
    if (lines.empty() && stat(s.file.c_str(), &there) != 0 && errno == ENOENT) {
        lines = firstfile();
        changed = true;
    }
    for (const auto& [where, value] : s.kept) {
        const auto& [section, name] = where;
        std::string in;
        long found = -1, lastofsection = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string sec = linesection(lines[i]);
            if (!sec.empty()) {
                in = sec;
                if (in == section) lastofsection = long(i);
                continue;
            }
            if (in != section) continue;
            if (lines[i].find_first_not_of(" \t") != std::string::npos) lastofsection = long(i);
            if (linekey(lines[i]) == name) found = long(i); // the last one counts, as in inih
        }
        if (found >= 0) {
            std::string line = withvalue(lines[size_t(found)], value);
            if (line != lines[size_t(found)]) changed = true;
            lines[size_t(found)] = line;
        } else if (lastofsection >= 0) {
            lines.insert(lines.begin() + lastofsection + 1, name + " = " + value);
            changed = true;
        } else {
            if (!lines.empty() && !lines.back().empty()) lines.push_back("");
            lines.push_back("[" + section + "]");
            lines.push_back(name + " = " + value);
            changed = true;
        }
    }
    if (!changed) return true;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // The folder may not be there on the first run. When it cannot be made
    // (a read-only config folder), that is the reason to give, not the
    // missing folder the write then meets.
    std::string error;
    size_t slash = s.file.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::string dir = s.file.substr(0, slash);
        for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
            mkdir(dir.substr(0, at).c_str(), 0700);
        if (mkdir(dir.c_str(), 0700) != 0) {
            int err = errno;
            struct stat st;
            if (err != EEXIST && stat(dir.c_str(), &st) != 0)
                error = "cannot make folder " + dir + ": " + std::strerror(err);
        }
    }
    if (!error.empty() || !writewholefile(s.file, text.data(), text.size(), error)) {
        std::fprintf(stderr, "%s: warning: the window's place is not remembered: %s\n",
                     settings().program.c_str(), error.c_str());
        return false;
    }
    s.lines = lines;
    return true;
}

} // namespace zuk
