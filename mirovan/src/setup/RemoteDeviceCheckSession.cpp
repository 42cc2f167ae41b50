#include "setup/RemoteDeviceCheckSession.h"

#include <QDebug>

namespace {
RemoteDeviceCheckSession *session = nullptr; // lives until the process ends
}

void RemoteDeviceCheckSession::create()
{
    if (session)
        return;
    qDebug() << "RemoteDeviceCheckSession::create";
    session = new RemoteDeviceCheckSession();
}

RemoteDeviceCheckSession *RemoteDeviceCheckSession::instance()
{
    return session;
}
