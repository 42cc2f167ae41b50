#include "CConnectMgr.h"

#include "CTransactMgr.h"
#include "CmdId.h"
#include "ITalkSvc.h"
#include "ParloSettings.h"
#include "StringConvert.h"
#include "TPacketRecord.h"
#include "WireText.h"

#include "client_packet_acc.pb.h"
#include "client_packet_login.pb.h"

#include "win32/deviceid/DeviceFacts.h"
#include "win32/sysinfo/SystemInfo.h"

#include <ace/Log_Msg.h>
#include <ace/OS_NS_arpa_inet.h>
#include <ace/OS_NS_strings.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace parlo {

namespace {

// Records the first stages hand to the UI stages.
struct LbsReplyRecord : CSvcDataBase
{
    bool parsed = false;
    std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>> servers;
};

struct AccessReplyRecord : CSvcDataBase
{
    bool parsed = false;
};

struct LoginReplyRecord : CSvcDataBase
{
    bool parsed = false;
    Login_S2C reply;
};

std::string toAnsi(const char16_t *text)
{
    std::string out;
    wideToMultiByte(text, out, CP_ACP, 0);
    return out;
}

std::string dotted(std::uint32_t ip)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    return text;
}

// "%02X" then "-%02X" per byte of the first Ethernet adapter; empty without one.
std::string clientFlag()
{
    QList<win32::AdapterInfo> adapters;
    if (!win32::GetAdaptersInfo(adapters))
        return {};
    for (const win32::AdapterInfo &adapter : adapters) {
        if (adapter.type != win32::MIB_IF_TYPE_ETHERNET)
            continue;
        std::string flag;
        char part[4];
        for (int i = 0; i < adapter.address.size(); ++i) {
            std::snprintf(part, sizeof part, i == 0 ? "%02X" : "-%02X", unsigned(quint8(adapter.address[i])));
            flag += part;
        }
        return flag;
    }
    return {};
}

// The operating-system code of the system version: 5.x 1, 6.0 2, 6.1 3, 6.2 4, else 0.
std::int32_t osFlag()
{
    win32::OsVersionInfo version;
    if (!win32::GetVersionExW(&version))
        return 0;
    if (version.majorVersion == 5)
        return 1;
    if (version.majorVersion == 6 && version.minorVersion <= 2)
        return std::int32_t(version.minorVersion) + 2;
    return 0;
}

// Addresses no access server can have: this network, multicast, broadcast.
bool unusableAddress(std::uint32_t ip)
{
    return (ip >> 24) == 0 || (ip >> 28) == 0xE || ip == 0xFFFFFFFFu;
}

bool loopbackAddress(std::uint32_t ip)
{
    return (ip >> 24) == 127;
}

} // namespace

CConnectMgr::CConnectMgr() = default;

int CConnectMgr::RegisterHandlers()
{
    CTransactMgr *mgr = transactMgr();
    mgr->RegisterCmd(CmdId::ConnectLbs, this, static_cast<FirstStage>(&CConnectMgr::OnLbsReply),
                     static_cast<UiStage>(&CConnectMgr::HandleLbsReply));
    mgr->RegisterCmd(CmdId::ConnectAcc, this, static_cast<FirstStage>(&CConnectMgr::OnAccessReply),
                     static_cast<UiStage>(&CConnectMgr::HandleAccessReply));
    mgr->RegisterCmd(CmdId::Login, this, static_cast<FirstStage>(&CConnectMgr::OnLoginReply),
                     static_cast<UiStage>(&CConnectMgr::DeliverLogin));
    mgr->RegisterCmd(CmdId::ForceLogout, this, static_cast<FirstStage>(&CConnectMgr::OnForceLogoutNotify),
                     static_cast<UiStage>(&CConnectMgr::DeliverForceLogout));
    mgr->RegisterCmd(CmdId::GetOnlineNum, this, static_cast<FirstStage>(&CConnectMgr::OnOnlineNumReply),
                     static_cast<UiStage>(&CConnectMgr::DeliverOnlineNum));
    mgr->RegisterCmd(CmdId::GetOnlineNumNotify, this, static_cast<FirstStage>(&CConnectMgr::OnOnlineNumReply),
                     static_cast<UiStage>(&CConnectMgr::DeliverOnlineNum));
    return 0;
}

int CConnectMgr::SetLbsHost(const char16_t *host)
{
    // Empty means the configured host.
    if (host)
        m_lbsHost = toAnsi(host);
    return 0;
}

int CConnectMgr::SetSpecificAccess(std::uint16_t port, const char16_t *host)
{
    m_specificPort = port;
    if (host)
        m_specificHost = toAnsi(host);
    return 0;
}

int CConnectMgr::ClearSpecificAccess()
{
    m_specificHost.clear();
    return 0;
}

int CConnectMgr::SetClientVersion(const char16_t *text)
{
    if (text)
        m_clientVersion = text;
    return 0;
}

int CConnectMgr::Login(CLoginInfo *params)
{
    CTransactMgr *mgr = transactMgr();
    mgr->uid = 0;
    m_reloginArmed = 0;
    mgr->StopReloginTimer();
    // Without a record the cycle runs with the parameters of the last login.
    if (params) {
        if (params->default_status == 255)
            params->default_status = 0;
        m_currentLogin.params = *params;
    }
    RestartLbs();
    mgr->StartLoginTimer();
    return 0;
}

int CConnectMgr::Logout()
{
    m_reloginArmed = 0;
    for (IRoutineTask *task : transactMgr()->routineTasks()) {
        if (task)
            task->OnLoggedOut();
    }
    transactMgr()->StopLoginTimer();
    CloseConnection();
    m_status = 255;
    m_state = Idle;
    forEachSink([](IConnectSink *sink) { sink->OnLogout(); });
    return 0;
}

int CConnectMgr::GetOnlineNum(CSvcDataBase *request)
{
    ClientPacketLogin::GetOnlineNum_C2S message;
    // Without a record there is no seq to echo: the request goes out under 0.
    return SendMessage(CmdId::GetOnlineNum, message, request ? request->seq : 0);
}

void CConnectMgr::CloseConnection()
{
    if (ITalkSvcApi::IITalkSvc *svc = transactMgr()->svc())
        svc->close();
}

void CConnectMgr::RestartLbs()
{
    m_lbsList.clear();
    const std::string host = m_lbsHost.empty() ? ParloSettings::instance().lbsHost() : m_lbsHost;
    if (!host.empty()) {
        LbsAddress address{host, {}};
        for (unsigned short port : ParloSettings::instance().lbsPorts())
            address.ports.push_back(port);
        m_lbsList.push_back(address);
    } else {
        // No host to resolve: the cycle fails at once as with every port refused.
        ACE_ERROR((LM_ERROR, "no lbs host\n"));
    }
    m_status = 255;
    m_state = LbsConnecting;
    ConnectNextLbs();
}

int CConnectMgr::ConnectNextLbs()
{
    while (!m_lbsList.empty() && m_lbsList.front().ports.empty())
        m_lbsList.pop_front();
    if (m_lbsList.empty()) {
        m_state = LbsExhausted;
        Fail();
        return -1;
    }
    LbsAddress &entry = m_lbsList.front();
    const std::string host = entry.host;
    const std::uint16_t port = entry.ports.front();
    entry.ports.pop_front();
    if (entry.ports.empty())
        m_lbsList.pop_front();
    ACE_DEBUG((LM_DEBUG, "try connect lbs : host = %s, port = %u\n", host.c_str(), unsigned(port)));
    // The failed attempt's close is this manager's own and must not stop the login timer.
    m_ownClose = true;
    CloseConnection();
    m_ownClose = false;
    if (ITalkSvcApi::IITalkSvc *svc = transactMgr()->svc())
        svc->connectHost(port, host.c_str(), 1);
    return 0;
}

int CConnectMgr::SendLbsRequest()
{
    m_state = LbsRequestSent;
    ClientLbsAccPacket::ConnetLbs_C2S message;
    return SendMessage(CmdId::ConnectLbs, message);
}

bool CConnectMgr::lbsIsLoopback() const
{
    const std::string host = m_lbsHost.empty() ? ParloSettings::instance().lbsHost() : m_lbsHost;
    // Judged on the text, never looked up: this runs on the host's thread, which the lookup of a
    // name would block. A name other than localhost counts as a balancer elsewhere.
    if (ACE_OS::strcasecmp(host.c_str(), "localhost") == 0)
        return true;
    in_addr address{};
    return ACE_OS::inet_pton(AF_INET, host.c_str(), &address) == 1 && loopbackAddress(ntohl(address.s_addr));
}

void CConnectMgr::AppendAccessServers(
    const std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>> &servers)
{
    std::string line = "acc host from lbs : num = " + std::to_string(servers.size()) + ", host = {";
    const bool lbsLoopback = lbsIsLoopback();
    // Used-up servers hold no place in the 64.
    m_accessList.erase(std::remove_if(m_accessList.begin(), m_accessList.end(),
                                      [](const AccessAddress &held) { return held.ports.empty(); }),
                       m_accessList.end());
    for (const auto &[ip, ports] : servers) {
        const std::string text = dotted(ip);
        // A load balancer elsewhere cannot send the login to a service on this machine.
        if (unusableAddress(ip) || (loopbackAddress(ip) && !lbsLoopback)) {
            ACE_ERROR((LM_ERROR, "acc host skipped : ip = %s\n", text.c_str()));
            continue;
        }
        // One entry an address, each port once: a relogin's reply lists again the servers still held.
        AccessAddress *entry = nullptr;
        for (AccessAddress &held : m_accessList) {
            if (held.ip == ip)
                entry = &held;
        }
        if (!entry) {
            // Bounded: the list is never cleared and relogins run without limit, so a long
            // session's (or an outsized reply's) new addresses must not grow it without end.
            if (m_accessList.size() >= MaxAccessServers) {
                ACE_ERROR((LM_ERROR, "acc host skipped, list full : ip = %s\n", text.c_str()));
                continue;
            }
            m_accessList.push_back({ip, {}});
            entry = &m_accessList.back();
        }
        // The line names the kept servers only; a skipped one has its own line.
        line += text + ":";
        for (std::int32_t port : ports)
            line += std::to_string(port) + ",";
        line += "|";
        for (std::int32_t value : ports) {
            // Nothing listens on port 0, and a value outside 16 bits is a broken reply rather than a
            // port to cut: cut, it would name another service of that server.
            if (value <= 0 || value > 0xFFFF) {
                ACE_ERROR((LM_ERROR, "acc host skipped : ip = %s, port = %d\n", text.c_str(), int(value)));
                continue;
            }
            const auto port = std::uint16_t(value);
            bool held = false;
            for (std::uint16_t p : entry->ports)
                held = held || p == port;
            if (!held)
                entry->ports.push_back(port);
        }
    }
    line += "}\n";
    ACE_DEBUG((LM_DEBUG, "%s", line.c_str()));
}

int CConnectMgr::ConnectNextAccess()
{
    ITalkSvcApi::IITalkSvc *svc = transactMgr()->svc();
    if (!m_specificHost.empty()) {
        if (m_specificPort == 0) {
            m_state = AccessExhausted;
            Fail();
            return -1;
        }
        ACE_DEBUG((LM_DEBUG, "try connect specific acc : ip = %s, port = %u\n", m_specificHost.c_str(),
                   unsigned(m_specificPort)));
        const std::uint16_t port = m_specificPort;
        m_specificPort = 0;
        m_ownClose = true;
        CloseConnection();
        m_ownClose = false;
        if (svc)
            svc->connectHost(port, m_specificHost.c_str(), 1);
        return 0;
    }
    while (!m_accessList.empty() && m_accessList.front().ports.empty())
        m_accessList.pop_front();
    if (m_accessList.empty()) {
        m_state = AccessExhausted;
        Fail();
        return -1;
    }
    AccessAddress &entry = m_accessList.front();
    m_currentIp = entry.ip;
    m_currentPort = entry.ports.front();
    entry.ports.pop_front();
    ACE_DEBUG((LM_DEBUG, "try connect acc : ip = %u, port = %u\n", m_currentIp, unsigned(m_currentPort)));
    m_ownClose = true;
    CloseConnection();
    m_ownClose = false;
    if (svc)
        svc->connect(m_currentPort, m_currentIp, 1);
    return 0;
}

int CConnectMgr::SendAccessRequest()
{
    m_state = AccessRequestSent;
    ClientPacketLogin::ConnectAcc_C2S message;
    message.set_client_type(1);
    std::string version;
    wstringToUtf8(m_clientVersion, version);
    message.set_client_ver(version);
    message.set_client_flag(clientFlag());
    message.set_client_os_flag(osFlag());
    return SendMessage(CmdId::ConnectAcc, message);
}

int CConnectMgr::SendLoginRequest()
{
    m_state = LoginSent;
    ClientPacketLogin::Login_C2S message;
    message.set_account_type(0);
    std::string account;
    wstringToUtf8(m_currentLogin.params.account, account);
    message.set_account(account);
    message.set_default_status(m_currentLogin.params.default_status);
    return SendMessage(CmdId::Login, message);
}

// ---- first stages: parse only ----

int CConnectMgr::OnLbsReply(TPacketRecord *record, CSvcDataBase **out)
{
    auto result = std::make_unique<LbsReplyRecord>();
    ClientLbsAccPacket::ConnetLbs_S2C message;
    result->parsed = ReceiveMessage(record, message) == 0;
    // The reply's code is not read: its servers are tried whatever it says.
    if (result->parsed) {
        for (const auto &info : message.server_info())
            result->servers.push_back({std::uint32_t(info.ip()), {info.port().begin(), info.port().end()}});
    }
    *out = result.release();
    return 0;
}

int CConnectMgr::OnAccessReply(TPacketRecord *record, CSvcDataBase **out)
{
    auto result = std::make_unique<AccessReplyRecord>();
    ClientPacketLogin::ConnectAcc_S2C message;
    // No field is read: any readable reply lets the login follow.
    result->parsed = ReceiveMessage(record, message) == 0;
    *out = result.release();
    return 0;
}

int CConnectMgr::OnLoginReply(TPacketRecord *record, CSvcDataBase **out)
{
    auto result = std::make_unique<LoginReplyRecord>();
    ClientPacketLogin::Login_S2C message;
    result->parsed = ReceiveMessage(record, message) == 0;
    if (result->parsed) {
        Login_S2C &reply = result->reply;
        reply.rsp_code = message.rsp_code();
        reply.uid = std::uint64_t(message.uid());
        utf8ToWstring(message.usr_name(), reply.usr_name);
        reply.server_time = std::uint64_t(message.server_time());
        reply.last_login_time = std::uint64_t(message.last_login_time());
        reply.user_right = std::uint64_t(message.user_right());
        reply.default_status = std::uint8_t(message.default_status());
    }
    *out = result.release();
    return 0;
}

int CConnectMgr::OnForceLogoutNotify(TPacketRecord *record, CSvcDataBase **out)
{
    ClientPacketLogin::ForceLogout_S2C message;
    if (ReceiveMessage(record, message) != 0)
        return -1;
    auto *result = new ForceLogout_S2C;
    result->seq = record->header.seq;
    result->rsp_code = message.rsp_code();
    result->reason = message.reason();
    *out = result;
    return 0;
}

int CConnectMgr::OnOnlineNumReply(TPacketRecord *record, CSvcDataBase **out)
{
    ClientPacketLogin::GetOnlineNum_S2C message;
    if (ReceiveMessage(record, message) != 0)
        return -1;
    auto *result = new GetOnlineUserNum_S2C;
    result->seq = record->header.seq;
    result->uid = std::uint32_t(message.uid());
    result->jid = std::uint32_t(message.jid());
    result->time_now = std::uint32_t(std::uint64_t(message.time_now()));
    *out = result;
    return 0;
}

// ---- UI stages: the state machine ----

int CConnectMgr::HandleLbsReply(CSvcDataBase *record)
{
    auto *reply = static_cast<LbsReplyRecord *>(record);
    m_state = LbsReplied;
    CloseConnection();
    m_state = AccessConnecting;
    if (!reply->parsed)
        return -1; // the login timer ends the cycle
    AppendAccessServers(reply->servers);
    ConnectNextAccess();
    return 0;
}

int CConnectMgr::HandleAccessReply(CSvcDataBase *record)
{
    // A probe's socket state is posted under this command without a record: not an access reply.
    if (!record)
        return 0;
    m_state = AccessReplied;
    if (!static_cast<AccessReplyRecord *>(record)->parsed)
        return -1;
    for (IRoutineTask *task : transactMgr()->routineTasks()) {
        if (task)
            task->OnAccConnected();
    }
    SendLoginRequest();
    return 0;
}

int CConnectMgr::DeliverLogin(CSvcDataBase *record)
{
    auto *reply = static_cast<LoginReplyRecord *>(record);
    if (!reply) {
        ReportLogin(); // a failed cycle
        return 0;
    }
    CTransactMgr *mgr = transactMgr();
    // A login answer, readable or not, ends the cycle's wait: the line stays open, status 255
    // (from the cycle's start), and a later loss starts a relogin.
    m_state = LoggedIn;
    mgr->StopLoginTimer();
    m_reloginArmed = 1;
    mgr->StopReloginTimer();
    if (!reply->parsed)
        return -1;
    // Set here, not on the parsing thread: every decision and send runs on this thread, and the acknowledgement carries it.
    mgr->uid = reply->reply.uid;
    m_currentLogin.reply = reply->reply;
    if (reply->reply.rsp_code == 0) {
        m_status = m_currentLogin.params.default_status;
    } else {
        m_state = Idle;
        CloseConnection();
    }
    for (IRoutineTask *task : mgr->routineTasks()) {
        if (task)
            task->OnLoggedIn();
    }
    for (IRoutineTask *task : mgr->routineTasks()) {
        if (task)
            task->OnLoginFinished();
    }
    ClientPacketLogin::LoginComplete_C2S complete;
    complete.set_uid(std::int64_t(reply->reply.uid));
    SendMessage(CmdId::LoginComplete, complete);
    // The result reaches the sinks last: what they send on it (the class entry) follows the
    // login acknowledgement on the wire.
    ReportLogin();
    return 0;
}

void CConnectMgr::ReportLogin()
{
    m_currentLogin.status = m_status;
    m_currentLogin.state = m_state;
    forEachSink([this](IConnectSink *sink) { sink->OnLogin(&m_currentLogin); });
    forEachSink([this](IConnectSink *sink) { sink->OnStatus(m_status); });
}

int CConnectMgr::DeliverForceLogout(CSvcDataBase *record)
{
    auto *notice = static_cast<ForceLogout_S2C *>(record);
    m_reloginArmed = 0;
    CloseConnection();
    m_status = 255;
    m_state = Idle;
    forEachSink([notice](IConnectSink *sink) { sink->OnForceLogout(notice); });
    return 0;
}

int CConnectMgr::DeliverOnlineNum(CSvcDataBase *record)
{
    auto *reply = static_cast<GetOnlineUserNum_S2C *>(record);
    forEachSink([reply](IConnectSink *sink) { sink->OnOnlineNum(reply); });
    return 0;
}

void CConnectMgr::ReportFailure()
{
    m_status = 255;
    transactMgr()->StopLoginTimer();
    if (m_reloginArmed == 0)
        transactMgr()->PostNotify(CmdId::Login, nullptr);
}

void CConnectMgr::ArmRelogin()
{
    if (m_reloginArmed == 1)
        transactMgr()->StartReloginTimer();
}

void CConnectMgr::Fail()
{
    ReportFailure();
    ArmRelogin();
}

int CConnectMgr::OnSocketEvent(int event)
{
    switch (event) {
    case ITalkSvcApi::StateFailed:
        if (m_state == LbsConnecting)
            ConnectNextLbs();
        else if (m_state == AccessConnecting)
            ConnectNextAccess();
        break;
    case ITalkSvcApi::StateConnected:
        if (m_state == LbsConnecting) {
            m_state = LbsConnected;
            SendLbsRequest();
        } else if (m_state == AccessConnecting) {
            m_state = AccessConnected;
            SendAccessRequest();
        }
        break;
    case ITalkSvcApi::StateLost: {
        // Raised on the manager's thread, not the one that saw the loss: the transaction manager
        // posts other threads' socket states here, since this state has no lock.
        SocketErrorState error;
        forEachSink([&error](IConnectSink *sink) { sink->OnSocketError(&error); });
        if (m_state == LoggedIn) {
            m_status = 255;
            ArmRelogin();
        } else {
            Fail();
        }
        break;
    }
    case ITalkSvcApi::StateClosed:
        if (m_ownClose)
            break;
        if (m_state == LoggedIn)
            m_status = 255;
        else if (m_state != LbsReplied)
            transactMgr()->StopLoginTimer();
        break;
    default:
        break;
    }
    return 0;
}

int CConnectMgr::OnLoginTimer()
{
    ACE_DEBUG((LM_DEBUG, "OnLoginTimer()\n"));
    if (m_state == LoggedIn)
        return 0;
    CloseConnection();
    m_state = LoginTimedOut;
    Fail();
    return 0;
}

int CConnectMgr::OnAutoReloginTimer()
{
    if (m_reloginArmed == 0)
        return 0;
    ACE_DEBUG((LM_DEBUG, "OnAutoReloginTimer(), try restart connect lbs\n"));
    RestartLbs();
    transactMgr()->StartLoginTimer();
    return 0;
}

} // namespace parlo
