#pragma once
// The library's whiteboard room: one class's shared whiteboard on one server connection. Owns
// the room state and the message service, keeps the registry of the room's drawing areas with
// one render context per area id, turns the host's requests into messages or local actions and
// reports results and events to the host's callbacks.
#include "data/BrushData.h"
#include "interface/VirovovuInterface.h"
#include "new_net/RoomMessageService.h"
#include "user/BoardBackend.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class LibrarySettings;
class NotifyManager;
class RenderContext;
class ResponseManager;
class RoomData;
class VirovovuImpl;

class RoomImpl : public QObject, public Virovovu::IRoom, public BoardBackend
{
    Q_OBJECT
public:
    RoomImpl();

    // IVirovovuUnknown: id 1003; QueryInterface adds no reference.
    bool QueryInterface(int iid, void **out) override;
    long AddRef() override;
    // Deletes the room when the count drops to 0 or below and returns -1.
    long Release() override;
    ~RoomImpl() override;

    // IRoom
    void init(Virovovu::eRole role, Virovovu::IRoomNotifyCallBack *notify,
              Virovovu::IRoomOperateCallBack *operate, bool reservedFlag, bool pageSync, bool online) override;
    void uninit() override;
    void setDelegate(Virovovu::IRoomDelegate *delegate) override;
    void enter(int userId, const QString &roomId, Virovovu::roomType type, const QString &userName) override;
    void setPenWidth(int width) override;
    int getPenWidth() override;
    void setEraserSize(int size) override;
    int getEraserSize() override;
    void setPenColor(const QColor &color) override;
    const QColor getPenColor() override;
    void setPenType(Virovovu::PenType type) override;
    Virovovu::PenType getPenType() override;
    void setFontSize(int size) override;
    int getFontSize() override;
    void leave() override;
    void destory() override;
    void authorize(int userId, Virovovu::Permission permission) override;
    void destroyArea(const QString &areaId) override;
    void enableDraw(bool enable) override;
    void setMouseMoveSync(bool enable) override;
    void setLanguage(const QString &language) override;
    QString getLanguage() override;
    void setSyncPaused(bool paused) override;
    bool isSyncEnabled() override { return m_syncEnabled; }
    bool getRoomFlag() override { return m_roomFlag; }
    void setRoomFlag(bool flag) override { m_roomFlag = flag; }
    void replayMessage(const QByteArray &data) override;
    void clearAllUserCache() override;

    RoomData *getRoomData() const { return m_roomData.get(); }
    // Both exist from init to uninit, null otherwise.
    NotifyManager *getNotifyManager() const { return m_notifyManager.get(); }
    ResponseManager *getResponseManager() const { return m_responseManager.get(); }
    net::RoomMessageService *getMessageService() { return &m_messageService; }
    int refCount() const { return m_refCount; }
    void pullStaticStrokesBegin();
    void pullStaticStrokesEnd();

    // BoardBackend: the room's state and its message service, for the pages and views.
    bool isOnline() const override { return m_online; }
    bool isEntered() const override { return m_entered; }
    bool getDelegate(Virovovu::IRoomDelegate **out) override;
    void showTips(const QString &text) override;
    void requestStaticStrokes(const QString &areaId, int pageId) override;
    void resendStaticDataOnNetReconnecting(const QString &pageTypeId, int pageId) override;
    void pageShown(const QString &, int, bool) override {}
    void sendStroke(const BrushData &record) override;
    // A text change goes as the changed stroke, like any step of a stroke.
    void sendStrokeUpdate(const BrushData &record) override { sendStroke(record); }
    void sendCommand(const CmdData &command) override;
    void sendCursor(const QString &pageTypeId, const MouseMoveData &data) override;
    void sendReport(const QString &text) override;
    bool sendsWholeStrokes() const override { return false; }
    int strokeByteLimit() const override { return 0; }
    int strokeWireBytes(const BrushData &) const override { return 0; }
    int pointWireBytes(const Point &) const override { return 0; }
    // Hands one page's strokes to the host as stroke packages, one onExportStaticStrokes call each.
    void exportPageStrokes(const QString &areaId, int pageId);

    // Area registry.
    // An area whose id a later one takes stays bound to the room until its uninit, so that the
    // room's uninit still detaches it; the id is removed only for the area registered under it.
    void registerArea(const QString &areaId, VirovovuImpl *area);
    void unregisterArea(const QString &areaId, VirovovuImpl *area);
    VirovovuImpl *areaById(const QString &areaId) const;
    // Uninitialises and forgets the area; nothing when none is registered.
    void removeArea(const QString &areaId);
    // The area id's render context, made on first request and kept until the room goes.
    RenderContext *renderContext(const QString &areaId);
    QList<RenderContext *> renderContexts() const;

    // The pen kind of a host tool (0, select, for an unknown tool).
    static int penKindOf(int penType);

signals:
    void signal_syncChanged(bool enabled);

private slots:
    void onEnterRoomCompleted(const QString &roomId, int userid, bool succeed, bool isretry, int permission);
    void OnRoomExited(net::RoomExitReason reason);
    void OnRoomDestory(int code, const QString &roomId);
    void OnMessageReceived(int cmdid, QSharedPointer<net::Message> msg);
    void OnRoomErrorInfo(const QString &info);
    void notifyDisconnection();
    void notifyReConnection();

private:
    void exportStaticStrokes();
    void sendReStaticDablo(const QString &pageTypeId, int pageId);

    std::unique_ptr<RoomData> m_roomData;
    std::unique_ptr<NotifyManager> m_notifyManager;
    std::unique_ptr<ResponseManager> m_responseManager;
    QMap<QString, RenderContext *> m_renderContexts; // owned
    Virovovu::IRoomNotifyCallBack *m_notify = nullptr;
    Virovovu::IRoomOperateCallBack *m_operate = nullptr;
    Virovovu::IRoomDelegate *m_delegate = nullptr; // one reference held
    LibrarySettings *m_settings;
    net::RoomMessageService m_messageService;
    QMap<QString, VirovovuImpl *> m_areas; // not owned
    QList<VirovovuImpl *> m_replacedAreas; // not owned
    int m_refCount = 1;
    bool m_syncEnabled = true;
    bool m_entered = false;
    bool m_online = true;
    bool m_roomFlag = true;
    struct Authorisation {
        int userId = 0;
        int permission = 0;
    };
    QMap<int, Authorisation> m_pendingAuthorisations; // by serial id
};
