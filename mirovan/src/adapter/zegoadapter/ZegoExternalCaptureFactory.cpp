/*
 * Gives the SDK a capture device and holds the client that frames are pushed to. Create makes the
 * device, AllocateAndStart stores the client, and StartCapture lets client() return it until a
 * stop. These calls all lock one non-recursive mutex, so none may be made while holding it.
 */
#include "adapter/zegoadapter/ZegoExternalCaptureFactory.h"

void ZegoExternalCaptureDevice::AllocateAndStart(AVE::VideoCaptureClient *client)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client = client;
    if (client)
        client->SetFillMode(0);
}

void ZegoExternalCaptureDevice::StopAndDeAllocate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_client)
        return;
    m_client->Destroy();
    m_client = nullptr;
    m_capturing = false;
}

int ZegoExternalCaptureDevice::StartCapture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capturing = true;
    return 0;
}

int ZegoExternalCaptureDevice::StopCapture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capturing = false;
    return 0;
}

ZegoExternalCaptureFactory::~ZegoExternalCaptureFactory()
{
    delete m_device;
}

AVE::VideoCaptureDevice *ZegoExternalCaptureFactory::Create(const char *)
{
    ZegoExternalCaptureDevice *device = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        delete m_device; // at most one device: a second creation replaces, not leaks, the first
        m_device = new ZegoExternalCaptureDevice(m_mutex);
        // Copied under the lock, since m_device may change once it is released.
        device = m_device;
    }
    // Emitted after unlocking, so a directly connected slot can take mutex() without deadlock.
    emit sigDeviceCreated();
    return device;
}

void ZegoExternalCaptureFactory::Destroy(AVE::VideoCaptureDevice *)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        delete m_device; // whichever device is passed, the current one goes
        m_device = nullptr;
    }
    emit sigDeviceDestroyed();
}
