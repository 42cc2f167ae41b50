/*
 * Shows how long a class has run and a recording dot that flickers through the shared
 * FlickerManager. A one-second timer drives the clock: startClock takes the elapsed seconds from
 * the class entry, and each tick adds one, writes the sum back to the entry and redraws the text.
 * The constructor registers the flicker work by name, which has to happen before showRecording or
 * hideRecording looks it up.
 */
#include "view/headview/ClassStatusFrame.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "view/previewframe/FlickerManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {
const char kRecordingWork[] = "recordingView";
const char kZeroClock[] = "00 : 00 : 00";
} // namespace

ClassStatusFrame::ClassStatusFrame(QWidget *parent)
    : QFrame(parent)
{
    // A virtual call from a constructor runs this class's setup, not the override of a derived
    // class.
    setup();
    FlickerManager::instance()->addWork(QString::fromLatin1(kRecordingWork), 1000);
}

void ClassStatusFrame::setup()
{
    setFixedWidth(200);
    clockLabel_ = new QLabel(QString::fromLatin1(kZeroClock), this);
    clockLabel_->setObjectName(QStringLiteral("clockLabel"));
    clockLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clockLabel_->setFixedHeight(16);
    clockLabel_->setAlignment(Qt::AlignCenter);
    clockLabel_->setStyleSheet(QStringLiteral("QLabel{color:rgba(255, 255, 255, 50%);font-size:14px;}"));

    recordingDot_ = new QLabel(this);
    recordingDot_->setObjectName(QStringLiteral("onRecordingLabel"));
    recordingDot_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    recordingDot_->setFixedSize(16, 16);
    // The position matters only when setup returns before the layout is made; otherwise the layout
    // places the dot.
    recordingDot_->setGeometry(10, 12, 6, 6);
    recordingDot_->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; image: url(':icon/images/icon_recording_dot.png');}"));

    ClientContext *context = ClientContext::instance();
    const ClassEntry *current = context ? context->getCurrentClass() : nullptr;
    const User *user = context ? context->getCurrentUser() : nullptr;
    // Anyone but a teacher, a missing user included, gets no layout in an experience lesson. Both
    // labels exist by this point, so the other methods can use them without a check.
    if (current && current->isExperienceLesson() && !(user && user->isTeacher()))
        return;

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch pushes the dot and the clock to the right end of the frame.
    layout->addStretch();
    layout->addWidget(recordingDot_, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(clockLabel_, 0, Qt::AlignVCenter);
}

void ClassStatusFrame::reset()
{
    // The timer is made by the first startClock, so it may still be null here.
    if (clockTimer_)
        clockTimer_->stop();
    clockLabel_->setText(QString::fromLatin1(kZeroClock));
}

void ClassStatusFrame::startClock(const ClassEntry *classEntry)
{
    classEntry_ = classEntry;
    if (!classEntry) {
        if (clockTimer_) {
            clockTimer_->stop();
            // classEntry_ is null by now, so this call takes the branch without a class and sets
            // count and text back to zero.
            updateClockLabel();
        }
        return;
    }
    // The count goes on from the entry's value: with 600 seconds the first tick shows "00 : 10 :
    // 01". Until that tick the old text stays.
    elapsedSeconds_ = classEntry->getElapsedSeconds();
    // Created and connected once; a second connection would count two seconds per tick.
    if (!clockTimer_) {
        clockTimer_ = new QTimer(this);
        clockTimer_->setInterval(1000);
        connect(clockTimer_, &QTimer::timeout, this, &ClassStatusFrame::updateClockLabel);
    }
    clockTimer_->start();
}

void ClassStatusFrame::stopClock(const ClassEntry *)
{
    if (clockTimer_)
        clockTimer_->stop();
}

void ClassStatusFrame::updateVisibility(const ClassEntry *classEntry)
{
    if (!classEntry)
        return;
    const int status = classEntry->getStatus();
    // In any other status the frame is hidden only if the clock reads zero, so a class that has
    // run keeps its final time on screen.
    if (status == 1 || status == 2)
        show();
    else if (clockText() == QLatin1String(kZeroClock))
        hide();
}

void ClassStatusFrame::updateClockLabel()
{
    if (!classEntry_) {
        // No class, or the class was deleted while its clock ran: the clock stops.
        if (clockTimer_)
            clockTimer_->stop();
        elapsedSeconds_ = 0;
        clockLabel_->setText(QString::fromLatin1(kZeroClock));
        return;
    }
    ++elapsedSeconds_;
    // The entry is held as const, yet the time is stored in it so that a later startClock can
    // continue from there.
    const_cast<ClassEntry *>(classEntry_.data())->setElapsedSeconds(elapsedSeconds_);
    // For 3725 seconds h is 1, m is 125 / 60 = 2 and s is 3725 - 3600 - 120 = 5, shown as "01 : 02
    // : 05".
    const int h = elapsedSeconds_ / 3600;
    const int m = (elapsedSeconds_ - 3600 * h) / 60;
    const int s = elapsedSeconds_ - 3600 * h - 60 * m;
    clockLabel_->setText(QString::asprintf("%02d : %02d : %02d", h, m, s));
}

void ClassStatusFrame::showRecording()
{
    // The flag pairs each addWidget with one removeWidget, however often the recording state is
    // reported.
    if (recordingShown_)
        return;
    recordingShown_ = true;
    recordingDot_->show();
    FlickerManager::instance()->work(QString::fromLatin1(kRecordingWork))->addWidget(recordingDot_);
}

void ClassStatusFrame::hideRecording()
{
    if (!recordingShown_)
        return;
    recordingShown_ = false;
    recordingDot_->hide();
    FlickerManager::instance()->work(QString::fromLatin1(kRecordingWork))->removeWidget(recordingDot_);
}

void ClassStatusFrame::setRecordingDotVisible(bool visible)
{
    // Changes the visibility alone: recordingShown_ and the flicker work stay as they are.
    recordingDot_->setVisible(visible);
}

QString ClassStatusFrame::clockText() const
{
    return clockLabel_->text();
}

bool ClassStatusFrame::isClockRunning() const
{
    return clockTimer_ && clockTimer_->isActive();
}
