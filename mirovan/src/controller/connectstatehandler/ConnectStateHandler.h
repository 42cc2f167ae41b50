#pragma once
// Watches the signalling channel and the whiteboard connection once a class is joined: announces
// a drop and the return of all connections, and shows a reconnecting toast for a channel drop.
#include "utils/SafeSingleton.h"

#include <QObject>

class ConnectStateHandler : public QObject, public SafeSingleton<ConnectStateHandler>
{
    Q_OBJECT
public:
    void start();
    void reset();
    void onChannelDisconnect();
    void onChannelReconnect();
    void onVirovovuDisconnect();
    void onVirovovuReconnect();
    void showReconnectingTip();
    void closeReconnectingTip();

private:
    friend class SafeSingleton<ConnectStateHandler>;
    ConnectStateHandler() = default;
    ~ConnectStateHandler() override;

    bool m_started = false;
    bool m_virovovuDisconnected = false;
    bool m_channelDisconnected = false;
    int m_tipId = 0;
};
