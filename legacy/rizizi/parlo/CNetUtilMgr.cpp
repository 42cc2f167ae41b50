/*
 * Opens a trial connection through the transaction manager's service and passes the socket states
 * seen in probe mode to the owner thread as ConnectAcc notifications that carry no record.
 */
#include "CNetUtilMgr.h"

#include "CTransactMgr.h"
#include "CmdId.h"
#include "ITalkSvc.h"

namespace parlo {

int CNetUtilMgr::RegisterHandlers()
{
    transactMgr()->RegisterCmd(CmdId::ConnectAcc, this, static_cast<FirstStage>(&CNetUtilMgr::ignorePacket),
                               static_cast<UiStage>(&CNetUtilMgr::DeliverProbeState));
    return 0;
}

int CNetUtilMgr::StartProbe(std::uint16_t port, const char *host)
{
    m_state = 0;
    m_port = port;
    // A std::string cannot be built from a null pointer, so a null host becomes an empty one.
    m_host = host ? host : "";
    // Set before connecting: a connect that fails at once raises its state inside the call, and
    // this mode decides who gets it.
    transactMgr()->setProbeMode(true);
    if (ITalkSvcApi::IITalkSvc *svc = transactMgr()->svc())
        svc->connectHost(port, m_host.c_str(), 1);
    return 0;
}

int CNetUtilMgr::StopProbe()
{
    if (transactMgr()->probeMode()) {
        if (ITalkSvcApi::IITalkSvc *svc = transactMgr()->svc())
            svc->close();
    }
    return 0;
}

int CNetUtilMgr::OnProbeState(std::uint32_t state)
{
    m_state = state;
    transactMgr()->PostNotify(CmdId::ConnectAcc, nullptr);
    return 0;
}

int CNetUtilMgr::ignorePacket(TPacketRecord *, CSvcDataBase **)
{
    return 0;
}

int CNetUtilMgr::DeliverProbeState(CSvcDataBase *)
{
    walkSinks<INetUtilSink>([this](INetUtilSink *sink) { sink->OnProbeResult(m_state, m_port, m_host.c_str()); });
    return 0;
}

} // namespace parlo
