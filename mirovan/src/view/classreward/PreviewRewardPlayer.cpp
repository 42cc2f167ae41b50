/*
 * Plays one "+count" animation as a self-owning label. play loads the file for the count and
 * starts a timer, each tick decodes and shows one frame, and the tick after the last frame closes
 * the label, schedules its deletion and emits signal_finished. Callers should not keep a plain
 * pointer to it after play.
 */
#include "view/classreward/PreviewRewardPlayer.h"

#include "view/common/widgets/PngaFile.h"

#include <QDebug>
#include <QPixmap>
#include <QTimerEvent>

PreviewRewardPlayer::PreviewRewardPlayer(QWidget *parent) : QLabel(parent)
{
    if (parent)
        setGeometry(parent->geometry());
    setStyleSheet(QStringLiteral("background-color:transparent"));
}

bool PreviewRewardPlayer::loadFile(const QString &path)
{
    // Cleared before reading, so a failed load leaves no frames of an earlier file behind.
    frames_.clear();
    PngaFile pnga;
    if (!pnga.read(path)) {
        qDebug() << "[ERROR]: PNGA file open failed";
        return false;
    }
    // A zero or negative interval would spin the timer: the default stays then.
    if (pnga.intervalMs > 0)
        frameInterval_ = pnga.intervalMs;
    frames_ = pnga.frames;
    return true;
}

void PreviewRewardPlayer::play(int count)
{
    if (!loadFile(QStringLiteral(":/gif/images/class_reward_add%1.pnga").arg(count))) {
        // Nothing to show: the player goes at once rather than waiting hidden for its parent.
        deleteLater();
        return;
    }
    frameIndex_ = 0;
    // A call during a running animation goes back to frame 0 on the timer already running; a
    // second timer would have its id overwrite the first.
    if (timerId_ == 0)
        timerId_ = startTimer(frameInterval_, Qt::CoarseTimer);
    show();
}

void PreviewRewardPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId_) {
        QLabel::timerEvent(event);
        return;
    }
    if (frameIndex_ < frames_.size()) {
        QPixmap pixmap;
        pixmap.loadFromData(frames_.at(frameIndex_), "PNG");
        setPixmap(pixmap);
        // Recomputed for each frame because frame sizes may differ: a 40 by 40 frame in a 300 by
        // 200 parent lands at (130, 80).
        if (QWidget *parent = parentWidget())
            setGeometry((parent->width() - pixmap.width()) / 2, (parent->height() - pixmap.height()) / 2,
                        pixmap.width(), pixmap.height());
        ++frameIndex_;
        return;
    }
    onPlayFinished();
}

void PreviewRewardPlayer::onPlayFinished()
{
    killTimer(timerId_);
    timerId_ = 0;
    close();
    // Deletion is deferred because this runs inside the object's own timerEvent and the signal
    // below is still to be emitted.
    deleteLater();
    emit signal_finished();
}
