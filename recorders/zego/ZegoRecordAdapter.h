#pragma once
// zegowriter's adapter: logs into a ZEGO channel per cloud record, captures the screen showing
// the host window (or that window) with the screen-capture library, feeds the frames to the SDK
// as its external video source and publishes to the host's push URL as a custom target.
#include "RecordAdapter.h"

#include "media/zego/ZegoScreenCapture.h"
#include "media/zego/ZegoVideoCapture.h"

#include <QString>

#include <memory>
#include <mutex>

namespace recorder {

class ZegoCallback;

class ZegoRecordAdapter : public RecordAdapter,
                          public AVE::VideoCaptureDevice,
                          public AVE::VideoCaptureFactory,
                          public AVE::SupportsVideoCapture
{
    Q_OBJECT
public:
    explicit ZegoRecordAdapter(QObject *parent = nullptr);
    ~ZegoRecordAdapter() override;

    void initialize() override;
    void uninitialize() override;
    bool isInitialized() override;
    void startCloudRecord(const QString &url, const QString &streamId) override;
    void stopCloudRecord() override;
    void setEncodedSize(int screenWidth, int screenHeight, int windowWidth, int windowHeight) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void enableMic(bool enabled) override;
    void setMicDevice(const QString &deviceId) override;
    void setSpeakerDevice(const QString &deviceId) override;
    void setHostHandle(HWND hwnd) override;
    void setScreenId(int screenId) override;
    void setRecordType(int recordType) override;

    // The screen-capture library's frame callback, on its thread; context is the adapter.
    static void OnScreenCaptureData(const char *data, unsigned int length,
                                    const zego_screencapture_video_frame_format *format,
                                    unsigned long long referenceTime, unsigned int referenceTimeScale,
                                    void *context);

    // AVE::VideoCaptureFactory
    AVE::VideoCaptureDevice *Create(const char *deviceId) override;
    void Destroy(AVE::VideoCaptureDevice *device) override;

    // AVE::VideoCaptureDevice
    void AllocateAndStart(AVE::VideoCaptureClient *client) override;
    void StopAndDeAllocate() override;
    int StartCapture() override;
    int StopCapture() override;
    int GetBufferType() override { return 1; }
    void *GetInterface() override;

    // AVE::SupportsVideoCapture: the SDK's camera settings do not apply to a screen feed.
    int SetFrameRate(int) override { return 0; }
    int SetResolution(int, int) override { return 0; }
    int SetFrontCam(int) override { return 0; }
    int SetView(void *) override { return 0; }
    int SetViewMode(int) override { return 0; }
    int SetViewRotation(int) override { return 0; }
    int SetCaptureRotation(int) override { return 0; }
    int StartPreview() override;
    int StopPreview() override;
    int EnableTorch(bool) override { return 0; }
    int TakeSnapshot() override { return 0; }
    int SetPowerlineFreq(unsigned int) override { return 0; }

public slots:
    void onSdkInited(int nError);
    void onPublishStateUpdated(int errorCode);
    void onUpdatePublishTargetState(int errorCode, QString streamID, int seq);
    void onDeviceError(QString deviceName, int errorCode);

private:
    void setLogFile();
    void unregisterCallbacks();
    void login();
    void logout();
    void startCapture();
    void stopCapture();
    void startPublish();
    void stopPublish();
    void updateCapture();
    void applyEncodedSize();
    void deliver(const char *data, unsigned int length, const zego_screencapture_video_frame_format &format,
                 unsigned long long referenceTime, unsigned int referenceTimeScale);

    bool m_initPending = false;
    QString m_zegoStreamId;
    QString m_screenName;
    int m_addRequestNumber = -1;
    int m_deleteRequestNumber = -1;
    std::unique_ptr<ZegoCallback> m_callback;

    // Set and cleared by the SDK's threads, read by the capture thread: a frame in delivery and
    // the client's release never meet.
    std::mutex m_clientMutex;
    AVE::VideoCaptureClient *m_client = nullptr;
};

} // namespace recorder
