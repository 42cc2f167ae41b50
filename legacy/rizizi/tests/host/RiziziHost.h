#pragma once
// One whiteboard user in a process of its own, as a host program built apart from the legacy
// whiteboard library: it loads "rizizi.dll" beside itself, implements the room's and the area's
// callbacks and is driven by line commands on standard input, answering one line each ("ok
// <result>" or "error <why>"). Every callback comes as "event <name> <values> thread=<main|other>".
//
//   init <online 0|1> [pageSync 0|1]      DllInit, a room, IRoom::init
//   enter | leave | uninit
//   area <id>                             a drawing area of 400 x 300 in a shown frame
//   show <page> | pen <type> | cmd <type> IArea::showPage, IRoom::setPenType, IArea::setCmdType
//   draw <x1> <y1> <x2> <y2> [steps]      a drag on the area's widget
//   click <x> <y>
//   authorize <uid> <permission>
//   capture <page> <file>                 the page as a picture file; "ok <inked pixels>"
//   serialize <page>                      "ok <hex of IArea::serializePage>"
//   quit
#include "sdk/RiziziSdk.h"

#include "loader/Library.h"

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

class RiziziHost : public QObject, public Virovovu::IRoomNotifyCallBack,
                   public Virovovu::IRoomOperateCallBack, public Virovovu::IAreaCallBack
{
    Q_OBJECT
public:
    struct Options
    {
        int userId = 0;
        Virovovu::eRole role = Virovovu::RoleStudent;
        QString roomId = QStringLiteral("123");
        QString serverHost = QStringLiteral("127.0.0.1");
    };
    explicit RiziziHost(const Options &options);
    ~RiziziHost() override;

    // Loads the library; false with the reason printed.
    bool start();

    // IVirovovuUnknown (the callbacks are the host's own objects: no counting)
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return 1; }
    long Release() override { return 1; }
    // IRoomNotifyCallBack
    void onNotifyShowArea(const QString &areaId, int pageIndex) override;
    void notifyEnterRoom(int userId) override;
    void notifyExitRoom(int userId) override;
    void notifyAuthorize(Virovovu::Permission permission) override;
    void notifyDisconnection() override;
    void notifyConnection() override;
    void reservedNotify1(void *) override {}
    void onNotifyDestroyArea(const QString &areaId) override;
    void onNotifyCreateArea(const QString &areaId) override;
    void onNotifyRoomErrorInfo(const QString &info) override;
    void onRecordMessage(const QByteArray &) override {}
    void onExportStaticStrokes(const QByteArray &) override {}
    void onReport(QString &) override {}
    // IRoomOperateCallBack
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
    // IAreaCallBack
    void onRedoStateChanged(bool canRedo) override;
    void onUndoStateChanged(bool canUndo) override;
    void onEnterTextEdit() override {}
    void onSmartpenConnect(const QString &) override {}
    void onSmartpenConnectFailed() override {}
    void onSmartpenDisconnect(const QString &) override {}
    void onT8SActivateSucceed() override {}
    void onT8SActivateFailed() override {}
    void cannotWriteBeforeT8SActivate() override {}
    void onImagePasted() override {}

private slots:
    void readCommands();

private:
    void run(const QString &line);
    void ok(const QString &result = QString());
    void fail(const QString &why);
    void event(const QString &name, const QString &values = QString());
    QWidget *areaWidget() const;

    Options m_options;
    loader::Library m_library;
    RiziziDllInit m_init = nullptr;
    RiziziDllCreateInstance m_create = nullptr;
    Virovovu::IRoom *m_room = nullptr;
    Virovovu::IArea *m_area = nullptr;
    std::unique_ptr<QFrame> m_frame;
    QSocketNotifier *m_input = nullptr; // child
    QByteArray m_buffer;
};
