// Shared fixtures of the resource tests: a scratch directory, libraries
// built with zuktool, and fatal ends run in a child process (file bytes and
// sprite files come from the shared kit, tests/support).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resource/resource.h"
#include "support/capture.h"
#include "support/fixtures.h"

using namespace zuk;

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
        return runzuktool(args, dir, output);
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
