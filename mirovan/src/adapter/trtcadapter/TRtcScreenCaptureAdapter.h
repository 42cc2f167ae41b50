#pragma once
// A region of the desktop shared as the local user's TRTC sub stream, with the computer's sound
// when asked, and the client's own floating windows left out of the picture.
#include "adapter/trtcadapter/TRtcCaptureAdapter.h"

#include <QList>
#include <QRect>

#include <functional>

class TRtcScreenCaptureAdapter : public TRtcCaptureAdapter, public IScreenCapture
{
    Q_OBJECT
public:
    // The display monitors in the system's order; tests replace it (null: the screens Qt knows).
    static std::function<QList<QRect>()> monitorSource;
    static QList<QRect> monitors();

    explicit TRtcScreenCaptureAdapter(TRtcStreamContext *context);
    ~TRtcScreenCaptureAdapter() override;

    void setDeviceId(const QString &, const QString &) override {}
    void setEncodedParameters(int bitrate, int fps) override;
    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    void enableAudio(bool enable) override;
    void enableSendStream(bool send) override;
    void start() override;
    void stop() override;
    void reset() override;

    bool setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    void enableSystemAudioMix(bool enable, int mode) override;
    void addExcludedWindow(quintptr window) override;
    void addExcludedWindows(const QList<quintptr> &windows) override;
    void removeExcludedWindow(quintptr window) override;
    void clearExcludedWindows() override;

    bool isMixSpeaker() const { return m_mixSpeaker; }
    QList<quintptr> excludedWindows() const { return m_excludedWindows; }
    // 1-based number of the monitor holding the area's centre, 0 for none.
    static int sourceNumber(const QRect &area, const QList<QRect> &monitors);
    // Whether the sub stream uses the 16:9 resolutions for the client's class mode.
    static bool usesWideResolution();

private:
    void applyMix(bool mix);
    void selectTarget();
    void applyEncoderParameters();
    void startCapture();

    bool m_mixSpeaker = false;
};
