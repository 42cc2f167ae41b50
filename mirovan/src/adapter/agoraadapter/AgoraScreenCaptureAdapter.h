#pragma once
// A region of the desktop shared through the Agora engine as the user's one video, with the
// computer's sound mixed in on request. Built on the Agora capture switches; windows cannot be
// excluded on this engine.
#include "adapter/agoraadapter/AgoraCaptureAdapter.h"

#include <QRect>

class AgoraScreenCaptureAdapter : public AgoraCaptureAdapter, public IScreenCapture
{
    Q_OBJECT
public:
    explicit AgoraScreenCaptureAdapter(AgoraStreamContext *context);
    ~AgoraScreenCaptureAdapter() override;

    // The error texts of a failed capture, by index; only "CaptureErrorCaptureFunctionFailed" (3)
    // is sent.
    static const char *const kErrorTexts[5];
    // The geometry of the screen that shows the client's main window (the first screen without one).
    static QRect mainWindowScreen();

    void setEncodedParameters(int bitrate, int fps) override;
    void enablePreview(bool) override {}
    void enableAudio(bool enable) override;
    void start() override;
    void stop() override;
    void reset() override;
    void enableSendStream(bool send) override;

    bool setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    void enableSystemAudioMix(bool enable, int mode) override;
    void addExcludedWindow(quintptr) override {}
    void addExcludedWindows(const QList<quintptr> &) override {}
    void removeExcludedWindow(quintptr) override {}
    void clearExcludedWindows() override {}

    bool isMixSpeaker() const { return m_mixSpeaker; }

private:
    // Starts the capture of the stored region; true when the SDK accepted it.
    bool startCaptureScreen();
    void applyMix(bool mix);
    void updateParameters(const QSize &area);

    bool m_mixSpeaker = false;
};
