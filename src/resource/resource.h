// Resource files: the password-protected resource library that every
// loader opens its file through, picture files and sprite sets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/libfile.h"
#include "formats/limits.h"
#include "formats/picturefile.h"
#include "formats/spritefile.h"
#include "gfx/gfx.h"

namespace zuk {

// ---------------------------------------------------------------- library

// Names the library every loader reads through from now on (a heap copy);
// nullptr names none, so that the loaders read disk files again.
void setlibrary(const char* name);
// The password the library must carry (at most 15 characters).
void setpassword(const char* password);

// The shared open step of every loader: with a library named, the library
// stream positioned at the named file's data (library, name and password
// failures are fatal); without one, the disk file of that name at its
// start, or nullptr when it cannot be opened. The loader closes the stream.
FILE* openresource(const char* name);
// The size of the file that openresource last opened.
extern uint32_t resourcesize;

// A new far buffer holding the whole stored file, or nullptr (no library
// named, or larger than 65,532 bytes).
uint8_t* lib2buf(const char* name);

// The scrambling generator: librandomstate is restarted from the header's
// seed for every name and for the password; each call gives the next value.
extern int32_t librandomstate;
int librandom();

// The library file's layout and its codec: formats/libfile.h.

// The library's name as given to setlibrary, or nullptr.
const char* libraryfile();

// ---------------------------------------------------------------- picture files

// A block file (".blk"), or null (no library and no such disk file, or
// larger than 65,532 bytes in all).
block loadblock(const char* name);
// A packed picture (".pak", run-length coded), or null as above.
block loadpak(const char* name);

// ---------------------------------------------------------------- sprite sets

// 201 blocks indexed by sprite number; entry i is null when there is none.
inline constexpr int spritesetsize = 201;
using spriteset = block[spritesetsize];

// Loads a sprite file: its palette into `pal` and the DAC, its sprites into
// the set. Silently loads nothing when the tag is wrong or, with no
// library named, the disk file cannot be opened.
void loadsprites(uint8_t* pal, const char* name, spriteset set);
// Releases the blocks of entries 1..199 and makes them null.
void freesprites(spriteset set);

// The sprite file's layout and its codec: formats/spritefile.h.

} // namespace zuk
