/*
 * Arms a single-shot timer on construction and emits the user id when it fires.
 */
#include "adapter/imsession/streamsession/StreamTalkTracker.h"

#include <QTimer>

StreamTalkTracker::StreamTalkTracker(const QString &userId, int timeoutMs)
    : QObject(nullptr)
    , m_userId(userId)
{
    // With this as context, destroying the tracker cancels the pending timeout.
    QTimer::singleShot(timeoutMs, this, &StreamTalkTracker::track);
}

void StreamTalkTracker::track()
{
    emit signal_timeout(m_userId);
}
