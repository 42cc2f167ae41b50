/*
 * Sorts what the SDK reports about a capture into three paths: changes of picture availability go
 * out through the relay, failures to open a device are posted to the signal hub, and statistics
 * are handed to the context. Events and statistics both feed the same availability flag.
 */
#include "adapter/qormediaadapter/rtc/RtcCaptureCallback.h"

#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include <QDebug>

namespace {

void deviceErrorOnMainThread(int code, const QString &text)
{
    StreamContextSignal *hub = StreamContextSignal::instance();
    // Queued, so the signal is emitted on the hub's own thread; the lambda carries its own copy of
    // the text.
    QMetaObject::invokeMethod(hub, [hub, code, text] { emit hub->signal_deviceError(code, text); },
                              Qt::QueuedConnection);
}

} // namespace

RtcCaptureCallback::RtcCaptureCallback(RtcStreamContext *owner, RtcCaptureAdapter *adapter)
    : m_relay(std::make_unique<RtcCaptureSignalObject>()), m_owner(owner), m_adapter(adapter)
{
}

RtcCaptureCallback::~RtcCaptureCallback() = default;

void RtcCaptureCallback::setVideoAvailable(bool available)
{
    // Statistics arrive repeatedly, so only a change is emitted.
    if (m_videoAvailable == available)
        return;
    m_videoAvailable = available;
    emit m_relay->signal_videoAvailable(available);
}

void RtcCaptureCallback::OnCaptureEvent(QorMediaSdk::CaptureEvent event, int, void *, void *)
{
    switch (event) {
    case 1001:
    case 1005:
        setVideoAvailable(true);
        break;
    case 1002:
    case 2007:
    case 2008:
    case 2009:
    case 2012:
        setVideoAvailable(false);
        break;
    default:
        break;
    }
    if (event != 0)
        qDebug().noquote() << "[INFO] RtcCaptureCallback::OnCaptureEvent " + QString::number(int(event));
    // Event 2012 has also cleared the availability flag above; 2013 concerns the microphone and
    // leaves it alone.
    if (event == 2012)
        deviceErrorOnMainThread(2, QStringLiteral("failed to open camera"));
    else if (event == 2013)
        deviceErrorOnMainThread(3, QStringLiteral("failed to open microphone"));
}

void RtcCaptureCallback::OnCaptureStatistics(const QorMediaSdk::CaptureStatistics *stats)
{
    if (!stats)
        return;
    // The statistics can overrule the last event: after 1001, a report with videoSending 0 turns
    // the flag off again.
    setVideoAvailable(stats->videoSending > 0);
    if (m_owner)
        m_owner->updatePublishQos(stats, m_adapter);
}
