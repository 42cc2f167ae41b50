/*
 * Keeps the media user id behind a mutex, since a QString must not be read while another thread
 * assigns it, and the seat count in a relaxed atomic, which orders no other data.
 */
#include "adapter/streamcontext/StreamGlobals.h"

#include <QAtomicInt>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &mediaUserIdMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &mediaUserId()
{
    static QString id;
    return id;
}

QAtomicInt maxSeatCount;

} // namespace

void setMediaUserId(const QString &userId)
{
    QMutexLocker lock(&mediaUserIdMutex());
    mediaUserId() = userId;
}

QString getMediaUserId()
{
    QMutexLocker lock(&mediaUserIdMutex());
    return mediaUserId();
}

void setMaxSeatCount(int count)
{
    maxSeatCount.storeRelaxed(count);
}

int getMaxSeatCount()
{
    return maxSeatCount.loadRelaxed();
}
