// Shared fixtures of the resource tests: a scratch directory, file bytes,
// sprite files and libraries built with zuktool, and fatal ends run in a
// child process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "resource/resource.h"

using bytes = std::vector<uint8_t>;

inline void writebytes(const std::string& path, const bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

inline bytes readbytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

inline void put16(bytes& b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A sprite file: `tag`, a palette whose entry i is (i, i/2, i/4) unless
// given, `count`, then the records as given (flag, and for flag 1 the
// size and pixels).
struct spriterecord {
    unsigned flag;
    unsigned width = 0, height = 0;
    uint8_t fill = 0;
};
inline bytes spritefilebytes(const std::vector<spriterecord>& records, int count = -1,
                             const char* tag = " Sprite File ", const bytes& palette = {})
{
    bytes b;
    b.reserve(785);
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < 13; i++)
        b.push_back(uint8_t(tag[i]));
    for (int i = 0; i < 256; i++) {
        if (palette.size() == 768) {
            b.insert(b.end(), palette.begin() + 3 * i, palette.begin() + 3 * i + 3);
        } else {
            b.push_back(uint8_t(i & 63));
            b.push_back(uint8_t(i / 2 & 63));
            b.push_back(uint8_t(i / 4));
        }
    }
    put16(b, unsigned(count < 0 ? int(records.size()) : count));
    for (const auto& r : records) {
        put16(b, r.flag);
        if (r.flag != 1) continue;
        put16(b, r.width);
        put16(b, r.height);
        for (unsigned y = 0; y < r.height; y++)
            for (unsigned x = 0; x < r.width; x++)
                b.push_back(uint8_t(r.fill + x + y));
    }
    return b;
}

// A fresh directory for each test, removed afterwards; no library named.
class resourcetest : public testing::Test {
  protected:
    std::string dir;

    void SetUp() override
    {
        char name[] = "/tmp/zukresource-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        setlibrary(nullptr);
        setpassword("");
    }
    void TearDown() override
    {
        setlibrary(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }

    // Runs zuktool; returns its exit code, with stdout and stderr in `output`.
    int zuktool(const std::string& args, std::string* output = nullptr) const
    {
        std::string log = file(".zuktool.log");
        std::string command = std::string(ZUK_BIN_DIR) + "/zuktool " + args + " >" + log + " 2>&1";
        int status = std::system(command.c_str());
        if (output) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            *output = text.str();
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A library of the given files (already in dir) with a password.
    std::string pack(const std::vector<std::string>& names, const std::string& password,
                     const std::string& extra = "")
    {
        std::string lib = file("test.zuk");
        std::string args = "pack " + lib;
        for (const auto& n : names)
            args += " " + file(n);
        args += " --password '" + password + "' " + extra;
        EXPECT_EQ(zuktool(args), 0) << args;
        return lib;
    }
};
