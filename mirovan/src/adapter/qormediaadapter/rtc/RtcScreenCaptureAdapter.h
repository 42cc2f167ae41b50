#pragma once
// A desktop rectangle with the microphone and the system sound, published in the RTC mode.
#include "adapter/qormediaadapter/rtc/RtcCaptureAdapter.h"

class RtcScreenCaptureAdapter : public RtcCaptureAdapter, public IScreenCapture
{
    Q_OBJECT
public:
    explicit RtcScreenCaptureAdapter(RtcStreamContext *owner);

    void start() override;
    void reset() override;
    void startPublish() override;
    void applyCaptureResolution() override;

    bool setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    void enableSystemAudioMix(bool enable, int mode) override;

    // The region scaled down to the encoded height, unless it is at most 10 % taller.
    static QSize encodeSizeFor(const QSize &encoded, const QSize &region);

private:
    void applyRegion();
};
