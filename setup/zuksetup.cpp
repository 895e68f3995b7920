// zuk-setup: the game's settings file edited on the game's own screen,
// with its menu bar, font and text field. Each menu is a section of the
// settings table (every row of it with a value to choose, so a new row
// shows up by itself); KEYS binds a host key to each key the flight reads
// by pressing it; CONTROLLER shows each button's key in a flight, the
// buttons held lit, and binds the one pressed to the key pressed next.
// Saving writes the file as the player left it, comments
// and keys it does not know kept (savesettings). The program's own window
// is never written into the file.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "input/mouse.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/scancodes.h"
#include "platform/settings.h"
#include "resource/resource.h"
#include "text/font.h"
#include "text/menu.h"
#include "text/textinput.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

const char* const setuphelp = "Menus:\n"
                              "  QUIT      save and quit, or quit without saving\n"
                              "  WINDOW    size, fullscreen, aspect, scaling, pacing, renderer,\n"
                              "            vsync, focus pause\n"
                              "  KEYS      press a new key for each key of the flight\n"
                              "  SOUND     volume and the audio device\n"
                              "  INPUT     the mouse and the controller\n"
                              "  CONTROLLER  press a button, then its key in a flight\n"
                              "  SHOTS     F12's pictures\n"
                              "Keys: F10 opens the menu bar without a mouse; the arrows, Enter\n"
                              "and Esc work it; in a number's field Enter keeps, Esc leaves.\n";

// A controller works the menus as the game's do: the pointer, or keys.
const padbutton setuppad[] = {
    {padbutton::entry, "a", "enter"},   {padbutton::entry, "b", "esc"},
    {padbutton::always, "y", "f10"},    {padbutton::always, "start", "enter"},
    {padbutton::always, "back", "esc"},
};

const programinfo setupprogram = {"zuk-setup", "ZUK setup",      true,  {},
                                  "star.zuk",  setuphelp,        false, setuppad,
                                  nullptr,     "zuk-setup-shot", "zuk"};

// The menus: QUIT, then one a part of the settings table, then KEYS.
enum { quitmenu, windowmenu, keysmenu, soundmenu, inputmenu, padmenu, shotsmenu, menus };
const char* const titles[menus] = {" QUIT ",  " WINDOW ",     " KEYS ", " SOUND ",
                                   " INPUT ", " CONTROLLER ", " SHOTS "};

struct item {
    const knob* row = nullptr; // a setting; nullptr: a key of the flight
    const char* label = "";
    const char* pckey = nullptr; // the key of the flight
    std::string text;            // what the list shows
};
std::vector<item> items[menus];

font setupfont;
block title;
uint8_t palette[768];
std::string file;
bool changed;
std::string status = "Choose from the menu bar\n(F10 opens it without a mouse).";

// The keys the flight reads, as PC keys.
const struct {
    const char* label;
    const char* key;
} flightkeys[] = {{"Up", "up"},     {"Down", "down"}, {"Left", "left"},     {"Right", "right"},
                  {"Fire", "ctrl"}, {"Bomb", "alt"},  {"End flight", "esc"}};

void pointer(bool on)
{
    if (mousepresent == 1) on ? showmouse() : hidemouse();
}

// The host keys bound to `pc` in [keys], after its own.
std::string boundto(const char* pc)
{
    std::string out = pc;
    for (const settingentry& e : settingsection("keys"))
        if (e.value == pc && e.name != pc) out += ", " + e.name;
    return out;
}

bool isoutput(const knob& r)
{
    return !std::strcmp(r.section, "audio") && !std::strcmp(r.name, "device");
}

std::string shown(const knob& r)
{
    std::string v = settingtext(r.section, r.name);
    if (isoutput(r) && v.size() > 24) v = v.substr(0, 22) + "..";
    return v.empty() ? std::string(isoutput(r) ? "default" : "unset") : v;
}

void maketexts()
{
    for (int m = 0; m < menus; m++) {
        for (size_t i = 0; i < items[m].size() && i < menuitemcount; i++) {
            item& it = items[m][i];
            if (it.row)
                it.text = std::string(it.label) + ": " + shown(*it.row);
            else if (it.pckey)
                it.text = std::string(it.label) + ": " + boundto(it.pckey);
            else
                it.text = it.label;
            menulists[m].items[i] = it.text.c_str();
        }
    }
    sizemenus();
}

void buildmenus()
{
    items[quitmenu] = {{nullptr, " Save and quit ", nullptr, {}},
                       {nullptr, " Quit without saving ", nullptr, {}}};
    const struct {
        int menu;
        const char* section;
    } parts[] = {{windowmenu, "window"},
                 {soundmenu, "audio"},
                 {inputmenu, "input"},
                 {inputmenu, "controller"},
                 {shotsmenu, "screenshots"}};
    for (const auto& part : parts)
        for (const knob* r : settingtable()) {
            if (std::strcmp(r->section, part.section) != 0) continue;
            // The place follows the window; a folder is typed where it is;
            // the sound's output is one of those the system lists.
            if ((r->type == settingtype::text && !isoutput(*r)) || !std::strcmp(r->name, "x") ||
                !std::strcmp(r->name, "y"))
                continue;
            if (items[part.menu].size() < menuitemcount)
                items[part.menu].push_back({r, r->name, nullptr, {}});
        }
    for (const auto& k : flightkeys)
        items[keysmenu].push_back({nullptr, k.label, k.key, {}});
    items[padmenu] = {{nullptr, " Buttons and their keys ", nullptr, {}}};
    for (int m = 0; m < menus; m++)
        menutitles[m] = titles[m];
    for (int m = menus; m < menucount; m++)
        menutitles[m] = nullptr;
    maketexts();
}

// The screen: the title picture, and a panel with the file and the news.
void drawscreen()
{
    pointer(false);
    if (title) putblock(0, 0, title, 0);
    // Inside the frame where the game shows its flight.
    setcolor(0);
    bar(26, 23, 295, 132);
    settextpaint(0);
    settextcolor(1);
    drawtext(32, 28, "ZUK SETUP", setupfont);
    std::string where = file.size() > 40 ? "..." + file.substr(file.size() - 37) : file;
    drawtext(32, 40, where.c_str(), setupfont);
    settextcolor(144);
    std::istringstream lines(status);
    std::string line;
    for (int y = 58; std::getline(lines, line) && y < 100; y += 10)
        drawtext(32, y, line.c_str(), setupfont);
    settextcolor(253);
    drawtext(32, 112, changed ? "Changed: QUIT saves." : "Nothing changed yet.", setupfont);
    drawmenubar();
    pointer(true);
}

void say(const std::string& text)
{
    status = text;
    removemenubar();
    maketexts();
    drawscreen();
}

bool set(const knob& r, const std::string& value)
{
    std::string error;
    if (!overridesetting(std::string(r.section) + "." + r.name + "=" + value, error)) {
        say(error);
        return false;
    }
    keepsetting(r.section, r.name, value);
    changed = true;
    say(std::string(r.section) + "." + r.name + " = " + (value.empty() ? "unset" : value));
    return true;
}

// A number typed in the game's text field; empty is "unset" where a row
// allows it.
void typenumber(const knob& r)
{
    say(std::string(r.name) + " (" + std::to_string(r.low) + " to " + std::to_string(r.high) +
        (*r.fallback ? "" : ", empty: unset") + "), Enter:");
    char buf[8] = {};
    std::string now = settingtext(r.section, r.name);
    std::snprintf(buf, sizeof buf, "%s", now.c_str());
    pointer(false);
    settextcolor(1);
    settextback(0);
    settextpaint(2);
    textinput(32, 100, buf, "0123456789", 6, setupfont);
    pointer(true);
    if (std::string(buf).empty() && *r.fallback) return say("left as it was");
    set(r, buf);
}

void next(const knob& r)
{
    std::string v = settingtext(r.section, r.name);
    if (r.type == settingtype::flag) {
        set(r, settingflag(r.section, r.name) ? "false" : "true");
    } else if (r.type == settingtype::choice) {
        std::vector<std::string> words;
        std::istringstream in(r.choices);
        for (std::string w; std::getline(in, w, '|');)
            words.push_back(w);
        size_t at = 0;
        while (at < words.size() && words[at] != v)
            at++;
        set(r, words[(at + 1) % words.size()]);
    } else if (r.type == settingtype::number) {
        typenumber(r);
    } else if (isoutput(r)) {
        // The default, then each output the system lists, round.
        std::vector<std::string> outputs = audiooutputs();
        outputs.insert(outputs.begin(), "");
        size_t at = 0;
        while (at < outputs.size() && outputs[at] != v)
            at++;
        set(r, outputs[(at + 1) % outputs.size()]);
    }
}

// The key pressed next, as the keyboard sends it (E0 before a grey key),
// seen on the keyboard interrupt: Ctrl and Alt store nothing in the BIOS
// buffer.
interrupthandler previous;
bool prefix, pressed, released;
uint8_t pressedmake;
bool pressedgrey;

void watchkey()
{
    uint8_t b = inportb(keyboardport);
    if (b == scanprefix) {
        prefix = true;
    } else if (b == scanpauseprefix) {
        prefix = false;
    } else {
        if (!pressed && !(b & scanrelease)) {
            pressed = true;
            pressedmake = b;
            pressedgrey = prefix;
        } else if (pressed && b == (pressedmake | scanrelease)) {
            released = true;
        }
        prefix = false;
    }
    previous();
}

void bindkey(const item& it)
{
    say(std::string("Press the new key for ") + it.label + " (Esc: as it was).");
    pointer(false);
    pressed = released = prefix = false;
    previous = getvect(keyboardvector);
    setvect(keyboardvector, watchkey);
    while (!released)
        waitretrace();
    setvect(keyboardvector, previous);
    while (kbhit())
        getch();
    pointer(true);
    const keyrow* host = nullptr;
    for (const keyrow& k : keytable)
        if (k.make == pressedmake && k.extended == pressedgrey) host = &k;
    if (!host || !std::strcmp(host->name, "esc")) return say("Unchanged.");
    if (!std::strcmp(host->name, it.pckey)) return say(std::string(it.label) + " is its own key.");
    std::string error;
    overridesetting(std::string("keys.") + host->name + "=" + it.pckey, error);
    keepsetting("keys", host->name, it.pckey);
    changed = true;
    say(std::string(it.label) + ": " + host->name + " is " + it.pckey + " now.");
}

// The controller's buttons as the page names them, in padbuttonnames' order.
const char* const padlabels[padkeybuttons] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "L stick", "R stick", "L shoulder", "R shoulder"};

const knob& padrow(int button)
{
    for (const knob* r : settingtable())
        if (!std::strcmp(r->section, "controller") && !std::strcmp(r->name, padbuttonnames[button]))
            return *r;
    fatal("zuk-setup: no setting for the controller's %s", padbuttonnames[button]);
}

// The page: each button and its key, in two columns; a button held is
// lit, the one chosen is marked.
void drawpad(uint32_t held, int chosen, const std::string& news)
{
    setcolor(0);
    bar(26, 23, 295, 132);
    settextpaint(0);
    settextcolor(1);
    drawtext(32, 26, "CONTROLLER: the keys in a flight", setupfont);
    for (int b = 0; b < padkeybuttons; b++) {
        int x = b < 6 ? 32 : 164, y = 38 + (b % 6) * 10;
        bool lit = held & (1u << b);
        if (lit) {
            setcolor(144);
            bar(x - 2, y - 1, x + 126, y + 8);
        }
        std::string key = settingtext("controller", padbuttonnames[b]);
        std::string text = std::string(b == chosen ? "> " : "  ") + padlabels[b] + ": " +
                           (key.empty() ? "-" : key);
        settextcolor(lit ? 0 : b == chosen ? 144 : 1);
        drawtext(x, y, text.c_str(), setupfont);
    }
    settextcolor(253);
    std::istringstream lines(news);
    std::string line;
    for (int y = 104; std::getline(lines, line) && y < 130; y += 10)
        drawtext(32, y, line.c_str(), setupfont);
}

// The controller page: the buttons give the program nothing meanwhile
// (padcapture), so that any of them can be chosen; the key comes from the
// keyboard interrupt as KEYS has it. Esc leaves; Backspace gives the
// chosen button its default back.
void bindpad()
{
    pointer(false);
    padcapture(true);
    previous = getvect(keyboardvector);
    setvect(keyboardvector, watchkey);
    pressed = released = prefix = false;
    int chosen = -1;
    uint32_t last = padbuttonsheld(), shown = ~0u;
    std::string news =
        "Press a button on the controller, then the key\nit gives in a flight. Esc: done.";
    bool redraw = true;
    for (;;) {
        uint32_t held = padbuttonsheld();
        uint32_t now = held & ~last & ((1u << padkeybuttons) - 1);
        last = held;
        if (now) {
            for (chosen = 0; !(now & (1u << chosen)); chosen++) {
            }
            news = std::string("The key for ") + padlabels[chosen] +
                   "? (Backspace: its default; Esc: as it was)";
            redraw = true;
        }
        if (released) {
            const keyrow* host = nullptr;
            for (const keyrow& k : keytable)
                if (k.make == pressedmake && k.extended == pressedgrey) host = &k;
            pressed = released = false;
            if (host && !std::strcmp(host->name, "esc") && chosen < 0) break;
            if (host && chosen >= 0 && std::strcmp(host->name, "esc") != 0) {
                const knob& r = padrow(chosen);
                std::string value = !std::strcmp(host->name, "backspace") ? r.fallback : host->name;
                std::string error;
                if (overridesetting(std::string("controller.") + r.name + "=" + value, error)) {
                    keepsetting("controller", r.name, value);
                    changed = true;
                    news = std::string(padlabels[chosen]) + " gives " +
                           (value.empty() ? "the game's own" : value) + " now.";
                } else {
                    news = error;
                }
            } else if (chosen >= 0) {
                news = "Unchanged. Press a button, or Esc: done.";
            }
            chosen = -1;
            redraw = true;
        }
        if (redraw || held != shown) {
            drawpad(held, chosen, news);
            shown = held;
            redraw = false;
        }
        waitretrace();
    }
    setvect(keyboardvector, previous);
    while (kbhit())
        getch();
    padcapture(false);
    pointer(true);
    say("The controller's keys are as the page showed them.");
}

// At every end (the window closed too): the file holds what was saved, and
// the machine has no file left to write its own window's place into.
void leavefile()
{
    loadsettings("");
}

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, setupprogram);
    initmenus();
    // --config names the file, as for the game; else the game's own.
    file = settingsfile();
    if (file.empty()) {
        file = defaultsettingsfile("zuk");
        if (file.empty()) {
            std::fprintf(stderr, "zuk-setup: no settings file: HOME is not set and no --config\n");
            return 2;
        }
        loadsettings(file);
    }
    pcatexit(leavefile);

    vgamode();
    setlibrary("star.zuk");
    setpassword(ZUK_LIBRARY_PASSWORD);
    setupfont = loadfont("little.fnt");
    spriteset tiles{};
    loadsprites(palette, "scene.spr", tiles); // the game's palette
    freesprites(tiles);
    setrgb(1, 63, 63, 63, palette);
    setrgb(253, 50, 50, 50, palette);
    setrgb(254, 40, 40, 40, palette);
    setrgb(255, 30, 30, 30, palette);
    writepalette(0, 255, palette);
    menusettings.barcolor = 254;
    menusettings.titlecolor = 1;
    menusettings.linecolor = 255;
    menusettings.highlightcolor = 144;
    menusettings.menufont = setupfont;
    title = loadblock("quorvane.blk");
    setclip(0, 0, 319, 199);

    buildmenus();
    drawscreen();
    for (;;) {
        int code = menuchoice();
        if (code < 0) continue;
        int menu = code / 10, index = code % 10;
        if (menu == quitmenu) {
            if (index == 0 && changed && !savesettings()) {
                say("The file could not be written (above); nothing saved.");
                continue;
            }
            if (index == 0) std::printf("zuk-setup: saved %s\n", file.c_str());
            break;
        }
        if (menu >= menus || index >= int(items[menu].size())) continue;
        const item& it = items[menu][size_t(index)];
        if (it.row)
            next(*it.row);
        else if (it.pckey)
            bindkey(it);
        else if (menu == padmenu)
            bindpad();
    }
    removemenubar();
    if (title) freeblock(title);
    setvideomode(3);
    pcexit(0);
}
