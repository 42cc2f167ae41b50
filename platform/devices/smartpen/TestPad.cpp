#include "devices/smartpen/TestPad.h"

#include <algorithm>
#include <cstring>

namespace smartpen {

TestPad::TestPad() : m_thread([this] { run(); })
{
    installBackend(this);
}

TestPad::~TestPad()
{
    installBackend(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TestPad::plugIn(const std::string &name, int deviceType, int width, int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present = true;
    m_name = name;
    m_type = deviceType;
    m_width = width;
    m_height = height;
}

void TestPad::unplug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present = false;
    m_open = false;
}

void TestPad::setOpenResult(int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openResult = result;
}

void TestPad::sendPacket(const std::vector<uint8_t> &bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(bytes);
    }
    m_wake.notify_all();
}

void TestPad::sendPen(uint8_t status, uint16_t x, uint16_t y)
{
    std::vector<uint8_t> packet(PacketSize, 0);
    packet[0] = PenPacket;
    packet[2] = status;
    packet[3] = uint8_t(x & 0xff);
    packet[4] = uint8_t(x >> 8);
    packet[5] = uint8_t(y & 0xff);
    packet[6] = uint8_t(y >> 8);
    sendPacket(packet);
}

void TestPad::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_drained.wait(lock, [this] { return m_queue.empty() && !m_delivering; });
}

void TestPad::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        std::vector<uint8_t> packet = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        lock.unlock();
        {
            std::lock_guard<std::mutex> callbackLock(m_callbackMutex);
            if (m_callback)
                m_callback(packet.data(), int(packet.size()), m_context);
        }
        lock.lock();
        m_delivering = false;
        if (m_queue.empty())
            m_drained.notify_all();
    }
}

std::vector<int> TestPad::sentCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

int TestPad::orientation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_orientation;
}

bool TestPad::deviceMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceMode;
}

int TestPad::recogClosed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recogClosed;
}

int TestPad::destroyed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_destroyed;
}

bool TestPad::hasCallback() const
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    return m_callback != nullptr;
}

void TestPad::send(int command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(command);
}

void TestPad::closeRecog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_recogClosed;
}

void TestPad::destroyInstance()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_destroyed;
}

void TestPad::setPacketCallback(int, PacketCallback callback, void *context)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_context = context;
}

int TestPad::open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_present || m_openResult != 0)
        return m_present ? m_openResult : -1;
    m_open = true;
    return 0;
}

void TestPad::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
}

bool TestPad::isOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

int TestPad::deviceCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_present ? 1 : 0;
}

bool TestPad::deviceUsable(int index, DeviceRecord *)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_present && index == 0;
}

void TestPad::deviceInfo(int index, DeviceInfo *info)
{
    if (!info)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    *info = DeviceInfo{};
    if (!m_present || index != 0)
        return;
    const size_t length = std::min(m_name.size(), sizeof(info->name) - 1);
    std::memcpy(info->name, m_name.data(), length);
    info->deviceType = m_type;
}

int TestPad::padWidth()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_width;
}

int TestPad::padHeight()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_height;
}

void TestPad::setOrientation(int degrees)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_orientation = degrees;
}

void TestPad::setDeviceMode(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceMode = on;
}

} // namespace smartpen
