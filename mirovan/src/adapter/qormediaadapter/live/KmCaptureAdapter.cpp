/*
 * Holds what live captures share: creating the SDK object, preparing and ending a push, the mute
 * and preview switches, and statistics. Switches are remembered first and passed to the SDK only
 * if a capture exists, so they can be set before start. Publishing runs through preparePublish,
 * which must succeed before the caller starts the push. SDK capture events take a separate path,
 * through KmCaptureCallback to the hub's signals.
 */
#include "adapter/qormediaadapter/live/KmCaptureAdapter.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/live/KmStreamContext.h"
#include "adapter/qormediaadapter/live/KmStreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include <QDebug>

#include <cstring>

KmCaptureAdapter::KmCaptureAdapter(KmStreamContext *owner)
    : QorCaptureAdapter("qorMediaCapture"), m_owner(owner)
{
    std::memset(&m_statistics, 0, sizeof m_statistics);
    // Only the live mode's own session switches sending; a ZEGO class's RTMP context has another.
    if (auto *session = qobject_cast<KmStreamSession *>(StreamSession::instance()))
        connect(session, &StreamSession::signal_enableSendStream, this, &KmCaptureAdapter::enableSendStream);
}

KmCaptureAdapter::~KmCaptureAdapter()
{
    // The qualified call names the version that runs anyway, since a derived part is already gone
    // in this destructor. The owner is told last, after the capture has been stopped.
    KmCaptureAdapter::stop();
    if (m_owner)
        m_owner->onCaptureAdapterDestroyed(this);
}

QorMediaSdk::ILiveCapture *KmCaptureAdapter::newCapture(const char *adapterName)
{
    // One capture per adapter: a second would displace the pointer to the first. The result is
    // only returned; the caller has to store it in m_capture.
    if (m_capture) {
        qWarning() << "[ERROR] qorMediaCapture already exists";
        return nullptr;
    }
    QorMediaSdk::ILiveCapture *capture = QorMediaSdk::CreateLiveCapture();
    if (!capture)
        qWarning() << (QByteArray("[ERROR] ") + adapterName + "::start: the SDK gave no live capture").constData();
    return capture;
}

bool KmCaptureAdapter::preparePublish()
{
    if (!m_capture) {
        qWarning() << "[ERROR]: startPublish failed, qorMediaCapture was null";
        return false;
    }
    // Kept in a local so that the pointer stays valid for both calls that use it.
    const QByteArray url = m_stream.toUtf8();
    // The previous push is ended before the URL changes, so no old connection runs on beside the
    // new one.
    m_capture->DisconnectPublish();
    m_capture->StopPublish();
    m_capture->SetPublishUrl(url.constData());
    // The picture mute is addressed by URL, so it is given again for each new push.
    m_capture->MuteVideo(url.constData(), !m_videoEnabled);
    return true;
}

void KmCaptureAdapter::onMicrophoneChanged(const QString &deviceId)
{
    emit signal_audioDeviceChanged(deviceId);
}

void KmCaptureAdapter::endPublish()
{
    m_capture->StopPublish();
    m_capture->DisconnectPublish();
}

void KmCaptureAdapter::enablePreview(bool enable)
{
    if (enable == m_previewEnabled)
        return;
    // The wish is kept even while stopped; start reads it to decide whether to open the preview.
    m_previewEnabled = enable;
    if (m_stopped || !m_capture)
        return;
    if (enable)
        m_capture->StartPreview();
    else
        m_capture->StopPreview(0);
}

void KmCaptureAdapter::enableVideo(bool enable)
{
    if (enable == m_videoEnabled)
        return;
    m_videoEnabled = enable;
    // Without a stream there is no URL to address the mute to; the flag waits for preparePublish.
    if (m_capture && !m_stream.isEmpty())
        m_capture->MuteVideo(m_stream.toUtf8().constData(), !enable);
}

void KmCaptureAdapter::enableAudio(bool enable)
{
    // Worked out before the base call can overwrite the flag. The signal follows that call, so
    // listeners find the new state in place.
    const bool changed = enable != m_audioEnabled;
    QorCaptureAdapter::enableAudio(enable);
    if (changed)
        emit signal_audioEnabled(enable);
}

void KmCaptureAdapter::reset()
{
    CaptureAdapter::reset();
    if (m_stopped)
        std::memset(&m_statistics, 0, sizeof m_statistics);
}

void KmCaptureAdapter::stopPublish()
{
    if (m_capture)
        m_capture->StopPublish();
    std::memset(&m_statistics, 0, sizeof m_statistics);
}

QorMediaSdk::CaptureStatistics KmCaptureAdapter::statistics()
{
    // A stopped capture gives zeros instead of the figures of its last run.
    if (!m_capture || m_stopped)
        std::memset(&m_statistics, 0, sizeof m_statistics);
    else
        m_capture->GetStatistics(&m_statistics);
    return m_statistics;
}

void KmCaptureAdapter::announceAspectRatio(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    // The id is what follows the last slash: "live/s7" gives "s7", and a URL without a slash is
    // taken whole.
    const QString streamId = m_stream.split(QLatin1Char('/')).last();
    StreamSession *session = StreamSession::instance();
    // An empty URL, or one ending in "/", names no stream: the class is told nothing.
    if (!streamId.isEmpty() && session)
        session->sendVideoAspectRatio(streamId, width, height);
}

void KmCaptureCallback::OnCaptureEvent(QorMediaSdk::CaptureEvent event, int, void *, void *)
{
    qDebug().noquote() << "[INFO] KmCaptureCallback::OnCaptureEvent " + QString::number(int(event));
    StreamContextSignal *hub = StreamContextSignal::instance();
    // Failures to open a device reach the hub as code 2 for the camera and 3 for the microphone;
    // other events not listed are only logged.
    switch (int(event)) {
    case QorMediaSdk::LIVE_EVENT_CAMERA_OPEN_FAILED:
        emit hub->signal_deviceError(2, QStringLiteral("failed to open camera"));
        break;
    case QorMediaSdk::LIVE_EVENT_MICROPHONE_OPEN_FAILED:
        emit hub->signal_deviceError(3, QStringLiteral("failed to open microphone"));
        break;
    case QorMediaSdk::LIVE_EVENT_NETWORK_ERROR:
        emit hub->signal_kmCaptureAdapterNetworkError();
        break;
    case QorMediaSdk::LIVE_EVENT_NETWORK_RESUMED:
        emit hub->signal_kmCaptureAdapterNetworkResume();
        break;
    default:
        break;
    }
}
