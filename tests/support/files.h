// Files for tests: whole files read and written, a scratch folder of the
// test's own (tests run side by side, so nothing is written anywhere else),
// and commands run with their output kept.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

inline bytes readbytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writebytes(const std::string& path, const bytes& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// The whole file as text; empty when it cannot be read.
inline std::string readtext(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writetext(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a shell command line; its exit code (-1 when a signal ended it), with
// what it wrote on stdout and stderr in `output` when asked for. `log` is
// the file that holds the output meanwhile.
inline int runcommand(const std::string& command, const std::string& log,
                      std::string* output = nullptr)
{
    int status = std::system(("(" + command + ") >'" + log + "' 2>&1").c_str());
    if (output) *output = readtext(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder under /tmp, removed with everything in it at the end.
class scratchdir {
  public:
    explicit scratchdir(const std::string& prefix = "zuktest")
    {
        std::string name = "/tmp/" + prefix + "-XXXXXX";
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back(0);
        dir = mkdtemp(buffer.data()) ? buffer.data() : "/tmp";
        made = dir != "/tmp";
    }
    ~scratchdir()
    {
        if (made) std::filesystem::remove_all(dir);
    }
    scratchdir(const scratchdir&) = delete;
    scratchdir& operator=(const scratchdir&) = delete;

    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string write(const std::string& name, const bytes& data) const
    {
        writebytes(file(name), data);
        return file(name);
    }
    bytes read(const std::string& name) const { return readbytes(file(name)); }

    std::string dir;

  private:
    bool made = false;
};

// Runs zuktool from the build with `args`; its exit code, and its output
// in `output` when asked for (kept meanwhile in `logdir`).
inline int runzuktool(const std::string& args, const std::string& logdir,
                      std::string* output = nullptr)
{
    return runcommand(std::string(ZUK_BIN_DIR) + "/zuktool " + args, logdir + "/.zuktool.log",
                      output);
}
