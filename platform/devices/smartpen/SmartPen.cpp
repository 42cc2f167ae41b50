#include "devices/smartpen/SmartPen.h"

#include <atomic>
#include <cstdio>

namespace smartpen {
namespace {

// No pad is ever listed; opening fails.
class NoDeviceController : public Controller
{
public:
    void setPacketCallback(int, PacketCallback, void *) override {}
    int open() override { return -1; }
    void close() override {}
    bool isOpen() override { return false; }
    int deviceCount() override { return 0; }
    bool deviceUsable(int, DeviceRecord *) override { return false; }
    void deviceInfo(int, DeviceInfo *info) override
    {
        if (info)
            *info = DeviceInfo{};
    }
    int padWidth() override { return 0; }
    int padHeight() override { return 0; }
    void setOrientation(int) override {}
    void setDeviceMode(bool) override {}
};

NoDeviceController g_noDevice;
std::atomic<Backend *> g_backend{nullptr};
std::atomic<bool> g_noDeviceLogged{false};

} // namespace

void installBackend(Backend *backend)
{
    g_backend.store(backend);
}

Controller *GetInstance()
{
    if (Backend *backend = g_backend.load())
        return backend->controller();
    if (!g_noDeviceLogged.exchange(true))
        std::fprintf(stderr, "smartpen: no pad support on this machine, no device is listed\n");
    return &g_noDevice;
}

void Send(int command)
{
    if (Backend *backend = g_backend.load())
        backend->send(command);
}

void closeRecog()
{
    if (Backend *backend = g_backend.load())
        backend->closeRecog();
}

void DestroyInstance()
{
    if (Backend *backend = g_backend.load())
        backend->destroyInstance();
}

} // namespace smartpen
