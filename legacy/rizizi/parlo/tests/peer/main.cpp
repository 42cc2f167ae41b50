// Posts the result message 3038 to a window of another process, as a stranger would: the test
// checks that the window takes nothing from it. "parlopeer <window handle> <lParam>"; exits 0
// when the post was accepted by the message layer.
#include "win32/msg/Messages.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    const HWND hwnd = HWND(args[0].toUInt());
    const LPARAM lParam = LPARAM(args[1].toULongLong());
    return win32::PostMessage(hwnd, 3038, 0x80002, lParam) == ERROR_SUCCESS ? 0 : 1;
}
