#pragma once
// A connect probe over the transaction manager's service, reporting the socket state to its
// sinks. Nothing in the library starts a probe.
#include "CTransactBase.h"
#include "IRoutineTask.h"

#include <cstdint>
#include <string>

namespace parlo {

class INetUtilSink
{
public:
    virtual ~INetUtilSink() = default;
    virtual int OnProbeResult(std::uint32_t state, std::uint16_t port, const char *host) = 0;
};

class INetUtilMgr
{
public:
    virtual ~INetUtilMgr() = default;
    virtual int AddSink(INetUtilSink *sink) = 0;
    virtual int RemoveSink(INetUtilSink *sink) = 0;
    virtual int StartProbe(std::uint16_t port, const char *host) = 0;
    virtual int StopProbe() = 0;
};

class CNetUtilMgr : public CTransactBase, public IRoutineTask, public INetUtilMgr
{
public:
    int AddSink(INetUtilSink *sink) override { return addSinkPlace(sink); }
    int RemoveSink(INetUtilSink *sink) override { return removeSinkPlace(sink); }
    int StartProbe(std::uint16_t port, const char *host) override;
    int StopProbe() override;

    int RegisterHandlers() override;
    // A socket state while probing (service thread).
    int OnProbeState(std::uint32_t state);

private:
    int ignorePacket(TPacketRecord *record, CSvcDataBase **out);
    int DeliverProbeState(CSvcDataBase *record);

    std::uint32_t m_state = 0;
    std::uint16_t m_port = 0;
    std::string m_host;
};

// Registers no command and has no operation of its own.
class ISvcHostMgr
{
public:
    virtual ~ISvcHostMgr() = default;
    virtual int AddSink(void *sink) = 0;
    virtual int RemoveSink(void *sink) = 0;
};

class CSvcHostMgr : public CTransactBase, public IRoutineTask, public ISvcHostMgr
{
public:
    int AddSink(void *sink) override { return addSinkPlace(sink); }
    int RemoveSink(void *sink) override { return removeSinkPlace(sink); }
};

} // namespace parlo
