// Shared fixture of the modder's kit tests: a scratch folder, zuktool and
// other programs run in it, and the game's own files taken out of its
// library (file reads and command runs come from the shared kit).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../resource/helpers.h"
#include "formats/pngfile.h"

using namespace zuk;

class modkittest : public resourcetest {
  protected:
    const std::string bin = ZUK_BIN_DIR;

    // Runs a shell command in the scratch folder; its exit code.
    int sh(const std::string& command, std::string* output = nullptr) const
    {
        return runcommand("cd '" + dir + "' && (" + command + ")", file(".sh.log"), output);
    }
    static pngimage readpngfile(const std::string& path)
    {
        pngimage image;
        std::string error;
        EXPECT_TRUE(readpngindexed(path, image, error)) << path << ": " << error;
        return image;
    }
    static bool have(const std::string& program)
    {
        return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
    }
    // A member of the built game's library, copied into the scratch folder.
    std::string gamefile(const std::string& name)
    {
        EXPECT_EQ(zuktool("extract " + bin + "/star.zuk " + name + " -o " + file(name)), 0);
        return file(name);
    }
    // A command that must fail: exit code 1, a message holding `text`, and
    // no `out` afterwards.
    void refused(const std::string& args, const std::string& text, const std::string& out)
    {
        std::filesystem::remove(out);
        std::string output;
        EXPECT_EQ(zuktool(args, &output), 1) << args << "\n" << output;
        EXPECT_NE(output.find(text), std::string::npos) << args << "\n" << output;
        EXPECT_FALSE(std::filesystem::exists(out)) << args;
    }
};
