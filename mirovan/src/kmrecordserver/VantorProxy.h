#pragma once
// The client's side of the action gateway `vantor`: commands go to its window "VTMainWindow" as
// WM_COPYDATA messages (command number as data kind). Starting the gateway on demand comes with
// recording control; until then a command finds a running gateway or is dropped.
#include <QByteArray>
#include <QObject>

class VantorProxy : public QObject
{
    Q_OBJECT
public:
    static VantorProxy *instance();

    // Returns true when the gateway's window took the command.
    bool sendCommand(int command, const QByteArray &data);

    static constexpr int kExitCommand = 2000;
    static constexpr unsigned kSendTimeoutMs = 60000;

private:
    VantorProxy();
};
