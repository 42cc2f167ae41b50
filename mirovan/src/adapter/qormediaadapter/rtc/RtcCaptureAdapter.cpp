/*
 * Holds what the camera and screen captures of this mode share: creating the SDK capture,
 * preparing a push and reporting its start and stop. A subclass calls createCapture() and
 * makeCallback() in its start(), and in startPublish() calls preparePublish() first and
 * reportPublishStarted() last. The reported stream id is kept apart from the current one, so that
 * a stop is matched to the start it belongs to.
 */
#include "adapter/qormediaadapter/rtc/RtcCaptureAdapter.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcCaptureCallback.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "adapter/qormediaadapter/rtc/RtcStreamSession.h"

#include "report/ReportContext.h"
#include "report/modules/PublishStateReporter.h"

#include <QDebug>

RtcCaptureAdapter::RtcCaptureAdapter(RtcStreamContext *owner) : QorCaptureAdapter("rtcMediaCapture"), m_owner(owner)
{
    m_encodedResolution = QSize(240, 180);
    m_fps = 15;
    // The send switch is connected only if an RTC session is already the current one when the
    // adapter is built.
    if (auto *session = qobject_cast<RtcStreamSession *>(StreamSession::instance()))
        connect(session, &StreamSession::signal_enableSendStream, this, &RtcCaptureAdapter::enableSendStream);
}

RtcCaptureAdapter::~RtcCaptureAdapter()
{
    // stop() runs while this class is still whole; the context then drops its pointer to the
    // adapter.
    stop();
    if (m_owner)
        m_owner->onCaptureAdapterDestroyed(this);
}

void RtcCaptureAdapter::enablePreview(bool enable)
{
    m_previewEnabled = enable;
}

void RtcCaptureAdapter::enableVideo(bool enable)
{
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    // Without an SDK capture the flag is only kept; preparePublish() sends it later.
    if (m_capture)
        m_capture->MuteVideo(!enable);
}

void RtcCaptureAdapter::stopPublish()
{
    if (m_capture)
        m_capture->StopPublish();
}

void RtcCaptureAdapter::stop()
{
    QorCaptureAdapter::stop();
    reportPublishStopped();
}

void RtcCaptureAdapter::endPublish()
{
    QorCaptureAdapter::endPublish();
    // Reported here too: once the id is removed, the later stop no longer knows the stream.
    reportPublishStopped();
}

void RtcCaptureAdapter::reportPublishStopped()
{
    if (m_reportedStream.isEmpty())
        return;
    if (const auto reporter = ReportContext::instance()->getPublishStateReporter(QStringLiteral("rtc"), m_reportedStream))
        reporter->stopPublish();
    // Clearing the id makes the report single: after endPublish() has reported, a following stop()
    // finds it empty and returns.
    m_reportedStream.clear();
}

bool RtcCaptureAdapter::enableEchoTest(bool on)
{
    if (!m_capture)
        return false;
    m_capture->MuteEchoPlayback(!on);
    return true;
}

bool RtcCaptureAdapter::createCapture(const char *adapterName)
{
    // Replacing the pointer would lose a capture that is still in use.
    if (m_capture) {
        qWarning() << "[ERROR] mediaCapture already exists";
        return false;
    }
    m_capture = QorMediaSdk::CreateRtcCapture();
    if (!m_capture)
        qWarning() << (QByteArray("[ERROR] ") + adapterName + "::start: the SDK made no capture").constData();
    return m_capture != nullptr;
}

bool RtcCaptureAdapter::preparePublish()
{
    if (!m_capture) {
        qWarning() << "[ERROR]: startPublish failed, mediaCapture was null";
        return false;
    }
    // The old push ends before the address changes. Both mutes are sent again, since the flags may
    // have changed while there was no capture.
    m_capture->StopPublish();
    m_capture->SetPublishUrl(m_stream.toUtf8().constData());
    m_capture->MuteVideo(!m_videoEnabled);
    m_capture->MuteAudio(!m_audioEnabled);
    return true;
}

RtcCaptureCallback *RtcCaptureAdapter::makeCallback()
{
    auto callback = std::make_unique<RtcCaptureCallback>(m_owner.data(), this);
    RtcCaptureCallback *made = callback.get();
    // This destroys the previous callback, so it must run only when no SDK capture still uses that
    // one. The returned pointer stays owned by m_callback.
    m_callback = std::move(callback);
    return made;
}

void RtcCaptureAdapter::reportPublishStarted()
{
    qDebug().noquote() << "RtcCaptureAdapter::startPublish: publishing " + m_stream;
    m_reportedStream = m_stream;
    if (const auto reporter = ReportContext::instance()->getPublishStateReporter(QStringLiteral("rtc"), m_stream))
        reporter->startPublish();
}
