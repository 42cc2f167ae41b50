// The red-packet interaction of a same-city class: a page preloaded hidden, shown only to the
// students the teacher's "startRP" gives diamonds, one page at a time.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "report/InteractionSteps.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/responder/StudentResponderView.h"
#include "view/responder/StudentResponderController.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using boardcontext::context;
using boardcontext::currentUser;

namespace {

// Keys come out in alphabetical order, since QJsonObject keeps them sorted, so the order written
// at the call does not reach the text. stopInteraction() gives
// {"cmd":"stopInteraction","data":{"interactionName":"redPacket"}}.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString stopInteraction()
{
    return compact({{"cmd", "stopInteraction"}, {"data", QJsonObject{{"interactionName", "redPacket"}}}});
}

} // namespace

// Closing a packet can replace the dialog, so a pointer kept by a caller can go stale; ask again
// each time. It can also be null.
WebOnlineTestDialog *StudentClassBoard::interactionDialog() const
{
    return interactionDialog_;
}

// The prompt countdown is a QObject timer and the ping acker a child: both end with the board.
StudentClassBoard::~StudentClassBoard() = default;

StudentResponderController *StudentClassBoard::responderController() const
{
    return responder_;
}

void StudentClassBoard::redPacketDialogSetup()
{
    // With no main window the host is null, and the board itself serves as the anchor below.
    QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
    interactionDialog_ = new WebOnlineTestDialog(webOnlineTest(), host, false);
    // Without a context the dialog exists but has no page loaded, which is why the command handler
    // tests the context again.
    if (!interactionDialog_ || !context())
        return;
    const QString address = context()->getConfigValue(QStringLiteral("interactionHtmlUrl")) +
                            QStringLiteral("/view/interaction.html");
    interactionDialog_->loadUrl(address);
    const QWidget *anchor = host ? host : this;
    // Centres the 800-pixel width on the anchor: a width of 1920 gives x = (1920 - 800) / 2 = 560.
    const QPoint bottomCentre((anchor->width() - 800) / 2, anchor->geometry().bottom() - 1);
    interactionDialog_->setGeometry(QRect(mapToGlobal(bottomCentre), QSize(800, 1)));
    interactionDialog_->setFixedSize(800, 1);
    interactionDialog_->showNativeCloseBtn(true);
    interactionDialog_->hide();
    qDebug().noquote() << "interaction Url: " + loggedMessage(address);
}

// Moves the dialog exactly over the slider frame, in screen coordinates. Visibility is left alone,
// so it can also prepare a hidden dialog.
void StudentClassBoard::fitInteractionDialog()
{
    if (!interactionDialog_ || !sliderFrame())
        return;
    // The fixed size must change first: setup pins the dialog to 800 by 1, and setGeometry cannot
    // go beyond that limit.
    interactionDialog_->setFixedSize(sliderFrame()->size());
    interactionDialog_->setGeometry(QRect(sliderFrame()->mapToGlobal(QPoint(0, 0)), sliderFrame()->size()));
}

// Without a dialog or bridge the command is dropped, and the caller gets no sign of it.
void StudentClassBoard::sendInteractionCommand(const QString &command)
{
    if (interactionDialog_ && interactionDialog_->bridge())
        interactionDialog_->bridge()->setRedPacketParam(command);
}

// Returns a flat list of stop and start pairs, which the caller reads two at a time. It is empty
// when the type is neither "avg" nor "random", or when the user is not in the list.
QStringList StudentClassBoard::redPacketStartCommands(const QJsonObject &command, const QString &userId,
                                                     const QString &userName, const QString &avatar)
{
    const QJsonObject args = command.value(QStringLiteral("args")).toObject();
    const QString type = args.value(QStringLiteral("type")).toVariant().toString();
    if (type != QLatin1String("avg") && type != QLatin1String("random"))
        return {};
    // Going through QVariant accepts both 12 and "12". A missing or non-numeric id becomes 0,
    // which selects mode 2 below.
    const int interactionId = args.value(QStringLiteral("interactionId")).toVariant().toInt();
    const QString toast = args.value(QStringLiteral("toast")).toVariant().toString();
    QStringList commands;
    for (const QJsonValue &item : args.value(QStringLiteral("studentDiamondList")).toArray()) {
        const QJsonObject student = item.toObject();
        // The loop does not end at the first match, so a student listed twice gets two pairs.
        if (student.value(QStringLiteral("studentId")).toVariant().toString() != userId)
            continue;
        // Only an absent "diamond" defaults to 1; one that is present but null or not a number
        // gives 0.
        const int diamonds =
            student.contains(QStringLiteral("diamond")) ? student.value(QStringLiteral("diamond")).toVariant().toInt() : 1;
        // The page gets the texts as JSON strings, whatever they hold.
        commands << stopInteraction()
                 << compact({{"cmd", "startInteraction"},
                             {"data", QJsonObject{{"interactionName", "redPacket"},
                                                  {"interactionId", interactionId},
                                                  {"specialTitle", toast},
                                                  {"studentName", userName},
                                                  {"studentAvatarUrl", avatar},
                                                  {"diamondNum", diamonds},
                                                  {"type", type},
                                                  {"mode", interactionId > 0 ? 1 : 2}}}});
    }
    return commands;
}

void StudentClassBoard::onReceivedRedPacketCmd(QString strCommand, QString strVersion)
{
    const User *user = currentUser();
    if (!interactionDialog_ || !context() || !user)
        return;
    // Read once on entry, so after a replacement below it still describes the old page.
    const bool ready = interactionDialog_->isPageReady();
    const QString prefix = QStringLiteral(" FUN:StudentClassBoard::onReceivedRedPacketCmd LINE:%1").arg(__LINE__);
    qDebug().noquote() << prefix + " msg:[" + loggedMessage(strCommand) + "] version=" + loggedMessage(strVersion);
    qDebug().noquote() << prefix + " checkPageStatus:[" + (ready ? "true" : "false") + "]";
    const QJsonObject command = QJsonDocument::fromJson(strCommand.toUtf8()).object();
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    const QJsonObject args = command.value(QStringLiteral("args")).toObject();
    // Stored before the command name is checked, so any command overwrites both members, and
    // unparsable text sets them to 0. The ready and forced-stop reports use these values later.
    interactionId_ = args.value(QStringLiteral("interactionId")).toVariant().toInt();
    interactionMode_ = args.value(QStringLiteral("mode")).toVariant().toInt();
    const int pageMode = interactionId_ > 0 ? 1 : 2;
    if (cmd == QLatin1String("startRP")) {
        // A start that arrives before the page is ready is ignored, not queued.
        if (!ready)
            return;
        const QStringList commands = redPacketStartCommands(command, user->getId(), user->getName(), user->getAvatar());
        // Four commands give passes at i = 0 and i = 2. An empty list shows and reports nothing,
        // so students without diamonds never see the dialog.
        for (int i = 0; i + 1 < commands.size(); i += 2) {
            // The stop goes first so that a packet still running on the page ends before the new
            // one starts.
            sendInteractionCommand(commands.at(i));
            sendInteractionCommand(commands.at(i + 1));
            fitInteractionDialog();
            interactionDialog_->raise();
            interactionDialog_->show();
            reportInteractionKey(pageMode, ReportEvent::redpkInteraction, InteractionStep::recvStart,
                                 QString::number(interactionId_), strCommand, QStringLiteral("success"));
        }
    } else if (cmd == QLatin1String("closeRP")) {
        if (ready)
            sendInteractionCommand(stopInteraction());
        // Hiding happens even when the page is not ready and the dialog is kept.
        interactionDialog_->hide();
        // An unready page with up to 3 retries keeps its dialog; from 4 on it is replaced like a
        // ready one.
        if (ready || interactionDialog_->loadRetries() > 3) {
            // A fresh page for the next packet; the old one goes.
            interactionDialog_->closePopup();
            // Deletion waits for the event loop, while clearing the pointer cuts off access to the
            // old dialog at once.
            interactionDialog_->deleteLater();
            interactionDialog_ = nullptr;
            redPacketDialogSetup();
            fitInteractionDialog();
            reportInteractionKey(pageMode, ReportEvent::redpkInteraction, InteractionStep::recvClose,
                                 QString::number(interactionId_), strCommand, QStringLiteral("success"));
        }
    }
}

void StudentClassBoard::onRedReadyHandle()
{
    qDebug() << "FUNCTION: " << "StudentClassBoard::onRedReadyHandle" << "LINE:" << __LINE__;
    // No packet is tied to page readiness, so the id is reported as "0"; the mode is the last one
    // received.
    reportInteractionKey(interactionMode_, ReportEvent::redpkInteraction, InteractionStep::webReady,
                         QStringLiteral("0"), QString(), QStringLiteral("success"));
}

// Unlike closeRP, this replaces the dialog whatever the page's readiness or retry count, and
// reports the stored mode rather than one derived from the id.
void StudentClassBoard::onForciblyStopRPInteraction()
{
    if (!interactionDialog_)
        return;
    // Must come before the replacement, because the command goes to whichever dialog the member
    // points to.
    sendInteractionCommand(stopInteraction());
    interactionDialog_->closePopup();
    interactionDialog_->deleteLater();
    interactionDialog_ = nullptr;
    redPacketDialogSetup();
    fitInteractionDialog();
    reportInteractionKey(interactionMode_, ReportEvent::redpkInteraction, InteractionStep::recvClose,
                         QString::number(interactionId_), QString(), QStringLiteral("auto close"));
}
