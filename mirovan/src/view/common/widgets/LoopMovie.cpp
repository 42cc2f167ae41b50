/*
 * Restarts on finished, which stop() does not emit, so stopping lasts.
 */
#include "view/common/widgets/LoopMovie.h"

LoopMovie::LoopMovie(QObject *parent)
    : QMovie(parent)
{
    connect(this, &QMovie::finished, this, &LoopMovie::palyend);
}

void LoopMovie::palyend()
{
    start();
}
