#pragma once
// The screen capture of the live mode: pushes a desktop region, or the pictures of an external
// image source (through the SDK's virtual camera, one every 60 ms), with the microphone and
// optionally the speaker output as one RTMP stream.
#include "adapter/qormediaadapter/live/KmCaptureAdapter.h"
#include "adapter/qormediaadapter/live/KmFramePusher.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include <QPointer>

#include <vector>

class KmScreenCaptureAdapter : public KmCaptureAdapter, public IScreenCapture
{
    Q_OBJECT
public:
    explicit KmScreenCaptureAdapter(KmStreamContext *owner);
    ~KmScreenCaptureAdapter() override;

    void start() override;
    void stop() override;
    void reset() override;
    void startPublish() override;
    void applyCaptureResolution() override;

    bool setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    void enableSystemAudioMix(bool enable, int mode) override;
    void setExternalScreenProvider(WindowSnapShotProvider *provider) override;

    WindowSnapShotProvider *externalScreenProvider() const { return m_provider; }
    _CaptureContent captureContent() const { return m_captureContent; }
    int imageBufferSize() const { return int(m_imageBuffer.size()); }
    int frameBufferSize() const { return m_pusher.frameBufferSize(); }

public slots:
    void onAudioEnabled(bool enabled);
    void onSpeakerMixed(bool mixed);
    void onAudioDeviceChanged(QString deviceId);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void applyCaptureSource();
    void applyScreenRegion();
    void setupExternalCapture();
    // One picture of the external provider into the virtual camera.
    void pumpExternalPicture();

    // The provider belongs to whoever shares the widget; it may go before this capture.
    QPointer<WindowSnapShotProvider> m_provider;
    bool m_speakerMixed = false;
    bool m_capturing = false;
    int m_frameTimer = 0;
    std::vector<uchar> m_imageBuffer;
    // A provider without a picture yet gives an empty buffer, which still counts as made.
    bool m_hasImageBuffer = false;
    KmFramePusher m_pusher;
};
