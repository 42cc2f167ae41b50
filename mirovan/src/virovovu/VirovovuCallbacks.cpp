#include "virovovu/VirovovuCallbacks.h"

#include "virovovu/VirovovuRoom.h"

#include <QDebug>

VirovovuRoomCallBack::VirovovuRoomCallBack(VirovovuRoom *host)
    : host_(host)
{
}

bool VirovovuRoomCallBack::QueryInterface(int, void **out)
{
    if (out)
        *out = nullptr;
    return false;
}

long VirovovuRoomCallBack::AddRef()
{
    return ++refs_;
}

long VirovovuRoomCallBack::Release()
{
    const long left = --refs_;
    if (left <= 0)
        delete this;
    return left;
}

void VirovovuRoomCallBack::onDestoryRoom(const QString &roomId)
{
    qDebug().noquote() << "[virovovu] Virovovu::onDestoryRoom,roomid:" + roomId;
}

void VirovovuRoomCallBack::onDestoryRoomFail(int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("[virovovu] Virovovu::onDestoryRoomFail,code:%1,Error:%2").arg(code).arg(message);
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
    qDebug() << "VirovovuRoom::onAuthorizeSuccess:userid=" << userId;
}

void VirovovuRoomCallBack::onAuthorizeFailed(int userId, int code, const QString &message)
{
    qDebug().noquote() << QStringLiteral("VirovovuRoom::onAuthorizeFailed: userId=%1, code=%2,errormsg=%3")
                              .arg(userId)
                              .arg(code)
                              .arg(message);
}

void VirovovuRoomCallBack::onShowTips(const QString &text)
{
    qDebug().noquote() << "VirovovuRoom::showTips:" + text;
}

void VirovovuRoomCallBack::pullStaticStrokesBegin()
{
    if (host_)
        host_->onPullStaticStrokes(true);
}

void VirovovuRoomCallBack::pullStaticStrokesEnd()
{
    if (host_)
        host_->onPullStaticStrokes(false);
}

VirovovuNotifyBack::VirovovuNotifyBack(VirovovuRoom *host)
    : host_(host)
{
}

bool VirovovuNotifyBack::QueryInterface(int, void **out)
{
    if (out)
        *out = nullptr;
    return false;
}

long VirovovuNotifyBack::AddRef()
{
    return ++refs_;
}

long VirovovuNotifyBack::Release()
{
    const long left = --refs_;
    if (left <= 0)
        delete this;
    return left;
}

void VirovovuNotifyBack::onNotifyShowArea(const QString &areaId, int pageIndex)
{
    if (host_)
        host_->onNotifyShowArea(areaId, pageIndex);
}

void VirovovuNotifyBack::notifyEnterRoom(int) {}

void VirovovuNotifyBack::notifyExitRoom(int userId)
{
    qDebug() << "VirovovuRoom::notifyExitRoom,userid:" << userId;
}

void VirovovuNotifyBack::notifyAuthorize(Virovovu::Permission permission)
{
    qDebug() << "VirovovuRoom:::notifyAuthorize:" << int(permission);
}

void VirovovuNotifyBack::notifyDisconnection()
{
    if (host_)
        host_->onConnectionChanged(false);
}

void VirovovuNotifyBack::notifyConnection()
{
    if (host_)
        host_->onConnectionChanged(true);
}

void VirovovuNotifyBack::reservedNotify1(void *) {}

void VirovovuNotifyBack::onNotifyDestroyArea(const QString &) {}

void VirovovuNotifyBack::onNotifyCreateArea(const QString &areaId)
{
    // Documents come with the whiteboard panel; until then an area made elsewhere is only noted.
    qDebug().noquote() << "VirovovuRoom::onNotifyCreateArea:" + areaId;
}

void VirovovuNotifyBack::onNotifyRoomErrorInfo(const QString &info)
{
    if (host_)
        host_->onNotifyRoomErrorInfo(info);
}

void VirovovuNotifyBack::onRecordMessage(const QByteArray &) {}

void VirovovuNotifyBack::onExportStaticStrokes(const QByteArray &) {}

void VirovovuNotifyBack::onReport(QString &) {}
