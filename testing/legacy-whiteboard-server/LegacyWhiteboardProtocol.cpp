#include "LegacyWhiteboardProtocol.h"

#include "client_packet_acc.pb.h"
#include "client_packet_class.pb.h"
#include "client_packet_login.pb.h"
#include "client_packet_virovovu.pb.h"

#include <QMutexLocker>

namespace qortest {

namespace {

constexpr quint32 ConnectLbs = 0x50100;
constexpr quint32 ConnectAcc = 0x60001;
constexpr quint32 Login = 0x60003;
constexpr quint32 GetOnlineNum = 0x60016;
constexpr quint32 EnterClass = 0x70001;
constexpr quint32 ClassPubMem = 0x70003;
constexpr quint32 LeaveClass = 0x70005;
constexpr quint32 StrokeKind = 0x80001;
constexpr quint32 PullKind = 0x80003;
constexpr quint32 PermissionKind = 0x8000e;
// As the library reads a member notice: 0 entered, anything else left.
constexpr qint32 MemberEntered = 0;
constexpr qint32 MemberLeft = 1;

QByteArray serialized(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), int(bytes.size()));
}

LegacyWhiteboardServer::Reply toSender(quint32 cmdId, quint32 seq, const QByteArray &body)
{
    return {LegacyWhiteboardServer::frame(cmdId, seq, body), false};
}

} // namespace

LegacyWhiteboardProtocol::LegacyWhiteboardProtocol(LegacyWhiteboardServer &server)
{
    server.setResponder([this](const LegacyWhiteboardServer::Frame &frame, int connection) {
        return respond(frame, connection);
    });
}

void LegacyWhiteboardProtocol::setLbsServers(const QList<ServerEntry> &servers)
{
    QMutexLocker lock(&m_mutex);
    m_lbsServers = servers;
}

void LegacyWhiteboardProtocol::setLbsRspCode(qint32 code)
{
    QMutexLocker lock(&m_mutex);
    m_lbsRspCode = code;
}

void LegacyWhiteboardProtocol::setAccessRspCode(qint32 code)
{
    QMutexLocker lock(&m_mutex);
    m_accessRspCode = code;
}

void LegacyWhiteboardProtocol::setSilent(bool silent)
{
    QMutexLocker lock(&m_mutex);
    m_silent = silent;
}

void LegacyWhiteboardProtocol::setAccount(const QString &account, qint64 uid, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_accounts[account] = {uid, name, 0};
}

void LegacyWhiteboardProtocol::setLoginRefusal(const QString &account, qint32 rspCode)
{
    QMutexLocker lock(&m_mutex);
    m_accounts[account].refusal = rspCode;
}

void LegacyWhiteboardProtocol::setLoginReply(LoginReply kind)
{
    QMutexLocker lock(&m_mutex);
    m_loginReply = kind;
}

void LegacyWhiteboardProtocol::setOnlineNum(qint32 uid, qint32 jid, qint64 timeNow)
{
    QMutexLocker lock(&m_mutex);
    m_onlineUid = uid;
    m_onlineJid = jid;
    m_onlineTime = timeNow;
}

QByteArray LegacyWhiteboardProtocol::forceLogoutFrame(qint32 rspCode, qint32 reason, quint32 seq)
{
    ClientPacketLogin::ForceLogout_S2C message;
    message.set_rsp_code(rspCode);
    message.set_reason(reason);
    return LegacyWhiteboardServer::frame(0x60007, seq, serialized(message));
}

QByteArray LegacyWhiteboardProtocol::onlineNumFrame(quint32 cmdId, quint32 seq, qint32 uid, qint32 jid,
                                                    qint64 timeNow)
{
    ClientPacketLogin::GetOnlineNum_S2C message;
    message.set_uid(uid);
    message.set_jid(jid);
    message.set_time_now(timeNow);
    return LegacyWhiteboardServer::frame(cmdId, seq, serialized(message));
}

void LegacyWhiteboardProtocol::setEnterRefusal(qint32 rspCode)
{
    QMutexLocker lock(&m_mutex);
    m_enterRefusal = rspCode;
}

QByteArray LegacyWhiteboardProtocol::pubMemFrame(quint32 seq, qint32 flag, qint64 cid, qint64 uid, qint32 clientType,
                                                 qint32 role, const QByteArray &name)
{
    ClientPacketClass::ClassPubMem_S2C message;
    message.set_flag(flag);
    message.set_cid(cid);
    message.set_uid(uid);
    message.set_client_type(clientType);
    message.set_usr_role(role);
    message.set_usr_name(name.toStdString());
    return LegacyWhiteboardServer::frame(ClassPubMem, seq, serialized(message));
}

QByteArray LegacyWhiteboardProtocol::forceLeaveFrame(quint32 seq, qint32 rspCode, qint64 cid, qint64 forceUid,
                                                     qint32 reason)
{
    ClientPacketClass::ForceLeaveClass_S2C message;
    message.set_rsp_code(rspCode);
    message.set_cid(cid);
    message.set_force_uid(forceUid);
    message.set_reason(reason);
    return LegacyWhiteboardServer::frame(0x70006, seq, serialized(message));
}

QByteArray LegacyWhiteboardProtocol::classCloseFrame(quint32 seq, qint64 cid, qint32 courseId, qint32 reason)
{
    ClientPacketClass::ClassClose_S2C message;
    message.set_cid(cid);
    message.set_course_id(courseId);
    message.set_reason(reason);
    return LegacyWhiteboardServer::frame(0x70009, seq, serialized(message));
}

void LegacyWhiteboardProtocol::setPullBatch(int strokes)
{
    QMutexLocker lock(&m_mutex);
    m_pullBatch = strokes;
}

void LegacyWhiteboardProtocol::setPullMaxPoints(int points)
{
    QMutexLocker lock(&m_mutex);
    m_pullMaxPoints = points;
}

void LegacyWhiteboardProtocol::setStalePullSeq(bool stale)
{
    QMutexLocker lock(&m_mutex);
    m_stalePullSeq = stale;
}

void LegacyWhiteboardProtocol::setPullRefusal(qint32 rspCode)
{
    QMutexLocker lock(&m_mutex);
    m_pullRefusal = rspCode;
}

void LegacyWhiteboardProtocol::dropReplies(quint32 cmdId, int count)
{
    QMutexLocker lock(&m_mutex);
    m_drops[cmdId] = count;
}

void LegacyWhiteboardProtocol::delayReplies(quint32 cmdId, int delayMs)
{
    QMutexLocker lock(&m_mutex);
    m_delays[cmdId] = delayMs;
}

QList<LegacyWhiteboardServer::Reply> LegacyWhiteboardProtocol::respond(const LegacyWhiteboardServer::Frame &frame,
                                                                      int)
{
    QMutexLocker lock(&m_mutex);
    if (m_silent)
        return {};
    QList<LegacyWhiteboardServer::Reply> replies = answer(frame);
    int &drops = m_drops[frame.cmdId];
    const int delay = m_delays.value(frame.cmdId);
    for (auto it = replies.begin(); it != replies.end();) {
        if (it->toOthers) {
            ++it;
            continue;
        }
        if (drops > 0) {
            --drops;
            it = replies.erase(it);
            continue;
        }
        it->delayMs = delay;
        ++it;
    }
    return replies;
}

QList<LegacyWhiteboardServer::Reply> LegacyWhiteboardProtocol::pull(const LegacyWhiteboardServer::Frame &frame)
{
    ClientPacketVirovovu::ReqVirovovuMsg_C2S request;
    if (!request.ParseFromArray(frame.body.constData(), frame.body.size()))
        return {};
    const QList<QByteArray> page = m_pages.value(QByteArray::fromStdString(request.page_type_id()));
    ClientPacketVirovovu::ReqVirovovuMsg_S2C reply;
    reply.set_max_rds_id(page.size() - 1); // -1: an empty page
    reply.set_cid(request.cid());
    reply.set_seq(m_stalePullSeq ? request.seq() + 1 : request.seq());
    reply.set_page_type_id(request.page_type_id());
    if (m_pullRefusal != 0) {
        reply.set_rsp_code(m_pullRefusal);
        return {toSender(PullKind, frame.seq, serialized(reply))};
    }
    const int first = qMax(0, request.rds_id());
    const int last = m_pullBatch > 0 ? qMin(page.size(), first + m_pullBatch) : page.size();
    for (int i = first; i < last; ++i) {
        auto *brush = reply.add_brush_data();
        brush->set_rds_idx(i);
        brush->set_page_type_id(request.page_type_id());
        ClientPacketVirovovu::BrushData *data = brush->mutable_brush_data();
        data->ParseFromArray(page[i].constData(), page[i].size());
        brush->set_uid(data->uid());
        const int points = data->point_size();
        if (m_pullMaxPoints > 0 && points > m_pullMaxPoints) {
            // One long stroke per answer: the asked part of it, numbered from 0.
            const int parts = (points + m_pullMaxPoints - 1) / m_pullMaxPoints;
            const int part = i == first ? qBound(0, request.offset(), parts - 1) : 0;
            const int from = part * m_pullMaxPoints;
            const int to = qMin(points, from + m_pullMaxPoints);
            ClientPacketVirovovu::BrushData piece = *data;
            piece.clear_point();
            for (int p = from; p < to; ++p)
                *piece.add_point() = data->point(p);
            piece.set_point_cnt(to - from);
            *data = piece;
            reply.set_msg_status(to < points ? 1 : 2);
            reply.set_stroke_type(data->pen().type());
            reply.set_offset(part);
            reply.set_max_data(points);
            break;
        }
    }
    return {toSender(PullKind, frame.seq, serialized(reply))};
}

QList<LegacyWhiteboardServer::Reply> LegacyWhiteboardProtocol::answer(const LegacyWhiteboardServer::Frame &frame)
{
    switch (frame.cmdId) {
    case ConnectLbs: {
        ClientLbsAccPacket::ConnetLbs_S2C reply;
        reply.set_rsp_code(m_lbsRspCode);
        for (const ServerEntry &entry : m_lbsServers) {
            auto *info = reply.add_server_info();
            info->set_ip(qint32(entry.ip));
            for (qint32 port : entry.ports)
                info->add_port(port);
        }
        return {toSender(ConnectLbs, frame.seq, serialized(reply))};
    }
    case ConnectAcc: {
        ClientPacketLogin::ConnectAcc_S2C reply;
        reply.set_rsp_code(m_accessRspCode);
        return {toSender(ConnectAcc, frame.seq, serialized(reply))};
    }
    case Login: {
        ClientPacketLogin::Login_C2S request;
        request.ParseFromArray(frame.body.constData(), frame.body.size());
        const Account account = m_accounts.value(QString::fromStdString(request.account()));
        ClientPacketLogin::Login_S2C reply;
        reply.set_rsp_code(account.refusal);
        reply.set_uid(account.refusal == 0 ? account.uid : 0);
        reply.set_usr_name(account.name.toStdString());
        reply.set_default_status(request.default_status());
        reply.set_server_time(1700000000);
        QByteArray body = serialized(reply);
        switch (m_loginReply) {
        case LoginReply::None:
            return {};
        case LoginReply::CutBody:
            body.chop(1);
            break;
        case LoginReply::NonUtf8Name: {
            // usr_name (field 3) holding 0xFF, which is no UTF-8.
            reply.clear_usr_name();
            body = serialized(reply) + QByteArray("\x1a\x01\xff", 3);
            break;
        }
        case LoginReply::Normal:
            break;
        }
        return {toSender(Login, frame.seq, body)};
    }
    case GetOnlineNum: {
        ClientPacketLogin::GetOnlineNum_S2C reply;
        reply.set_uid(m_onlineUid);
        reply.set_jid(m_onlineJid);
        reply.set_time_now(m_onlineTime);
        return {toSender(GetOnlineNum, frame.seq, serialized(reply))};
    }
    case EnterClass: {
        ClientPacketClass::EnterClass_C2S request;
        if (!request.ParseFromArray(frame.body.constData(), frame.body.size()))
            return {};
        ClientPacketClass::EnterClass_S2C reply;
        reply.set_rsp_code(m_enterRefusal);
        reply.set_inside_org(request.inside_org());
        reply.set_out_org(request.out_org());
        reply.set_cid(QByteArray::fromStdString(request.str_cid()).toLongLong());
        reply.set_course_id(request.course_id());
        reply.set_server_time(1700000000);
        QList<LegacyWhiteboardServer::Reply> replies{toSender(EnterClass, frame.seq, serialized(reply))};
        if (m_enterRefusal == 0) {
            // The request's fields as sent; the sender is the header's uid.
            ClientPacketClass::ClassPubMem_S2C notice;
            notice.set_flag(MemberEntered);
            notice.set_cid(reply.cid());
            notice.set_uid(qint64(frame.uid));
            notice.set_usr_role(request.usr_role());
            notice.set_usr_name(request.usr_name());
            notice.set_avator(request.avatar());
            replies.append({LegacyWhiteboardServer::frame(ClassPubMem, 0, serialized(notice)), true});
        }
        return replies;
    }
    case LeaveClass: {
        ClientPacketClass::LeaveClass_C2S request;
        if (!request.ParseFromArray(frame.body.constData(), frame.body.size()))
            return {};
        ClientPacketClass::LeaveClass_S2C reply;
        reply.set_inside_org(request.inside_org());
        reply.set_out_org(request.out_org());
        reply.set_cid(request.cid());
        reply.set_course_id(request.course_id());
        ClientPacketClass::ClassPubMem_S2C notice;
        notice.set_flag(MemberLeft);
        notice.set_cid(request.cid());
        notice.set_uid(qint64(frame.uid));
        return {toSender(LeaveClass, frame.seq, serialized(reply)),
                {LegacyWhiteboardServer::frame(ClassPubMem, 0, serialized(notice)), true}};
    }
    case StrokeKind: {
        ClientPacketVirovovu::VirovovuMouseMsg_C2S request;
        if (!request.ParseFromArray(frame.body.constData(), frame.body.size()))
            return {};
        QList<QByteArray> &page = m_pages[QByteArray::fromStdString(request.page_type_id())];
        ClientPacketVirovovu::VirovovuMouseMsg_S2C reply;
        reply.set_rds_idx(page.size());
        reply.set_uid(request.brush_data().uid()); // the stroke's author, not its sender
        reply.set_page_type_id(request.page_type_id());
        reply.set_uid_draw_id(request.brush_data().id());
        page.append(QByteArray::fromStdString(request.brush_data().SerializeAsString()));
        // The notice has the request's layout and names the stroke by the index it was given.
        ClientPacketVirovovu::NotifyVirovovuMouseMsg_S2C notice;
        notice.ParseFromArray(frame.body.constData(), frame.body.size());
        notice.set_rds_idx(reply.rds_idx());
        return {toSender(StrokeKind, frame.seq, serialized(reply)),
                {LegacyWhiteboardServer::frame(StrokeKind + 1, 0, serialized(notice)), true}};
    }
    case PullKind:
        return pull(frame);
    case PermissionKind: {
        ClientPacketVirovovu::VirovovuSetPermission_C2S request;
        if (!request.ParseFromArray(frame.body.constData(), frame.body.size()))
            return {};
        ClientPacketVirovovu::NotifySetPermisson_S2C notice;
        notice.set_target_uid(request.target_uid());
        notice.set_target_client_type(request.target_client_type());
        notice.set_right(request.right());
        return {toSender(PermissionKind, frame.seq, QByteArray()),
                {LegacyWhiteboardServer::frame(PermissionKind + 1, 0, serialized(notice)), true}};
    }
    case 0x80004: case 0x80006: case 0x80008: case 0x8000a: case 0x8000c: case 0x80010:
        // Code 0 (an empty body) to the author; the notice has the request's layout.
        return {toSender(frame.cmdId, frame.seq, QByteArray()),
                {LegacyWhiteboardServer::frame(frame.cmdId + 1, 0, frame.body), true}};
    default:
        return {};
    }
}

} // namespace qortest
