/*
 * Turns timer messages into calls on the one dialog held in dialog_. A message passes a version
 * check, JSON parsing and a check of its addressee before its cmd picks a branch. Only start and
 * sync can create the dialog; the other commands do nothing without one. createDialog() reads the
 * widgets given to setHost() at the moment it runs, so a later setHost() does not move a dialog
 * that already exists. requestSync() works in the other direction and asks the teacher for the
 * current state.
 */
#include "view/timer/StudentTimerController.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultTimerSession.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "view/MainWindow.h"
#include "view/timer/StudentTimerDialog.h"

#include <QDebug>

StudentTimerController::StudentTimerController(QObject *parent) : QObject(parent) { }

void StudentTimerController::setHost(QWidget *host, QWidget *anchor)
{
    host_ = host;
    anchor_ = anchor;
}

// Replaces whatever dialog_ pointed to without closing it, so callers check that dialog_ is null
// first.
StudentTimerDialog *StudentTimerController::createDialog(int index)
{
    MainWindow *window = MainWindow::instance();
    QWidget *host = host_;
    // Without a host from setHost(), or once that widget is destroyed and the QPointer reads null,
    // the main window supplies the parent.
    if (!host && window)
        host = window->hostWidget();
    auto *dialog = new StudentTimerDialog(host);
    dialog->setIndex(index);
    dialog->setAnchorWidget(anchor_);
    dialog->initFrame();
    dialog->showFrame();
    // Hiding has to follow showFrame(), which would otherwise leave the timer on screen while the
    // main window is minimized.
    if (window && window->isMinimized())
        dialog->hide();
    dialog_ = dialog;
    return dialog;
}

void StudentTimerController::processTimerCmd(const QString &command, const QString &version)
{
    // The match is exact: "1" or "1.1" is dropped before the JSON is read.
    if (version != QLatin1String("1.0")) {
        qDebug() << "--timer command protocal version not match";
        return;
    }
    Json json(command);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    if (cmd.isEmpty()) {
        qWarning().noquote() << "StudentTimerController::processTimerCmd: malformed, dropped:" + loggedMessage(command);
        return;
    }
    ClientContext *context = ClientContext::instance();
    const User *self = context ? context->getCurrentUser() : nullptr;
    const QString targetUser = json.getString(QStringLiteral("targetUser"));
    // An empty targetUser addresses everyone. A named one must equal the current user's id, so
    // while no user is known, addressed messages are dropped and general ones still pass.
    if (!targetUser.isEmpty() && (!self || targetUser != self->getId()))
        return;
    // The index travels as text; toInt() yields 0 when it is absent or not a number.
    const int index = json.getString(QStringLiteral("index")).toInt();
    const int seconds = json.getInt(QStringLiteral("seconds"));
    // Each command's line names the board's handler it has always been logged under.
    const auto logHandler = [&command](const char *handler) {
        qDebug().noquote() << QLatin1String(handler) + loggedMessage(command);
    };

    if (cmd == QLatin1String("start")) {
        logHandler("StudentClassBoard::handleTimerStartCommand: ");
        if (!dialog_) {
            createDialog(index);
        } else {
            dialog_->setIndex(index);
            // A repeated start reuses the open dialog: it is reset first, then given the new
            // seconds and started again.
            dialog_->reset();
        }
        dialog_->showSeconds(seconds);
        dialog_->start();
    } else if (cmd == QLatin1String("pause")) {
        logHandler("StudentClassBoard::handleTimerPauseCommand: ");
        if (!dialog_)
            return;
        dialog_->setIndex(index);
        // A stopped timer takes the new index but is not paused.
        if (dialog_->state() != TimerDialog::Stopped)
            dialog_->pause();
    } else if (cmd == QLatin1String("continue")) {
        logHandler("StudentClassBoard::handleTimerContinueCommand: ");
        if (!dialog_)
            return;
        dialog_->setIndex(index);
        // Only a paused timer resumes; one that is running or stopped is left as it is.
        if (dialog_->state() == TimerDialog::Paused)
            dialog_->start();
    } else if (cmd == QLatin1String("close")) {
        logHandler("StudentClassBoard::handleTimerCloseCommand: ");
        closeDialog();
    } else if (cmd == QLatin1String("sync")) {
        logHandler("StudentClassBoard::handleTimerSyncCommand: ");
        const QString state = json.getString(QStringLiteral("state"));
        if (dialog_) {
            dialog_->setIndex(index);
            dialog_->reset();
            dialog_->showSeconds(seconds);
        } else if (state != QLatin1String("close")) {
            // createDialog() also sets dialog_, which the state branches below rely on.
            createDialog(index)->showSeconds(seconds);
        } else {
            // The teacher reports no timer and none is open here, so no dialog is created just to
            // be closed.
            return;
        }
        // Any other state leaves the dialog showing the seconds, neither started nor paused by
        // this message.
        if (state == QLatin1String("start"))
            dialog_->start();
        else if (state == QLatin1String("pause"))
            dialog_->pause();
        else if (state == QLatin1String("close"))
            closeDialog();
    }
}

void StudentTimerController::requestSync()
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    TimerSession *session = DefaultTimerSession::instance();
    // A non-null entry implies a non-null context, which is why context can be used here without
    // its own check.
    if (!entry || !session || context->getClassMode() == 3)
        return;
    // Asked whether or not the teacher is in the member table yet: a student who comes back
    // often hears of him only after the request would have gone.
    const QString teacherId = entry->getTeacherId();
    if (teacherId.isEmpty())
        return;
    session->requestTimerSync(teacherId);
}

void StudentTimerController::closeDialog()
{
    if (dialog_)
        dialog_->close();
}
