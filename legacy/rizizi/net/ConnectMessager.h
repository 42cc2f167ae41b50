#pragma once
// The connection manager's sink of one room: keeps the room's enter parameters, enters the class
// once logged in, and reports a failed login as a failed enter.
#include "net/Messager.h"
#include "parlo/CClassMgr.h"
#include "parlo/CConnectMgr.h"

#include <QObject>

namespace net {

using parlo::IConnectSink;

class ConnectMessager : public QObject, public IConnectSink, public Messager
{
    Q_OBJECT
public:
    explicit ConnectMessager(QObject *parent = nullptr) : QObject(parent) {}

    // Copied, texts included; the next login enters the class with them.
    void setEnterParams(const parlo::ClassEnter_C2S *params);
    // For the class messager: whether an enter answer is this room's own (once per enter sent).
    // A refused enter also ends the room's wish to be in: the host was told it failed, so a
    // relogin does not enter it unasked.
    bool takeEnterAnswer(bool refused);

    int OnLogin(parlo::CLoginInfoEx *info) override;
    int OnLogout() override;
    int OnForceLogout(parlo::ForceLogout_S2C *notice) override;
    // On the transaction manager's thread, where socket states are carried.
    int OnSocketError(parlo::SocketErrorState *state) override;

private:
    parlo::ClassEnter_C2S m_enterParams;
    // Rooms share one connection, and every room's sinks hear every login and every enter
    // answer: only a room that asked to enter (and was not logged out since) enters, after each
    // login (a relogin after a lost connection too), and hears only its own enter's answer.
    bool m_enterWanted = false;
    bool m_enterSent = false;
};

} // namespace net
