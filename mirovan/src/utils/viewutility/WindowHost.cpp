/*
 * Supplies do-nothing answers for the window interface and keeps the one pointer that decides
 * whether callers reach those or the client's own host.
 */
#include "utils/viewutility/WindowHost.h"

namespace {

WindowHost *g_host = nullptr;

} // namespace

QWidget *WindowHost::mainWindow() const
{
    return nullptr;
}

QWidget *WindowHost::visibleWindow() const
{
    return nullptr;
}

void WindowHost::restoreMainWindowIfMinimized() {}

bool WindowHost::canOpenModalDialog() const
{
    return false;
}

void WindowHost::setModalDialog(QDialog *) {}

QDialog *WindowHost::createMessageDialog(MessageKind, const QString &, const QString &, bool, QWidget *)
{
    return nullptr;
}

bool WindowHost::execMessageDialog(QDialog *)
{
    return false;
}

int WindowHost::showToast(EToastTipType, const QString &, int)
{
    return 0;
}

void WindowHost::closeToast(int) {}

void WindowHost::updateToastText(int, const QString &) {}

WindowHost &windowHost()
{
    if (g_host)
        return *g_host;
    static WindowHost noWindows;
    return noWindows;
}

void setWindowHost(WindowHost *host)
{
    // Only the pointer is kept: the host must outlive its use here, and null brings the base
    // answers back.
    g_host = host;
}
