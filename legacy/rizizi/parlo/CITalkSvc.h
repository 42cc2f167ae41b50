#pragma once
// The network service object: owns its connection's owner reference, raises state changes and
// received packets to its callback.
#include "ITalkSvc.h"

#include <atomic>

namespace parlo {

class TPeerSvc;

class CITalkSvc : public ITalkSvcApi::IITalkSvc
{
public:
    CITalkSvc();
    virtual ~CITalkSvc();

    int init(ITalkSvcApi::TalkEventCallback callback, void *context) override;
    int connect(std::uint16_t port, std::uint32_t address, int encode) override;
    int connectHost(std::uint16_t port, const char *host, int encode) override;
    int close() override;
    int send(TPacketRecord *record) override;
    int sendFile(const char *path) override;

    std::uint32_t state() const { return m_state.load(); }

    // From the connection, under its owner lock.
    void onState(int state);
    void onPacket(TPacketRecord *record);

private:
    ITalkSvcApi::TalkEventCallback m_callback = nullptr;
    void *m_context = nullptr;
    TPeerSvc *m_peer = nullptr;
    std::atomic<std::uint32_t> m_state{0};
};

} // namespace parlo
