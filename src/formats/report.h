// What a codec found in its input: each finding with the byte it is about.
// A codec reads as far as the game does and notes where the input departs
// from the format; the game's loaders go on as they always did, zuktool
// refuses at the first fault, and the fuzzers look at both.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zuk {

// One finding: a fault or a warning, and the byte it is about.
struct formatnote {
    // A fault breaks the format; a warning is a legal file that the game
    // reads otherwise than its writer may have meant.
    bool fault = false;
    // The offset of the byte the note is about, from the input's start.
    std::size_t where = 0;
    // The finding, phrased to follow the input's name:
    // "x.spr" + " ends inside sprite 3".
    std::string what;
};

// Every finding of one reading, in the order found.
struct formatreport {
    std::vector<formatnote> notes;

    bool ok() const { return !firstfault(); }
    const formatnote* firstfault() const
    {
        for (const auto& n : notes)
            if (n.fault) return &n;
        return nullptr;
    }
    void fault(std::size_t where, std::string what)
    {
        notes.push_back({true, where, std::move(what)});
    }
    void warn(std::size_t where, std::string what)
    {
        notes.push_back({false, where, std::move(what)});
    }
};

} // namespace zuk
