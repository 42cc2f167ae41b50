// The teacher board's answers to the students' tool requests: the state of the class tools for
// a student who (re)joined, the responder's answers, and the courseware page commands it sends.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "controller/classcontroller/ClassController.h"
#include "logtext/LoggedMessage.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "modules/tab-bar/TabBarWidget.h"
#include "utils/viewutility/ViewUtility.h"
#include "modules/courswarejspenetrate/CourswareJsPenetrateImSession.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/responder/ResponderController.h"
#include "view/responder/ResponderView.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using boardcontext::context;
using boardcontext::currentUser;

void TeacherClassBoard::connectToolRequests()
{
    DefaultImSession *session = DefaultImSession::instance();
    if (!session)
        return;
    connect(session, &ImSession::signal_onRecievedSyncStateRequest, this, &TeacherClassBoard::onRecievedSyncStateRequest,
            Qt::UniqueConnection);
    connect(session, &ImSession::signal_onRecievedResponderCmd, this, &TeacherClassBoard::onRecievedResponderCmd,
            Qt::UniqueConnection);
}

void TeacherClassBoard::onRecievedSyncStateRequest(const QString &msg, const QString &version, const QString &senderId)
{
    if (version != QLatin1String("1.0")) {
        qDebug() << "timer command protocal version not match";
        return;
    }
    const QJsonObject command = QJsonDocument::fromJson(msg.toUtf8()).object();
    qDebug().noquote() << "on recived sync state request, msg=" + loggedMessage(msg);
    if (command.value(QStringLiteral("cmd")).toString() == QLatin1String("sync"))
        handleSyncStateCommand(msg, senderId);
}

void TeacherClassBoard::handleSyncStateCommand(const QString &msg, const QString &senderId)
{
    qDebug().noquote() << "TeacherClassBoard::handleSyncStateCommand: " + loggedMessage(msg);
    const QJsonObject command = QJsonDocument::fromJson(msg.toUtf8()).object();
    QString requester = command.value(QStringLiteral("from")).toString();
    if (requester.isEmpty())
        requester = command.value(QStringLiteral("userid")).toString();
    // The answer goes to whom the server names as the sender, whatever the request claims.
    if (!senderId.isEmpty() && requester != senderId) {
        if (!requester.isEmpty())
            qWarning().noquote() << "TeacherClassBoard::handleSyncStateCommand: asks for " + loggedMessage(requester) +
                                        ", answered to its sender " + loggedMessage(senderId);
        requester = senderId;
    }
    // An empty target is the whole room: a request naming nobody is answered to nobody.
    if (requester.isEmpty()) {
        qWarning() << "TeacherClassBoard::handleSyncStateCommand: the request names no requester, not answered";
        return;
    }
    if (!timer_->dialog()) {
        timer_->syncTo(requester);
        qDebug() << "TeacherClassBoard::handleSyncStateCommand: no timer is running!";
        return;
    }
    timer_->syncTo(requester);
    // The device controller's answer carries the audio mute state only, as it defines the re-send.
    if (classController())
        classController()->onSyncState(requester);
}

void TeacherClassBoard::onRecievedResponderCmd(const QString &msg, const QString &version, const QString &senderId)
{
    qDebug().noquote() << "TeacherClassBoard::onRecievedResponderCmd:" + loggedMessage(msg);
    if (version != QLatin1String("1.0")) {
        qDebug() << "--responder command protocal version not match";
        return;
    }
    if (responder_)
        responder_->processMessage(msg, senderId);
}

void TeacherClassBoard::slot_onClickResponder()
{
    qDebug() << "TeacherClassBoard::slot_onClickResponder";
    RunTimeState *runTime = context() ? context()->getRunTimeState() : nullptr;
    if (!runTime || !runTime->isInRoom()) {
        showToast(AutoCloseToast, QStringLiteral("memberlistoffline"), 5000);
        return;
    }
    if (!responder_) {
        responder_ = new ResponderController(this);
        // Like the timer and the dice, its window lies on the host widget over the class page.
        responder_->setHost(MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr, sliderFrame());
    }
    responder_->init();
}

void TeacherClassBoard::closeResponder()
{
    if (responder_)
        responder_->close();
}

void TeacherClassBoard::slot_jspenetratecmd(QString docid, int ipageid, int istepid, QString strcmd,
                                            QString strstudenid)
{
    qDebug().noquote() << QStringLiteral("%1 TeacherClassBoard::slot_jspenetratecmd %2 %3 %4 %5 %6 %7")
                              .arg(QStringLiteral(__FILE__),
                                   QString::number(__LINE__),
                                   loggedMessage(docid),
                                   QString::number(ipageid),
                                   QString::number(istepid),
                                   loggedMessage(strcmd),
                                   loggedMessage(strstudenid));
    if (CourswareJsPenetrateImSession *session = jsPenetrateSession())
        session->sendJsPenetrateCmd(docid, ipageid, istepid, strcmd, strstudenid);
}

ResponderController *TeacherClassBoard::responderController() const
{
    return responder_;
}

bool TeacherClassBoard::canSyncNote() const
{
    return getCurrentClassStatus() == 2 && noteBoardPanel() && currentUser();
}

namespace {

// What both note board commands need: the document session, the panel, the sender and the sizes
// of the main window and the document area. Empty when the note cannot be synchronised.
struct NoteSync
{
    DefaultOnlineDocSession *docs;
    NoteBoardPanel *panel;
    const User *me;
    QSize main;
    QSize slider;
};

std::optional<NoteSync> noteSync(const TeacherClassBoard *board, bool canSync)
{
    DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance();
    if (!canSync || !docs)
        return std::nullopt;
    return NoteSync{docs, board->noteBoardPanel(), currentUser(),
                    MainWindow::instance() ? MainWindow::instance()->size() : QSize(),
                    board->sliderFrame() ? board->sliderFrame()->size() : QSize()};
}

} // namespace

bool TeacherClassBoard::sizeNoteBoardPanel()
{
    NoteBoardPanel *panel = noteBoardPanel();
    if (!panel || !sliderFrame())
        return false;
    // A third of the width the tool strip, the floating seats and a side tab strip leave; only what
    // is on screen takes room, so a hidden explore bar or tab strip leaves its width to the notes.
    const QWidget *tools = virovovuFrame();
    const int toolsWidth = tools ? tools->width() : 0;
    const QWidget *floating = floatExploreFrame();
    const QWidget *tabs = tabBar();
    const bool sideTabs = tabs && tabs->isVisible() && tabs->width() < tabs->height();
    const int spare = width() - toolsWidth - (floating && floating->isVisible() ? floating->width() : 0) -
                     (sideTabs ? tabs->width() : 0) - 25;
    const int boardHeight = sliderFrame()->height();
    // Without a drawing area below the header the area could not be drawn on nor scaled.
    if (spare / 3 < 1 || boardHeight <= NoteBoardPanel::kHeaderHeight) {
        qWarning().noquote() << QStringLiteral("TeacherClassBoard::sizeNoteBoardPanel: no room for the note board (%1x%2)")
                                    .arg(spare / 3)
                                    .arg(boardHeight);
        return false;
    }
    panel->setPanelSize(boardHeight, spare / 3, 0, 0);
    // The area below the seat strip and the header bar, between the tool strips on both sides.
    const QWidget *seats = actorsPreviewFrame();
    const int top = seats && seats->isVisible() ? seats->geometry().bottom() + 5 : 0;
    const QWidget *main = window();
    const int headerHeight = headerBar() ? headerBar()->height() : 0;
    panel->setContainerRect(toolsWidth, top, main->width() - 2 * toolsWidth, main->height() - headerHeight - top);
    return true;
}

void TeacherClassBoard::slot_syncNoteBoardMode(QString targetID)
{
    const std::optional<NoteSync> sync = noteSync(this, canSyncNote());
    if (!sync)
        return;
    NoteBoardPanel *panel = sync->panel;
    // Mode 2: the note area beside the course area.
    sync->docs->syncNoteMode(panel->getCurrentDocId(), sync->me->getId(), sync->me->getType(),
                             panel->isHidden() ? 1 : 2, panel->width(), panel->height(), panel->canvasWidth(),
                             panel->drawBoardHeight(), sync->main.width(), sync->main.height(),
                             panel->width() + sync->slider.width(), panel->height(), sync->slider.width(),
                             sync->slider.height(), targetID);
}

void TeacherClassBoard::slot_syncNoteBoardPanel(QString targetID)
{
    const std::optional<NoteSync> sync = noteSync(this, canSyncNote());
    if (!sync)
        return;
    NoteBoardPanel *panel = sync->panel;
    const QRect relative = panel->relativeRect();
    sync->docs->syncNotePos(panel->getCurrentDocId(), sync->me->getId(), sync->me->getType(), panel->geometry(),
                            panel->horizontalScrollPosition(), panel->verticalScrollPosition(), relative.x(),
                            relative.y(), panel->width() + sync->slider.width(), panel->height(),
                            sync->slider.width(), sync->slider.height(), sync->main.width(), sync->main.height(),
                            targetID);
}

void TeacherClassBoard::slot_syncNote(QString targetID)
{
    if (!canSyncNote())
        return;
    // The student sizes the note area first, then places the panel in it.
    slot_syncNoteBoardMode(targetID);
    slot_syncNoteBoardPanel(targetID);
}
