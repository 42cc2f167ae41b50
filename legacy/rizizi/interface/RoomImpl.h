#pragma once
// The legacy whiteboard library's room as far as its drawing areas use it: the registry of its
// areas, the room's online, entered and sync state, and the whiteboard backend of its pages and
// views, whose strokes, commands and cursors go to the legacy service as its records. The host's
// room interface and the enter and leave through the network glue come with the room itself.
#include "user/BoardBackend.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class NotifyManager;
class ResponseManager;
class VirovovuImpl;

class RoomImpl : public QObject, public BoardBackend
{
    Q_OBJECT
public:
    RoomImpl();
    ~RoomImpl() override;

    // The room behind a host's room interface; null when it is not this library's.
    static RoomImpl *behind(Virovovu::IRoom *room);

    // Areas by id; not owned.
    void addArea(const QString &areaId, VirovovuImpl *area);
    void eraseArea(const QString &areaId);
    VirovovuImpl *findArea(const QString &areaId) const;

    void setOnline(bool online) { m_online = online; }
    void setEntered(bool entered) { m_entered = entered; }
    void setSyncEnabled(bool enabled) { m_syncEnabled = enabled; }
    void setRoomFlag(bool flag) { m_roomFlag = flag; }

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

private:
    // The store indexes of the strokes a command names, from the page it names.
    QList<int> storeIndexesOf(const CmdData &command) const;

    QMap<QString, VirovovuImpl *> m_areas;
    std::unique_ptr<ResponseManager> m_responseManager;
    std::unique_ptr<NotifyManager> m_notifyManager;
    bool m_online = true;
    bool m_entered = false;
    bool m_syncEnabled = true;
    bool m_roomFlag = true;
};
