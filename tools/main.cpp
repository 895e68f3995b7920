// zuktool's entry point; everything else is in zuktoolmain().
#include <cstdlib>

#include "host/safefile.h"
#include "tools/zuktool.h"

using namespace zuk;

int main(int argc, char** argv)
{
    // Ended by a signal, or by an exit from inside the toolkit (a fatal
    // end of the machine that cmf to-wav borrows), a command leaves none
    // of its temporary files and none of the folders it was making.
    removetemporariesonsignals();
    std::atexit(removetemporaries);
    return zuktoolmain(argc, argv);
}
