#pragma once
// The network service behind the transaction manager: one TCP connection with framed packets.
// Every operation runs on the caller's (UI) thread; events come on the thread that saw them
// (state changes mostly on "input_task", received frames on "parse_task").
#include <cstdint>

namespace parlo {
struct TPacketRecord;
}

namespace ITalkSvcApi {

class IITalkSvc;

// Event types of TalkEventCallback.
enum TalkEvent { EventState = 1, EventPacket = 3 };
// State codes of the EventState event and of the service.
enum TalkState { StateIdle = 0, StateFailed = 1, StateConnected = 2, StateLost = 3, StateClosed = 4 };

// (service, event type, data, data size (4), context) -> int. EventState: data points to the
// 4-byte state. EventPacket: data is the received record, released right after the call.
using TalkEventCallback = int (*)(IITalkSvc *service, int type, void *data, int size, void *context);

class IITalkSvc
{
public:
    virtual int init(TalkEventCallback callback, void *context) = 0;
    // Port and address in host byte order when encode is 1. 0 under way or done, -1 failed at once.
    virtual int connect(std::uint16_t port, std::uint32_t address, int encode) = 0;
    virtual int connectHost(std::uint16_t port, const char *host, int encode) = 0;
    // Raises state 4 when there was a connection; nothing of it is reported later.
    virtual int close() = 0;
    // -1 unless connected; the record stays the caller's (packed before the call returns).
    virtual int send(parlo::TPacketRecord *record) = 0;
    // Opens and queues a local file on the connection; no transfer exists in the protocol.
    virtual int sendFile(const char *path) = 0;

protected:
    ~IITalkSvc() = default;
};

} // namespace ITalkSvcApi

namespace parlo {

// The first service starts the network threads, the last one destroyed stops them.
ITalkSvcApi::IITalkSvc *createTalkSvc();
// 1, or 0 when `service` is not one of ours.
int destroyTalkSvc(ITalkSvcApi::IITalkSvc *service);

} // namespace parlo
