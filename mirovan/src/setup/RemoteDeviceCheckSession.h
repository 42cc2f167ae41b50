#pragma once
// Process-wide session that answers a remote device check once the stream context is up.
#include <QObject>

class RemoteDeviceCheckSession : public QObject
{
    Q_OBJECT
public:
    // Creates the session once; later calls do nothing.
    static void create();
    static RemoteDeviceCheckSession *instance();

private:
    RemoteDeviceCheckSession() = default;
};
