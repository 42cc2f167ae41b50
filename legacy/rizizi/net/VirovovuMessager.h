#pragma once
// The whiteboard packet manager's sink of one room: hands the eight kinds the whiteboard acts on
// to the room's response or notify manager; the other kinds end here.
#include "net/Messager.h"
#include "parlo/CVirovovuMgr.h"

#include <QObject>

namespace net {

using parlo::IVirovovuSink;

class VirovovuMessager : public QObject, public IVirovovuSink, public Messager
{
    Q_OBJECT
public:
    explicit VirovovuMessager(QObject *parent = nullptr) : QObject(parent) {}

    // Records that come while the controller has no managers (before init, after the room's
    // uninit) are dropped.
    int OnVirovovuMouseMsg(parlo::VirovovuMouseMsg_S2C *answer) override;
    int OnNotifyVirovovuMouseMsg(parlo::NotifyVirovovuMouseMsg_S2C *notice) override;
    int OnReqVirovovuMsg(parlo::ReqVirovovuMsg_S2C *response) override;
    int OnNotifyUpdateVirovovuStatus(parlo::NotifyUpdateVirovovuStatus_S2C *notice) override;
    int OnNotifyUpdateVirovovuMsg(parlo::NotifyUpdateVirovovuMsg_S2C *notice) override;
    // A permission response (OnVirovovuSetPermission) ends here: the response manager has
    // nothing to do with it.
    int OnNotifySetPermission(parlo::NotifySetPermisson_S2C *notice) override;
    int OnNotifyVirovovuMouseMove(parlo::NotifyVirovovuMouseMove_S2C *notice) override;
};

} // namespace net
