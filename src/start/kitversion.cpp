// The toolkit's version as the library holds it, for programs that check
// at run time which library they were given.
#include "zukkit/version.h"

namespace zuk {

kitversioninfo kitversion()
{
    return {ZUKKIT_VERSION_MAJOR, ZUKKIT_VERSION_MINOR, ZUKKIT_VERSION_PATCH};
}

const char* kitversionstring()
{
    return ZUKKIT_VERSION_STRING;
}

} // namespace zuk
