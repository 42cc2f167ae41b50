#pragma once
// A local stream of the RTC mode: one SDK capture that publishes under a stream id. Keeps the
// client's settings and applies each to the SDK capture while there is one.
#include "adapter/qormediaadapter/QorCaptureAdapter.h"

#include <QPointer>

class RtcCaptureCallback;
class RtcStreamContext;

class RtcCaptureAdapter : public QorCaptureAdapter<QorMediaSdk::IRtcCapture>
{
    Q_OBJECT
public:
    explicit RtcCaptureAdapter(RtcStreamContext *owner);
    ~RtcCaptureAdapter() override;

    void enablePreview(bool enable) override;
    void enableVideo(bool enable) override;
    // Releases the SDK capture and reports the end of its publishing.
    void stop() override;

    void stopPublish() override;

    QString streamId() const { return m_stream; }
    bool enableEchoTest(bool on);

public slots:
    // The send switch is a slot of the RTC capture's own meta-object too: the shared template
    // base cannot declare one.
    void enableSendStream(bool send) override { QorCaptureAdapter::enableSendStream(send); }

protected:
    // Makes the SDK capture for start(); false (logged) where there is one or the SDK makes none.
    bool createCapture(const char *adapterName);
    // Ends the old push and sets the stream id and mutes for a new one; false (logged) without a
    // capture.
    bool preparePublish();
    // Creates the SDK capture's callback; it lives as long as the SDK capture.
    RtcCaptureCallback *makeCallback();
    void reportPublishStarted();
    // Ends the push of the last stream and reports its stop.
    void endPublish() override;
    // Reports the stop of the stream whose start was reported, once.
    void reportPublishStopped();

    QPointer<RtcStreamContext> m_owner;
    QString m_reportedStream; // the stream whose publish start was reported
};
