// The teacher board's countdown timer: one dialog for the board's life, its state synchronised to
// the class, and a timer that ran when the board was left restored under the same index.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultTimerSession.h"
#include "model/RunTimeState.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/common/ToastTipManager.h"
#include "view/timer/TeacherTimerDialog.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

using boardcontext::classMode;
using boardcontext::context;

TeacherTimerDialog *TeacherClassBoard::timerDialog() const
{
    return timerDialog_;
}

TeacherTimerDialog *TeacherClassBoard::newTimerDialog(QWidget *parent, int index)
{
    timerDialog_ = new TeacherTimerDialog(parent);
    timerDialog_->setIndex(index);
    timerDialog_->setAnchorWidget(sliderFrame());
    timerDialog_->initFrame();
    timerDialog_->showFrame();
    connect(timerDialog_.data(), &TimerDialog::signal_peridNotify, this, &TeacherClassBoard::slot_timeToSyncTimerState,
            Qt::QueuedConnection);
    return timerDialog_;
}

void TeacherClassBoard::slot_onClickTimer()
{
    RunTimeState *runTime = context() ? context()->getRunTimeState() : nullptr;
    if (!runTime || !runTime->isInRoom()) {
        showToast(AutoCloseToast, QStringLiteral("memberlistoffline"), 5000);
        return;
    }
    if (timerDialog_) {
        timerDialog_->showFrame();
        timerDialog_->raise();
        return;
    }
    DefaultTimerSession *session = DefaultTimerSession::instance();
    QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : this;
    newTimerDialog(host, session ? session->nextTimerIndex() : 0);
}

void TeacherClassBoard::slot_timeToSyncTimerState()
{
    syncTimerState(QString());
}

void TeacherClassBoard::syncTimerState(const QString &targetId)
{
    DefaultTimerSession *session = DefaultTimerSession::instance();
    if (!session)
        return;
    if (!timerDialog_) {
        session->sendTimerClose(0, targetId);
        return;
    }
    switch (timerDialog_->state()) {
    case 1:
        session->sendTimerSync(timerDialog_->index(), timerDialog_->totalSeconds(), QStringLiteral("start"), targetId);
        break;
    case 2:
        session->sendTimerSync(timerDialog_->index(), timerDialog_->totalSeconds(), QStringLiteral("pause"), targetId);
        break;
    case 0:
        if (classMode() != 3)
            session->sendTimerSync(timerDialog_->index(), timerDialog_->totalSeconds(), QStringLiteral("close"),
                                   targetId);
        break;
    default:
        break;
    }
}

void TeacherClassBoard::restoreTimer()
{
    const QString key = TeacherTimerDialog::stateKey();
    const QString value = context() && !key.isEmpty() ? context()->getRuntimeValue(key) : QString();
    qDebug().noquote() << "TeacherClassBoard::restoreTimer: key = " + key + ", value = " + value;
    if (value.isEmpty()) {
        qDebug() << "TeacherClassBoard::restoreTimer: no timer data";
        return;
    }
    const QJsonObject stored = QJsonDocument::fromJson(value.toUtf8()).object();
    const int index = stored.value(QStringLiteral("index")).toVariant().toInt();
    const int seconds = stored.value(QStringLiteral("seconds")).toVariant().toInt();
    const qint64 startTime = stored.value(QStringLiteral("starttime")).toVariant().toLongLong();
    const int state = stored.value(QStringLiteral("state")).toVariant().toInt();
    DefaultTimerSession *session = DefaultTimerSession::instance();
    if (!session || index < 1 || (state != 1 && state != 2))
        return;
    if (state == 1) {
        const qint64 elapsed = (QDateTime::currentMSecsSinceEpoch() - startTime) / 1000;
        if (elapsed >= seconds) {
            // It ran out meanwhile.
            session->sendTimerSync(index, 0, QStringLiteral("close"), QString());
            return;
        }
        if (timerDialog_)
            return;
        const int left = seconds - int(qMax<qint64>(0, elapsed));
        // The restored timer keeps the index the class knows it by, so every later sync names
        // the same timer.
        newTimerDialog(this, index);
        timerDialog_->showSeconds(left);
        timerDialog_->start();
        session->sendTimerSync(index, left, QStringLiteral("start"), QString());
        return;
    }
    if (timerDialog_)
        return;
    newTimerDialog(this, index);
    timerDialog_->showSeconds(seconds);
    timerDialog_->pause();
    session->sendTimerSync(index, seconds, QStringLiteral("pause"), QString());
}
