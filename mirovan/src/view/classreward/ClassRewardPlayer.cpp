#include "view/classreward/ClassRewardPlayer.h"

#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/classreward/PreviewRewardPlayer.h"
#include "view/common/widgets/PngaFile.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/PreviewFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QTimerEvent>
#include <QUrl>

ClassRewardPlayer::ClassRewardPlayer(const QString &pngaPath, QWidget *parent)
    // Transparent for input: the animation covers the class window while the teacher may be in
    // the middle of a stroke or a click, which it would otherwise take and cut short.
    : QFrame(parent, Qt::FramelessWindowHint | Qt::WindowType(0x41) | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput),
      pngaPath_(pngaPath), frameImage_(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    setAttribute(Qt::WA_TranslucentBackground);
    frameImage_.fill(Qt::transparent);
    loadPicFile();
    frameIndex_ = 0;
}

bool ClassRewardPlayer::loadPicFile()
{
    PngaFile pnga;
    if (!pnga.read(pngaPath_)) {
        qDebug() << "[ERROR]: PNGA file open failed";
        return false;
    }
    // A zero or negative interval would spin the timer: the default stays then.
    if (pnga.intervalMs > 0)
        frameInterval_ = pnga.intervalMs;
    frames_.append(pnga.frames);
    return true;
}

void ClassRewardPlayer::setPlayEnabled(bool enabled)
{
    playEnabled_ = enabled;
    if (!enabled) {
        queue_.clear();
        onPlayFinished();
    }
}

bool ClassRewardPlayer::parentMinimized() const
{
    const QWidget *parent = parentWidget();
    return parent && parent->window()->isMinimized();
}

void ClassRewardPlayer::playReward(const QList<QString> &targetIds, int count, bool fullScreen)
{
    queue_.append({targetIds, count, fullScreen});
    if (QWidget *parent = parentWidget()) {
        // This is a window of its own: the parent's inside in screen terms, not its frame's corner.
        move(parent->mapToGlobal(QPoint(0, 0)));
        setFixedSize(parent->size());
    }
    if (timerId_ != 0)
        return;
    if (fullScreen) {
        startAnimation();
    } else {
        palyRewardNumberMovies();
        playNext();
    }
}

void ClassRewardPlayer::startAnimation()
{
    if (!playEnabled_) {
        // A disabled player drops what it was asked to play rather than trying it again.
        queue_.clear();
        return;
    }
    if (queue_.isEmpty()) {
        playNext();
        return;
    }
    if (timerId_ != 0)
        return;
    frameIndex_ = 0;
    timerId_ = startTimer(frameInterval_, Qt::CoarseTimer);
    playAnimationMusic();
    if (!parentMinimized())
        show();
}

void ClassRewardPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId_) {
        QFrame::timerEvent(event);
        return;
    }
    if (!parentMinimized() && isHidden())
        show();
    if (frameIndex_ < frames_.size()) {
        frameImage_.loadFromData(frames_.at(frameIndex_), "PNG");
        update();
        ++frameIndex_;
        return;
    }
    palyRewardNumberMovies();
    playNext();
}

void ClassRewardPlayer::playNext()
{
    onPlayFinished();
    while (!queue_.isEmpty()) {
        if (queue_.first().fullScreen) {
            startAnimation();
            return;
        }
        const int before = queue_.size();
        palyRewardNumberMovies();
        // A disabled player leaves the item in place: drop it instead of looping on it.
        if (queue_.size() == before)
            queue_.removeFirst();
    }
}

void ClassRewardPlayer::onPlayFinished()
{
    frameIndex_ = 0;
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    update();
    hide();
}

void ClassRewardPlayer::onPlayRewardNumberMovieFinished() { }

void ClassRewardPlayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 200));
    painter.drawImage((width() - frameImage_.width()) / 2, (height() - frameImage_.height()) / 2, frameImage_);
}

PreviewFrame *ClassRewardPlayer::findSeatOfCurrentBoard(const QString &userId)
{
    MainWindow *window = MainWindow::instance();
    ClassRoomPage *page = window ? window->classRoomPage() : nullptr;
    ClassBoard *board = page ? page->classBoard() : nullptr;
    if (!board)
        return nullptr;
    // The floating seat first, then the primary view, then the strip.
    ActorsPreviewFrame *seats = board->actorsPreviewFrame();
    if (FloatPreviewFrame *floating = seats ? seats->getFloatPreviewFrameByID(userId) : nullptr;
        floating && floating->seatWidget())
        return floating->seatWidget();
    if (CoreVideoFrame *core = board->findCoreVideoHolder(userId))
        return core->previewFrame();
    // A camera seat holds the video alone or with the sound.
    PreviewVideoHolder *holder = seats ? seats->getActorPreviewByType(userId, StreamTypeVideoAudio) : nullptr;
    if (!holder && seats)
        holder = seats->getActorPreviewByType(userId, StreamTypeVideo);
    return holder ? holder->previewFrame() : nullptr;
}

void ClassRewardPlayer::palyRewardNumberMovies()
{
    if (!playEnabled_) {
        qDebug() << "ClassRewardPlayer::palyRewardNumberMovies:already leave room";
        return;
    }
    if (queue_.isEmpty())
        return;
    // Taken even when no seat container can be found: left queued, a full-screen item would
    // replay its animation for ever and a seat-only one would be tried again without end.
    const RewardItem item = queue_.takeFirst();
    for (const QString &userId : item.targetIds) {
        PreviewFrame *seat = seatLocator_ ? seatLocator_(userId) : findSeatOfCurrentBoard(userId);
        QWidget *overlay = seat ? static_cast<QWidget *>(seat->foregroundFrame()) : nullptr;
        if (!overlay)
            continue;
        auto *player = new PreviewRewardPlayer(overlay);
        connect(player, &PreviewRewardPlayer::signal_finished, this, &ClassRewardPlayer::onPlayRewardNumberMovieFinished);
        player->play(item.count);
    }
}

void ClassRewardPlayer::playAnimationMusic()
{
    if (!soundPlayer_)
        soundPlayer_ = new QMediaPlayer(this);
    if (soundMissing_)
        return;
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/class_reward_sound.mp3");
    if (!QFileInfo::exists(path)) {
        qDebug().noquote() << "diamond mp3 file path:" + path;
        soundMissing_ = true;
        return;
    }
    if (soundPlayer_->media().isNull()) {
        soundPlayer_->setMedia(QUrl::fromLocalFile(path));
        soundPlayer_->setVolume(80);
    }
    soundPlayer_->stop();
    soundPlayer_->play();
}
