// zuktool's entry point; everything else is in zuktoolmain().
#include "host/safefile.h"
#include "tools/zuktool.h"

using namespace zuk;

int main(int argc, char** argv)
{
    // Ended by a signal, a command leaves none of its temporary files and
    // none of the folders it was making.
    removetemporariesonsignals();
    return zuktoolmain(argc, argv);
}
