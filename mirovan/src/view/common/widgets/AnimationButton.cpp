#include "view/common/widgets/AnimationButton.h"

#include "view/common/widgets/PngaFile.h"

#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QTimerEvent>
#include <QVBoxLayout>

AnimationButton::AnimationButton(QWidget *parent)
    : QPushButton(parent)
    , pictureLabel_(new QLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pictureLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pictureLabel_->setStyleSheet(QStringLiteral("background: transparent;"));
    layout->addWidget(pictureLabel_);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    // Hidden until a file plays, also when its parent is shown first.
    hide();
}

void AnimationButton::playPnga(const QString &file)
{
    pictureLabel_->setVisible(true);
    filePath_ = file;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        qDebug() << "[ERROR]: PNGA file open failed";
        return;
    }
    PngaFile pnga;
    QString error;
    const bool headerRead = pnga.read(&source, &error);
    if (!error.isEmpty())
        qDebug().noquote() << QStringLiteral("AnimationButton::playPnga:") + file + QStringLiteral(":") + error;
    if (!headerRead)
        return;
    // A zero or negative interval would spin the timer: the default stays then.
    if (pnga.intervalMs > 0)
        intervalMs_ = pnga.intervalMs;
    for (const QByteArray &bytes : qAsConst(pnga.frames)) {
        QPixmap frame;
        frame.loadFromData(bytes, "PNG"); // a broken picture stays a null frame
        frames_.append(frame);
    }
    frameIndex_ = 0;
    // Only the new timer's ticks advance the frames; the earlier one is stopped, not left idling.
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    if (frames_.isEmpty()) {
        qDebug().noquote() << QStringLiteral("AnimationButton::playPnga:no frames in ") + file;
        return;
    }
    showNextFrame();
    timerId_ = startTimer(intervalMs_, Qt::CoarseTimer);
    show();
}

void AnimationButton::stopPnga()
{
    pictureLabel_->hide();
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    frames_.clear();
}

void AnimationButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId_)
        showNextFrame();
    else
        QPushButton::timerEvent(event);
}

void AnimationButton::showNextFrame()
{
    if (frames_.isEmpty())
        return;
    if (frameIndex_ >= frames_.size())
        frameIndex_ = 0;
    pictureLabel_->setPixmap(frames_.at(frameIndex_));
    ++frameIndex_;
}
