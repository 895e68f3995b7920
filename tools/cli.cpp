// The one unit of zuktool that includes CLI11: it builds a CLI11 parser
// from a command's tool::commandline description and runs it.
#include <CLI/CLI.hpp>

#include "tools/zuktool.h"

namespace tool {

// Translates a tree of command descriptions into a CLI11 parser and runs it. Each argument holds
// an untyped pointer to a caller's variable, so parsing writes values straight into the caller's
// storage, which has to outlive the parse. The setters return their own object so that they chain
// onto the call that added the argument. Once the parser has run, use counts and parsed marks are
// copied back into the same tree.
arg& arg::required()
{
    isrequired = true;
    return *this;
}

arg& arg::expected(int min, int max)
{
    expectmin = min;
    expectmax = max;
    return *this;
}

arg& arg::range(double low, double high)
{
    hasrange = true;
    lo = low;
    hi = high;
    return *this;
}

arg& arg::showdefault()
{
    isshowdefault = true;
    return *this;
}

commandline::commandline(std::string text, std::string title)
    : description(std::move(text)), name(std::move(title))
{
}

// The kind must match the real type behind the pointer, because build() casts by it alone; the
// typed overloads below keep the two paired. Each argument is allocated separately, so the
// returned reference survives later additions.
arg& commandline::push(const std::string& argname, void* target, arg::kind type,
                       const std::string& help)
{
    auto a = std::make_unique<arg>();
    a->name = argname;
    a->help = help;
    a->target = target;
    a->type = type;
    args.push_back(std::move(a));
    return *args.back();
}

arg& commandline::add(const std::string& argname, std::string& value, const std::string& help)
{
    return push(argname, &value, arg::text, help);
}
arg& commandline::add(const std::string& argname, std::vector<std::string>& values,
                      const std::string& help)
{
    return push(argname, &values, arg::texts, help);
}
arg& commandline::add(const std::string& argname, int& value, const std::string& help)
{
    return push(argname, &value, arg::integer, help);
}
arg& commandline::add(const std::string& argname, double& value, const std::string& help)
{
    return push(argname, &value, arg::number, help);
}
arg& commandline::flag(const std::string& argname, bool& value, const std::string& help)
{
    return push(argname, &value, arg::flag, help);
}

commandline& commandline::subcommand(const std::string& subname, const std::string& text)
{
    subs.push_back(std::make_unique<commandline>(text, subname));
    return *subs.back();
}

namespace {

// Pairs each CLI11 object with its description, so that parse() can copy results back. The
// pointers are borrowed and hold only while the parser and the tree exist.
struct bound {
    std::vector<std::pair<CLI::Option*, arg*>> options;
    std::vector<std::pair<CLI::App*, commandline*>> apps;
};

void build(CLI::App& app, commandline& line, bound& b)
{
    b.apps.emplace_back(&app, &line);
    if (line.needsub) app.require_subcommand(1);
    if (!line.foot.empty()) app.footer(line.foot);
    for (auto& a : line.args) {
        CLI::Option* o = nullptr;
        switch (a->type) {
        case arg::text:
            o = app.add_option(a->name, *static_cast<std::string*>(a->target), a->help);
            break;
        case arg::texts:
            o = app.add_option(a->name, *static_cast<std::vector<std::string>*>(a->target),
                               a->help);
            break;
        case arg::integer:
            o = app.add_option(a->name, *static_cast<int*>(a->target), a->help);
            // The bounds are stored as doubles and truncated here: 0.5 to 3.9 admits 0 to 3.
            if (a->hasrange) o->check(CLI::Range(int(a->lo), int(a->hi)));
            break;
        case arg::number:
            o = app.add_option(a->name, *static_cast<double*>(a->target), a->help);
            if (a->hasrange) o->check(CLI::Range(a->lo, a->hi));
            break;
        case arg::flag:
            o = app.add_flag(a->name, *static_cast<bool*>(a->target), a->help);
            break;
        }
        if (a->isrequired) o->required();
        if (a->expectmin || a->expectmax) o->expected(a->expectmin, a->expectmax);
        // This captures the variable's present value, so the caller sets defaults before parsing.
        if (a->isshowdefault) o->capture_default_str();
        b.options.emplace_back(o, a.get());
    }
    for (auto& sub : line.subs)
        build(*app.add_subcommand(sub->name, sub->description), *sub, b);
}

} // namespace

bool commandline::describing = false;
std::vector<std::pair<std::string, std::string>> commandline::described;

namespace {

// A description's first sentence, on one line: up to the first ". " (not
// an ellipsis), "; " or " (".
std::string firstsentence(std::string text)
{
    // Newlines go first, so that a full stop at a line's end is also found as ". ".
    for (char& c : text)
        if (c == '\n') c = ' ';
    std::size_t end = text.size();
    // A missing stop gives npos, which the minimum ignores.
    for (const char* stop : {"; ", " ("})
        end = std::min(end, text.find(stop));
    // A dot preceded by another is passed over: "Waits... then stops. More" is cut after "stops".
    for (std::size_t at = text.find(". "); at != std::string::npos; at = text.find(". ", at + 1))
        if (at > 0 && text[at - 1] != '.') {
            end = std::min(end, at);
            break;
        }
    text.resize(end);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == ','))
        text.pop_back();
    return text;
}

} // namespace

int commandline::parse(int argc, char** argv)
{
    // In this mode the arguments are not looked at and no target is written; only the direct
    // subcommands are listed.
    if (describing) {
        for (const auto& sub : subs)
            described.emplace_back(sub->name, firstsentence(sub->description));
        return 0;
    }
    CLI::App app{description, name};
    bound b;
    build(app, *this, b);
    // Stays -1 when parsing succeeds; 0 means help was printed, 2 a bad command line.
    int rc = -1;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The help exceptions derive from ParseError, so they must be caught before it.
        rc = app.exit(e) == 0 ? 0 : 2;
    } catch (const CLI::CallForAllHelp& e) {
        rc = app.exit(e) == 0 ? 0 : 2;
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        rc = 2;
    }
    // CLI11 counts values, not appearances: one list option given three values yields 3.
    for (auto& [o, a] : b.options)
        a->given = int(o->count());
    for (auto& [sub, line] : b.apps)
        line->wasparsed = sub->parsed();
    return rc;
}

} // namespace tool
