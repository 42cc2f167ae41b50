/*
 * Holds at most one peer connection and reports its states and packets to the callback given to
 * init. connect starts the attempt without waiting and hands the peer to the input thread; send
 * and sendFile work only once onState has stored StateConnected. The service keeps its own
 * reference on the peer from connect until close or a failed start.
 */
#include "CITalkSvc.h"

#include "TInputTask.h"
#include "TMainApp.h"
#include "TPacketRecord.h"
#include "TPeerSvc.h"

#include <ace/INET_Addr.h>
#include <ace/Log_Msg.h>
#include <ace/SOCK_Connector.h>

#include <cerrno>

namespace parlo {

CITalkSvc::CITalkSvc() = default;

CITalkSvc::~CITalkSvc()
{
    // With a peer still held this raises StateClosed, so the callback's context must outlive the
    // service.
    close();
}

int CITalkSvc::init(ITalkSvcApi::TalkEventCallback callback, void *context)
{
    m_callback = callback;
    m_context = context;
    return 0;
}

void CITalkSvc::onState(int state)
{
    m_state = std::uint32_t(state);
    // The callback gets the address of this local copy and must read it before returning.
    int value = state;
    if (m_callback)
        m_callback(this, ITalkSvcApi::EventState, &value, 4, m_context);
}

void CITalkSvc::onPacket(TPacketRecord *record)
{
    if (m_callback)
        m_callback(this, ITalkSvcApi::EventPacket, record, 4, m_context);
    record->release();
}

int CITalkSvc::connect(std::uint16_t port, std::uint32_t address, int encode)
{
    m_state = 0;
    if (m_peer)
        close();
    // close leaves StateClosed in m_state through onState, so the new attempt resets it.
    m_state = 0;
    TMainApp &app = TMainApp::instance();
    // Any other flag means both numbers come in network byte order, the port as well as the address.
    ACE_INET_Addr remote(encode == 1 ? port : ACE_NTOHS(port), encode == 1 ? address : ACE_NTOHL(address));
    auto *peer = new TPeerSvc(this, &app.input(), &app.parse());
    peer->addRef(); // the owner's reference
    m_peer = peer;
    ACE_SOCK_Connector connector;
    // The zero timeout makes connect return at once; an attempt still under way shows as
    // EWOULDBLOCK or EINPROGRESS and is not a failure.
    const int result = connector.connect(peer->stream(), remote, &ACE_Time_Value::zero);
    const int error = errno;
    if (result != 0 && error != EWOULDBLOCK && error != EINPROGRESS) {
        // Cleared before onState, because the callback may start the next attempt from inside it
        // and must not find the dead peer.
        m_peer = nullptr;
        peer->clearOwner();
        peer->closeNow();
        peer->release();
        onState(ITalkSvcApi::StateFailed);
        // %p prints the text of errno, which the close and the owner's state handling may change.
        errno = error;
        ACE_ERROR((LM_ERROR, "connect error : errno = %d, ip = %u, %p\n", error, address, "errmsg"));
        return -1;
    }
    // This second reference travels with the posted notification and is taken back below if the
    // post fails.
    peer->addRef();
    const int kind = result == 0 ? TInputTask::NotifyConnected : TInputTask::NotifyConnecting;
    if (app.input().post(kind, peer, true) != 0) {
        // No input thread runs: nothing would ever complete the attempt, so it fails at once.
        peer->release();
        m_peer = nullptr;
        peer->clearOwner();
        peer->closeNow();
        peer->release();
        onState(ITalkSvcApi::StateFailed);
        return -1;
    }
    return 0;
}

int CITalkSvc::connectHost(std::uint16_t port, const char *host, int encode)
{
    (void)encode;
    ACE_INET_Addr remote;
    if (!host || remote.set(port, host, 1, AF_INET) != 0) {
        // As a connect that fails at once: the old connection goes first.
        const int error = errno;
        m_state = 0;
        if (m_peer)
            close();
        onState(ITalkSvcApi::StateFailed);
        errno = error;
        ACE_ERROR((LM_ERROR, "connect error : errno = %d, ip = %u, %p\n", error, 0u, "errmsg"));
        return -1;
    }
    // get_ip_address returns host byte order, and the port is in host order too, hence the fixed
    // 1.
    return connect(port, remote.get_ip_address(), 1);
}

int CITalkSvc::close()
{
    m_state = 0;
    TPeerSvc *peer = m_peer;
    if (!peer)
        return 0;
    // Detached before the callback runs, so a nested close finds no peer and raises no second
    // StateClosed.
    m_peer = nullptr;
    peer->clearOwner();
    peer->requestClose();
    peer->release();
    onState(ITalkSvcApi::StateClosed);
    return 0;
}

int CITalkSvc::send(TPacketRecord *record)
{
    if (!m_peer || !record || m_state.load() != ITalkSvcApi::StateConnected)
        return -1;
    return m_peer->send(*record, true);
}

int CITalkSvc::sendFile(const char *path)
{
    if (!m_peer || !path || m_state.load() != ITalkSvcApi::StateConnected)
        return -1;
    // Keeps the peer alive while the pair waits in the queue, even if close runs first.
    m_peer->addRef();
    auto *pair = new FilePair{m_peer, path};
    if (TMainApp::instance().input().post(TInputTask::NotifyFile, pair, false) != 0) {
        m_peer->release();
        delete pair;
        return -1;
    }
    return 0;
}

} // namespace parlo
