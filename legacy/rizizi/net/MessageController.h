#pragma once
// The sinks of the network layer's managers for one room: the login result leads to the class
// enter, the class results to the service's signals, the whiteboard notices to the room's notify
// manager. Rooms in one process share the network layer: the first controller starts it, the
// last one stops it.
#include "parlo/CClassMgr.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CVirovovuMgr.h"

#include <QTimer>

namespace net {

class RoomMessageService;

class MessageController : public parlo::IConnectSink, public parlo::IClassSink, public parlo::IVirovovuSink
{
public:
    explicit MessageController(RoomMessageService *service);
    ~MessageController() override;

    // Kept until the login result: the class is entered only once logged in.
    void setEnterRequest(const parlo::ClassEnter_C2S &request)
    {
        m_enter = request;
        m_enterPending = true;
    }
    // Leaves the class; the login goes with the answer, or after 3 seconds without one.
    void leave(const parlo::ClassLeave_C2S &request);

    // IConnectSink
    int OnLogin(parlo::CLoginInfoEx *info) override;
    int OnForceLogout(parlo::ForceLogout_S2C *notice) override;
    // Inside the connection manager's walk of its sinks: the host hears it later, outside it.
    int OnSocketError(parlo::SocketErrorState *state) override;
    // IClassSink
    int OnEnterClass(parlo::ClassEnter_S2C *result) override;
    int OnClassPubMem(parlo::ClassPubMem_S2C *notice) override;
    int OnLeaveClassRsp(parlo::ClassLeave_S2C *result) override;
    int OnForceLeaveClass(parlo::ClassForceLeave *notice) override;
    int OnCloseClassNotify(parlo::ClassClose *notice) override;
    // IVirovovuSink
    int OnVirovovuMouseMsg(parlo::VirovovuMouseMsg_S2C *answer) override;
    int OnNotifyVirovovuMouseMsg(parlo::NotifyVirovovuMouseMsg_S2C *notice) override;
    int OnNotifyUpdateVirovovuStatus(parlo::NotifyUpdateVirovovuStatus_S2C *notice) override;
    int OnNotifyUpdateVirovovuMsg(parlo::NotifyUpdateVirovovuMsg_S2C *notice) override;
    int OnReqVirovovuMsg(parlo::ReqVirovovuMsg_S2C *response) override;
    int OnNotifySetPermission(parlo::NotifySetPermisson_S2C *notice) override;
    int OnNotifyVirovovuMouseMove(parlo::NotifyVirovovuMouseMove_S2C *notice) override;

private:
    // The entered room lost its connection: the host hears it, and the next login (the
    // network layer logs in again by itself) enters the class again.
    void connectionLost();
    void finishLeave(int reason);
    // The room is gone from the service, or lost: the host hears why.
    void lostRoom(const QString &info);

    RoomMessageService *m_service;
    parlo::ClassEnter_C2S m_enter;
    bool m_leaving = false;
    bool m_enterPending = false;
    bool m_rejoining = false;
    QTimer m_leaveTimer;
};

} // namespace net
