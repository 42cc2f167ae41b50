#include "TPeerSvc.h"

#include "CITalkSvc.h"
#include "CmdId.h"
#include "ParloSettings.h"
#include "SPacketBodyBase.h"
#include "TInputTask.h"
#include "TPacketRecord.h"
#include "TParseTask.h"
#include "mbFactory.h"
#include "packetParser.h"
#include "parloHeader.h"

#include "client_packet_login.pb.h"

#include <ace/INET_Addr.h>
#include <ace/Log_Msg.h>
#include <ace/Message_Block.h>
#include <ace/Reactor.h>

#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <sys/socket.h>

namespace parlo {

namespace {

using TClientHeartBeat = TPacketBody<CmdId::ClientHeartBeat>;

} // namespace

TPeerSvc::TPeerSvc(CITalkSvc *owner, TInputTask *input, TParseTask *parse)
    : m_owner(owner), m_input(input), m_parse(parse)
{
    m_sendQueue.high_water_mark(SendQueueBytes);
    m_sendQueue.low_water_mark(SendQueueBytes);
    reactor(input->reactor());
}

TPeerSvc::~TPeerSvc()
{
    ACE_DEBUG((LM_DEBUG, "TPeerSvc::~TPeerSvc()\n"));
}

bool TPeerSvc::onLastRelease()
{
    freeChain();
    ACE_Message_Block *frame = nullptr;
    ACE_Time_Value now(ACE_Time_Value::zero);
    while (m_sendQueue.dequeue_head(frame, &now) >= 0 && frame)
        frame->release();
    for (QueuedFile &file : m_files)
        std::fclose(file.file);
    m_files.clear();
    m_stream.close();
    return true;
}

void TPeerSvc::clearOwner()
{
    std::lock_guard<std::recursive_mutex> lock(m_ownerLock);
    m_owner = nullptr;
}

void TPeerSvc::raiseState(int state)
{
    std::lock_guard<std::recursive_mutex> lock(m_ownerLock);
    if (m_owner)
        m_owner->onState(state);
}

int TPeerSvc::send(TPacketRecord &record, bool log)
{
    if (log)
        ACE_DEBUG((LM_DEBUG, "send cmd_id = %x\n", record.body ? record.body->cmd_id() : 0u));
    ACE_Message_Block *frame = nullptr;
    if (packetParser::instance().packPacket(record, frame) != 0 || !frame) {
        ACE_ERROR((LM_ERROR, "send packet fail, packet it fail, cmd_id = %x\n", record.header.cmd_id));
        mbFactory::Instance().FreeBlock(frame);
        return -1;
    }
    for (ACE_Message_Block *b = frame; b; b = b->cont())
        b->msg_type(ACE_Message_Block::MB_USER);
    auto *pair = new SendPair{this, frame};
    addRef();
    if (m_input->post(TInputTask::NotifySend, pair, false) != 0) {
        release();
        delete pair;
        frame->release();
        return -1;
    }
    return 0;
}

void TPeerSvc::requestClose()
{
    if (m_closing.exchange(true))
        return;
    addRef();
    if (m_input->post(TInputTask::NotifyClose, this, true) != 0)
        release();
}

// ---- frame assembly, parsing thread ----

void TPeerSvc::freeChain()
{
    while (m_chainHead) {
        ACE_Message_Block *next = m_chainHead->cont();
        m_chainHead->cont(nullptr);
        mbFactory::Instance().ReleaseInputBlock(m_chainHead);
        m_chainHead = next;
    }
    m_chainTail = nullptr;
    m_buffered = 0;
}

int TPeerSvc::onData(ACE_Message_Block *block)
{
    block->cont(nullptr);
    if (!m_chainHead) {
        m_chainHead = m_chainTail = block;
        m_buffered = 0;
    } else {
        m_chainTail->cont(block);
        m_chainTail = block;
    }
    m_buffered += block->length();
    while (m_buffered >= 6) {
        // The first six bytes of the current frame: magic and total length.
        std::size_t have = 0;
        for (ACE_Message_Block *b = m_chainHead; b && have < 6; b = b->cont()) {
            const std::size_t take = std::min<std::size_t>(6 - have, b->length());
            std::memcpy(m_prefix + have, b->rd_ptr(), take);
            have += take;
        }
        const std::uint32_t frameLen = readBigEndian32(m_prefix + 2);
        if (m_prefix[0] != 0x03 || m_prefix[1] != 0xD9 || frameLen > parloHeader::MaxFrame
            || frameLen < parloHeader::MinFrame) {
            ACE_DEBUG((LM_DEBUG, "error input packet, size = %u\n", frameLen));
            freeChain();
            requestClose();
            return -1;
        }
        if (m_buffered < frameLen)
            return 0;
        // A view of exactly this frame: duplicates share the received bytes.
        ACE_Message_Block *view = nullptr;
        ACE_Message_Block *viewTail = nullptr;
        std::size_t left = frameLen;
        for (ACE_Message_Block *b = m_chainHead; b && left; b = b->cont()) {
            ACE_Message_Block *d = b->duplicate();
            if (ACE_Message_Block *rest = d->cont()) {
                d->cont(nullptr);
                rest->release();
            }
            const std::size_t take = std::min(left, d->length());
            d->wr_ptr(d->rd_ptr() + take);
            left -= take;
            if (viewTail)
                viewTail->cont(d);
            else
                view = d;
            viewTail = d;
        }
        auto *record = new TPacketRecord(1);
        const int unpacked = packetParser::instance().unpack(*record, view);
        view->release();
        if (unpacked != 0) {
            ACE_ERROR((LM_ERROR, "unpacket fail, packet size = %u\n", frameLen));
            record->release();
        } else {
            std::lock_guard<std::recursive_mutex> lock(m_ownerLock);
            if (m_owner)
                m_owner->onPacket(record);
            else
                record->release();
        }
        // Consume the frame's bytes; blocks used up go back to the pool.
        left = frameLen;
        while (left) {
            const std::size_t take = std::min(left, m_chainHead->length());
            m_chainHead->rd_ptr(take);
            left -= take;
            if (m_chainHead->length() == 0) {
                ACE_Message_Block *next = m_chainHead->cont();
                m_chainHead->cont(nullptr);
                mbFactory::Instance().ReleaseInputBlock(m_chainHead);
                m_chainHead = next;
            }
        }
        if (!m_chainHead)
            m_chainTail = nullptr;
        m_buffered -= frameLen;
    }
    return 0;
}

// ---- input thread ----

void TPeerSvc::startConnectCheck()
{
    // A closed connection has no socket left to watch.
    if (m_closed.load())
        return;
    reactor()->register_handler(this, ACE_Event_Handler::WRITE_MASK);
    const ACE_Time_Value period(0, long(ParloSettings::instance().connectCheckIntervalMs()) * 1000);
    m_connectChecks = 0;
    m_connectTimer = reactor()->schedule_timer(this, reinterpret_cast<const void *>(ConnectTimer), period, period);
}

int TPeerSvc::onConnected()
{
    if (reactor()->register_handler(this, ACE_Event_Handler::READ_MASK) != 0) {
        ACE_ERROR((LM_ERROR, "unable to register client handler\n"));
        return -1;
    }
    m_connected = true;
    m_stream.enable(ACE_NONBLOCK);
    ACE_INET_Addr remote;
    m_stream.get_remote_addr(remote);
    char text[64] = {};
    remote.addr_to_string(text, sizeof(text));
    ACE_DEBUG((LM_DEBUG, "connect to %s\n", text));
    raiseState(ITalkSvcApi::StateConnected);
    const ACE_Time_Value period(0, long(ParloSettings::instance().heartbeatIntervalMs()) * 1000);
    m_heartbeatTimer = reactor()->schedule_timer(this, reinterpret_cast<const void *>(HeartbeatTimer), period, period);
    return 0;
}

void TPeerSvc::cancelTimer(long &timer)
{
    if (timer != -1) {
        reactor()->cancel_timer(timer);
        timer = -1;
    }
}

int TPeerSvc::handle_input(ACE_HANDLE)
{
    for (;;) {
        ACE_Message_Block *block = mbFactory::Instance().GetInputBlock();
        if (!block) {
            closeNow();
            return 0;
        }
        const ssize_t n = m_stream.recv(block->wr_ptr(), block->space());
        if (n > 0) {
            block->wr_ptr(std::size_t(n));
            if (m_parse->putData(this, block) != 0) {
                mbFactory::Instance().ReleaseInputBlock(block);
                ACE_ERROR((LM_ERROR, "handle_input enqueue failed : discard data, close peer connection\n"));
                closeNow();
                return 0;
            }
            continue;
        }
        const int error = errno;
        mbFactory::Instance().ReleaseInputBlock(block);
        if (n == 0) {
            ACE_DEBUG((LM_DEBUG, "peer connection closed gracefully\n"));
        } else if (error == EWOULDBLOCK || error == EINTR) {
            return 0;
        } else {
            ACE_DEBUG((LM_DEBUG, "peer connection closed\n"));
        }
        closeNow();
        return 0;
    }
}

int TPeerSvc::trySend(ACE_Message_Block *&frame)
{
    while (frame) {
        if (frame->length() > 0) {
            const ssize_t n = m_stream.send(frame->rd_ptr(), frame->length(), MSG_NOSIGNAL);
            if (n < 0) {
                const int error = errno;
                if (error == EWOULDBLOCK || error == EINTR) {
                    ACE_DEBUG((LM_DEBUG, "send : EWOULDBLOCK! nErrno = %d\n", error));
                    return 0;
                }
                ACE_ERROR((LM_ERROR, "send_cnt = -1, nErrno = %d\n", error));
                return -1;
            }
            frame->rd_ptr(std::size_t(n));
            if (frame->length() > 0)
                return 0;
        }
        ACE_Message_Block *next = frame->cont();
        frame->cont(nullptr);
        frame->release();
        frame = next;
    }
    return 1;
}

void TPeerSvc::enqueueSend(ACE_Message_Block *frame)
{
    // Not refused while only closing: a frame handed over before the close request (a class
    // leave right before the logout) is queued ahead of the close and must still go out.
    if (m_closed.load()) {
        frame->release();
        return;
    }
    int result = 0;
    if (!m_writePending)
        result = trySend(frame);
    if (result == 1)
        return;
    if (result == -1) {
        if (frame)
            frame->release();
        return;
    }
    ACE_Time_Value now(ACE_Time_Value::zero);
    if (m_sendQueue.enqueue_tail(frame, &now) < 0) {
        ACE_ERROR((LM_ERROR, "out mb enqueue failed & overflow, nErrno = %d\n", errno));
        frame->release();
        return;
    }
    if (!m_writePending) {
        m_writePending = true;
        reactor()->register_handler(this, ACE_Event_Handler::WRITE_MASK);
    }
}

int TPeerSvc::handle_output(ACE_HANDLE)
{
    if (m_connectTimer != -1) {
        cancelTimer(m_connectTimer);
        reactor()->remove_handler(this, ACE_Event_Handler::WRITE_MASK | ACE_Event_Handler::DONT_CALL);
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(m_stream.get_handle(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            closeNow();
            return 0;
        }
        if (onConnected() != 0)
            closeNow();
        return 0;
    }
    int result = 0;
    ACE_Time_Value now(ACE_Time_Value::zero);
    ACE_Message_Block *frame = nullptr;
    while (m_sendQueue.dequeue_head(frame, &now) >= 0 && frame) {
        const int sent = trySend(frame);
        if (sent == 0) {
            // Back at the head whatever the limit says: the frame was already counted against it,
            // and a refused rest would lose a frame that is half on the wire.
            const std::size_t limit = m_sendQueue.high_water_mark();
            m_sendQueue.high_water_mark(std::numeric_limits<std::size_t>::max());
            m_sendQueue.enqueue_head(frame, &now);
            m_sendQueue.high_water_mark(limit);
            return 0;
        }
        if (sent == -1) {
            if (frame)
                frame->release();
            result = -1;
            break;
        }
    }
    m_writePending = false;
    reactor()->remove_handler(this, ACE_Event_Handler::WRITE_MASK | ACE_Event_Handler::DONT_CALL);
    if (result == -1)
        closeNow();
    return 0;
}

int TPeerSvc::handle_timeout(const ACE_Time_Value &, const void *arg)
{
    const long which = reinterpret_cast<long>(arg);
    if (which == ConnectTimer)
        checkConnect();
    else if (which == HeartbeatTimer)
        sendHeartbeat();
    return 0;
}

void TPeerSvc::checkConnect()
{
    ++m_connectChecks;
    int error = 0;
    socklen_t length = sizeof(error);
    const bool readable = ::getsockopt(m_stream.get_handle(), SOL_SOCKET, SO_ERROR, &error, &length) == 0;
    if (m_connectChecks < ParloSettings::instance().connectChecks() && readable && error == 0)
        return;
    cancelTimer(m_connectTimer);
    closeNow();
}

void TPeerSvc::sendHeartbeat()
{
    ClientPacketLogin::ClientHeart_C2S heart;
    const std::size_t size = heart.ByteSizeLong();
    ACE_Message_Block *block = nullptr;
    mbFactory::Instance().NewBlock(block, size + 64);
    if (!block || !heart.SerializeToArray(block->wr_ptr(), int(size))) {
        ACE_ERROR((LM_ERROR, "packet_body error\n"));
        mbFactory::Instance().FreeBlock(block);
        return;
    }
    block->wr_ptr(size);
    TClientHeartBeat body;
    body.set(block);
    TPacketRecord record;
    record.body = &body;
    send(record, false);
}

void TPeerSvc::openFile(const std::string &path)
{
    if (m_closed.load() || m_closing.load())
        return;
    const QFileInfo info(QString::fromStdString(path));
    // A folder opens for reading here, yet holds nothing to send: only a regular file is queued.
    if (!info.isFile())
        return;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    // The path comes in narrow (UTF-8 on our hosts), so the name needs no wide-to-UTF-8 step;
    // QString's round trip keeps it well-formed UTF-8 as that helper would.
    m_files.push_back({file, std::uint64_t(info.size()), 0, 0, info.fileName().toStdString()});
}

int TPeerSvc::handle_close(ACE_HANDLE, ACE_Reactor_Mask)
{
    closeNow();
    return 0;
}

void TPeerSvc::closeNow()
{
    if (m_closed.exchange(true))
        return;
    m_closing = true;
    cancelTimer(m_heartbeatTimer);
    cancelTimer(m_connectTimer);
    for (QueuedFile &file : m_files)
        std::fclose(file.file);
    m_files.clear();
    // A connection made while the input thread could not start has no reactor to leave.
    if (reactor())
        reactor()->remove_handler(this, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
    m_stream.close();
    raiseState(m_connected ? ITalkSvcApi::StateLost : ITalkSvcApi::StateFailed);
    m_writePending = false;
    ACE_Message_Block *frame = nullptr;
    ACE_Time_Value now(ACE_Time_Value::zero);
    while (m_sendQueue.dequeue_head(frame, &now) >= 0 && frame)
        frame->release();
    release(); // the connection's own reference
}

} // namespace parlo
