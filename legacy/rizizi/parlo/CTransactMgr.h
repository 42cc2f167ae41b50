#pragma once
// Joins the network service to the protocol managers: routes every received frame by command id
// to its manager's first stage (on the parsing thread) and, by private message 3038 to a hidden
// window, to its UI stage on the thread that created this object; runs the login timers there.
// A 3038 record is taken only from this process (the window layer's rule for private messages).
#include "CTransactBase.h"
#include "ITalkSvc.h"

#include "atl/AtlWin.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace parlo {

class CNetUtilMgr;
class CSvcHostMgr;
class CConnectMgr;
class CClassMgr;
class CVirovovuMgr;
class INetUtilMgr;
class ISvcHostMgr;
class IConnectMgr;
class IClassMgr;
class IVirovovuMgr;
class IRoutineTask;

class ITansactMgr
{
public:
    virtual ~ITansactMgr() = default;
    virtual INetUtilMgr *GetNetUtilMgr() = 0;
    virtual ISvcHostMgr *GetSvcHostMgr() = 0;
    virtual IConnectMgr *GetConnectMgr() = 0;
    virtual IClassMgr *GetClassMgr() = 0;
    virtual IVirovovuMgr *GetVirovovuMgr() = 0;
};

class CTransactMgr : public CWindowImpl<CTransactMgr>, public ITansactMgr
{
public:
    static constexpr UINT WM_NOTIFY_RESULT = 3038;
    // A socket state seen on a network thread, carried to this object's thread.
    static constexpr UINT WM_SOCKET_STATE = 3039;
    static constexpr UINT_PTR LoginTimer = 1006;
    static constexpr UINT_PTR ReloginTimer = 1007;

    CTransactMgr();
    ~CTransactMgr() override;

    // On the thread that is to receive results. -1 when the hidden window cannot be made: then
    // no manager, no service, no event.
    int Init();
    int Uninit();

    INetUtilMgr *GetNetUtilMgr() override;
    ISvcHostMgr *GetSvcHostMgr() override;
    IConnectMgr *GetConnectMgr() override;
    IClassMgr *GetClassMgr() override;
    IVirovovuMgr *GetVirovovuMgr() override;

    int RegisterCmd(std::uint32_t cmdId, CTransactBase *owner, FirstStage firstStage, UiStage uiStage);
    // Posts 3038 with the record (which may be null) to the window. A record whose post fails is
    // deleted (-1).
    int PostNotify(std::uint32_t cmdId, CSvcDataBase *record);
    int StartLoginTimer();
    int StopLoginTimer();
    int StartReloginTimer();
    int StopReloginTimer();

    // The header words of every outgoing frame, then the service's send.
    int SendPacket(TPacketRecord &record, std::uint32_t seq, std::uint32_t tagLow, std::uint32_t tagHigh);

    ITalkSvcApi::IITalkSvc *svc() const { return m_svc; }
    // The logged-in user's id, written into every frame; used on the UI thread.
    std::atomic<std::uint64_t> uid{0};
    const std::vector<IRoutineTask *> &routineTasks() const { return m_routineTasks; }
    bool probeMode() const { return m_probeMode.load(); }
    void setProbeMode(bool on) { m_probeMode = on; }

    // Service thread: a received frame through its first stage. -1 for an orphan.
    int OnPacket(TPacketRecord *record);

    struct CmdEntry
    {
        CTransactBase *transact = nullptr;
        FirstStage firstStage = nullptr;
        UiStage uiStage = nullptr;
    };
    const CmdEntry *FindCmd(std::uint32_t cmdId) const;
    std::size_t groupCount() const { return m_groups.size(); }
    std::size_t groupCapacity(std::uint32_t group) const;

    BEGIN_MSG_MAP(CTransactMgr)
        MESSAGE_HANDLER(WM_NOTIFY_RESULT, OnNotify)
        MESSAGE_HANDLER(WM_SOCKET_STATE, OnSocketState)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

private:
    static int OnSvcEvent(ITalkSvcApi::IITalkSvc *service, int type, void *data, int size, void *context);
    LRESULT OnNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL &handled);
    LRESULT OnSocketState(UINT, WPARAM wParam, LPARAM, BOOL &handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL &handled);
    std::vector<CmdEntry> &GetCmdGroup(std::uint32_t cmdId);
    template <typename T>
    void CreateTransact(std::unique_ptr<T> &place);
    template <typename T>
    void DestroyTransact(std::unique_ptr<T> &place);
    bool takePosted(CSvcDataBase *record);

    std::atomic<bool> m_probeMode{false};
    ITalkSvcApi::IITalkSvc *m_svc = nullptr;
    std::vector<std::unique_ptr<std::vector<CmdEntry>>> m_groups;
    std::vector<CTransactBase *> m_transacts;
    std::vector<IRoutineTask *> m_routineTasks;
    std::unique_ptr<CNetUtilMgr> m_netUtil;
    std::unique_ptr<CSvcHostMgr> m_svcHost;
    std::unique_ptr<CConnectMgr> m_connect;
    std::unique_ptr<CClassMgr> m_class;
    std::unique_ptr<CVirovovuMgr> m_virovovu;
    std::thread::id m_ownerThread;

    // Records posted and not yet delivered: deleted if the window goes first.
    std::mutex m_postedMutex;
    std::unordered_set<CSvcDataBase *> m_posted;
};

// The one transaction manager of the process.
int InitTransactMgr();
int ReleaseTransactMgr();
ITansactMgr *TransactMgr();
IConnectMgr *TransactConnectMgr();
IClassMgr *TransactClassMgr();
IVirovovuMgr *TransactVirovovuMgr();
INetUtilMgr *TransactNetUtilMgr();
ISvcHostMgr *TransactSvcHostMgr();

} // namespace parlo
