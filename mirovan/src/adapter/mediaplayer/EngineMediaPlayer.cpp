#include "adapter/mediaplayer/EngineMediaPlayer.h"

void EngineMediaPlayer::setCanvasVisible(bool visible)
{
    if (canvas_)
        canvas_->setVisible(visible);
}

void EngineMediaPlayer::setStartPosition(qint64 position)
{
    int p = int(position);
    if (duration_ > 0 && duration_ < p)
        p = duration_;
    startPosition_ = qMax(0, p);
}
