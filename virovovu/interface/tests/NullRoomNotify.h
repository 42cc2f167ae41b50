/*
 * Supplies an empty body for the whole notify interface, so a test that needs a valid callback
 * object but doesn't check notifications can use it as it is.
 */
#pragma once
// A host notify callback that ignores everything; test doubles override the calls they watch.
#include "interface/VirovovuInterface.h"

class NullRoomNotify : public Virovovu::IRoomNotifyCallBack
{
public:
    bool QueryInterface(int, void **) override { return false; }
    // The count is fixed at 1 and nothing is ever deleted, so the object's owner must keep it
    // alive while a room uses it.
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    void onNotifyShowArea(const QString &, int) override {}
    void notifyEnterRoom(int) override {}
    void notifyExitRoom(int) override {}
    void notifyAuthorize(Virovovu::Permission) override {}
    void notifyDisconnection() override {}
    void notifyConnection() override {}
    void reservedNotify1(void *) override {}
    void onNotifyDestroyArea(const QString &) override {}
    void onNotifyCreateArea(const QString &) override {}
    void onNotifyRoomErrorInfo(const QString &) override {}
    void onRecordMessage(const QByteArray &) override {}
    void onExportStaticStrokes(const QByteArray &) override {}
    void onReport(QString &) override {}
};
