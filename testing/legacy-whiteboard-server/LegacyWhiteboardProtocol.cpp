#include "LegacyWhiteboardProtocol.h"

#include "client_packet_acc.pb.h"
#include "client_packet_login.pb.h"

#include <QMutexLocker>

namespace qortest {

namespace {

constexpr quint32 ConnectLbs = 0x50100;
constexpr quint32 ConnectAcc = 0x60001;
constexpr quint32 Login = 0x60003;
constexpr quint32 GetOnlineNum = 0x60016;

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

QList<LegacyWhiteboardServer::Reply> LegacyWhiteboardProtocol::respond(const LegacyWhiteboardServer::Frame &frame,
                                                                      int)
{
    QMutexLocker lock(&m_mutex);
    if (m_silent)
        return {};
    switch (frame.cmdId) {
    case ConnectLbs: {
        ClientLbsAccPacket::ConnetLbs_S2C reply;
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
    default:
        return {};
    }
}

} // namespace qortest
