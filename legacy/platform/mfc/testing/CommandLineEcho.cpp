// Started by the MFC layer's tests: writes the arguments its application object was given and
// the process command line, one a line, and ends.
#include "mfc/WinApp.h"

#include <QString>

#include <cstdio>

namespace {

class EchoApp : public CWinApp
{
public:
    EchoApp()
        : CWinApp(L"CommandLineEcho")
    {
    }
    BOOL InitInstance() override
    {
        std::printf("%s\n%s\n", QString::fromWCharArray(m_lpCmdLine).toUtf8().constData(),
                    QString::fromWCharArray(GetCommandLineW()).toUtf8().constData());
        std::fflush(stdout);
        return FALSE;
    }
};

EchoApp theApp;

} // namespace

int main(int argc, char **argv)
{
    return AfxWinMain(argc, argv);
}
