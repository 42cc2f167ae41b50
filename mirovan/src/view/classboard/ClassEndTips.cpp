#include "view/classboard/ClassEndTips.h"

#include "view/common/ToastTipManager.h"

#include <QDebug>
#include <QTimerEvent>

ClassEndTips::ClassEndTips(QWidget *parent)
    : QWidget(parent)
{
}

void ClassEndTips::setClassEndTime(const QDateTime &end)
{
    if (classEndTimerId_) {
        killTimer(classEndTimerId_);
        classEndTimerId_ = 0;
    }
    end_ = end;
    const qint64 left = end.isValid() ? QDateTime::currentDateTime().msecsTo(end) : 0;
    qDebug() << "ClassEndTips::class left time( ms):" << left;
    if (left > 0)
        arm();
}

void ClassEndTips::arm()
{
    const qint64 left = QDateTime::currentDateTime().msecsTo(end_);
    // An end beyond a timer's range is reached through intermediate countdowns.
    classEndTimerId_ = startTimer(int(qBound<qint64>(1, left, kLongestTimerMs)), Qt::CoarseTimer);
}

void ClassEndTips::stopClasstimer()
{
    qDebug() << "ClassEndTips::stopTimer";
    if (classEndTimerId_)
        killTimer(classEndTimerId_);
    classEndTimerId_ = 0;
}

void ClassEndTips::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != classEndTimerId_) {
        QWidget::timerEvent(event);
        return;
    }
    killTimer(classEndTimerId_);
    classEndTimerId_ = 0;
    // A coarse countdown may end a little early, a capped one long before: the rest is waited out.
    if (QDateTime::currentDateTime().msecsTo(end_) > 0) {
        arm();
        return;
    }
    qDebug() << "ClassEndTips::show";
    ToastTipManager::instance()->makeToast(AutoCloseToast, QStringLiteral("classendtips"), 5000, nullptr);
}
