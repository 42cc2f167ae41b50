/*
 * Merges polled cameras and PulseAudio's devices into one list and passes changes on to the
 * owner's callbacks. The camera thread and PulseAudio's callbacks only queue a notice with post();
 * a separate thread runs the notices in order. m_mutex guards the camera list, while m_stopMutex
 * guards the stop flag and the queue. onChanged and onStateChanged are read without a lock, so
 * they have to be set before open().
 */
#include "media/engine/SystemDevices.h"

#include <chrono>

namespace mediaengine {

namespace {

constexpr int kCameraPollMs = 2000;

// Compares position by position, so a mere change of order counts as a change; that matters
// because list() marks the first camera as the default.
bool sameCameras(const std::vector<CameraInfo> &a, const std::vector<CameraInfo> &b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(),
                         [](const CameraInfo &x, const CameraInfo &y) { return x.id == y.id && x.name == y.name; });
}

} // namespace

SystemDevices::SystemDevices(bool testCamera) : m_testCamera(testCamera) {}

SystemDevices::~SystemDevices()
{
    close();
}

void SystemDevices::close()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // Set under the mutex the waiting threads test it with, so that neither can miss the
        // wake-up between its check and its sleep.
        m_stop = true;
    }
    m_stopWake.notify_all();
    if (m_cameraWatch.joinable())
        m_cameraWatch.join();
    m_pulse.close();
    if (m_noticeThread.joinable())
        m_noticeThread.join();
}

void SystemDevices::post(std::function<void()> notice)
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        if (m_stop)
            return;
        m_notices.push_back(std::move(notice));
    }
    m_stopWake.notify_all();
}

void SystemDevices::deliverNotices()
{
    for (;;) {
        std::function<void()> notice;
        {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            m_stopWake.wait(lock, [this] { return m_stop || !m_notices.empty(); });
            // Stopping wins over waiting notices: whatever is still queued at close() is dropped.
            if (m_stop)
                return;
            notice = std::move(m_notices.front());
            m_notices.pop_front();
        }
        // Runs with the lock released, so the notice, or anything it calls, can use post() without
        // a deadlock.
        notice();
    }
}

bool SystemDevices::open()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cameras = listCameras(m_testCamera);
    }
    m_noticeThread = std::thread([this] { deliverNotices(); });
    // Both callbacks are in place before m_pulse.open(), so no early notice finds them unset.
    m_pulse.onDevicesChanged = [this] {
        post([this] {
            if (onChanged)
                onChanged();
        });
    };
    m_pulse.onStateChanged = [this](PulseAudioDevices::Kind kind, const std::string &name, bool muted, int volume) {
        post([this, kind, name, muted, volume] {
            if (onStateChanged)
                onStateChanged(kind == PulseAudioDevices::Kind::Source ? DeviceKind::Microphone : DeviceKind::Speaker,
                               name, muted, volume);
        });
    };
    const bool audio = m_pulse.open();
    m_cameraWatch = std::thread([this] { watchCameras(); });
    return audio;
}

std::vector<Device> SystemDevices::list() const
{
    std::vector<Device> devices;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < m_cameras.size(); ++i)
            devices.push_back({m_cameras[i].id, m_cameras[i].name, DeviceKind::Camera, i == 0});
    }
    for (const auto &e : m_pulse.list(PulseAudioDevices::Kind::Source))
        devices.push_back({e.name, e.description, DeviceKind::Microphone, e.isDefault});
    for (const auto &e : m_pulse.list(PulseAudioDevices::Kind::Sink))
        devices.push_back({e.name, e.description, DeviceKind::Speaker, e.isDefault});
    return devices;
}

void SystemDevices::watchCameras()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            if (m_stopWake.wait_for(lock, std::chrono::milliseconds(kCameraPollMs), [this] { return m_stop; }))
                return;
        }
        // Listed outside m_mutex, so list() does not wait for this scan; the lock covers just the
        // comparison and the swap.
        std::vector<CameraInfo> now = listCameras(m_testCamera);
        bool changed = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            changed = !sameCameras(now, m_cameras);
            if (changed)
                m_cameras = std::move(now);
        }
        if (changed)
            post([this] {
                if (onChanged)
                    onChanged();
            });
    }
}

} // namespace mediaengine
