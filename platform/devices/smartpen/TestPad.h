#pragma once
// A simulated writing pad for tests: it can be plugged in and pulled out, records what the
// adapter asks of it, and delivers queued packets to the registered callback from a thread of
// its own, as the vendor library does. Installed as the backend while it lives.
#include "devices/smartpen/SmartPen.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace smartpen {

class TestPad : public Backend, public Controller
{
public:
    // Pen record statuses.
    static constexpr uint8_t Touch = 17;
    static constexpr uint8_t OutOfRange = 0;
    static constexpr uint8_t Hover = 16;
    // The packet type that carries a pen record.
    static constexpr uint8_t PenPacket = 24;

    TestPad();
    ~TestPad() override;
    TestPad(const TestPad &) = delete;
    TestPad &operator=(const TestPad &) = delete;

    // Lists a usable pad (or none after unplug); an open pad is closed by unplug.
    void plugIn(const std::string &name, int deviceType, int width, int height);
    void unplug();
    // The next open() answers this value (0 opens).
    void setOpenResult(int result);

    // Queues packets for the delivery thread.
    void sendPacket(const std::vector<uint8_t> &bytes);
    void sendPen(uint8_t status, uint16_t x, uint16_t y);
    // Waits until every queued packet went through the callback.
    void flush();

    std::vector<int> sentCommands() const;
    int orientation() const;
    bool deviceMode() const;
    int recogClosed() const;
    int destroyed() const;
    bool hasCallback() const;

    // Backend
    Controller *controller() override { return this; }
    void send(int command) override;
    void closeRecog() override;
    void destroyInstance() override;

    // Controller
    void setPacketCallback(int deviceType, PacketCallback callback, void *context) override;
    int open() override;
    void close() override;
    bool isOpen() override;
    int deviceCount() override;
    bool deviceUsable(int index, DeviceRecord *record) override;
    void deviceInfo(int index, DeviceInfo *info) override;
    int padWidth() override;
    int padHeight() override;
    void setOrientation(int degrees) override;
    void setDeviceMode(bool on) override;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<std::vector<uint8_t>> m_queue;
    bool m_delivering = false;
    bool m_stop = false;
    // Held while the callback runs, so unregistering waits for a running delivery.
    mutable std::mutex m_callbackMutex;
    PacketCallback m_callback = nullptr;
    void *m_context = nullptr;

    bool m_present = false;
    bool m_open = false;
    int m_openResult = 0;
    std::string m_name;
    int m_type = 0;
    int m_width = 0;
    int m_height = 0;
    int m_orientation = 0;
    bool m_deviceMode = false;
    std::vector<int> m_commands;
    int m_recogClosed = 0;
    int m_destroyed = 0;
    std::thread m_thread;
};

} // namespace smartpen
