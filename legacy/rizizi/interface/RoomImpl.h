#pragma once
// The legacy whiteboard library's room: the host's room interface, the registry of its areas,
// the room's online, entered and sync state, and the whiteboard backend of its pages and views,
// whose strokes, commands and cursors go to the legacy service as its records. Pen, font, role
// and language live in the process-wide room state; the last room alive deletes it.
#include "interface/VirovovuRoomInterface.h"
#include "net/RoomMessageService.h"
#include "user/BoardBackend.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class NotifyManager;
class ResponseManager;
class VirovovuImpl;

class RoomImpl : public QObject, public Virovovu::IRoom, public BoardBackend
{
    Q_OBJECT
public:
    RoomImpl();
    ~RoomImpl() override;

    // IVirovovuUnknown
    bool QueryInterface(int iid, void **out) override;
    long AddRef() override;
    long Release() override;

    // IRoom
    void init(Virovovu::eRole role, Virovovu::IRoomNotifyCallBack *notify, Virovovu::IRoomOperateCallBack *operate,
              bool reservedFlag, bool pageSync, bool online) override;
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
    void destory() override {}
    void authorize(int userId, Virovovu::Permission permission) override;
    void destroyArea(const QString &areaId) override;
    void enableDraw(bool enable) override;
    void setMouseMoveSync(bool enable) override;
    void setLanguage(const QString &language) override;
    QString getLanguage() override;
    void setSyncPaused(bool paused) override;
    void setRoomFlag(bool flag) override { m_roomFlag = flag; }
    void replayMessage(const QByteArray &) override {}
    void clearAllUserCache() override;

    // The interface's pen type to the stored one (6 stays 6, 7 is 5); 0 for an unknown one.
    static int storedPenType(int hostType);
    // How many rooms are alive in the process.
    static int liveRooms();

    // The room behind a host's room interface; null when it is not this library's.
    static RoomImpl *behind(Virovovu::IRoom *room);

    // Areas by id; not owned. An area whose id a later one takes stays bound to the room until
    // its uninit (forgetReplacedArea), so that the room's end still detaches it.
    void addArea(const QString &areaId, VirovovuImpl *area);
    int eraseArea(const QString &areaId);
    void forgetReplacedArea(VirovovuImpl *area);
    VirovovuImpl *findArea(const QString &areaId) const;

    // Uninits the area when it is registered and forgets it.
    void removeArea(const QString &areaId);
    // The lost connection and the refresh after an enter, on every area's pages. While the
    // connection is lost nothing is sent; the refresh after the next enter drops what the
    // service stores (the pull brings it back) and keeps the local user's strokes it never
    // stored, which are sent again when the pull does not bring them.
    void markAreasDisconnected();
    void refreshAreasAfterEnter();
    void notifyAuthorize(int right);
    void pullStaticStrokesBegin();
    void pullStaticStrokesEnd();

    void setOnline(bool online) { m_online = online; }

    // The room's door to the network layer, whose signals the room hears.
    net::RoomMessageService *messageService() { return &m_messageService; }
    Virovovu::IRoomNotifyCallBack *notifyCallBack() const { return m_notify; }
    ResponseManager *getResponseManager() const { return m_responseManager.get(); }
    NotifyManager *getNotifyManager() const { return m_notifyManager.get(); }

    // BoardBackend
    bool isOnline() const override { return m_online; }
    bool isEntered() const override { return m_entered; }
    bool isSyncEnabled() override { return m_syncEnabled; }
    bool getRoomFlag() override { return m_roomFlag; }
    bool getDelegate(Virovovu::IRoomDelegate **out) override;
    void showTips(const QString &text) override;
    void requestStaticStrokes(const QString &areaId, int pageId) override;
    void resendStaticDataOnNetReconnecting(const QString &pageTypeId, int pageId) override;
    void pageShown(const QString &areaId, int pageId, bool empty) override;
    void sendStroke(const BrushData &record) override;
    void sendStrokeUpdate(const BrushData &record) override;
    void sendCommand(const CmdData &command) override;
    void sendCursor(const QString &pageTypeId, const MouseMoveData &data) override;
    void sendReport(const QString &text) override;
    bool sendsWholeStrokes() const override { return true; }
    int strokeByteLimit() const override;
    int strokeWireBytes(const BrushData &record) const override;
    int pointWireBytes(const Point &point) const override;

signals:
    void signal_syncChanged(bool enabled);

private slots:
    void onEnterRoomCompleted(const QString &roomId, int userid, qint32 permission, int errCode, QString errMsg);
    void OnRoomExited(int reason);
    void OnRoomDestory(qint32 code, const QString &text);
    void OnRoomErrorInfo(const QString &info);

private:
    void onEnterSuccess(int userId, int permission);
    void onEnterFailed(int code, const QString &text);

    // The store indexes of the strokes a command names, from the page it names.
    QList<int> storeIndexesOf(const CmdData &command) const;
    // Every area bound to the room, registered or replaced, forgets it; none is registered after.
    void detachAreas();

    Virovovu::IRoomNotifyCallBack *m_notify = nullptr;
    Virovovu::IRoomOperateCallBack *m_operate = nullptr;
    Virovovu::IRoomDelegate *m_delegate = nullptr;
    net::RoomMessageService m_messageService;
    long m_refCount = 1;
    QMap<QString, VirovovuImpl *> m_areas;
    QList<VirovovuImpl *> m_replacedAreas; // not owned
    std::unique_ptr<ResponseManager> m_responseManager;
    std::unique_ptr<NotifyManager> m_notifyManager;
    bool m_online = true;
    bool m_entered = false;
    bool m_syncEnabled = true;
    bool m_roomFlag = true;
    bool m_disconnected = false;
};
