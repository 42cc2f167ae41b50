#pragma once
// The base of every protocol manager: its transaction manager, its sink list (places never
// shrink: a removed sink leaves an empty place the next one takes), sending a body and taking a
// received body out of its frame.
#include <cstdint>
#include <vector>

namespace google::protobuf {
class MessageLite;
class Message;
}

namespace parlo {

class CTransactMgr;
struct CSvcDataBase;
struct SPacketBodyBase;
struct TPacketRecord;

class CTransactBase
{
public:
    CTransactBase();
    virtual ~CTransactBase() = default;

    int SetTransactMgr(CTransactMgr *mgr);
    CTransactMgr *transactMgr() const { return m_mgr; }

    // Registers the manager's commands (when the transaction manager creates it).
    virtual int RegisterHandlers() { return 0; }
    virtual int ReleaseHandlers() { return 0; }

    // Frames `body` with the request's seq and the logged-in uid and hands it to the service.
    // Always 0: a send that cannot go out is dropped by the service.
    int SendBody(SPacketBodyBase *body, std::uint32_t seq, std::uint32_t tagLow, std::uint32_t tagHigh);
    // Attaches `body` to the received record and deciphers it into the body. 0, or the frame
    // layer's code (logged).
    int UnpackBody(TPacketRecord *record, SPacketBodyBase *body, void *bodyHolder);

    // The common send: the message serialized into a new block of its size + 64 bytes, in a body
    // of command `cmdId`, through SendBody. -1 ("packet_body error") when it cannot be serialized,
    // also when its size does not fit the 16 bits the protocol holds it in. A `source` names the
    // sender's place at the head of that log line.
    int SendMessage(std::uint32_t cmdId, const google::protobuf::MessageLite &message, std::uint32_t seq = 0,
                    std::uint32_t tagLow = 0, std::uint32_t tagHigh = 0, const char *source = nullptr);
    // The same into an empty body of the request's own type, which gives the command id.
    int SendMessage(SPacketBodyBase &body, const google::protobuf::MessageLite &message, std::uint32_t seq = 0,
                    std::uint32_t tagLow = 0, std::uint32_t tagHigh = 0, const char *source = nullptr);
    // The common receive: unpack ("unpacket_body error") and parse ("parse pb error"). -1 on
    // either failure; the message is then not to be used.
    int ReceiveMessage(TPacketRecord *record, google::protobuf::Message &message);
    // The same through an empty holder of the kind's own body type.
    int ReceiveMessage(TPacketRecord *record, SPacketBodyBase &holder, google::protobuf::Message &message);

    // The sink list, for the managers' AddSink and RemoveSink and their UI stages' walks.
    int addSinkPlace(void *sink);
    int removeSinkPlace(void *sink);
    const std::vector<void *> &sinkPlaces() const { return m_sinks; }
    // Walks the places by index: a sink added or removed by a call in the walk (a host reacting
    // inside its callback) neither invalidates it nor is called after its removal.
    template <typename Sink, typename F>
    void walkSinks(F f) const
    {
        for (std::size_t i = 0; i < m_sinks.size(); ++i) {
            if (void *sink = m_sinks[i])
                f(static_cast<Sink *>(sink));
        }
    }

private:
    CTransactMgr *m_mgr = nullptr;
    std::vector<void *> m_sinks;
};

// A first stage runs on the parsing thread and may hand out one heap record; the UI stage runs
// on the transaction manager's thread with that record, which is deleted right after.
using FirstStage = int (CTransactBase::*)(TPacketRecord *record, CSvcDataBase **out);
using UiStage = int (CTransactBase::*)(CSvcDataBase *record);

} // namespace parlo
