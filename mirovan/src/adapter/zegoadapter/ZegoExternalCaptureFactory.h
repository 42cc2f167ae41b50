#pragma once
// The capture factory the ZEGO context installs for the auxiliary publish channel, and its one
// device: the SDK creates the device when the channel starts, hands it a client and starts it;
// the screen capture pushes each frame to that client. The SDK's threads and the screen
// library's thread meet under the factory's one mutex, so a device is never deleted while a
// frame is handed to its client.
#include <media/zego/ZegoVideoCapture.h>

#include <QObject>

#include <mutex>

class ZegoExternalCaptureDevice : public QObject, public AVE::VideoCaptureDevice, public AVE::SupportsVideoCapture
{
    Q_OBJECT
public:
    explicit ZegoExternalCaptureDevice(std::mutex &mutex) : m_mutex(mutex) {}

    void AllocateAndStart(AVE::VideoCaptureClient *client) override;
    void StopAndDeAllocate() override;
    int StartCapture() override;
    int StopCapture() override;
    void *GetInterface() override { return static_cast<AVE::SupportsVideoCapture *>(this); }

    // Camera settings are accepted and ignored.
    int SetFrameRate(int) override { return 0; }
    int SetResolution(int, int) override { return 0; }
    int SetFrontCam(int) override { return 0; }
    int SetView(void *) override { return 0; }
    int SetViewMode(int) override { return 0; }
    int SetViewRotation(int) override { return 0; }
    int SetCaptureRotation(int) override { return 0; }
    int StartPreview() override { return 0; }
    int StopPreview() override { return 0; }
    int EnableTorch(bool) override { return 0; }
    int TakeSnapshot() override { return 0; }
    int SetPowerlineFreq(unsigned int) override { return 0; }

    // Under the factory's mutex.
    bool isCapturing() const { return m_capturing; }
    // The client while one is set and capturing, else null; under the factory's mutex.
    AVE::VideoCaptureClient *client() const { return m_capturing ? m_client : nullptr; }

private:
    std::mutex &m_mutex;
    AVE::VideoCaptureClient *m_client = nullptr;
    bool m_capturing = false;
};

class ZegoExternalCaptureFactory : public QObject, public AVE::VideoCaptureFactory
{
    Q_OBJECT
public:
    ~ZegoExternalCaptureFactory() override;

    AVE::VideoCaptureDevice *Create(const char *deviceId) override;
    void Destroy(AVE::VideoCaptureDevice *device) override;

    // The frame path holds this from looking up the device until its client call returns.
    std::mutex &mutex() { return m_mutex; }
    // The current device or null; under mutex().
    ZegoExternalCaptureDevice *device() const { return m_device; }

signals:
    void sigDeviceCreated();
    void sigDeviceDestroyed();

private:
    std::mutex m_mutex;
    ZegoExternalCaptureDevice *m_device = nullptr;
};
