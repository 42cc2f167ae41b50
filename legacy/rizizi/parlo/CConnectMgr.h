/*
 * Drives the connection cycle as a state machine and hands its results to sinks as records.
 * RegisterHandlers has to run before replies arrive, as it ties each command to a parsing stage
 * and a UI stage. Login starts a cycle through RestartLbs; from there OnSocketEvent, the UI stages
 * and the two timers move m_state on. A cycle that cannot go on ends in Fail, where m_reloginArmed
 * decides between a failed login reported to the sinks and another try by timer.
 */
#pragma once
// Takes the library from "not connected" to "logged in" and keeps it there: load balancer, access
// servers in turn, login, and a new cycle after a loss. Every decision runs on the transaction
// manager's thread: first stages only parse into records, socket states are posted there too.
#include "CSvcDataBase.h"
#include "CTransactBase.h"
#include "IRoutineTask.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace parlo {

// OnSocketEvent acts on a connected or failed socket only in LbsConnecting and AccessConnecting,
// so such an event arriving late in another state moves nothing.
enum ConnectState : std::int32_t {
    Idle = 0,
    LbsConnecting = 1,
    LbsConnected = 2,
    LbsExhausted = 3,
    LbsRequestSent = 4,
    // Held while HandleLbsReply closes the balancer's connection: a close seen in this state
    // leaves the login timer running, so the access stage stays under the same time limit.
    LbsReplied = 5,
    AccessConnecting = 7,
    AccessConnected = 8,
    AccessExhausted = 9,
    AccessRequestSent = 10,
    AccessReplied = 11,
    LoginSent = 13,
    // Also entered when the login answer cannot be parsed; an answer with a nonzero rsp_code falls
    // back to Idle.
    LoggedIn = 14,
    LoginTimedOut = 16,
};

struct CLoginInfo : CSvcDataBase
{
    std::int32_t reserved1 = 0;
    std::int32_t default_status = 255; // 255: unset, sent as 0
    std::int32_t reserved2 = 0;
    std::u16string account;
    std::u16string reserved3;
    std::u16string reserved4;
};

struct Login_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
    std::uint8_t default_status = 0;
    std::uint64_t uid = 0;
    std::u16string usr_name;
    std::uint64_t server_time = 0;
    std::uint64_t last_login_time = 0;
    std::uint64_t user_right = 0;
};

struct CLoginInfoEx : CSvcDataBase
{
    std::int32_t status = 255;
    std::int32_t state = Idle;
    CLoginInfo params;
    // A failed cycle leaves the last parsed answer here, so sinks must judge the result by status
    // and not by this field.
    Login_S2C reply;
};

struct ForceLogout_S2C : CSvcDataBase
{
    std::int32_t rsp_code = 0;
    std::int32_t reason = 0;
};

struct GetOnlineUserNum_S2C : CSvcDataBase
{
    std::uint32_t uid = 0;
    std::uint32_t jid = 0;
    // The low 32 bits of the message's 64-bit value: 4294967297 arrives as 1.
    std::uint32_t time_now = 0;
};

struct SocketErrorState : CSvcDataBase
{
    std::int32_t error_code = 3;
};

// Return values are ignored. OnLogin receives the manager's own m_currentLogin, which later logins
// overwrite, so a sink copies what it wants to keep.
class IConnectSink
{
public:
    virtual ~IConnectSink() = default;
    virtual int OnReserved1(void *) { return 0; }
    virtual int OnReserved2(void *) { return 0; }
    virtual int OnReserved3(void *) { return 0; }
    virtual int OnReserved4(void *) { return 0; }
    virtual int OnReserved5() { return 0; }
    virtual int OnLogin(CLoginInfoEx *) { return 0; }
    virtual int OnLogout() { return 0; }
    // Called from ReportLogin once the sinks have had OnLogin. A connection lost while logged in
    // sets the status to 255 without this call.
    virtual int OnStatus(std::int32_t) { return 0; }
    virtual int OnForceLogout(ForceLogout_S2C *) { return 0; }
    virtual int OnOnlineNum(GetOnlineUserNum_S2C *) { return 0; }
    virtual int OnSocketError(SocketErrorState *) { return 0; }
};

class IConnectMgr
{
public:
    virtual ~IConnectMgr() = default;
    virtual int AddSink(IConnectSink *sink) = 0;
    virtual int RemoveSink(IConnectSink *sink) = 0;
    virtual int SetLbsHost(const char16_t *host) = 0;
    virtual int SetSpecificAccess(std::uint16_t port, const char16_t *host) = 0;
    virtual int ClearSpecificAccess() = 0;
    virtual int SetClientVersion(const char16_t *text) = 0;
    virtual int Reserved1(void *) = 0;
    virtual int Reserved2(void *) = 0;
    virtual int Login(CLoginInfo *params) = 0;
    virtual int Logout() = 0;
    virtual int GetOnlineNum(CSvcDataBase *request) = 0;
};

class CConnectMgr : public CTransactBase, public IRoutineTask, public IConnectMgr
{
public:
    // Access servers kept at most, each address once.
    static constexpr std::size_t MaxAccessServers = 64;

    CConnectMgr();

    int AddSink(IConnectSink *sink) override { return addSinkPlace(sink); }
    int RemoveSink(IConnectSink *sink) override { return removeSinkPlace(sink); }
    int SetLbsHost(const char16_t *host) override;
    int SetSpecificAccess(std::uint16_t port, const char16_t *host) override;
    int ClearSpecificAccess() override;
    int SetClientVersion(const char16_t *text) override;
    int Reserved1(void *) override { return 0; }
    int Reserved2(void *) override { return 0; }
    int Login(CLoginInfo *params) override;
    int Logout() override;
    int GetOnlineNum(CSvcDataBase *request) override;

    int RegisterHandlers() override;

    // On the transaction manager's thread.
    int OnSocketEvent(int event);
    int OnLoginTimer();
    int OnAutoReloginTimer();

    std::int32_t state() const { return m_state; }
    std::int32_t status() const { return m_status; }
    // May count a server whose last port was just taken, since the emptied entry stays until the
    // next connect or append drops it.
    std::size_t accessServerCount() const { return m_accessList.size(); }

private:
    struct LbsAddress
    {
        std::string host;
        std::deque<std::uint16_t> ports;
    };
    struct AccessAddress
    {
        // Host byte order: 0x7F000001 is 127.0.0.1.
        std::uint32_t ip = 0;
        std::deque<std::uint16_t> ports;
    };

    // First stages (parsing thread): records only.
    int OnLbsReply(TPacketRecord *record, CSvcDataBase **out);
    int OnAccessReply(TPacketRecord *record, CSvcDataBase **out);
    int OnLoginReply(TPacketRecord *record, CSvcDataBase **out);
    // Unlike the three stages above, which pass on a record with parsed = false, this one and the
    // next return -1 and leave out untouched on an unreadable message.
    int OnForceLogoutNotify(TPacketRecord *record, CSvcDataBase **out);
    int OnOnlineNumReply(TPacketRecord *record, CSvcDataBase **out);
    // UI stages.
    int HandleLbsReply(CSvcDataBase *record);
    int HandleAccessReply(CSvcDataBase *record);
    int DeliverLogin(CSvcDataBase *record);
    int DeliverForceLogout(CSvcDataBase *record);
    int DeliverOnlineNum(CSvcDataBase *record);

    void RestartLbs();
    // Takes one port per call. With ports 8000 and 443, the first call tries 8000, a failure
    // brings 443, and the next failure finds the list empty and ends in LbsExhausted.
    int ConnectNextLbs();
    int SendLbsRequest();
    int ConnectNextAccess();
    int SendAccessRequest();
    int SendLoginRequest();
    void ReportLogin();
    // The failure is posted as a Login command without a record, which DeliverLogin takes as a
    // failed cycle.
    void ReportFailure();
    void ArmRelogin();
    void Fail();
    void CloseConnection();
    void AppendAccessServers(const std::vector<std::pair<std::uint32_t, std::vector<std::int32_t>>> &servers);
    bool lbsIsLoopback() const;

    template <typename F>
    void forEachSink(F f) const
    {
        walkSinks<IConnectSink>(f);
    }

    // Zeroed as ConnectNextAccess takes it, so each SetSpecificAccess allows one attempt; with the
    // host still set, the next call ends in AccessExhausted.
    std::uint16_t m_specificPort = 0;
    std::uint16_t m_currentPort = 0;
    std::uint32_t m_currentIp = 0;
    // Set to 1 by a login answer and to 0 by Login, Logout and a forced logout.
    std::int32_t m_reloginArmed = 0;
    std::int32_t m_status = 255;
    std::int32_t m_state = Idle;
    CLoginInfoEx m_currentLogin;
    std::string m_lbsHost;
    std::deque<LbsAddress> m_lbsList;
    std::string m_specificHost;
    std::u16string m_clientVersion;
    // Ports are used up from the front and new servers join at the back, so those left from an
    // earlier reply are tried first.
    std::deque<AccessAddress> m_accessList;
    // Set while this manager closes the connection itself: its state 4 is not a close to react to.
    bool m_ownClose = false;
};

} // namespace parlo
