/*
 * Creates the movie on the first setPlaying() call that finds a path, even one that asks to stop.
 */
#include "view/common/widgets/GifLabel.h"

#include "view/common/widgets/LoopMovie.h"

GifLabel::GifLabel(QWidget *parent)
    : QLabel(parent)
{
}

GifLabel::~GifLabel()
{
    if (movie_)
        movie_->stop();
}

void GifLabel::setGifPath(const QString &path)
{
    gifPath_ = path;
}

void GifLabel::setPlaying(bool play)
{
    // Without a path no movie is created, so a path set later still takes effect.
    if (gifPath_.isEmpty())
        return;
    if (!movie_) {
        movie_ = new LoopMovie(this);
        movie_->setFileName(gifPath_);
        movie_->setScaledSize(size());
        setMovie(movie_);
    }
    if (play)
        movie_->start();
    else
        movie_->stop();
}
