/*
 * Owns the teacher's side of the timer: it opens the dialog, reports its state through the timer
 * session and brings a saved timer back. Joining users and sync requests go through syncTo(),
 * which derives the message from the dialog's current state, while the dialog's periodic signal
 * leads to syncToAll(). restore() reads the saved JSON from the client context and rebuilds a
 * running or paused timer from it.
 */
#include "view/timer/TeacherTimerController.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultTimerSession.h"
#include "model/ClassEntry.h"
#include "utils/json/Json.h"
#include "view/MainWindow.h"
#include "view/timer/TeacherTimerDialog.h"

#include <QDateTime>
#include <QDebug>

namespace {

TimerSession *timerSession()
{
    return DefaultTimerSession::instance();
}

// Reads as mode 0 when there is no client context.
int classMode()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassMode() : 0;
}

} // namespace

TeacherTimerController::TeacherTimerController(QObject *parent) : QObject(parent) { }

void TeacherTimerController::setHost(QWidget *host, QWidget *anchor)
{
    host_ = host;
    anchor_ = anchor;
}

TeacherTimerDialog *TeacherTimerController::createDialog(QWidget *parent)
{
    // The parent is chosen in order: the argument, the widget from setHost(), then the main
    // window's host widget.
    QWidget *host = parent ? parent : host_.data();
    if (!host && MainWindow::instance())
        host = MainWindow::instance()->hostWidget();
    auto *dialog = new TeacherTimerDialog(host);
    if (TimerSession *session = timerSession())
        dialog->setIndex(session->nextTimerIndex());
    dialog->setAnchorWidget(anchor_);
    dialog->initFrame();
    dialog->showFrame();
    // Queued, so the sync runs from the event loop after the dialog's emitting code has returned.
    connect(dialog, &TeacherTimerDialog::signal_peridNotify, this, &TeacherTimerController::onPeriodicSync,
            Qt::QueuedConnection);
    dialog_ = dialog;
    return dialog;
}

// Returns the existing dialog unchanged if there is one, so repeated calls do not stack up timers.
TeacherTimerDialog *TeacherTimerController::open()
{
    if (dialog_)
        return dialog_;
    return createDialog();
}

void TeacherTimerController::syncTo(const QString &target)
{
    TimerSession *session = timerSession();
    if (!session)
        return;
    // With no dialog the target is told to close, which clears a timer it may still be showing.
    if (!dialog_) {
        session->sendTimerClose(0, target);
        return;
    }
    switch (dialog_->state()) {
    case TimerDialog::Running:
        session->sendTimerSync(dialog_->index(), dialog_->totalSeconds(), QStringLiteral("start"), target);
        break;
    case TimerDialog::Paused:
        session->sendTimerSync(dialog_->index(), dialog_->totalSeconds(), QStringLiteral("pause"), target);
        break;
    // A timer that is neither running nor paused is reported as "close", except in class mode 3,
    // where nothing is sent.
    default:
        if (classMode() != 3)
            session->sendTimerSync(dialog_->index(), dialog_->totalSeconds(), QStringLiteral("close"), target);
        break;
    }
}

void TeacherTimerController::onPeriodicSync()
{
    syncToAll();
}

void TeacherTimerController::onUserJoined(const QString &userId)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // Nothing is sent without a current class, for a status above 2 or for an empty user id.
    if (!entry || entry->getStatus() > 2 || userId.isEmpty())
        return;
    syncTo(userId);
}

void TeacherTimerController::onSyncStateRequest(const QString &requesterId)
{
    if (requesterId.isEmpty())
        return;
    syncTo(requesterId);
}

// Expects the saved value to hold seconds, state, index and starttime, the last in milliseconds
// since the epoch. States other than running and paused are ignored and their saved value stays in
// place.
void TeacherTimerController::restore()
{
    ClientContext *context = ClientContext::instance();
    const QString key = TeacherTimerDialog::stateKey();
    if (!context || key.isEmpty())
        return;
    const QString saved = context->getRuntimeValue(key);
    qDebug().noquote() << "TeacherClassBoard::restoreTimer: key = " + key + ", value = " + saved;
    if (saved.isEmpty()) {
        qDebug() << "TeacherClassBoard::restoreTimer: no timer data";
        return;
    }
    Json json(saved);
    const int seconds = json.getInt(QStringLiteral("seconds"));
    const int state = json.getInt(QStringLiteral("state"));
    const int index = json.getString(QStringLiteral("index")).toInt();
    const qint64 startTime = json.getInt64(QStringLiteral("starttime"));
    TimerSession *session = timerSession();
    if (state == TimerDialog::Running) {
        // Integer division drops the partial second: a 60-second timer started 14,900 ms ago
        // counts 14 elapsed and resumes at 46.
        const qint64 elapsed = (QDateTime::currentMSecsSinceEpoch() - startTime) / 1000;
        // Equality counts as finished, so a timer is never brought back with 0 seconds left.
        if (elapsed >= seconds) {
            // The run is over: forgotten, so that a later restart does not announce its end again.
            context->setRuntimeValue(key, QString());
            context->saveLocalData();
            if (session)
                session->sendTimerSync(index, 0, QStringLiteral("close"), QString());
            return;
        }
        // A timer opened meanwhile is the class's timer now: the saved one is not brought back.
        if (dialog_)
            return;
        // The cast gives null when the controller's parent is not a widget, and createDialog()
        // then falls back to its other hosts.
        TeacherTimerDialog *dialog = createDialog(qobject_cast<QWidget *>(parent()));
        dialog->showSeconds(seconds - int(elapsed));
        dialog->start();
        if (session)
            session->sendTimerSync(index, seconds - int(elapsed), QStringLiteral("start"), QString());
    } else if (state == TimerDialog::Paused) {
        // As for a running one: a timer opened meanwhile stays the class's timer.
        if (dialog_)
            return;
        TeacherTimerDialog *dialog = createDialog(qobject_cast<QWidget *>(parent()));
        // The saved seconds are used as they are, since time spent paused does not count;
        // starttime plays no part here.
        dialog->showSeconds(seconds);
        dialog->pause();
        if (session)
            session->sendTimerSync(index, seconds, QStringLiteral("pause"), QString());
    }
}

// Calls the dialog's own closeTimer() rather than a plain close(), and does nothing when no dialog
// is open.
void TeacherTimerController::closeTimer()
{
    if (dialog_)
        dialog_->closeTimer();
}
