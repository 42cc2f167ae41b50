#pragma once
// One connection: its socket, send queue, timers and frame assembler. Socket, timers and send
// queue belong to the input thread; the assembler to the parsing thread; the owner pointer is
// read and cleared under one recursive lock, so no event reaches a service after its close.
#include "TRefCount.h"

#include <ace/Event_Handler.h>
#include <ace/Message_Queue.h>
#include <ace/Null_Condition.h>
#include <ace/Null_Mutex.h>
#include <ace/Synch_Traits.h>
#include <ace/SOCK_Stream.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class ACE_Message_Block;

namespace parlo {

class CITalkSvc;
class TInputTask;
class TParseTask;
struct TPacketRecord;

class TPeerSvc : public TRefCount, public ACE_Event_Handler
{
public:
    static constexpr std::size_t SendQueueBytes = 8388608;
    static constexpr long HeartbeatTimer = 1;
    static constexpr long ConnectTimer = 2;

    TPeerSvc(CITalkSvc *owner, TInputTask *input, TParseTask *parse);

    ACE_SOCK_Stream &stream() { return m_stream; }

    // Caller thread.
    int send(TPacketRecord &record, bool log);
    // Any thread.
    void requestClose();
    void clearOwner();
    bool isClosing() const { return m_closing.load(); }

    // Parsing thread: appends a received block and delivers every whole frame.
    int onData(ACE_Message_Block *block);

    // Input thread.
    void startConnectCheck();
    int onConnected();
    void enqueueSend(ACE_Message_Block *frame);
    void openFile(const std::string &path);
    void closeNow();

    ACE_HANDLE get_handle() const override { return m_stream.get_handle(); }
    int handle_input(ACE_HANDLE) override;
    int handle_output(ACE_HANDLE) override;
    int handle_timeout(const ACE_Time_Value &, const void *arg) override;
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask) override;

protected:
    bool onLastRelease() override;

private:
    ~TPeerSvc() override;
    int trySend(ACE_Message_Block *&frame);
    void checkConnect();
    void sendHeartbeat();
    void raiseState(int state);
    void freeChain();
    void cancelTimer(long &timer);

    std::recursive_mutex m_ownerLock;
    CITalkSvc *m_owner;
    TInputTask *m_input;
    TParseTask *m_parse;
    ACE_SOCK_Stream m_stream;
    ACE_Message_Queue<ACE_NULL_SYNCH> m_sendQueue;

    bool m_connected = false;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_closing{false};
    bool m_writePending = false;
    long m_heartbeatTimer = -1;
    long m_connectTimer = -1;
    int m_connectChecks = 0;

    // Frame assembler (parsing thread).
    unsigned char m_prefix[6] = {};
    std::size_t m_buffered = 0;
    ACE_Message_Block *m_chainHead = nullptr;
    ACE_Message_Block *m_chainTail = nullptr;

    struct QueuedFile
    {
        std::FILE *file;
        std::uint64_t size;
        std::uint32_t sent;
        std::uint32_t acked;
        std::string name;
    };
    std::vector<QueuedFile> m_files;
};

} // namespace parlo
