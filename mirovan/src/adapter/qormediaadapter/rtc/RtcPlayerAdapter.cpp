/*
 * Plays one stream through an SDK player and lets it draw into a frame's native window. The SDK
 * calls RtcPlayerCallback on its own thread; that emits the adapter's signals, whose slots run on
 * the adapter's thread and do the reporting and the switch of the paint mode. Statistics go to the
 * context instead. The adapter can outlive the context, which calls detachFromContext() before it
 * goes; from then on there is no SDK player and the methods that need one do nothing.
 */
#include "adapter/qormediaadapter/rtc/RtcPlayerAdapter.h"

#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>

namespace {
const QString &kService = ReportModule::rtc;
// The code that OnPlayError() and onError() both take as no error, so it is neither signalled nor
// reported.
constexpr int kNoError = 1000;
} // namespace

void RtcPlayerCallback::OnPlayError(int code)
{
    qDebug().noquote() << "RtcPlayerCallback::OnPlayError:" + QString::number(code);
    if (code != kNoError)
        emit m_adapter->signal_error(code);
}

void RtcPlayerCallback::OnPlayStatus(int status, void *)
{
    emit m_adapter->signal_statuschanged(status);
}

void RtcPlayerCallback::OnPlayerStaticInfo(QorMediaSdk::PlayMediaStatistics *stats)
{
    if (!stats)
        return;
    const bool available = stats->frameRate > 0;
    // Only the change between no frames and some frames is signalled, not each report.
    if (available != m_videoAvailable) {
        m_videoAvailable = available;
        emit m_adapter->signal_videoAvailable(available);
    }
    if (m_owner)
        m_owner->updatePlayQos(stats, m_adapter);
}

RtcPlayerAdapter::RtcPlayerAdapter(RtcStreamContext *owner, int index) : m_owner(owner), m_index(index)
{
    // The adapter listens to its own signals to change threads: they are emitted on the SDK's
    // thread and the automatic connection queues the slots. They are connected before the callback
    // is registered, so that no early notice is lost.
    connect(this, &RtcPlayerAdapter::signal_error, this, &RtcPlayerAdapter::onError);
    connect(this, &RtcPlayerAdapter::signal_statuschanged, this, &RtcPlayerAdapter::onStatusChanged);
    connect(this, &RtcPlayerAdapter::signal_videoAvailable, this, &RtcPlayerAdapter::onVideoAvailable);
    m_player = QorMediaSdk::CreateRtcPlayer(nullptr, 0, 0, 0, 0);
    if (!m_player) {
        qWarning() << "[ERROR] RtcPlayerAdapter: the SDK made no player";
        return;
    }
    m_callback = std::make_unique<RtcPlayerCallback>(owner, this);
    m_player->SetPlayerCallback(m_callback.get());
    // The same scaling that setFillMode(0) selects.
    m_player->SetScaleMode(1);
    m_player->EnablePlayerOption(true);
}

RtcPlayerAdapter::~RtcPlayerAdapter()
{
    stop();
    releasePlayer();
    if (m_videoFrame)
        m_videoFrame->removeEventFilter(this);
    if (m_owner)
        m_owner->onPlayerAdapterDestroyed(m_index);
}

void RtcPlayerAdapter::releasePlayer()
{
    if (m_player) {
        m_player->Release(); // no callback runs after this returns
        m_player = nullptr;
    }
    // Only after Release(), since until then the SDK could still call into it.
    m_callback.reset();
}

void RtcPlayerAdapter::detachFromContext()
{
    if (m_playing)
        stop();
    releasePlayer();
    // With the owner forgotten, the later destructor no longer reports a slot to the context.
    m_owner = nullptr;
}

void RtcPlayerAdapter::setStream(const QString &stream, int streamMedia)
{
    if (stream.isEmpty())
        return;
    // As every engine's player: the same stream with the same media keeps playing, unrestarted.
    if (stream == m_stream && streamMedia == m_streamMedia)
        return;
    m_stream = stream;
    m_streamMedia = streamMedia;
    // A change during play restarts the SDK player on the new stream while m_playing stays true;
    // no stop or start is reported. When not playing, the values wait for play().
    if (m_playing && m_player) {
        m_player->Stop();
        doPlay();
    }
}

void RtcPlayerAdapter::setVideoFrame(QFrame *frame)
{
    if (!frame || frame == m_videoFrame)
        return;
    // The filter moves with the frame; otherwise resizes of the old frame would still arrive here.
    if (m_videoFrame)
        m_videoFrame->removeEventFilter(this);
    m_videoFrame = frame;
    frame->installEventFilter(this);
    if (m_player)
        m_player->SetRenderWindow(frame->winId());
}

void RtcPlayerAdapter::play()
{
    if (!m_player || m_stream.isEmpty() || m_playing)
        return;
    // doPlay() neither sets this flag nor reports, because setStream() uses it too for a switch
    // during play.
    m_playing = true;
    doPlay();
    reportPlayerState(QStringLiteral("start"), kService, m_stream, 0);
}

void RtcPlayerAdapter::stop()
{
    if (m_player)
        m_player->Stop();
    m_playing = false;
    reportPlayerState(QStringLiteral("stop"), kService, m_stream, 0);
}

void RtcPlayerAdapter::pause(bool) {}

bool RtcPlayerAdapter::isPlaying()
{
    return m_player && m_playing;
}

bool RtcPlayerAdapter::isPaused()
{
    return false;
}

int RtcPlayerAdapter::getExtraStatus()
{
    return 0;
}

void RtcPlayerAdapter::updateRenderWindow()
{
    // A widget's native handle can change, for instance when it gets a new parent, so the current
    // one is handed over again.
    if (m_videoFrame && m_videoFrame->winId() != 0 && m_player)
        m_player->SetRenderWindow(m_videoFrame->winId());
}

void RtcPlayerAdapter::controlPlay(int requestedMedia)
{
    PlayerAdapter::controlPlay(requestedMedia);
    if (!m_player)
        return;
    // A part is muted unless it fits both what was requested and what the stream carries.
    m_player->MuteVideo(!playsVideo(m_requestedMedia, m_streamMedia));
    m_player->MuteAudio(!playsAudio(m_requestedMedia, m_streamMedia));
}

void RtcPlayerAdapter::setFillMode(int mode)
{
    if (!m_player) {
        qWarning() << "error: player is null";
        return;
    }
    // Mode 0 sends 1 and any other mode sends 0.
    m_player->SetScaleMode(mode == 0 ? 1 : 0);
}

int RtcPlayerAdapter::playbackLevel()
{
    return m_player && m_playing ? m_player->GetPlayVolume() : 0;
}

void RtcPlayerAdapter::setVolume(int val)
{
    qDebug().noquote() << "RTC-Call:RtcPlayerAdapter.setVolume:" + QString::number(val);
    if (m_player)
        m_player->SetVolume(val);
}

void RtcPlayerAdapter::onError(int code)
{
    if (code != kNoError)
        reportPlayerState(QStringLiteral("error"), kService, m_stream, code);
}

void RtcPlayerAdapter::onStatusChanged(int status)
{
    switch (status) {
    case 2001:
    case 2002:
    case 2003:
    case 2006:
    case 2008:
        setPaintOnScreen(false);
        break;
    case 2007:
    case 2009:
    case 2010:
        setPaintOnScreen(true);
        break;
    default:
        break;
    }
    // Status 2000 is reported twice, here as started and below as update; each other status only
    // as update.
    if (status == 2000)
        reportPlayerState(QStringLiteral("started"), kService, m_stream, 2000);
    reportPlayerState(QStringLiteral("update"), kService, m_stream, status);
}

void RtcPlayerAdapter::onVideoAvailable(bool isAvail)
{
    setPaintOnScreen(isAvail);
}

void RtcPlayerAdapter::doPlay()
{
    if (!m_player)
        return;
    m_player->SetUrl(m_stream.toUtf8().constData());
    m_player->Play();
}

bool RtcPlayerAdapter::eventFilter(QObject *watched, QEvent *event)
{
    // The handle is set again on each resize of the frame. The event still goes on to the base
    // class.
    if (watched == m_videoFrame && event->type() == QEvent::Resize && m_player)
        m_player->SetRenderWindow(m_videoFrame->winId());
    return PlayerAdapter::eventFilter(watched, event);
}
