// The options table: a program's own rows are parsed and listed with the
// machine's, --help and the manual list every row that has help, and bad
// values end the program with exit code 2 whatever row they belong to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/inside/backend.h"
#include "platform/options.h"
#include "support/capture.h"

using namespace zuk;

namespace {

std::string level = "unset";
bool loud = false;

const programoption probeoptions[] = {
    {"--level", "N", "the level to start on", [](const std::string& v) { level = v; }},
    {"--loud", nullptr, "play it loud", [](const std::string&) { loud = true; }},
    {"--count", "N", "a bounded number",
     [](const std::string& v) { level = std::to_string(optionnumber(v, 9)); }},
};

// Parses `args` with the probe's rows in a child; what it printed on
// stdout and stderr, then what the rows received.
processend parse(std::vector<std::string> args)
{
    return runtoend([&] {
        dup2(1, 2);
        args.insert(args.begin(), "probe");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        settings().program = "probe";
        parseoptions(int(args.size()), argv.data(), probeoptions);
        std::printf("level=%s loud=%d\n", level.c_str(), int(loud));
        std::fflush(stdout);
        _exit(0);
    });
}

TEST(options, aprogramsrowsareparsedlikethemachines)
{
    struct okcase {
        std::vector<std::string> args;
        const char* result;
    };
    const okcase ok[] = {
        {{"--level", "7"}, "level=7 loud=0\n"},
        {{"--level=8", "--loud"}, "level=8 loud=1\n"},
        {{"--level=", "--count", "9"}, "level=9 loud=0\n"}, // the last one given wins
        {{}, "level=unset loud=0\n"},
    };
    for (const okcase& c : ok) {
        processend end = parse(c.args);
        EXPECT_EQ(end.exitcode, 0);
        EXPECT_EQ(end.output, c.result);
    }
    struct badcase {
        std::vector<std::string> args;
        const char* message;
    };
    const badcase bad[] = {
        {{"--level"}, "probe: option '--level' needs a value\n"},
        {{"--loud=yes"}, "probe: option '--loud' takes no value\n"},
        {{"--count", "10"}, "probe: option '--count': '10' is not a number in 0..9\n"},
        {{"--count=-1"}, "probe: option '--count': '-1' is not a number in 0..9\n"},
        {{"--seed", "x"}, "probe: option '--seed': 'x' is not a number in 0..4294967295\n"},
        {{"--levels", "1"}, "probe: unknown option '--levels'\n"},
        {{"-level"}, "probe: unknown option '-level'\n"},
    };
    for (const badcase& c : bad) {
        processend end = parse(c.args);
        EXPECT_EQ(end.exitcode, 2) << c.message;
        EXPECT_EQ(end.output, std::string(c.message) + "Try 'probe --help'.\n");
    }
}

TEST(options, helpandthemanuallisteveryrowwithhelp)
{
    processend help = parse({"--level", "3", "--help", "--bogus"});
    EXPECT_EQ(help.exitcode, 0);
    EXPECT_EQ(help.output.rfind("Usage: probe [OPTIONS]\n", 0), 0u) << help.output;
    EXPECT_EQ(parse({"-h"}).output, help.output);
    EXPECT_EQ(parse({"--help=please"}).output, help.output);
    processend manual = parse({"--help-man"});
    EXPECT_EQ(manual.exitcode, 0);

    std::vector<programoption> rows(machineoptiontable().begin(), machineoptiontable().end());
    rows.insert(rows.end(), std::begin(probeoptions), std::end(probeoptions));
    size_t helpat = 0, manualat = 0;
    for (const programoption& o : rows) {
        std::string left = std::string(o.name) + (o.argument ? std::string(" ") + o.argument : "");
        if (!o.help) {
            EXPECT_EQ(help.output.find("  " + left + " "), std::string::npos) << left;
            continue;
        }
        // Listed in the table's order, the help in one column, with the
        // program's name where a row says PROGRAM, and where it says
        // SETTINGSOF too (the probe reads a settings file of its own).
        std::string text = o.help;
        for (size_t at; (at = text.find("SETTINGSOF")) != std::string::npos;)
            text.replace(at, 10, "probe");
        for (size_t at; (at = text.find("PROGRAM")) != std::string::npos;)
            text.replace(at, 7, "probe");
        std::string line =
            "  " + left + std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') + text + "\n";
        size_t at = help.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << help.output;
        EXPECT_GT(at, helpat) << line;
        helpat = at;
        std::string name;
        for (const char* p = o.name; *p; ++p)
            name += *p == '-' ? std::string("\\-") : std::string(1, *p);
        at = manual.output.find(".TP\n\\fB" + name + "\\fR");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at + 1, manualat) << name;
        manualat = at;
    }
    EXPECT_NE(help.output.find("--level N             the level to start on\n"), std::string::npos);
    EXPECT_NE(manual.output.find(".TP\n\\fB\\-\\-level\\fR \\fIN\\fR\nthe level to start on\n"),
              std::string::npos)
        << manual.output;
    EXPECT_EQ(manual.output.find("Usage"), std::string::npos);
    EXPECT_EQ(help.output.find("PROGRAM"), std::string::npos) << help.output;
    EXPECT_EQ(manual.output.find("PROGRAM"), std::string::npos);
    EXPECT_NE(help.output.find("~/.config/probe/settings.ini"), std::string::npos);
}

} // namespace
