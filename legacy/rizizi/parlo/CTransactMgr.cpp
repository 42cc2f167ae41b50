#include "CTransactMgr.h"

#include "CClassMgr.h"
#include "CConnectMgr.h"
#include "CNetUtilMgr.h"
#include "CVirovovuMgr.h"
#include "ParloSettings.h"
#include "CSvcDataBase.h"
#include "IRoutineTask.h"
#include "TPacketRecord.h"

#include <ace/Log_Msg.h>

#include <algorithm>

namespace parlo {

namespace {

// Deliveries (results, socket states, timers) running on the owner thread. A host may destroy
// its last room inside a callback of one: the manager released then is only retired, and
// destroyed once the outermost delivery has returned, so no walk goes on in freed managers.
int g_deliveries = 0;
std::vector<CTransactMgr *> g_retired;

struct DeliveryScope
{
    DeliveryScope() { ++g_deliveries; }
    ~DeliveryScope()
    {
        if (--g_deliveries > 0)
            return;
        const std::vector<CTransactMgr *> retired = std::move(g_retired);
        g_retired.clear();
        for (CTransactMgr *mgr : retired) {
            mgr->Uninit();
            delete mgr;
        }
    }
};

} // namespace

namespace {

constexpr std::size_t GroupCapacity = 256;

template <typename T>
void addPlace(std::vector<T *> &places, T *item)
{
    if (std::find(places.begin(), places.end(), item) != places.end())
        return;
    const auto empty = std::find(places.begin(), places.end(), nullptr);
    if (empty != places.end())
        *empty = item;
    else
        places.push_back(item);
}

template <typename T>
void removePlace(std::vector<T *> &places, T *item)
{
    const auto it = std::find(places.begin(), places.end(), item);
    if (it != places.end())
        *it = nullptr;
}

} // namespace

CTransactMgr::CTransactMgr() = default;

CTransactMgr::~CTransactMgr()
{
    Uninit();
}

template <typename T>
void CTransactMgr::CreateTransact(std::unique_ptr<T> &place)
{
    if (place)
        return;
    auto manager = std::make_unique<T>();
    manager->SetTransactMgr(this);
    manager->RegisterHandlers();
    addPlace<CTransactBase>(m_transacts, manager.get());
    addPlace<IRoutineTask>(m_routineTasks, manager.get());
    place = std::move(manager);
}

template <typename T>
void CTransactMgr::DestroyTransact(std::unique_ptr<T> &place)
{
    if (!place)
        return;
    removePlace<CTransactBase>(m_transacts, place.get());
    removePlace<IRoutineTask>(m_routineTasks, place.get());
    place->ReleaseHandlers();
    place.reset();
}

int CTransactMgr::Init()
{
    if (m_svc)
        return 0; // running already: a second window and service would orphan the first ones
    RECT rect{0, 0, 1, 1};
    if (Create(0, rect, nullptr, WS_OVERLAPPEDWINDOW) == 0)
        return -1;
    m_ownerThread = std::this_thread::get_id();
    CreateTransact(m_netUtil);
    CreateTransact(m_svcHost);
    CreateTransact(m_connect); // after the probe: its 0x60001 entry wins
    CreateTransact(m_class);
    CreateTransact(m_virovovu);
    m_svc = createTalkSvc();
    // The service comes to the callback as its first argument: the context needs only this object.
    m_svc->init(&CTransactMgr::OnSvcEvent, this);
    return 0;
}

int CTransactMgr::Uninit()
{
    if (m_svc) {
        // Stops the network threads when this is the last service: nothing posts after this.
        destroyTalkSvc(m_svc);
        m_svc = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        for (CSvcDataBase *record : m_posted)
            delete record;
        m_posted.clear();
    }
    DestroyTransact(m_netUtil);
    DestroyTransact(m_svcHost);
    DestroyTransact(m_connect);
    DestroyTransact(m_class);
    DestroyTransact(m_virovovu);
    return 0;
}

INetUtilMgr *CTransactMgr::GetNetUtilMgr()
{
    return m_netUtil.get();
}

ISvcHostMgr *CTransactMgr::GetSvcHostMgr()
{
    return m_svcHost.get();
}

IConnectMgr *CTransactMgr::GetConnectMgr()
{
    return m_connect.get();
}

IClassMgr *CTransactMgr::GetClassMgr()
{
    return m_class.get();
}

IVirovovuMgr *CTransactMgr::GetVirovovuMgr()
{
    return m_virovovu.get();
}

std::vector<CTransactMgr::CmdEntry> &CTransactMgr::GetCmdGroup(std::uint32_t cmdId)
{
    const std::uint32_t group = cmdId >> 16;
    if (group >= m_groups.size())
        m_groups.resize(group + 1);
    if (!m_groups[group])
        m_groups[group] = std::make_unique<std::vector<CmdEntry>>(GroupCapacity);
    return *m_groups[group];
}

int CTransactMgr::RegisterCmd(std::uint32_t cmdId, CTransactBase *owner, FirstStage firstStage, UiStage uiStage)
{
    std::vector<CmdEntry> &entries = GetCmdGroup(cmdId);
    const std::uint32_t index = cmdId & 0xFFFF;
    if (index >= entries.size())
        entries.resize(index + 32);
    entries[index] = {owner, firstStage, uiStage};
    return 0;
}

const CTransactMgr::CmdEntry *CTransactMgr::FindCmd(std::uint32_t cmdId) const
{
    const std::uint32_t group = cmdId >> 16;
    const std::uint32_t index = cmdId & 0xFFFF;
    if (group >= m_groups.size() || !m_groups[group] || index >= m_groups[group]->size())
        return nullptr;
    const CmdEntry &entry = (*m_groups[group])[index];
    return entry.transact ? &entry : nullptr;
}

std::size_t CTransactMgr::groupCapacity(std::uint32_t group) const
{
    return group < m_groups.size() && m_groups[group] ? m_groups[group]->size() : 0;
}

int CTransactMgr::OnSvcEvent(ITalkSvcApi::IITalkSvc *, int type, void *data, int, void *context)
{
    auto *self = static_cast<CTransactMgr *>(context);
    if (type == ITalkSvcApi::EventPacket) {
        self->OnPacket(static_cast<TPacketRecord *>(data));
    } else if (type == ITalkSvcApi::EventState) {
        const int state = *static_cast<int *>(data);
        if (self->m_probeMode.load()) {
            if (self->m_netUtil)
                self->m_netUtil->OnProbeState(std::uint32_t(state));
        } else if (std::this_thread::get_id() == self->m_ownerThread) {
            // Raised inside this thread's own call (a close, a connect failing at once): now.
            if (self->m_connect) {
                const DeliveryScope delivery;
                self->m_connect->OnSocketEvent(state);
            }
        } else {
            // Carried to the owner thread: the connection manager's state has no lock, and that
            // thread changes it too (host calls, UI stages, timers).
            self->PostMessage(WM_SOCKET_STATE, WPARAM(state), 0);
        }
    }
    return 0;
}

int CTransactMgr::OnPacket(TPacketRecord *record)
{
    if (!record)
        return -1;
    const std::uint32_t cmdId = record->header.cmd_id;
    const CmdEntry *entry = FindCmd(cmdId);
    if (!entry) {
        ACE_DEBUG((LM_DEBUG, "orphan cmd_id = %x\n", cmdId));
        return -1;
    }
    CSvcDataBase *out = nullptr;
    (entry->transact->*entry->firstStage)(record, &out);
    if (out)
        PostNotify(cmdId, out);
    return 0;
}

int CTransactMgr::PostNotify(std::uint32_t cmdId, CSvcDataBase *record)
{
    if (record) {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_posted.insert(record);
    }
    if (PostMessage(WM_NOTIFY_RESULT, WPARAM(cmdId), LPARAM(record)))
        return 0;
    if (record && takePosted(record))
        delete record;
    return -1;
}

bool CTransactMgr::takePosted(CSvcDataBase *record)
{
    std::lock_guard<std::mutex> lock(m_postedMutex);
    return m_posted.erase(record) == 1;
}

LRESULT CTransactMgr::OnNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL &)
{
    const auto cmdId = std::uint32_t(wParam);
    auto *record = reinterpret_cast<CSvcDataBase *>(lParam);
    // Only records this object posted and still owns: anything else is not dereferenced.
    if (record && !takePosted(record))
        return -1;
    const CmdEntry *entry = FindCmd(cmdId);
    if (!entry) {
        ACE_DEBUG((LM_DEBUG, "orphan cmd_id = %x\n", cmdId));
        delete record;
        return -1;
    }
    {
        const DeliveryScope delivery;
        (entry->transact->*entry->uiStage)(record);
    }
    // This object may be gone now: only the record is touched.
    delete record;
    return 1;
}

LRESULT CTransactMgr::OnSocketState(UINT, WPARAM wParam, LPARAM, BOOL &)
{
    if (m_connect && !m_probeMode.load()) {
        const DeliveryScope delivery;
        m_connect->OnSocketEvent(int(wParam));
    }
    return 0;
}

LRESULT CTransactMgr::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL &)
{
    const DeliveryScope delivery;
    if (wParam == LoginTimer) {
        KillTimer(LoginTimer);
        if (m_connect)
            m_connect->OnLoginTimer();
    } else if (wParam == ReloginTimer) {
        KillTimer(ReloginTimer);
        if (m_connect)
            m_connect->OnAutoReloginTimer();
    }
    return 0;
}

// The protocol's 120 s and 60 s are the defaults of settings: a deployment against a nearby service
// (or a test of a relogin) may shorten them without a build.
int CTransactMgr::StartLoginTimer()
{
    KillTimer(LoginTimer);
    SetTimer(LoginTimer, UINT(ParloSettings::instance().loginTimeoutMs()));
    return 0;
}

int CTransactMgr::StopLoginTimer()
{
    KillTimer(LoginTimer);
    return 0;
}

int CTransactMgr::StartReloginTimer()
{
    KillTimer(ReloginTimer);
    SetTimer(ReloginTimer, UINT(ParloSettings::instance().reloginDelayMs()));
    return 0;
}

int CTransactMgr::StopReloginTimer()
{
    KillTimer(ReloginTimer);
    return 0;
}

int CTransactMgr::SendPacket(TPacketRecord &record, std::uint32_t seq, std::uint32_t tagLow, std::uint32_t tagHigh)
{
    record.header.seq = seq;
    record.header.uid = uid.load();
    record.header.tag = std::uint64_t(tagHigh) << 32 | tagLow;
    record.header.const1 = 1;
    record.header.const2 = 2;
    if (m_svc)
        m_svc->send(&record);
    return 0;
}

namespace {

ITansactMgr *g_transactMgr = nullptr;

} // namespace

int InitTransactMgr()
{
    if (!g_transactMgr) {
        auto *mgr = new CTransactMgr;
        mgr->Init(); // kept even when it failed: its accessors then give null
        g_transactMgr = mgr;
    }
    return 0;
}

int ReleaseTransactMgr()
{
    if (!g_transactMgr)
        return 0;
    auto *mgr = dynamic_cast<CTransactMgr *>(g_transactMgr);
    if (!mgr)
        return -1;
    g_transactMgr = nullptr;
    if (g_deliveries > 0) {
        g_retired.push_back(mgr);
        return 0;
    }
    mgr->Uninit();
    delete mgr;
    return 0;
}

ITansactMgr *TransactMgr()
{
    InitTransactMgr();
    return g_transactMgr;
}

IConnectMgr *TransactConnectMgr()
{
    return TransactMgr()->GetConnectMgr();
}

IClassMgr *TransactClassMgr()
{
    return TransactMgr()->GetClassMgr();
}

IVirovovuMgr *TransactVirovovuMgr()
{
    return TransactMgr()->GetVirovovuMgr();
}

INetUtilMgr *TransactNetUtilMgr()
{
    return TransactMgr()->GetNetUtilMgr();
}

ISvcHostMgr *TransactSvcHostMgr()
{
    return TransactMgr()->GetSvcHostMgr();
}

} // namespace parlo
