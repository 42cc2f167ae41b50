/*
 * Keeps the settings of a seat and passes them to a borrowed ZegoPlayerAdapter, which exists only
 * between play() and stop(). Each setter stores its value first and forwards it if an adapter is
 * held, so calls may come in any order before or during playing.
 */
#include "adapter/zegoadapter/ZegoPlayerAdapterEx.h"

#include "adapter/zegoadapter/ZegoPlayerAdapter.h"
#include "adapter/zegoadapter/ZegoStreamContext.h"
#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QFrame>

ZegoPlayerAdapterEx::ZegoPlayerAdapterEx(ZegoStreamContext *context) : m_context(context)
{
}

ZegoPlayerAdapterEx::~ZegoPlayerAdapterEx()
{
    stop();
}

void ZegoPlayerAdapterEx::play()
{
    // An adapter already held is reused, so a repeated play() takes no second index.
    if (m_inner) {
        if (!m_inner->isPlaying())
            m_inner->play();
        return;
    }
    if (m_stream.isEmpty() || !m_context)
        return;
    m_inner.reset(m_context->acquirePlayerAdapter());
    // Without an adapter this player stays idle; the settings are kept and a later play() asks
    // again.
    if (!m_inner)
        return;
    qDebug().noquote() << "ZegoPlayerAdapterEx::playStream:" + loggedMessage(m_stream) + " on index:"
                              + QString::number(m_inner->playerIndex());
    m_inner->setOuterPlayer(this);
    // Listeners get this adapter, the one they hold, not the borrowed one that every stop deletes.
    connect(m_inner.get(), &PlayerAdapter::signal_playerStart, this, [this] { emit signal_playerStart(this); });
    connect(m_inner.get(), &PlayerAdapter::signal_playerStop, this, [this] { emit signal_playerStop(this); });
    // The borrowed adapter is still stopped here, so these calls prepare it without starting the
    // stream; its play() has to come last.
    m_inner->setStream(m_stream, m_streamMedia);
    m_inner->setFillMode(m_fillMode);
    m_inner->setVideoFrame(m_videoFrame);
    m_inner->controlPlay(m_requestedMedia);
    m_inner->play();
}

void ZegoPlayerAdapterEx::stop()
{
    if (!m_inner)
        return;
    m_inner->stop();
    m_inner.reset(); // gives its index back
}

void ZegoPlayerAdapterEx::pause(bool pause)
{
    if (pause)
        stop();
    else
        play();
}

bool ZegoPlayerAdapterEx::isPlaying()
{
    // False while idle, as no adapter is held then.
    return m_inner && m_inner->isPlaying();
}

void ZegoPlayerAdapterEx::setStream(const QString &streamId, int streamType)
{
    if (streamId == m_stream && streamType == m_streamMedia)
        return;
    m_stream = streamId;
    m_streamMedia = streamType;
    // On a playing adapter this stops the old stream and starts the new one on the same index.
    if (m_inner)
        m_inner->setStream(streamId, streamType);
}

void ZegoPlayerAdapterEx::setVideoFrame(QFrame *frame)
{
    if (frame == m_videoFrame)
        return;
    m_videoFrame = frame;
    if (m_inner)
        m_inner->setVideoFrame(frame);
}

void ZegoPlayerAdapterEx::setFillMode(int mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    if (m_inner)
        m_inner->setFillMode(mode);
}

void ZegoPlayerAdapterEx::controlPlay(int streamType)
{
    m_requestedMedia = streamType;
    if (m_inner)
        m_inner->controlPlay(streamType);
}
