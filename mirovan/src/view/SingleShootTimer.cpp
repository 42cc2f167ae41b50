/*
 * A cancelled time-out still expires but emits nothing, since the flag is read then.
 */
#include "view/SingleShootTimer.h"

#include <QTimer>

SingleShootTimer::SingleShootTimer(int msec, const QString &data)
    : data_(data)
{
    QTimer::singleShot(msec, this, &SingleShootTimer::track);
}

void SingleShootTimer::track()
{
    if (!cancelled_)
        emit signal_timeout(data_);
}
