/*
 * Supplies the default player operations and the rules that decide which media of a stream are
 * played.
 */
#include "adapter/captureadapter/PlayerAdapter.h"

#include "model/StreamTypes.h"

#include <QFrame>

PlayerAdapter::~PlayerAdapter() = default;

QFrame *PlayerAdapter::videoFrame() const
{
    return m_videoFrame;
}

void PlayerAdapter::controlPlay(int requestedMedia)
{
    m_requestedMedia = requestedMedia;
}

void PlayerAdapter::setFillMode(int) {}

int PlayerAdapter::getPlaybackStatistic()
{
    return 0;
}

void PlayerAdapter::setPaintOnScreen(bool on)
{
    if (m_videoFrame)
        m_videoFrame->setAttribute(Qt::WA_PaintOnScreen, on);
}

bool PlayerAdapter::playsAudio(int requestedMedia, int streamMedia)
{
    return requestedMedia == 0 || ((requestedMedia & StreamTypeAudio) && (streamMedia & StreamTypeAudio));
}

bool PlayerAdapter::playsVideo(int requestedMedia, int streamMedia)
{
    // Zero asks for everything. Otherwise a kind must be in both masks: request 1 against stream 4
    // shares no bit, so no picture is played.
    return requestedMedia == 0 || (requestedMedia & streamMedia & (StreamTypeVideo | StreamTypeImage));
}
