// levelreport: flies the level with the three automatic players over a set
// of seeds and reports how far each got, how long it lived, its hits and
// where it lost energy, with a loss map for each player.
//
//   levelreport --data DIR [--out DIR] [--seeds N] [--first S]
//               [--script SEED FILE]
//
// --script writes the good player's flight of SEED as an input script for
// the headless game (the committed winning flight is made this way).
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "autoplay.h"
#include "platform/machine.h"

namespace {

template <typename T> T median(std::vector<T> v)
{
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

const char* tilename(int tile)
{
    switch (tile) {
    case 2:
        return "orb";
    case 23:
        return "cannon up-left";
    case 25:
        return "cannon down-left";
    case 27:
        return "gun down";
    case 29:
        return "gun up";
    default:
        return "unknown";
    }
}

void usage()
{
    std::fprintf(
        stderr,
        "usage: levelreport --data DIR [--out DIR] [--seeds N] [--first S] [--script SEED FILE]\n");
    std::exit(2);
}

// A count or a seed: digits only, so that "-3" or "20x" is a usage error
// and not a flight over seeds nobody asked for.
int number(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || text[0] == '-' || ec != std::errc() || at != end) usage();
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data, out = "levelreport";
    int seeds = 20, first = 1, scriptseed = -1;
    std::string scriptfile;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) usage();
            return argv[++i];
        };
        if (a == "--data")
            data = next();
        else if (a == "--out")
            out = next();
        else if (a == "--seeds")
            seeds = number(next());
        else if (a == "--first")
            first = number(next());
        else if (a == "--script") {
            scriptseed = number(next());
            scriptfile = next();
        } else
            usage();
    }
    if (data.empty() || seeds < 1 || first > INT_MAX - seeds) usage();
    out = std::filesystem::absolute(out).string();
    if (!scriptfile.empty()) scriptfile = std::filesystem::absolute(scriptfile).string();
    // Where the results go is checked before the minute of flying, not
    // found out after it.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec || !std::filesystem::is_directory(out)) {
        std::fprintf(
            stderr, "levelreport: cannot make the folder %s: %s\n", out.c_str(),
            (ec ? ec : std::make_error_code(std::errc::not_a_directory)).message().c_str());
        return 1;
    }
    // Opened for appending, so that an existing script is kept until the
    // new flight replaces it.
    if (!scriptfile.empty() && !std::ofstream(scriptfile, std::ios::app)) {
        std::fprintf(stderr, "levelreport: cannot write %s\n", scriptfile.c_str());
        return 1;
    }

    char arg0[] = "levelreport", arg1[] = "--headless", arg2[] = "--no-audio",
         arg3[] = "--no-mouse", arg4[] = "--max-ticks", arg5[] = "4000000000";
    char* margs[] = {arg0, arg1, arg2, arg3, arg4, arg5, nullptr};
    machinestart(6, margs, "levelreport");
    std::string error;
    if (!opengamedata(data, error)) {
        std::fprintf(stderr, "levelreport: %s\n", error.c_str());
        return 1;
    }

    std::ostringstream r;
    std::vector<std::string> summary;
    for (skill who : {skill::idle, skill::novice, skill::good}) {
        std::vector<flight> flights;
        for (int s = first; s < first + seeds; s++)
            flights.push_back(fly(who, unsigned(s)));
        const int end = flights.front().worldend;
        r << "== " << skillname(who) << "\n";
        r << "seed  distance  world  alive s  hits  energy  end      energy lost at (ship column: "
             "hits)\n";
        std::map<std::pair<int, int>, int> bysource;
        std::vector<int> distances;
        std::vector<double> alive;
        int finished = 0, stuck = 0;
        for (const flight& f : flights) {
            const char* how = f.finished ? "finished"
                              : f.died   ? "died"
                              : f.stuck  ? "stuck"
                                         : "timeout";
            char line[160];
            std::snprintf(line, sizeof line, "%4u  %8d  %4.0f%%  %7.1f  %4d  %6d  %-8s ", f.seed,
                          f.distance, 100.0 * f.distance / end, f.seconds(), f.hits, f.energy, how);
            r << line;
            std::map<int, int> bycolumn;
            for (const lossevent& l : f.losses) {
                bycolumn[(l.shipx + 8) / 16] += l.hits;
                bysource[{l.sourcex < 0 ? -1 : l.sourcex / 16, l.sourcetile}] += l.hits;
            }
            for (const auto& [c, n] : bycolumn)
                r << " " << c << ":" << n;
            r << "\n";
            distances.push_back(f.distance);
            alive.push_back(f.seconds());
            finished += f.finished;
            stuck += f.stuck;
        }
        r << "hits by the enemy that fired (map column, kind):";
        std::vector<std::pair<int, std::pair<int, int>>> sorted;
        for (const auto& [k, n] : bysource)
            sorted.push_back({n, k});
        std::sort(sorted.rbegin(), sorted.rend());
        for (const auto& [n, k] : sorted)
            r << "  " << (k.first < 0 ? std::string("?") : std::to_string(k.first)) << " "
              << tilename(k.second) << ": " << n;
        r << "\n\n";
        char line[200];
        const int md = median(distances);
        std::snprintf(line, sizeof line, "%-7s %8d  %4.0f%%  %13.1f  %5d/%d  %5d/%d",
                      skillname(who), md, 100.0 * md / end, median(alive), finished, seeds, stuck,
                      seeds);
        summary.push_back(line);
        const std::string png = out + "/lossmap-" + skillname(who) + ".png";
        if (!writelossmap(png, flights, error)) {
            std::fprintf(stderr, "levelreport: %s\n", error.c_str());
            return 1;
        }
        if (who == skill::good && scriptseed >= 0) {
            const flight& f = scriptseed >= first && scriptseed < first + seeds
                                  ? flights[size_t(scriptseed - first)]
                                  : fly(skill::good, unsigned(scriptseed));
            std::ofstream script(scriptfile);
            script << flightscript(f);
            if (!script.flush()) {
                std::fprintf(stderr, "levelreport: cannot write %s\n", scriptfile.c_str());
                return 1;
            }
            std::fprintf(
                stderr, "levelreport: the good flight of seed %d (%s, energy %d) written to %s\n",
                scriptseed, f.finished ? "finished" : "not finished", f.energy, scriptfile.c_str());
        }
    }
    std::ostringstream all;
    all << "Level report: " << seeds << " seeds from " << first << ", default options\n\n";
    all << "player  median distance  median alive s  finished  stuck\n";
    for (const std::string& s : summary)
        all << s << "\n";
    all << "\n" << r.str();
    all << "loss maps: " << out << "/lossmap-{idle,novice,good}.png\n";
    std::fputs(all.str().c_str(), stdout);
    std::ofstream report(out + "/report.txt");
    if (!(report << all.str()).flush()) {
        std::fprintf(stderr, "levelreport: cannot write %s/report.txt\n", out.c_str());
        return 1;
    }
    return 0;
}
