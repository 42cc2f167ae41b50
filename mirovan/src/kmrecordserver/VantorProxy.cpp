#include "kmrecordserver/VantorProxy.h"

#include "win32/msg/Messages.h"

#include <QDebug>

namespace {
// The gateway's main window is known by its title.
const char kGatewayWindowName[] = "VTMainWindow";
}

VantorProxy *VantorProxy::instance()
{
    static VantorProxy *proxy = new VantorProxy();
    return proxy;
}

VantorProxy::VantorProxy()
{
    qDebug() << "VantorProxy::initialize";
}

bool VantorProxy::sendCommand(int command, const QByteArray &data)
{
    const HWND gateway = win32::FindWindow(QString(), QString::fromLatin1(kGatewayWindowName));
    if (!gateway) {
        qDebug() << "VantorProxy::sendCommand: no gateway window, command dropped:" << command;
        return false;
    }
    COPYDATASTRUCT copy{};
    copy.dwData = ULONG_PTR(command);
    copy.cbData = DWORD(data.size());
    copy.lpData = const_cast<char *>(data.constData());
    DWORD_PTR reply = 0;
    const DWORD error =
        win32::SendMessageTimeout(gateway, WM_COPYDATA, 0, copy, SMTO_NORMAL, kSendTimeoutMs, &reply);
    if (error != ERROR_SUCCESS) {
        qDebug() << "VantorProxy::sendCommand: send failed, command:" << command << "error:" << error;
        return false;
    }
    return true;
}
