// levelreport: flies the level with the four automatic players over a set
// of seeds and reports how far each got, how long it lived, its hits and
// where it lost energy, how many tries it took to reach the end, where its
// tries died, and whether a ship parked at the end is safe there, with a
// loss map for each player.
//
//   levelreport --data DIR [--out DIR] [--seeds N] [--first S]
//               [--script SEED FILE]
//
// --script writes the good player's flight of SEED as an input script for
// the headless game (the committed winning flight is made this way).
#include <algorithm>
#include <array>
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

using namespace zuk;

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
    // Ten tries a seed; a finisher then stands at the end for a minute.
    constexpr int maxtries = 10, parkframes = 60 * 70;
    // Time alive counts the play frames up to the ship's end, the minute
    // parked at the end included, and stops at the same 90 s for every
    // flight: a finisher that survives its minute there always reaches it.
    constexpr double alivecap = 90;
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
    std::vector<std::string> summary, spread;
    for (skill who : {skill::idle, skill::novice, skill::learner, skill::good}) {
        // Every player retries until it first reaches the end; the first
        // tries are the flights of the table.
        std::vector<flight> flights, everytry;
        std::vector<int> triestofinish;
        std::array<int, 10> deaths{};
        std::vector<std::string> triesreport; // each seed's tries, where they ended
        int parkedworst = -1;                 // any try that finished, parked at the end
        for (int s = first; s < first + seeds; s++) {
            std::vector<flight> tries = retry(who, unsigned(s), maxtries, parkframes);
            flights.push_back(tries.front());
            if (tries.size() > 1 || who == skill::learner) {
                std::string line = "  seed " + std::to_string(s) + ":";
                for (const flight& f : tries)
                    line += f.finished ? " finished"
                            : f.died   ? " died at " + std::to_string(f.distance) + " (" +
                                           std::to_string(tenthof(f) + 1) + ")"
                                     : " stopped";
                triesreport.push_back(line);
            }
            triestofinish.push_back(tries.back().finished ? tries.back().attempt : 0);
            for (const flight& f : tries) {
                if (f.died) deaths[size_t(tenthof(f))]++;
                parkedworst = std::max(parkedworst, f.parkhits);
                everytry.push_back(f);
            }
        }
        const int end = flights.front().worldend;
        r << "== " << skillname(who) << "\n";
        r << "seed  distance  world  alive s  hits  energy  end       tries  parked  energy lost "
             "at "
             "(ship column: hits)\n";
        std::map<std::pair<int, int>, int> bysource;
        std::vector<int> distances, tried;
        std::vector<double> alive;
        int finished = 0, stuck = 0, neverfinished = 0;
        burst worst;
        for (size_t i = 0; i < flights.size(); i++) {
            const flight& f = flights[i];
            const char* how = f.finished ? "finished"
                              : f.died   ? "died"
                              : f.stuck  ? "stuck"
                                         : "timeout";
            const int t = triestofinish[i];
            char tries[16], parked[16];
            std::snprintf(tries, sizeof tries, t ? "%d" : "-", t);
            std::snprintf(parked, sizeof parked, f.parkhits >= 0 ? "%d" : "-", f.parkhits);
            char line[200];
            std::snprintf(line, sizeof line, "%4u  %8d  %4.0f%%  %7.1f  %4d  %6d  %-8s  %5s  %6s ",
                          f.seed, f.distance, 100.0 * f.distance / end, f.aliveseconds(alivecap),
                          f.hits, f.energy, how, tries, parked);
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
            alive.push_back(f.aliveseconds(alivecap));
            finished += f.finished;
            stuck += f.stuck;
            if (t)
                tried.push_back(t);
            else
                neverfinished++;
            const burst b = worstburst(f);
            if (b.hits > worst.hits) worst = b;
        }
        r << "hits by the enemy that fired (map column, kind):";
        std::vector<std::pair<int, std::pair<int, int>>> sorted;
        for (const auto& [k, n] : bysource)
            sorted.push_back({n, k});
        std::sort(sorted.rbegin(), sorted.rend());
        for (const auto& [n, k] : sorted)
            r << "  " << (k.first < 0 ? std::string("?") : std::to_string(k.first)) << " "
              << tilename(k.second) << ": " << n;
        r << "\n";
        if (who == skill::learner || who == skill::novice) {
            r << "tries (view x where each ended, and its tenth):\n";
            for (const std::string& t : triesreport)
                r << t << "\n";
        }
        if (worst.hits > 0)
            r << "most hits from one turret or a pair within a quarter second: " << worst.hits
              << " (seed " << worst.seed << ", frame " << worst.frame << ", ship column "
              << worst.column << ")\n";
        r << "\n";
        char line[200];
        const int md = median(distances);
        char tries[32];
        if (tried.empty())
            std::snprintf(tries, sizeof tries, "never in %d", maxtries);
        else
            std::snprintf(tries, sizeof tries, "%d, at most %d%s", median(tried),
                          *std::max_element(tried.begin(), tried.end()), neverfinished ? "+" : "");
        char parked[16];
        std::snprintf(parked, sizeof parked, parkedworst >= 0 ? "%d" : "-", parkedworst);
        std::snprintf(line, sizeof line,
                      "%-7s %8d  %4.0f%%  %13.1f  %5d/%d  %5d/%d  %-16s %6s  %5d", skillname(who),
                      md, 100.0 * md / end, median(alive), finished, seeds, stuck, seeds, tries,
                      parked, worst.hits);
        summary.push_back(line);
        int total = 0, most = 0;
        std::string counts;
        for (int n : deaths) {
            total += n;
            most = std::max(most, n);
            counts += (counts.empty() ? "" : " ") + std::to_string(n);
        }
        std::snprintf(line, sizeof line, "%-7s  %-40s %5d  %5.0f%%", skillname(who), counts.c_str(),
                      total, total ? 100.0 * most / total : 0.0);
        spread.push_back(line);
        const std::string png = out + "/lossmap-" + skillname(who) + ".png";
        if (!writelossmap(png, who == skill::learner ? everytry : flights, error)) {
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
    all << "player  median distance  median alive s  finished  stuck  tries to finish  "
           "parked  burst\n";
    for (const std::string& s : summary)
        all << s << "\n";
    all << "\n(alive: seconds of play until the energy ran out, counting the minute parked at the "
           "end, at most "
        << alivecap
        << " s;\n tries to finish: median and most over the seeds, + when a seed never finished "
           "in "
        << maxtries
        << " tries;\n parked: most hits a finisher (any try) took standing at the end for "
        << parkframes / 70
        << " s with no key;\n burst: most hits from one turret or a pair within a quarter "
           "second, first tries)\n\n";
    all << "deaths by tenth of the world, every try\n";
    all << "player   1  2  3  4  5  6  7  8  9  10 (tenths)     total  most in one tenth\n";
    for (const std::string& s : spread)
        all << s << "\n";
    all << "\n" << r.str();
    all << "loss maps: " << out
        << "/lossmap-{idle,novice,learner,good}.png (the learner's: every try)\n";
    std::fputs(all.str().c_str(), stdout);
    std::ofstream report(out + "/report.txt");
    if (!(report << all.str()).flush()) {
        std::fprintf(stderr, "levelreport: cannot write %s/report.txt\n", out.c_str());
        return 1;
    }
    return 0;
}
