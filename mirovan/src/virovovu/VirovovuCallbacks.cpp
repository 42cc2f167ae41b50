/*
 * Passes the library's room results and notices on to the VirovovuRoom in host_, and drops them
 * once detach() has cleared that pointer. The two connection notices do more: both run through
 * connectionChanged, which also informs NotificationCenter, the reports and ConnectStateHandler.
 * host_ is a plain pointer that is not owned here, so the room has to call detach() before it goes
 * away, or a late library call would reach a dead object.
 */
#include "virovovu/VirovovuCallbacks.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/connectstatehandler/ConnectStateHandler.h"
#include "report/ReportFunctions.h"
#include "virovovu/VirovovuRoom.h"

#include <QDebug>

VirovovuRoomCallBack::VirovovuRoomCallBack(VirovovuRoom *host)
    : host_(host)
{
}

VirovovuRoomCallBack::~VirovovuRoomCallBack()
{
    host_ = nullptr;
}

// The cast picks the interface base before the address becomes a void pointer, so that the caller
// can cast it back to IRoomOperateCallBack. With a null out nothing is written and the answer is
// still true.
bool VirovovuRoomCallBack::QueryInterface(int, void **out)
{
    if (out)
        *out = static_cast<Virovovu::IRoomOperateCallBack *>(this);
    return true;
}

void VirovovuRoomCallBack::onDestoryRoom(const QString &roomId)
{
    if (host_)
        host_->onDestoryRoom(roomId);
}

void VirovovuRoomCallBack::onDestoryRoomFail(int code, const QString &message)
{
    if (host_)
        host_->onDestoryRoomFail(code, message);
}

void VirovovuRoomCallBack::onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &users)
{
    if (host_)
        host_->onEnterSuccess(permission, users);
}

void VirovovuRoomCallBack::onEnterFailed(int code, const QString &message)
{
    if (host_)
        host_->onEnterFailed(code, message);
}

void VirovovuRoomCallBack::onLeaveSuccess()
{
    if (host_)
        host_->onLeaveSuccess();
}

void VirovovuRoomCallBack::onLeaveFailed(int reason, const QString &message)
{
    if (host_)
        host_->onLeaveFailed(reason, message);
}

void VirovovuRoomCallBack::onAuthorizeSuccess(int userId)
{
    if (host_)
        host_->onAuthorizeSuccess(userId);
}

void VirovovuRoomCallBack::onAuthorizeFailed(int userId, int code, const QString &message)
{
    if (host_)
        host_->onAuthorizeFailed(userId, code, message);
}

void VirovovuRoomCallBack::onShowTips(const QString &text)
{
    if (host_)
        host_->showTips(text);
}

void VirovovuRoomCallBack::pullStaticStrokesBegin()
{
    if (host_)
        host_->emitPullStaticStrokesBegin();
}

void VirovovuRoomCallBack::pullStaticStrokesEnd()
{
    if (host_)
        host_->emitPullStaticStrokesEnd();
}

VirovovuNotifyBack::VirovovuNotifyBack(VirovovuRoom *host)
    : host_(host)
{
}

VirovovuNotifyBack::~VirovovuNotifyBack()
{
    host_ = nullptr;
}

bool VirovovuNotifyBack::QueryInterface(int, void **out)
{
    if (out)
        *out = static_cast<Virovovu::IRoomNotifyCallBack *>(this);
    return true;
}

void VirovovuNotifyBack::onNotifyShowArea(const QString &areaId, int pageIndex)
{
    if (host_)
        host_->onNotifyShowArea(areaId, pageIndex);
}

void VirovovuNotifyBack::notifyEnterRoom(int userId)
{
    if (host_)
        host_->notifyEnterRoom(userId);
}

void VirovovuNotifyBack::notifyExitRoom(int userId)
{
    if (host_)
        host_->notifyExitRoom(userId);
}

void VirovovuNotifyBack::notifyAuthorize(Virovovu::Permission permission)
{
    if (host_)
        host_->notifyAuthorize(permission);
}

void VirovovuNotifyBack::notifyDisconnection()
{
    qDebug() << "VirovovuNotifyBack::notifyDisconnection";
    connectionChanged(false);
}

void VirovovuNotifyBack::notifyConnection()
{
    qDebug() << "VirovovuNotifyBack::notifyConnection";
    connectionChanged(true);
}

// Runs the same steps for both notices in a fixed order, with the room's own signal last, so that
// its listeners find the drawing state, the report and ConnectStateHandler already switched. The
// report and the handler do not depend on host_ and run even after detach().
void VirovovuNotifyBack::connectionChanged(bool connected)
{
    const ClientContext *context = ClientContext::instance();
    // Drawing follows the connection only for the new virovovu: a lost connection gives
    // enableDraw(false) and a disabled frame, a restored one turns both on again.
    if (context && context->isNewVirovovu() && host_) {
        host_->enableDraw(connected);
        emit NotificationCenter::instance()->signal_enableVirovovuFrame(connected);
    }
    if (connected) {
        reportVirovovuReconnect();
        ConnectStateHandler::instance()->onVirovovuReconnect();
    } else {
        reportVirovovuDisconnect();
        ConnectStateHandler::instance()->onVirovovuDisconnect();
    }
    // host_ is tested again, not remembered from above, so a detach() made during the calls in
    // between stops the signal.
    if (host_) {
        if (connected)
            host_->emitReconnect();
        else
            host_->emitDisconnect();
    }
}

void VirovovuNotifyBack::onNotifyCreateArea(const QString &areaId)
{
    if (host_)
        host_->onNotifyCreateArea(areaId);
}

void VirovovuNotifyBack::onNotifyRoomErrorInfo(const QString &info)
{
    if (host_)
        host_->onNotifyRoomErrorInfo(info);
}
