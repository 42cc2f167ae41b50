#pragma once
// Pulls the strokes a member has not seen: the member asks for a page's static strokes, the
// server forwards the request to the teacher, whose manager answers with the page cut into
// packages; the member's manager collects them, applies them and tells the host that the pull
// began and ended. Requests that get no complete answer are repeated a few times and then given
// up, which ends the pull for the host as well. One per room, from init to uninit.
#include "data/BrushData.h"
#include "new_net/Message.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

class RoomData;
class RoomImpl;
namespace net {
class RoomMessageService;
}

class ResponseManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int RequestTimeoutMs = 40000;
    static constexpr int MaxRetries = 5;
    static constexpr int PausePackages = 5;
    static constexpr int PauseMs = 300;
    // The answer of a teacher that lacks the area.
    static constexpr int ResultNoArea = -1001;

    ResponseManager();

    void attachRoom(RoomImpl *room);
    void requestPatchedMouseMsgWithParam(QString pageTypeId, int pageId);
    // Every area's shown page, while the room is online.
    void requestCurrentPages();
    // Shortened by tests.
    void setRequestTimeout(int ms) { m_timer.setInterval(ms); }
    // The teacher's pause after every fifth package; 0 only where a benchmark shows what the
    // pull costs without it.
    void setPackagePause(int ms) { m_pauseMs = ms; }

    bool isPulling() const { return m_awaiting; }
    int retryCount() const { return m_retryCount; }
    int receivedCount() const { return m_pull.receivedCount; }
    int totalCount() const { return m_pull.totalCount; }

private slots:
    void OnMessageReceived(qint32 cmdid, QSharedPointer<net::Message> msg);
    void OnRoomSyncChanged(bool enabled);
    void OnRequestStaticStrokeTimeout();

private:
    struct Pull {
        int totalCount = 0;
        int receivedCount = 0;
        int pageId = 0;
        int lastSerial = 0;
        QString pageTypeId;
        bool started() const { return totalCount != 0 || receivedCount != 0; }
    };

    // False when the request was not sent.
    bool sendRequest(const QString &pageTypeId, int pageId, bool retry);
    void handleS2CRequestStaticStroke(const QSharedPointer<net::Message> &msg);
    void handleC2SAckRequestStaticStroke(const QSharedPointer<net::Message> &msg);
    void sendPackage(int requester, int result, int total, const QString &pageTypeId, int pageId,
                     const QByteArray &package);
    void applyPull(const QString &pageTypeId, int pageId);
    // Back to idle after a completed or abandoned pull.
    void reset();
    // The member who answers pulls: the lowest user id with read and write permission (the
    // teacher's), the local user included; -1 when none.
    int pullTarget() const;
    void raiseBegin();
    void raiseEnd();

    net::RoomMessageService *m_service = nullptr;
    RoomData *m_roomData = nullptr;
    RoomImpl *m_room = nullptr;
    int m_requestedPageId = -1;
    QString m_requestedPageTypeId;
    QMap<int, int> m_permissions;
    QList<BrushDataPtr> m_received;
    Pull m_pull;
    int m_retryCount = 0;
    int m_lastPageId = -1;
    QString m_lastPageTypeId;
    // A request is out and its pull has not ended.
    bool m_awaiting = false;
    // Restarted by every request and by a pull's first package.
    QTimer m_timer;
    int m_pauseMs = PauseMs;
};
