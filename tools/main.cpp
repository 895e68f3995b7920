// zuktool's entry point; everything else is in zuktoolmain().
#include "tools/zuktool.h"

int main(int argc, char** argv)
{
    return zuktoolmain(argc, argv);
}
