// tessaly: the legacy classroom client.
#include "CTessalyApp.h"

namespace {
tessaly::CTessalyApp theApp;
}

int main(int argc, char **argv)
{
    AfxWinMain(argc, argv);
    // The exit code is 0 whatever InitInstance returned.
    return 0;
}
