#pragma once
// The host's callback objects of one library room: results of the host's requests and the room's
// notices, each passed to the VirovovuRoom that made it. The room host decides their lifetime:
// AddRef answers 1 and Release 2, and neither frees anything. QueryInterface answers yes to any id
// and hands out the callback itself, so a caller that trusts the yes never reads an unset pointer.
#include "VirovovuInterface.h"

class VirovovuRoom;

// No undo and redo state operations: the library's operate interface ends with
// pullStaticStrokesEnd, and each area reports those states through its own area callback.
class VirovovuRoomCallBack : public Virovovu::IRoomOperateCallBack
{
public:
    explicit VirovovuRoomCallBack(VirovovuRoom *host);
    ~VirovovuRoomCallBack() override;

    bool QueryInterface(int iid, void **out) override;
    long AddRef() override { return 1; }
    long Release() override { return 2; }
    void detach() { host_ = nullptr; }

    void onDestoryRoom(const QString &roomId) override;
    void onDestoryRoomFail(int code, const QString &message) override;
    void onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &users) override;
    void onEnterFailed(int code, const QString &message) override;
    void onLeaveSuccess() override;
    void onLeaveFailed(int reason, const QString &message) override;
    void onAuthorizeSuccess(int userId) override;
    void onAuthorizeFailed(int userId, int code, const QString &message) override;
    void onShowTips(const QString &text) override;
    void pullStaticStrokesBegin() override;
    void pullStaticStrokesEnd() override;

private:
    VirovovuRoom *host_;
};

class VirovovuNotifyBack : public Virovovu::IRoomNotifyCallBack
{
public:
    explicit VirovovuNotifyBack(VirovovuRoom *host);
    virtual ~VirovovuNotifyBack();

    bool QueryInterface(int iid, void **out) override;
    long AddRef() override { return 1; }
    long Release() override { return 2; }
    void detach() { host_ = nullptr; }

    void onNotifyShowArea(const QString &areaId, int pageIndex) override;
    void notifyEnterRoom(int userId) override;
    void notifyExitRoom(int userId) override;
    void notifyAuthorize(Virovovu::Permission permission) override;
    void notifyDisconnection() override;
    void notifyConnection() override;
    void reservedNotify1(void *) override {}
    void onNotifyDestroyArea(const QString &) override {}
    void onNotifyCreateArea(const QString &areaId) override;
    void onNotifyRoomErrorInfo(const QString &info) override;
    void onRecordMessage(const QByteArray &) override {}
    void onExportStaticStrokes(const QByteArray &) override {}
    void onReport(QString &) override {}

private:
    void connectionChanged(bool connected);

    VirovovuRoom *host_;
};
