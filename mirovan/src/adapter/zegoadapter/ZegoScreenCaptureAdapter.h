#pragma once
// Shares the screen on the ZEGO SDK's auxiliary publish channel. Pictures come from the ZEGO
// screen capture library (the desktop rectangle, on the library's thread) or from a window
// snapshot provider, and go to the SDK through the context's external capture device. In the
// older share form (neither the new-screen-share flag nor a large class) the screen replaces
// the camera and the microphone goes out as the companion stream "audio_" + the stream id.
#include "adapter/zegoadapter/ZegoCaptureAdapter.h"

class ZegoScreenCaptureAdapter : public ZegoCaptureAdapter, public IScreenCapture
{
    Q_OBJECT
public:
    static constexpr int kMaxRestarts = 5;
    static constexpr int kRestartDelayMs = 1000;

    explicit ZegoScreenCaptureAdapter(ZegoStreamContext *context);
    ~ZegoScreenCaptureAdapter() override;

    // The library's error text of a code.
    static QString errorText(int code);
    // The encoded size for a captured area: the encoded height caps it, sides made even.
    QSize encodeSizeFor(const QSize &area) const;

    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &size) override;
    void start() override;
    void stop() override;
    void reset() override;

    bool setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    void enableSystemAudioMix(bool enable, int mode) override;
    void setExternalScreenProvider(WindowSnapShotProvider *provider) override;
    void addExcludedWindow(quintptr window) override;
    void addExcludedWindows(const QList<quintptr> &windows) override;
    void removeExcludedWindow(quintptr window) override;
    void clearExcludedWindows() override;

    int restartCount() const { return m_restartCount; }

protected:
    int publishChannel() const override { return 1; }
    void startPublish() override;
    void stopPublish() override;

private slots:
    void onScreenCaptureError(int error, const QString &errorString);
    void onUnlockDesktop();
    void onLockDesktop();
    void onExternalScreenProviderDataAvailable();

private:
    // Neither the new screen share nor a large class: the screen takes the camera's place.
    bool replacesCamera() const;
    void startProvider();
    void stopProvider();
    void startDefaultScreenCapture();
    void stopDefaultScreenCapture();
    void initCaptureLibrary();
    void uninitCaptureLibrary();
    bool startCaptureScreen();
    void restartCapture();

    int m_lastError = 0;
    int m_restartCount = 0;
    bool m_desktopUnlocked = true;
    QList<QMetaObject::Connection> m_libraryConnections;
};
