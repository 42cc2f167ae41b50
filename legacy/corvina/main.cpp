// corvina: the legacy launcher.
#include "CCorvinaApp.h"

namespace {
corvina::CCorvinaApp theApp;
}

int main(int argc, char **argv)
{
    AfxWinMain(argc, argv);
    return 0;
}
