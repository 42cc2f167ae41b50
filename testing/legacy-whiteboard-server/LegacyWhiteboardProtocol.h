#pragma once
// The legacy whiteboard service's protocol over the test server's frames: a load balancer
// (0x50100 with a configurable server list and code) or an access server (0x60001, 0x60003 with a uid per
// account, 0x60016; refusals, broken replies and silence on request) and the class service
// (0x70001 enter with the cid of the decimal str_cid, member notices 0x70003 to the others,
// 0x70005 leave) and the whiteboard (strokes stored per page_type_id with rds_idx from 0, answered
// to the author and noticed to the others; pulls answered in batches; the other kinds answered
// with code 0 and noticed). Notices relay the request's fields as sent. Answers carry the
// request's seq.
#include "LegacyWhiteboardServer.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace qortest {

class LegacyWhiteboardProtocol
{
public:
    struct ServerEntry
    {
        quint32 ip = 0; // host byte order
        QList<qint32> ports;
    };
    enum class LoginReply { Normal, NonUtf8Name, CutBody, None };

    // Installs itself as `server`'s responder; `server` must outlive this object's use.
    explicit LegacyWhiteboardProtocol(LegacyWhiteboardServer &server);

    // ---- load balancer ----
    void setLbsServers(const QList<ServerEntry> &servers);
    void setLbsRspCode(qint32 code);

    // ---- access server ----
    void setAccessRspCode(qint32 code);
    // Accepts connections and never answers anything.
    void setSilent(bool silent);
    void setAccount(const QString &account, qint64 uid, const QString &name = QString());
    // A login of `account` answered with `rspCode` (non-zero: refused).
    void setLoginRefusal(const QString &account, qint32 rspCode);
    void setLoginReply(LoginReply kind);
    void setOnlineNum(qint32 uid, qint32 jid, qint64 timeNow);
    // Frames sent as the service would: the body is the serialized message.
    static QByteArray forceLogoutFrame(qint32 rspCode, qint32 reason, quint32 seq = 0);
    static QByteArray onlineNumFrame(quint32 cmdId, quint32 seq, qint32 uid, qint32 jid, qint64 timeNow);

    // ---- class ----
    // A non-zero code refuses every enter.
    void setEnterRefusal(qint32 rspCode);
    static QByteArray pubMemFrame(quint32 seq, qint32 flag, qint64 cid, qint64 uid, qint32 clientType, qint32 role,
                                  const QByteArray &name);
    static QByteArray forceLeaveFrame(quint32 seq, qint32 rspCode, qint64 cid, qint64 forceUid, qint32 reason);
    static QByteArray classCloseFrame(quint32 seq, qint64 cid, qint32 courseId, qint32 reason);

    // ---- whiteboard ----
    // Strokes per pull answer (all when 0).
    void setPullBatch(int strokes);
    // A stroke of more points is sent in pieces of this many: msg_status 1 while more follows,
    // 2 for the last piece; `offset` the piece's number (a pull asks for the piece its `offset`
    // names), `stroke_type` the stroke's pen type and `max_data` its points.
    void setPullMaxPoints(int points);
    // Pull answers carry another seq than their request's.
    void setStalePullSeq(bool stale);
    // A non-zero code refuses every pull (no strokes in the answer).
    void setPullRefusal(qint32 rspCode);

    // ---- any command ----
    // The next `count` replies to `cmdId` are not sent (notices still are).
    void dropReplies(quint32 cmdId, int count);
    // Replies to `cmdId` go `delayMs` late.
    void delayReplies(quint32 cmdId, int delayMs);

private:
    QList<LegacyWhiteboardServer::Reply> answer(const LegacyWhiteboardServer::Frame &frame);
    QList<LegacyWhiteboardServer::Reply> pull(const LegacyWhiteboardServer::Frame &frame);
    QList<LegacyWhiteboardServer::Reply> respond(const LegacyWhiteboardServer::Frame &frame, int connection);

    mutable QMutex m_mutex;
    QList<ServerEntry> m_lbsServers;
    qint32 m_lbsRspCode = 0;
    qint32 m_accessRspCode = 0;
    bool m_silent = false;
    struct Account
    {
        qint64 uid = 0;
        QString name;
        qint32 refusal = 0;
    };
    QHash<QString, Account> m_accounts;
    LoginReply m_loginReply = LoginReply::Normal;
    qint32 m_onlineUid = 0;
    qint32 m_onlineJid = 0;
    qint64 m_onlineTime = 0;
    qint32 m_enterRefusal = 0;
    int m_pullBatch = 0;
    int m_pullMaxPoints = 0;
    bool m_stalePullSeq = false;
    qint32 m_pullRefusal = 0;
    QHash<quint32, int> m_drops;
    QHash<quint32, int> m_delays;
    QHash<QByteArray, QList<QByteArray>> m_pages; // page_type_id -> strokes (BrushData bytes) by rds_idx
};

} // namespace qortest
