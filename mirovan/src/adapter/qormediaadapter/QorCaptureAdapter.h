#pragma once
// What a local stream of either QorMedia mode does alike: it keeps the client's settings and
// applies each to the mode's SDK capture (Capture: the live or the RTC capture) while there is
// one, publishes under one stream name (an RTMP URL in the live mode, a stream id in RTC) and
// stops the capture in the SDK's order.
#include "adapter/captureadapter/CaptureAdapter.h"

#include <media/qormedia/QorMediaSdk.h>

#include <memory>

template <class Capture>
class QorCaptureAdapter : public CaptureAdapter
{
public:
    void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId) override;
    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &size) override;
    bool addPublishStream(const QString &stream) override;
    void removePublishStream(const QString &stream) override;
    void clearPublishStreams() override;
    void enableAudio(bool enable) override;
    void enableSendStream(bool send) override;
    bool isPublishingStream(const QString &stream) override;
    void stop() override;
    bool isStopped() override;
    void release() override;

    virtual void startPublish() = 0;
    virtual void stopPublish() = 0;
    virtual void applyCaptureResolution() = 0;

    int getCaptureVolume();
    bool isMicrophoneMuted();
    void setMicrophoneMuted(bool mute);

protected:
    // captureName is how the log of a send switch without a capture calls the SDK capture.
    explicit QorCaptureAdapter(const char *captureName) : m_captureName(captureName) {}

    // Called once the microphone setting changed (and the SDK capture, if any, has it).
    virtual void onMicrophoneChanged(const QString &) {}
    // Registers m_callback with the SDK capture, then gives it the kept bitrate and microphone.
    void registerCallback(Capture *capture);
    // Ends the push once no stream is left to publish; the capture exists.
    virtual void endPublish() { m_capture->StopPublish(); }

    QString m_stream;
    Capture *m_capture = nullptr;
    // Registered with the SDK capture; freed after the capture is released.
    std::unique_ptr<QorMediaSdk::ICaptureCallback> m_callback;

private:
    const char *m_captureName;
};

namespace QorMediaSdk {
class ILiveCapture;
}
extern template class QorCaptureAdapter<QorMediaSdk::IRtcCapture>;
extern template class QorCaptureAdapter<QorMediaSdk::ILiveCapture>;
