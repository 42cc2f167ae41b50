#pragma once
// The smart-pen vendor library ("RobotUsbWrapper.dll"): a process-wide controller object that
// lists and opens the writing pad and delivers its packets to a callback on a thread of its own.
// Without a pad backend installed there is no device: nothing is listed and nothing opens.
#include <cstdint>

namespace smartpen {

// Called for every packet on the library's thread; the second value is the packet's length.
using PacketCallback = void (*)(const void *data, int length, void *context);

// What deviceUsable takes: zeroed by the caller, never read back.
struct DeviceRecord {
    unsigned char bytes[524];
};
static_assert(sizeof(DeviceRecord) == 524, "vendor record size");

struct DeviceInfo {
    char name[260]; // at most 259 characters and a 0 byte
    int32_t deviceType;
};
static_assert(sizeof(DeviceInfo) == 264, "vendor record size");

// The bytes of one packet that the vendor library hands out at most.
constexpr int PacketSize = 62;

class Controller
{
public:
    virtual ~Controller() = default;
    // A null callback unregisters; once this returns, the old callback is no longer running.
    virtual void setPacketCallback(int deviceType, PacketCallback callback, void *context) = 0;
    // 0 when the pad could be opened.
    virtual int open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    virtual int deviceCount() = 0;
    virtual bool deviceUsable(int index, DeviceRecord *record) = 0;
    virtual void deviceInfo(int index, DeviceInfo *info) = 0;
    virtual int padWidth() = 0;
    virtual int padHeight() = 0;
    virtual void setOrientation(int degrees) = 0;
    virtual void setDeviceMode(bool on) = 0;
};

// The controller of the installed backend, or of the built-in "no device" one; never null.
Controller *GetInstance();
void Send(int command);
void closeRecog();
void DestroyInstance();

// The seam for backends: the controller GetInstance hands out, and where Send goes. Null puts
// back the "no device" controller. Not owned.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual Controller *controller() = 0;
    virtual void send(int command) = 0;
    virtual void closeRecog() {}
    virtual void destroyInstance() {}
};
void installBackend(Backend *backend);

} // namespace smartpen
