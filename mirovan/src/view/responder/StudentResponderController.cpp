/*
 * Turns the teacher's responder commands into an overlay on the student's screen and sends the
 * student's click back as an answer. A command passes the checks on the local user, the sender and
 * the body before it can touch the overlay or the question id. "start" stores the id that later
 * links the click and the "result" to the same question. The overlay is made on demand and deletes
 * itself on closing, so the controller holds it by a pointer that turns null by itself.
 */
#include "view/responder/StudentResponderController.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultResponderSession.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/responder/StudentResponderView.h"

#include <QDebug>

StudentResponderController::StudentResponderController(QObject *parent) : QObject(parent) { }

void StudentResponderController::setParentWidget(QWidget *widget)
{
    parentWidget_ = widget;
}

void StudentResponderController::processResponderCmd(const QString &command, const QString &senderId)
{
    // An assistant is turned away together with a missing user, so the code below can rely on self
    // being a student or teacher object that exists.
    ClientContext *context = ClientContext::instance();
    const User *self = context ? context->getCurrentUser() : nullptr;
    if (!self || self->isAssistant()) {
        qDebug() << "StudentResponderController::processResponderCmd:user is null,just return";
        return;
    }
    // Only the class staff runs a question: a classmate's forged "start" or "result" is refused.
    if (!UserManager::instance()->isTeacherOrAssistant(senderId)) {
        qWarning().noquote() << "StudentResponderController::processResponderCmd: not from the teacher, dropped: sender=" +
                                    senderId;
        return;
    }
    Json json(command);
    const QString cmd = json.getString(QStringLiteral("cmd"));
    // A body without a command is dropped before any overlay is made for it.
    if (cmd.isEmpty()) {
        qWarning().noquote() << "StudentResponderController::processResponderCmd: malformed, dropped:" + loggedMessage(command);
        return;
    }
    MainWindow *window = MainWindow::instance();
    // The guarded pointer is also null when the widget set earlier has been destroyed, so the main
    // window takes over then too.
    if (!parentWidget_)
        parentWidget_ = window;
    // One overlay serves all commands while it lives; once it has closed and been deleted, view_
    // is null and the next command makes a new one.
    if (!view_ && parentWidget_) {
        auto *view = new StudentResponderView(parentWidget_);
        view->initUi();
        // Queued, so the answer goes out from the event loop after the overlay's click handler has
        // returned.
        connect(view, &StudentResponderView::signal_clickAnswer, this, &StudentResponderController::slot_onAnswer,
                Qt::QueuedConnection);
        view_ = view;
    }
    // The id travels as a string; a missing or non-numeric one becomes 0, which slot_onAnswer
    // treats as no question.
    const int id = json.getString(QStringLiteral("id")).toInt();
    if (cmd == QLatin1String("start")) {
        // Stored even when the window is minimized and no overlay appears, so the result of this
        // question still matches and is told to the student.
        questionId_ = id;
        timeout_ = json.getInt(QStringLiteral("timeout"));
        if (view_ && !(window && window->isMinimized())) {
            view_->startCountdown();
            view_->startAnswerTimer(timeout_);
        }
    } else if (cmd == QLatin1String("result")) {
        // Only the toast depends on the id: after a start with id 4, a result with id 5 shows no
        // text but still closes the overlay.
        if (id == questionId_) {
            UISettings *ui = UISettings::instance();
            const QString winner = json.getString(QStringLiteral("winuserid"));
            QString text;
            if (winner.isEmpty())
                text = ui->getString(QStringLiteral("respondernoackhint"));
            else if (winner == self->getId())
                text = ui->getString(QStringLiteral("responderselfsuccess"));
            else
                text = ui->getString(QStringLiteral("responderothersuccess"))
                           .arg(json.getString(QStringLiteral("winusername")));
            qDebug().noquote() << "StudentResponderController::processResponderCmd:result:" + loggedMessage(text);
            showToast(EToastTipType(0), text, 5000);
        }
        if (view_)
            view_->closeView();
    } else if (cmd == QLatin1String("close")) {
        if (view_)
            view_->closeView();
    }
}

void StudentResponderController::slot_onAnswer()
{
    qDebug() << "StudentResponderController::slot_onAnswer";
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry) {
        qDebug() << "StudentResponderController::slot_onAnswer:class is empty,just return";
        return;
    }
    // closeView may have reset the id to 0 while the queued click was waiting; such a click is
    // dropped here.
    if (questionId_ < 1)
        return;
    if (ResponderSession *session = DefaultResponderSession::instance())
        session->answerResponder(questionId_, entry->getTeacherId());
    // Reported as a user operation, as every tool click is (reportUserOpt).
    reportUserOpt(QStringLiteral("common"), QStringLiteral("76"), QStringLiteral("quick_answer"));
}

void StudentResponderController::closeView()
{
    if (view_)
        view_->closeView();
    // With the id at 0, slot_onAnswer sends nothing until another start arrives.
    questionId_ = 0;
}
