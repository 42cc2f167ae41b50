/*
 * Runs a question from the teacher's side: a start in the dialog takes a new id from the session
 * and opens the question to the class, and either the dialog's time-out or the first accepted
 * answer sends a result through the same session. Two fields carry the state between these calls:
 * the question id, where 0 means that none runs, and a flag that shuts out further answers. The
 * session is looked up at each use and may be null, in which case nothing is sent.
 */
#include "view/responder/ResponderController.h"

#include "adapter/imsession/DefaultResponderSession.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/json/Json.h"
#include "view/MainWindow.h"
#include "view/responder/ResponderView.h"

#include <QDateTime>
#include <QDebug>

ResponderController::ResponderController(QObject *parent) : QObject(parent) { }

// Both are held as guarded pointers and read by init(), so a change here does not move a dialog
// that is already open.
void ResponderController::setHost(QWidget *host, QWidget *anchor)
{
    host_ = host;
    anchor_ = anchor;
}

void ResponderController::init()
{
    // An earlier dialog is closed and replaced, so only the newest one is tracked.
    if (view_) {
        view_->close();
        view_ = nullptr;
    }
    QWidget *host = host_;
    // Without a host given, or once it is destroyed, the main window's host widget is used. If
    // there is no main window either, the dialog has no parent.
    if (!host && MainWindow::instance())
        host = MainWindow::instance()->hostWidget();
    auto *view = new ResponderView(host);
    connect(view, &ResponderView::signal_startResponder, this, &ResponderController::slot_onStartResponder);
    connect(view, &ResponderView::signal_responderTimeOut, this, &ResponderController::slot_onResponerTimeout);
    view->setAnchorWidget(anchor_);
    view->initFrame();
    view->showFrame();
    view_ = view;
}

void ResponderController::slot_onStartResponder()
{
    answered_ = false;
    ResponderSession *session = DefaultResponderSession::instance();
    if (!session)
        return;
    // The id is stored because answers, the result and the closing message all refer to it.
    questionId_ = session->nextResponderId();
    session->startResponder(questionId_, ResponderView::kDurationSeconds, QString());
    // A tool click is a user operation: reportUserOpt is the reporting layer's entry for those
    // (its reportClickEvent is the share bar's, tagged with a channel).
    reportUserOpt(QStringLiteral("common"), QStringLiteral("75"), QStringLiteral("quick_question"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_Quickquestion_Start_Click"));
}

void ResponderController::slot_onResponerTimeout()
{
    // Empty user and name with a time of "0" report that nobody won.
    if (ResponderSession *session = DefaultResponderSession::instance())
        session->sendResponderResult(questionId_, QString(), QString(), QStringLiteral("0"), QString());
    // Cleared only after the result has used it. An answer to question 7 that arrives later
    // compares 7 with 0 and is dropped.
    questionId_ = 0;
}

void ResponderController::processMessage(const QString &command, const QString &senderId)
{
    if (command.isEmpty())
        qDebug() << "ResponderController::processMessage:cmd is empty";
    Json json(command);
    if (json.getString(QStringLiteral("cmd")) != QLatin1String("answer"))
        return;
    // A missing or non-numeric id converts to 0, which the next check refuses.
    const int id = json.getString(QStringLiteral("id")).toInt();
    // Id 0 names no question: an answer to it while none runs is as wrong as another id.
    if (id != questionId_ || id == 0) {
        qDebug() << "ResponderController::processMessage:id is not right,current id is:" << questionId_;
        return;
    }
    // The id stays set after a win, so this flag is what stops a second answer to the same
    // question.
    if (answered_)
        return;
    const QString userId = json.getString(QStringLiteral("userid"));
    // Kept from forgery: only the named student's own answer counts, and the class sees the
    // member list's name rather than one the answer claims.
    const User *user = UserManager::instance()->getUserById(userId);
    if (userId.isEmpty() || userId != senderId || !user || !user->isStudent()) {
        qWarning().noquote() << "ResponderController::processMessage: an answer for " + loggedMessage(userId) +
                                    " from " + loggedMessage(senderId) + ", dropped";
        return;
    }
    answered_ = true;
    const QString name = user->getName();
    const ResponderView *view = view_;
    // Has to be read before firstStudentAck(), which resets the dialog's start time to 0.
    const qint64 start = view ? view->startTime() : 0;
    if (view_)
        view_->firstStudentAck(name);
    // The time is sent in hundredths of a second: 2340 ms becomes "234". Without a dialog or start
    // time it is "0".
    const QString useTime = start > 0 ? QString::number((QDateTime::currentMSecsSinceEpoch() - start) / 10)
                                      : QStringLiteral("0");
    if (ResponderSession *session = DefaultResponderSession::instance())
        session->sendResponderResult(questionId_, userId, name, useTime, QString());
    reportUserOpt(QStringLiteral("common"), QStringLiteral("76"), QStringLiteral("quick_answer"),
                  {{QStringLiteral("guestid"), userId}, {QStringLiteral("responderId"), QString::number(questionId_)}});
    SensorsReportManager::instance()->track(QStringLiteral("PC_Quickquestion_Submit_Click"));
}

void ResponderController::close()
{
    if (view_)
        view_->close();
    answered_ = false;
    // A question that timed out has already cleared its id, so no closing message follows. One
    // that was answered still has its id and is closed here.
    if (questionId_ != 0) {
        if (ResponderSession *session = DefaultResponderSession::instance())
            session->closeResponder(questionId_, QString());
        questionId_ = 0;
    }
}
