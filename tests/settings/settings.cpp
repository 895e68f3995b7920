// The settings file as a player writes it, and as the machine reads it,
// overrides it from the command line and writes the window back into it.
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/inside/backend.h"
#include "platform/machine.h"

using namespace zuk;

namespace {

// One folder for the whole program, removed at exit so that runs leave
// nothing behind in /tmp.
struct scratchfolder {
    std::string path;
    scratchfolder()
    {
        char t[] = "/tmp/zuksettings-XXXXXX";
        path = mkdtemp(t);
    }
    ~scratchfolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string scratch(const std::string& name)
{
    static scratchfolder dir;
    return dir.path + "/" + name;
}

std::string write(const std::string& name, const std::string& text)
{
    std::string path = scratch(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool appliedsquare, appliedfullscreen, appliedinteger, appliednomouse;
feelsettings appliedfeel;

// Reads `path` afresh and returns what it said on stderr; what it applied
// to the machine is noted above and the machine's own state put back, so
// that the other tests of this program run as before.
std::string load(const std::string& path)
{
    machinesettings saved = settings();
    machineoptions options = machineconfig();
    resetsettings();
    testing::internal::CaptureStderr();
    loadsettings(path);
    std::string said = testing::internal::GetCapturedStderr();
    appliedsquare = settings().window.square;
    appliedfullscreen = settings().window.fullscreen;
    appliedinteger = settings().window.integer;
    appliednomouse = machineconfig().nomouse;
    appliedfeel = settings().feel;
    settings() = saved;
    editoptions() = options;
    return said;
}

class Settings : public testing::Test {
  protected:
    void TearDown() override { resetsettings(); }
};

struct filecase {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> values; // "section.name", value
    std::vector<std::string> said;                           // pieces of the warnings, "" none
};

std::string valueof(const std::string& key)
{
    size_t dot = key.find('.');
    return settingtext(key.substr(0, dot).c_str(), key.substr(dot + 1).c_str());
}

} // namespace

TEST_F(Settings, FilesOfEveryKindReadAsTheyShould)
{
    const std::vector<filecase> cases = {
        {"every key, good values",
         "[window]\nwidth = 960\nheight=720\nx = -20\ny = 40\ndisplay = 1\nfullscreen = yes\n"
         "aspect = square\nscaling = integer\n[input]\nmouse = off\n[audio]\nvolume = 40\n"
         "buffer = 2048\n[screenshots]\nfolder = ~/shots\n",
         {{"window.width", "960"},
          {"window.height", "720"},
          {"window.x", "-20"},
          {"window.y", "40"},
          {"window.display", "1"},
          {"window.fullscreen", "true"},
          {"window.aspect", "square"},
          {"window.scaling", "integer"},
          {"input.mouse", "false"},
          {"audio.volume", "40"},
          {"audio.buffer", "2048"},
          {"screenshots.folder", "~/shots"}},
         {}},
        {"bad values: a warning with the line each, the default used",
         "[window]\nwidth = wide\nfullscreen = maybe\naspect = 16:9\n[audio]\nvolume = 150\n"
         "buffer = 12\n",
         {{"window.width", ""},
          {"window.fullscreen", "false"},
          {"window.aspect", "4:3"},
          {"audio.volume", "100"},
          {"audio.buffer", "512"}},
         {":2: warning: window.width: 'wide' is not a number in 320..16384; the default (unset)",
          ":3: warning: window.fullscreen: 'maybe' is not true or false; the default (false)",
          ":4: warning: window.aspect: '16:9' is not one of: 4:3 square",
          ":6: warning: audio.volume: '150' is not a number in 0..100; the default (100)",
          ":7: warning: audio.buffer: '12'"}},
        {"unknown keys: a typo in a known section is named, other sections are kept quietly",
         "[window]\nfullscren = true\n[later]\nshiny = 1\n",
         {{"window.fullscreen", "false"}},
         {":2: warning: unknown setting window.fullscren"}},
        {"comments on lines of their own and after values",
         "; the window\n# as I like it\n[window]\nwidth = 640 ; half\n  height = 480\n"
         "[audio] ; quiet\nvolume = 10 ;;\n",
         {{"window.width", "640"}, {"window.height", "480"}, {"audio.volume", "10"}},
         {}},
        {"a line that is no setting",
         "[window]\nthis is not a setting\nwidth = 700\n",
         {{"window.width", "700"}},
         {":2: warning: not a 'key = value' line"}},
        {"the last of two wins",
         "[window]\nwidth = 700\nwidth = 800\n",
         {{"window.width", "800"}},
         {}},
    };
    for (const filecase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write("case.ini", c.text);
        std::string said = load(path);
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(valueof(key), value) << key;
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        }
        for (const std::string& piece : c.said)
            EXPECT_NE(said.find(path + piece), std::string::npos) << said;
    }
}

TEST_F(Settings, TheFileReachesTheMachine)
{
    load(write("apply.ini", "[window]\nfullscreen = true\naspect = square\nscaling = integer\n"
                            "[input]\nmouse = false\n"));
    EXPECT_TRUE(appliedfullscreen);
    EXPECT_TRUE(appliedsquare);
    EXPECT_TRUE(appliedinteger);
    EXPECT_TRUE(appliednomouse);
    load(write("feel.ini", "[window]\npacing = display\nvsync = no\nfocuspause = off\n"
                           "[controller]\npointer = 0\n"));
    EXPECT_EQ(appliedfeel.pace, feelsettings::displayrate);
    EXPECT_FALSE(appliedfeel.vsync || appliedfeel.focuspause || appliedfeel.padpointer);
    load(write("defaults.ini", ""));
    EXPECT_EQ(appliedfeel.pace, feelsettings::gamerate);
    EXPECT_TRUE(appliedfeel.vsync && appliedfeel.focuspause && appliedfeel.padpointer);
    EXPECT_FALSE(appliedfullscreen || appliedsquare || appliedinteger || appliednomouse);
}

// A controller's buttons in a flight: a key each from [controller] over the
// game's own map; a program without a flight keeps its map as it is.
TEST_F(Settings, ControllerButtonsTakeTheirFlightKeysFromTheFile)
{
    const padbutton game[] = {{padbutton::keys, "a", "ctrl"}, {padbutton::always, "x", "space"}};
    const padbutton menus[] = {{padbutton::entry, "a", "enter"}};
    machinesettings saved = settings();
    auto rows = [](std::span<const padbutton> own) {
        settings().padmap = own;
        std::vector<std::string> out;
        for (const padbutton& b : padmapwithsettings())
            out.push_back(std::to_string(int(b.when)) + " " + b.button + " " + b.key);
        return out;
    };
    std::string said = load(write("pad.ini", "[controller]\na = z\nx =\nleftshoulder = shift\n"
                                             "b = nokey\n"));
    EXPECT_NE(said.find("controller.b: 'nokey' is not the name of a PC key"), std::string::npos)
        << said;
    settings().feel = appliedfeel;
    EXPECT_EQ(settings().feel.padflight[0], "z");
    EXPECT_EQ(settings().feel.padflight[1], "alt"); // the default stays
    // The settings' rows first (they win), every button set but X (empty:
    // the game's own), then the game's map.
    EXPECT_EQ(rows(game), (std::vector<std::string>{
                              "0 a z", "0 b alt", "0 y f10", "0 back esc", "0 guide pause",
                              "0 start enter", "0 leftshoulder shift", "0 a ctrl", "3 x space"}));
    EXPECT_EQ(rows(menus), (std::vector<std::string>{"1 a enter"}));
    std::string error;
    EXPECT_FALSE(overridesetting("controller.y=f99", error));
    EXPECT_NE(error.find("'f99' is not the name of a PC key"), std::string::npos) << error;
    // Nothing set: the defaults are the game's own keys.
    load(write("nopad.ini", ""));
    settings().feel = appliedfeel;
    EXPECT_EQ(rows(game), (std::vector<std::string>{"0 a ctrl", "0 b alt", "0 x space", "0 y f10",
                                                    "0 back esc", "0 guide pause", "0 start enter",
                                                    "0 a ctrl", "3 x space"}));
    settings() = saved;
}

TEST_F(Settings, MissingAndUnreadableFilesAreNeverFatal)
{
    // No file yet is the first run: nothing to say.
    EXPECT_EQ(load(scratch("nothere.ini")), "");
    EXPECT_EQ(settingtext("audio", "volume"), "100");
    // A folder where the file should be cannot be read: a warning, the defaults.
    mkdir(scratch("adir.ini").c_str(), 0755);
    std::string said = load(scratch("adir.ini"));
    EXPECT_NE(said.find(scratch("adir.ini") + ": warning: cannot read the settings"),
              std::string::npos)
        << said;
    EXPECT_EQ(settingtext("window", "aspect"), "4:3");
    // No file at all (headless without --config) reads nothing and says nothing.
    EXPECT_EQ(load(""), "");
    EXPECT_EQ(settingsfile(), "");
}

TEST_F(Settings, TheCommandLineOverridesEveryKey)
{
    // A file that sets every row, and for each row a different good value.
    std::string path = write("over.ini", "[window]\nwidth = 960\nheight = 720\nx = 5\ny = 6\n"
                                         "display = 1\nfullscreen = true\naspect = square\n"
                                         "scaling = integer\npacing = display\nvsync = false\n"
                                         "focuspause = false\n[controller]\npointer = false\n"
                                         "[input]\nmouse = false\n"
                                         "[audio]\nvolume = 40\nbuffer = 2048\nopl = mame\n"
                                         "[screenshots]\nfolder = /a\n");
    const std::vector<std::pair<std::string, std::string>> other = {
        {"window.width", "1000"},
        {"window.height", "800"},
        {"window.x", "7"},
        {"window.y", "8"},
        {"window.display", "0"},
        {"window.fullscreen", "false"},
        {"window.aspect", "4:3"},
        {"window.scaling", "nearest"},
        {"input.mouse", "true"},
        {"audio.volume", "90"},
        {"audio.music", "30"},
        {"audio.effects", "70"},
        {"audio.buffer", "256"},
        {"audio.device", "USB Speakers"},
        {"audio.opl", "woody"},
        {"screenshots.folder", "/b"},
        {"screenshots.aspect", "square"},
        {"window.pacing", "game"},
        {"window.renderer", "opengl"},
        {"window.vsync", "true"},
        {"window.focuspause", "true"},
        {"controller.pointer", "true"},
        {"controller.a", "z"},
        {"controller.b", "x"},
        {"controller.x", "c"},
        {"controller.y", "f1"},
        {"controller.back", "q"},
        {"controller.guide", "p"},
        {"controller.start", "space"},
        {"controller.leftstick", "shift"},
        {"controller.rightstick", "tab"},
        {"controller.leftshoulder", "alt"},
        {"controller.rightshoulder", "ctrl"}};
    ASSERT_EQ(other.size(), settingtable().size()) << "a row without a case here";
    load(path);
    machinesettings saved = settings();
    machineoptions options = machineconfig();
    for (const auto& [key, value] : other) {
        std::string error;
        EXPECT_TRUE(overridesetting(key + "=" + value, error)) << error;
        EXPECT_EQ(valueof(key), value);
    }
    EXPECT_FALSE(settings().window.fullscreen);
    EXPECT_FALSE(settings().window.square);
    EXPECT_FALSE(settings().window.integer);
    EXPECT_FALSE(machineconfig().nomouse);
    EXPECT_EQ(settings().feel.pace, feelsettings::gamerate);
    EXPECT_TRUE(settings().feel.vsync && settings().feel.focuspause && settings().feel.padpointer);

    // The flags win over the file too.
    load(write("flags.ini", "[window]\nfullscreen = false\n[input]\nmouse = true\n"));
    const char* argv[] = {"test", "--fullscreen", "--square", "--integer", "--no-mouse"};
    parseoptions(5, const_cast<char**>(argv), {});
    EXPECT_TRUE(settings().window.fullscreen && settings().window.square &&
                settings().window.integer);
    EXPECT_TRUE(machineconfig().nomouse);
    settings() = saved;
    editoptions() = options;

    // Bad overrides say why.
    for (const char* bad : {"window.width=10", "window.fullscren=true", "fullscreen=true",
                            "window.aspect=wide", "window.width"}) {
        std::string error;
        EXPECT_FALSE(overridesetting(bad, error)) << bad;
        EXPECT_NE(error, "") << bad;
    }

    // [keys] has no rows: any host key binds, as in the file, and a second
    // --set of the same key replaces the first.
    load(write("keys.ini", "[keys]\nX = alt\nF1 = f2\n"));
    for (const char* binding :
         {"keys.Z=ctrl", "keys.Left Ctrl=z", "keys.X=esc", "keys.esc=enter"}) {
        std::string error;
        EXPECT_TRUE(overridesetting(binding, error)) << binding << ": " << error;
    }
    std::vector<std::string> keys;
    for (const settingentry& e : settingsection("keys"))
        keys.push_back(e.name + "=" + e.value);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"F1=f2", "Z=ctrl", "Left Ctrl=z", "X=esc", "esc=enter"}));
}

TEST_F(Settings, TheWriteBackKeepsWhatTheUserWrote)
{
    std::string path = write("back.ini", "# my zuk\n[window]\n  width = 640 ; half\n"
                                         "fullscreen = true\nshiny = 3\n\n[future]\nkey = v\n"
                                         "[keys]\nF1 = f2\n");
    load(path);
    keepsetting("window", "width", "1000");
    keepsetting("window", "fullscreen", "false");
    keepsetting("window", "x", "12");
    keepsetting("audio", "volume", "50");
    ASSERT_TRUE(savesettings());
    EXPECT_EQ(slurp(path), "# my zuk\n[window]\n  width = 1000 ; half\nfullscreen = false\n"
                           "shiny = 3\nx = 12\n\n[future]\nkey = v\n[keys]\nF1 = f2\n\n"
                           "[audio]\nvolume = 50\n");
    // Unchanged values leave the file alone (its time stamp too).
    struct stat before, after;
    stat(path.c_str(), &before);
    ASSERT_TRUE(savesettings());
    stat(path.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // The first run: the folder and the file are made, with every section
    // and each of its keys at its default commented out, the value kept
    // below them in its section; read back, it gives that value and the
    // defaults.
    std::string fresh = scratch("new/zuk/settings.ini");
    load(fresh);
    keepsetting("window", "width", "700");
    ASSERT_TRUE(savesettings());
    const std::string made = slurp(fresh);
    for (const knob* r : settingtable())
        EXPECT_NE(made.find("\n; " + std::string(r->name) + " =" + (*r->fallback ? " " : "") +
                            r->fallback + "\n"),
                  std::string::npos)
            << r->section << "." << r->name;
    const size_t window = made.find("[window]\n"), width = made.find("\nwidth = 700\n");
    ASSERT_NE(window, std::string::npos);
    EXPECT_GT(width, window);
    EXPECT_LT(width, made.find("\n[", window + 1)) << "the value is not in its section";
    EXPECT_NE(made.find("[keys]\n"), std::string::npos);
    load(fresh);
    EXPECT_EQ(valueof("window.width"), "700");
    EXPECT_EQ(valueof("audio.volume"), "100");
}

TEST_F(Settings, AFolderThatCannotBeWrittenIsAWarningNotAnEnd)
{
    // Root writes into read-only folders, so for root a folder that is a
    // file stands in for one.
    std::string dir = scratch("readonly");
    std::string path;
    if (geteuid() == 0) {
        write("readonly", "a file, not a folder");
        path = dir + "/settings.ini";
    } else {
        mkdir(dir.c_str(), 0755);
        path = write("readonly/settings.ini", "[window]\nwidth = 640\n");
        chmod(dir.c_str(), 0555);
    }
    load(path);
    keepsetting("window", "width", "1000");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(savesettings());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("warning: the window's place is not remembered"), std::string::npos)
        << said;
    if (geteuid() != 0) {
        EXPECT_EQ(slurp(path), "[window]\nwidth = 640\n");
        chmod(dir.c_str(), 0755);
    }
}

TEST_F(Settings, HeadlessRunsReadNoFileUnlessTold)
{
    // A settings file with a bad value says so whenever it is read.
    std::string home = scratch("home");
    mkdir(home.c_str(), 0755);
    mkdir((home + "/zuk").c_str(), 0755);
    write("home/zuk/settings.ini", "[audio]\nvolume = loud\n");
    auto run = [&](const std::string& args) {
        std::string err = scratch("err.txt");
        std::string command = "cd " + scratch("") + " && XDG_CONFIG_HOME=" + home + " " +
                              ZUK_BIN_DIR + "/zuk --headless --no-audio --max-ticks 1 " + args +
                              " >/dev/null 2>" + err;
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3) << command;
        return slurp(err);
    };
    EXPECT_EQ(run("").find("volume"), std::string::npos);
    EXPECT_NE(run("--config " + home + "/zuk/settings.ini").find("settings.ini:2: warning"),
              std::string::npos);
    // --set works without a file, and a bad one ends the run as a bad option does.
    std::string command =
        std::string(ZUK_BIN_DIR) + "/zuk --headless --set audio.volume=loud >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
}

TEST_F(Settings, TheWindowOpensAsTheFileSaysAndIsWrittenBackAtExit)
{
    // The probe in a window on SDL's dummy driver, asked for by name: the
    // size it is written back with is the size it opened with.
    std::string path = write("window.ini", "; mine\n[window]\nwidth = 700 ; wide\nheight = 450\n");
    std::string script = write("quit.txt", "@20 press q\n");
    std::string command = "cd " + scratch("") + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                          ZUK_BIN_DIR + "/windowprobe --no-audio --config " + path + " --input " +
                          script + " >/dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << command;
    std::string back = slurp(path);
    EXPECT_EQ(back.rfind("; mine\n[window]\nwidth = 700 ; wide\nheight = 450\n", 0), 0u) << back;
    EXPECT_NE(back.find("fullscreen = false\n"), std::string::npos) << back;
}

namespace {

// The knob table is the one place a setting is named: every key is in the
// generated documentation under its section, and in the README's example
// file, and a spelling of a keyed knob sets the key as --set would.
TEST(Knobs, EveryKeyIsDocumentedAndEverySpellingSetsItsKey)
{
    std::string generated = settingsdocumentation();
    std::string readme = slurp(std::string(ZUK_SOURCE_DIR) + "/README.md");
    size_t block = readme.find("\n## Settings\n");
    ASSERT_NE(block, std::string::npos);
    readme = readme.substr(block, readme.find("\n## ", block + 1) - block);
    for (const knob* k : settingtable()) {
        std::string section = std::string("[") + k->section + "]";
        size_t at = generated.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        size_t end = generated.find("\n[", at);
        EXPECT_NE(generated.substr(at, end - at).find(std::string("\n") + k->name + " ="),
                  std::string::npos)
            << k->section << "." << k->name;
        at = readme.find(section);
        ASSERT_NE(at, std::string::npos) << "README: " << section;
        end = readme.find("\n[", at);
        EXPECT_NE(readme.substr(at, end - at).find(std::string("\n") + k->name + " "),
                  std::string::npos)
            << "README: " << k->section << "." << k->name;
    }
    // Every spelling of a keyed knob, given on the command line, leaves
    // the key's value where --set would.
    for (const knob* k : settingtable())
        for (const knoboption& o : k->options) {
            if (!o.name || o.argument) continue;
            machinesettings saved = settings();
            const char* argv[] = {"test", o.name};
            parseoptions(2, const_cast<char**>(argv), {});
            EXPECT_EQ(settingtext(k->section, k->name), o.value) << o.name;
            std::string error;
            ASSERT_TRUE(
                overridesetting(std::string(k->section) + "." + k->name + "=" + k->fallback, error))
                << error;
            settings() = saved;
        }
}

} // namespace
