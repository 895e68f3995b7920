// The folders the machine picks on the host: where screenshots go, and the
// numbered names that never overwrite one already there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/paths.h"

using namespace zuk;

namespace {

// Sets environment variables for one scope and puts them back after.
class environment {
  public:
    // Notes the value from before the change, with nullopt for a variable that was not set, so
    // that unset and empty stay apart. A null `value` unsets the variable. Setting the same name
    // twice is fine: each call saves what it found.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied into a string here, before setenv or unsetenv can make the
        // pointer from getenv stale.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Goes backwards so that the oldest saved value is put back last. With ZUK_DATA unset and then
    // set to "/fromenv", the second entry restores "unset" and the first then restores what the
    // caller had.
    ~environment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The folders made here go at exit, so that runs leave nothing in /tmp.
struct madefolders {
    std::vector<std::string> paths;
    // The error_code form of remove_all reports a failure without throwing, which a destructor
    // must not do.
    ~madefolders()
    {
        std::error_code ignored;
        for (const std::string& p : paths)
            std::filesystem::remove_all(p, ignored);
    }
};

// mkdtemp fills in the X's in place, so the template is a writable array and not a literal. The
// static list lives until the program exits, so a folder outlasts the test that asked for it.
std::string tempdir()
{
    static madefolders made;
    char t[] = "/tmp/zukfolders-XXXXXX";
    made.paths.push_back(mkdtemp(t));
    return made.paths.back();
}

} // namespace

TEST(Folders, ScreenshotsGoWhereThePlayerLooksForThem)
{
    std::string home = tempdir();
    mkdir((home + "/.config").c_str(), 0755);
    struct fixture {
        const char* what;
        const char* setting;
        const char* pictures; // XDG_PICTURES_DIR
        const char* userdirs; // the line in user-dirs.dirs, or nullptr for no file
        const char* datahome; // XDG_DATA_HOME
        std::string expected;
    };
    // The rows go down the order of precedence. The setting is taken as the whole path, while a
    // pictures folder gets "/zuk" added and a data home "/zuk/screenshots".
    const fixture cases[] = {
        {"the setting first", "/shots", "/pics", nullptr, nullptr, "/shots"},
        {"~/ in the setting is the home folder", "~/shots", nullptr, nullptr, nullptr,
         home + "/shots"},
        {"XDG_PICTURES_DIR", "", "/pics", nullptr, nullptr, "/pics/zuk"},
        {"user-dirs.dirs, as xdg-user-dirs writes it", "", nullptr,
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"", nullptr, home + "/Bilder/zuk"},
        {"user-dirs.dirs with an absolute path", "", nullptr, "XDG_PICTURES_DIR=\"/srv/p\"",
         nullptr, "/srv/p/zuk"},
        {"a pictures folder set to the home folder means none", "", nullptr,
         "XDG_PICTURES_DIR=\"$HOME/\"", "/data", "/data/zuk/screenshots"},
        {"no pictures folder: the data home", "", nullptr, nullptr, "/data",
         "/data/zuk/screenshots"},
        {"no data home either: under ~/.local/share", "", nullptr, nullptr, nullptr,
         home + "/.local/share/zuk/screenshots"},
    };
    for (const fixture& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so its destructor undoes one row's variables before the next
        // row sets its own.
        environment env;
        env.set("HOME", home.c_str());
        // With this unset, the lookup has to fall back to .config under the HOME set above, where
        // the test puts its file.
        env.set("XDG_CONFIG_HOME", nullptr);
        env.set("XDG_PICTURES_DIR", c.pictures);
        env.set("XDG_DATA_HOME", c.datahome);
        std::string dirs = home + "/.config/user-dirs.dirs";
        // All cases share one home, so a file left by the row before would otherwise still be
        // there for a row that wants none.
        unlink(dirs.c_str());
        if (c.userdirs)
            std::ofstream(dirs) << "# written by xdg-user-dirs-update\n" << c.userdirs << "\n";
        EXPECT_EQ(screenshotfolder(c.setting, "zuk"), c.expected);
    }
}

TEST(Folders, NumberedNamesNeverOverwrite)
{
    std::string dir = tempdir() + "/deep/shots";
    ASSERT_TRUE(makefolders(dir));
    EXPECT_EQ(claimnumbered(dir, "zuk-shot", "png"), dir + "/zuk-shot-0001.png");
    // A shot of the player's own under the next name stays as it is.
    std::ofstream(dir + "/zuk-shot-0002.png") << "mine";
    // Nothing was written to 0001 by the test, yet it counts as taken after the first claim, and
    // 0002 is passed over because it exists.
    EXPECT_EQ(claimnumbered(dir, "zuk-shot", "png"), dir + "/zuk-shot-0003.png");
    std::ifstream in(dir + "/zuk-shot-0002.png");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "mine");
    // A folder that is not there and cannot be made gives no name.
    std::ofstream(dir + "/afile") << "x";
    // A plain file as the parent makes this fail for root too, which a read-only folder would not.
    EXPECT_FALSE(makefolders(dir + "/afile/sub"));
    EXPECT_EQ(claimnumbered(dir + "/afile/sub", "zuk-shot", "png"), "");
}

TEST(Folders, TheDataIsSearchedInOrder)
{
    environment env;
    env.set("ZUK_DATA", nullptr);
    env.set("XDG_DATA_HOME", "/home/p/.local/share");
    env.set("XDG_DATA_DIRS", "/usr/local/share:relative/ignored:/usr/share");
    std::string exe = executabledir();
    // The program's own places come first, then the data home, then XDG_DATA_DIRS in its order
    // without the relative entry. The "../share/zuk" part is joined to the program's folder as it
    // stands, not resolved.
    std::vector<std::string> expected = {exe + "/../share/zuk", exe, "/home/p/.local/share/zuk",
                                         "/usr/local/share/zuk", "/usr/share/zuk"};
    EXPECT_EQ(datasearch("", "zuk", "../share/zuk"), expected);
    // --data, then ZUK_DATA, stand alone.
    EXPECT_EQ(datasearch("/given", "zuk", "../share/zuk"), std::vector<std::string>{"/given"});
    env.set("ZUK_DATA", "/fromenv");
    EXPECT_EQ(datasearch("", "zuk", "../share/zuk"), std::vector<std::string>{"/fromenv"});
    EXPECT_EQ(datasearch("/given", "zuk", "../share/zuk"), std::vector<std::string>{"/given"});
}
