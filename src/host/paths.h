// Where the machine looks for things on the host: the program's own
// folder, the XDG base directories (settings, data, pictures) and the
// game's data directory.
#pragma once

#include <string>
#include <vector>

namespace zuk {

// The folder that holds the running executable ("" when unknown).
std::string executabledir();

// $XDG_CONFIG_HOME, else ~/.config; $XDG_DATA_HOME, else ~/.local/share
// ("" when neither the variable nor HOME is set).
std::string confighome();
std::string datahome();

// $XDG_DATA_DIRS split at its colons, else /usr/local/share and /usr/share.
std::vector<std::string> datadirs();

// The user's pictures folder: $XDG_PICTURES_DIR, else the one named in
// user-dirs.dirs under the config home (as xdg-user-dirs writes it), else "".
std::string picturesdir();

// The places the data directory of `program` is looked for, in order:
// `given` (--data) alone when set, else $ZUK_DATA alone when set, else
// relative to the executable (`relative`, as installed, then the
// executable's own folder, as built), then PROGRAM under the data home and
// under each of the data directories.
std::vector<std::string> datasearch(const std::string& given, const std::string& program,
                                    const std::string& relative);

// The first of `places` that holds `marker` (a file or a folder); "" when none does.
std::string firstholding(const std::vector<std::string>& places, const std::string& marker);

// Where screenshots go: `setting` when set (a leading ~/ is the home
// folder), else PROGRAM under the pictures folder, else
// PROGRAM/screenshots under the data home; "" when none can be named.
std::string screenshotfolder(const std::string& setting, const std::string& program);

// Makes `dir` and the folders above it that are missing; false when it is
// still not a folder afterwards.
bool makefolders(const std::string& dir);

// A new file DIR/STEM-NNNN.EXT with the lowest free number from 1, created
// empty (so that no other writer takes the name) and its path returned; ""
// when every number is taken or the folder cannot be written.
std::string claimnumbered(const std::string& dir, const std::string& stem, const std::string& ext);

} // namespace zuk
