// Installs the dump filter on the folder given as argument 1, then crashes.
#include "crash/DumpFilter.h"

#include <csignal>

int main(int argc, char **argv)
{
    if (argc < 2 || !crash::installTopLevelDumpFilter(argv[1]))
        return 2;
    std::raise(SIGSEGV);
    return 0;
}
