// The red-envelope commands the teacher's board receives: a student's score goes to the teacher's
// red-envelope page, a start from the teacher's app opens the page, a close ends it there.
#include "view/classboard/TeacherClassBoard.h"

#include "adapter/webonlinetest/WebOnlineTest.h"
#include "logtext/LoggedMessage.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "report/InteractionSteps.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "view/headview/OnlineTestDialogDragBar.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

void TeacherClassBoard::connectRedPacketCommands()
{
    // The web quiz object lets through only the commands their senders may send.
    if (WebOnlineTest *quiz = webOnlineTest())
        connect(quiz, &WebOnlineTest::signal_onRecievedRedPacketCmdPro, this, &TeacherClassBoard::onReceivedRedPacketCmd,
                Qt::UniqueConnection);
}

void TeacherClassBoard::onReceivedRedPacketCmd(const QString &msg, const QString &version)
{
    qDebug().noquote() << " FUN:" << "TeacherClassBoard::onReceivedRedPacketCmd" << " LINE:" << __LINE__
                       << " msg:[" + loggedMessage(msg) + "] version=" + loggedMessage(version);
    Json command(msg);
    const QString cmd = command.getString(QStringLiteral("cmd"));
    // Peers send the numbers as JSON numbers or as decimal texts.
    Json args(command.object().value(QStringLiteral("args")).toObject());
    const int interactionId = args.getInt(QStringLiteral("interactionId"));
    const int mode = interactionId > 0 ? 1 : 2;
    WebOnlineTest *quiz = webOnlineTest();
    QString event;
    if (cmd == QLatin1String("reportRP")) {
        event = InteractionStep::recvReport;
        const QJsonObject report{{QStringLiteral("userName"), args.getString(QStringLiteral("userName"))},
                                 {QStringLiteral("score"), QString::number(args.getInt(QStringLiteral("score")))}};
        if (quiz)
            quiz->onReceivedRedReport(quiz->redPacketReportCallback(),
                                      QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
    } else if (cmd == QLatin1String("startRP")) {
        const WebOnlineTestDialog *earlier = onlineTestDialog();
        OpenNormalRedPacket(2);
        // The page's show returns at once: its report waits for the page to close, as after a modal run.
        // Only a page opened here carries it; a quiz left open when none was opened does not.
        WebOnlineTestDialog *page = onlineTestDialog();
        if (page && page != earlier) {
            connect(page, &WebOnlineTestDialog::signal_closed, this, [mode, interactionId, msg] {
                reportInteractionKey(mode, ReportEvent::redpkInteraction, InteractionStep::openPage,
                                     QString::number(interactionId), msg, QStringLiteral("success"));
            });
        } else {
            event = InteractionStep::openPage;
        }
    } else if (cmd == QLatin1String("closeRP")) {
        event = InteractionStep::recvClose;
        if (quiz) {
            qDebug().noquote() << " getStopCallback: " + quiz->redPacketStopCallback();
            quiz->onReceivedRedReport(quiz->redPacketStopCallback(), QString());
        }
    }
    if (!event.isEmpty())
        reportInteractionKey(mode, ReportEvent::redpkInteraction, event, QString::number(interactionId), msg,
                             QStringLiteral("success"));
}
