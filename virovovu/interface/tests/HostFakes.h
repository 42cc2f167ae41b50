#pragma once
// The host's side of the interfaces, recording what the library reported.
#include "interface/VirovovuRoomInterface.h"

#include "model/TextureStroke.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QStandardPaths>
#include <QStringList>

namespace hostfake {

// Rooms write their page cache under the data location and make the picture cache: both go
// below the test's own home folder. Entering deletes a data sub-folder, hence the test mode.
inline void useTestHome(const QString &home)
{
    // Qt derives its standard folders from this variable, so it is set before any path is asked
    // for. `encodeName` turns the path into the bytes the file system uses.
    qputenv("HOME", QFile::encodeName(home));
    // In test mode Qt places its writable folders in a separate branch below the home folder and
    // ignores the user's own XDG settings.
    QStandardPaths::setTestModeEnabled(true);
    TextureStroke::setCacheRoot(home);
}

class Notify : public Virovovu::IRoomNotifyCallBack
{
public:
    bool QueryInterface(int, void **) override { return false; }
    // Fixed answers, not a count: lifetime belongs to the test, and a missing or extra `Release`
    // goes unnoticed here. `Delegate` below is the one to use for that.
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    void onNotifyShowArea(const QString &areaId, int pageIndex) override { shownAreas.append({areaId, pageIndex}); }
    void notifyEnterRoom(int userId) override { entered.append(userId); }
    void notifyExitRoom(int userId) override { exited.append(userId); }
    // Permissions are kept as plain numbers, so the list can be compared with the enum values
    // directly.
    void notifyAuthorize(Virovovu::Permission permission) override { authorized.append(permission); }
    void notifyDisconnection() override { ++disconnections; }
    void notifyConnection() override { ++connections; }
    void reservedNotify1(void *) override {}
    void onNotifyDestroyArea(const QString &areaId) override { destroyedAreas.append(areaId); }
    void onNotifyCreateArea(const QString &areaId) override { createRequests.append(areaId); }
    void onNotifyRoomErrorInfo(const QString &info) override { errors.append(info); }
    void onRecordMessage(const QByteArray &data) override { recorded.append(data); }
    void onExportStaticStrokes(const QByteArray &message) override { exported.append(message); }
    // The parameter is a writable reference; the fake copies the text and leaves the caller's
    // string unchanged.
    void onReport(QString &text) override { reports.append(text); }

    QList<QPair<QString, int>> shownAreas;
    QList<int> entered;
    QList<int> exited;
    QList<int> authorized;
    int disconnections = 0;
    int connections = 0;
    QStringList destroyedAreas;
    QStringList createRequests;
    QStringList errors;
    QList<QByteArray> recorded;
    QList<QByteArray> exported;
    QStringList reports;
};

class Operate : public Virovovu::IRoomOperateCallBack
{
public:
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    void onDestoryRoom(const QString &roomId) override { destroyed.append(roomId); }
    void onDestoryRoomFail(int code, const QString &message) override { destroyFailures.append({code, message}); }
    void onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &map) override
    {
        enterSuccesses.append(permission);
        // Replaces the earlier map, so after entering twice only the last user list is left, while
        // `enterSuccesses` holds both permissions.
        users = map;
    }
    // Only the code is kept; the message is dropped, so a test can't check its wording here.
    void onEnterFailed(int code, const QString &) override { enterFailures.append(code); }
    void onLeaveSuccess() override { ++leaveSuccesses; }
    void onLeaveFailed(int reason, const QString &) override { leaveFailures.append(reason); }
    void onAuthorizeSuccess(int userId) override { authorizeSuccesses.append(userId); }
    void onAuthorizeFailed(int userId, int code, const QString &) override { authorizeFailures.append({userId, code}); }
    void onShowTips(const QString &text) override { tips.append(text); }
    void pullStaticStrokesBegin() override
    {
        ++pullBegins;
        // The counters can't show order. A pull that starts, ends and starts again leaves 2 begins
        // and 1 end, while this list reads begin, end, begin.
        pulls.append(QStringLiteral("begin"));
    }
    void pullStaticStrokesEnd() override
    {
        ++pullEnds;
        pulls.append(QStringLiteral("end"));
    }

    QStringList destroyed;
    QList<QPair<int, QString>> destroyFailures;
    QList<int> enterSuccesses;
    QMap<int, Virovovu::Permission> users;
    QList<int> enterFailures;
    int leaveSuccesses = 0;
    QList<int> leaveFailures;
    QList<int> authorizeSuccesses;
    QList<QPair<int, int>> authorizeFailures;
    QStringList tips;
    int pullBegins = 0;
    int pullEnds = 0;
    QStringList pulls; // "begin" and "end", in the order raised
};

class AreaCallBack : public Virovovu::IAreaCallBack
{
public:
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    // Every report is appended, repeats included, so a list of true and then false means the state
    // was switched on and off again.
    void onRedoStateChanged(bool canRedo) override { redo.append(canRedo); }
    void onUndoStateChanged(bool canUndo) override { undo.append(canUndo); }
    void onEnterTextEdit() override { ++textEdits; }
    void onSmartpenConnect(const QString &) override {}
    void onSmartpenConnectFailed() override {}
    void onSmartpenDisconnect(const QString &) override {}
    void onT8SActivateSucceed() override {}
    void onT8SActivateFailed() override {}
    void cannotWriteBeforeT8SActivate() override {}
    void onImagePasted() override { ++pasted; }

    QList<bool> redo;
    QList<bool> undo;
    int textEdits = 0;
    int pasted = 0;
};

// A delegate whose reference count the test reads.
class Delegate : public Virovovu::IRoomDelegate
{
public:
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return ++refs; }
    // The count starts at 0 because the test itself takes no reference. One `AddRef` and one
    // `Release` give 1, then 0, and `releasedToZero` becomes 1. A further `Release` gives -1
    // without raising it, so `refs` must be checked too.
    long Release() override
    {
        if (--refs == 0)
            ++releasedToZero; // a host object would delete itself here
        return refs;
    }
    // The upload callback is never answered, so the upload stays open from the library's point of
    // view.
    void uploadImage(const QString &, Virovovu::IRoomUploadImageCallback *) override {}

    long refs = 0;
    int releasedToZero = 0;
};

} // namespace hostfake
