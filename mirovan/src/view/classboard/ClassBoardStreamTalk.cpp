// The class board's tracker of a pending stream-talk invitation.
#include "view/classboard/ClassBoard.h"

#include "adapter/imsession/streamsession/StreamTalkTracker.h"

void ClassBoard::startStreamTalkTracker(const QString &userId, int timeoutMs)
{
    stopStreamTalkTracker(QString());
    streamTalkTracker_ = new StreamTalkTracker(userId, timeoutMs);
    streamTalkTracker_->setParent(this);
    streamTalkTrackerUser_ = userId;
    connect(streamTalkTracker_, &StreamTalkTracker::signal_timeout, this, [this](QString id) {
        // The handler may drop the tracker that is calling it: it goes later.
        pendingStreamTalkTimeout(id);
    });
}

void ClassBoard::stopStreamTalkTracker(const QString &userId)
{
    if (!streamTalkTracker_ || (!userId.isEmpty() && userId != streamTalkTrackerUser_))
        return;
    // Its timer may already be due: a dropped invitation must not time out after all.
    streamTalkTracker_->blockSignals(true);
    streamTalkTracker_->deleteLater();
    streamTalkTracker_ = nullptr;
    streamTalkTrackerUser_.clear();
}

bool ClassBoard::hasStreamTalkTracker(const QString &userId) const
{
    return streamTalkTracker_ && streamTalkTrackerUser_ == userId;
}
