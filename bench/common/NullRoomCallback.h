#pragma once
// A whiteboard room's host callback that ignores every result: the room benchmarks override only
// what they count.
#include "interface/VirovovuRoomInterface.h"

namespace qorbench {

class NullRoomCallback : public Virovovu::IRoomOperateCallBack
{
public:
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    void onDestoryRoom(const QString &) override {}
    void onDestoryRoomFail(int, const QString &) override {}
    void onEnterSuccess(Virovovu::Permission, const QMap<int, Virovovu::Permission> &) override {}
    void onEnterFailed(int, const QString &) override {}
    void onLeaveSuccess() override {}
    void onLeaveFailed(int, const QString &) override {}
    void onAuthorizeSuccess(int) override {}
    void onAuthorizeFailed(int, int, const QString &) override {}
    void onShowTips(const QString &) override {}
    void pullStaticStrokesBegin() override {}
    void pullStaticStrokesEnd() override {}
};

} // namespace qorbench
