#include "adapter/mediaplayer/EngineMediaPlayer.h"

#include <limits>

void EngineMediaPlayer::setCanvasVisible(bool visible)
{
    if (canvas_)
        canvas_->setVisible(visible);
}

int EngineMediaPlayer::toEngineTime(qint64 position)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), position, std::numeric_limits<int>::max()));
}

void EngineMediaPlayer::setStartPosition(qint64 position)
{
    if (duration_ > 0 && duration_ < position)
        position = duration_;
    startPosition_ = qMax(0, toEngineTime(position));
}
