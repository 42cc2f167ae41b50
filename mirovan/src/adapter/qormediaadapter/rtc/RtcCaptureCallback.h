#pragma once
// Receives an RTC capture's events and statistics on the SDK's thread; what the main thread needs
// goes through the relay object's queued signal or is posted to the context.
#include <media/qormedia/QorMediaSdk.h>

#include <QObject>

#include <memory>

class RtcCaptureAdapter;
class RtcStreamContext;

class RtcCaptureSignalObject : public QObject
{
    Q_OBJECT
signals:
    void signal_videoAvailable(bool isAvail);
};

class RtcCaptureCallback : public QorMediaSdk::ICaptureCallback
{
public:
    RtcCaptureCallback(RtcStreamContext *owner, RtcCaptureAdapter *adapter);
    ~RtcCaptureCallback() override;

    RtcCaptureSignalObject *relay() const { return m_relay.get(); }

    void OnCaptureEvent(QorMediaSdk::CaptureEvent event, int value, void *data, void *user) override;
    void OnCaptureStatistics(const QorMediaSdk::CaptureStatistics *stats) override;

private:
    void setVideoAvailable(bool available);

    std::unique_ptr<RtcCaptureSignalObject> m_relay;
    RtcStreamContext *m_owner;
    RtcCaptureAdapter *m_adapter;
    bool m_videoAvailable = false;
};
