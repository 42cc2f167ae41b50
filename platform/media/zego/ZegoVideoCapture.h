#pragma once
// External video capture (libzegoavkit.so): the application installs a factory for a publish
// channel; when that channel starts publishing the SDK creates a device, hands it a client and
// starts it; the application pushes frames to the client, which publishes them (32-bit BGRA
// converted to I420). The SDK calls the factory and the device on its own threads.
#include "media/zego/ZegoAVKit.h"

namespace AVE {

enum VideoPixelFormat { PIXEL_FORMAT_UNKNOWN = 0, PIXEL_FORMAT_I420 = 1, PIXEL_FORMAT_BGRA32 = 4 };

struct VideoCaptureFormat
{
    int width = 0;
    int height = 0;
    int strides[4] = {};
    int rotation = 0;
    VideoPixelFormat pixel_format = PIXEL_FORMAT_UNKNOWN;
};

// The client's first interface: its life.
class VideoCaptureClientBase
{
public:
    virtual ~VideoCaptureClientBase() = default;
    // Releases the client; the device forgets it afterwards.
    virtual void Destroy() = 0;
};

// The client's second interface: what the device feeds it.
class VideoCaptureClientFrames
{
public:
    virtual ~VideoCaptureClientFrames() = default;
    virtual void OnIncomingCapturedData(const char *data, int length, const VideoCaptureFormat &format,
                                        unsigned long long referenceTime, unsigned int referenceTimeScale) = 0;
    virtual void OnError(const char *reason) = 0;
    virtual void SetFillMode(int mode) = 0;
};

class VideoCaptureClient : public VideoCaptureClientBase, public VideoCaptureClientFrames
{
};

class VideoCaptureDeviceBase
{
public:
    virtual ~VideoCaptureDeviceBase() = default;
    virtual void StopAndDeAllocate() = 0;
    virtual int StartCapture() = 0;
    virtual int StopCapture() = 0;
    virtual int GetBufferType() { return 1; }
    virtual void *GetInterface() = 0;
    virtual void AllocateAndStart(VideoCaptureClient *client) = 0;
};

// Camera settings the SDK may ask of a device; 0 accepts.
class SupportsVideoCapture
{
public:
    virtual ~SupportsVideoCapture() = default;
    virtual int SetFrameRate(int framerate) = 0;
    virtual int SetResolution(int width, int height) = 0;
    virtual int SetFrontCam(int front) = 0;
    virtual int SetView(void *view) = 0;
    virtual int SetViewMode(int mode) = 0;
    virtual int SetViewRotation(int rotation) = 0;
    virtual int SetCaptureRotation(int rotation) = 0;
    virtual int StartPreview() = 0;
    virtual int StopPreview() = 0;
    virtual int EnableTorch(bool enable) = 0;
    virtual int TakeSnapshot() = 0;
    virtual int SetPowerlineFreq(unsigned int freq) = 0;
};

class VideoCaptureDevice : public VideoCaptureDeviceBase
{
};

class VideoCaptureFactory
{
public:
    virtual ~VideoCaptureFactory() = default;
    virtual VideoCaptureDevice *Create(const char *deviceId) = 0;
    virtual void Destroy(VideoCaptureDevice *device) = 0;
};

} // namespace AVE

namespace ZEGO {
namespace VCAP {
// Null removes the factory of the channel.
ZEGOAVKIT_API bool SetVideoCaptureFactory(AVE::VideoCaptureFactory *factory, int channelIndex);
} // namespace VCAP
} // namespace ZEGO
