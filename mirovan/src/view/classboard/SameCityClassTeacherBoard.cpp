/*
 * Switches the class between the slides and the main stream and keeps the room told which one is
 * shown. m_isMainStreamOpen holds the choice: onSwitchStream() flips it, enteredStreamRoom() sets
 * it for a stream that is still live, and reset() clears it. The first two then call
 * switchMainstreamToCoreVideo(), which changes the view and sends "streamctrl" but leaves the flag
 * alone, so the flag must be set by its caller. Joining users are sent the flag's value as
 * "streamsync"; syncClassStatus() sends it to the room, and only while the flag is set and the
 * class has status 2.
 */
#include "view/classboard/SameCityClassTeacherBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Sends one main-stream message and reports it; an empty receiver is the whole room.
void sendStreamMessage(const QString &api, const QJsonObject &command, const QString &receiver,
                       const QString &subopt)
{
    // The command travels as text inside the outer message, so it is turned into compact JSON
    // before the message is built around it.
    const QString text = compact(command);
    const QString message = buildApiCommandJson(api, text, QStringLiteral("1.0"));
    if (DefaultImSession *session = DefaultImSession::instance()) {
        // The session's send-to-all is sendAfterJoin: sent while joined and enabled, else dropped.
        if (receiver.isEmpty())
            session->sendAfterJoin(message, QString());
        else
            session->sendToUser(message, receiver);
    }
    reportChannelKey(subopt, QStringLiteral("msg_send"),
                     receiver.isEmpty() ? QStringLiteral("broadcast") : QStringLiteral("unicast"),
                     QString(text).replace(QLatin1Char('\\'), QLatin1Char('"')));
}

ClassRoomPage *classPage()
{
    // Null while there is no main window, so callers check the page before using it.
    MainWindow *window = MainWindow::instance();
    return window ? window->classRoomPage() : nullptr;
}

} // namespace

SameCityClassTeacherBoard::SameCityClassTeacherBoard(QWidget *parent) : LargeGroupClassTeacherClassBoard(parent)
{
    setMainStreamEnabled(true);
}

void SameCityClassTeacherBoard::setup()
{
    TeacherClassBoard::setup();
    // The button is made once and kept. A second set-up would otherwise lay another one over it.
    if (m_switchButton)
        return;
    m_switchButton = new QPushButton(this);
    m_switchButton->setObjectName(QStringLiteral("startButton"));
    connect(m_switchButton, &QPushButton::clicked, this, &SameCityClassTeacherBoard::onSwitchStream);
}

void SameCityClassTeacherBoard::reset()
{
    // Cleared before the base resets, so a call that comes back to this board meanwhile finds the
    // stream closed.
    m_isMainStreamOpen = false;
    TeacherClassBoard::reset();
}

void SameCityClassTeacherBoard::showFullScreen()
{
    qDebug() << "SameCityClassTeacherBoard::showFullScreen";
    if (!m_switchButton)
        return;
    m_switchButton->setFocusPolicy(Qt::NoFocus);
    m_switchButton->setText(UISettings::instance()->getString(QStringLiteral("openstream")));
    m_switchButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_switchButton->setFixedSize(100, 35);
    m_switchButton->setStyleSheet(QStringLiteral(
        "QPushButton{background-color: rgba(82,128,251,1); border-top-left-radius:8px; "
        "border-bottom-left-radius:8px; border-top-right-radius:0px; border-bottom-right-radius: 0px;color:white;"
        "font-size:14px;}QPushButton:hover{background-color: rgba(109,149,255,1);}"
        "QPushButton:pressed{background-color: rgba(70,109,214,1);}"
        "QPushButton:disabled{background-color: rgba(82,128,251,0.5);}"));
    // Flush with the right edge, a quarter of the way down: on a board of 1200 by 800 it stands at
    // (1100, 200). The style above leaves the right corners square to match.
    m_switchButton->setGeometry(width() - 100, height() / 4, 100, 35);
    m_switchButton->setCursor(Qt::PointingHandCursor);
    m_switchButton->show();
}

void SameCityClassTeacherBoard::joinClassRoom(QString roomId)
{
    qDebug().noquote() << "SameCityClassTeacherBoard::joinClassRoom:" + roomId;
    LargeGroupClassTeacherClassBoard::joinClassRoom(roomId);
}

void SameCityClassTeacherBoard::exitClassRoom(eLeaveFrom leaveMode)
{
    qDebug() << "SameCityClassTeacherBoard::exitClassRoom";
    LargeGroupClassTeacherClassBoard::exitClassRoom(leaveMode);
    // The content goes back to the slides directly and not through switchMainstreamToCoreVideo(),
    // so leaving sends no "streamctrl" from here.
    TeacherClassBoard::flipContentToSlide();
    syncClassStatus();
}

void SameCityClassTeacherBoard::enteredStreamRoom(QString roomId)
{
    TeacherClassBoard::enteredStreamRoom(roomId);
    const ClassEntry *entry = currentClass();
    if (!entry)
        return;
    const ClientContext *client = ClientContext::instance();
    const ClassController *controller = client ? client->getClassController() : nullptr;
    // No controller counts as not live, and the board then stays on the slides.
    const bool live = controller && controller->isMainStreamLiving(entry->getId());
    // The base's first-entry flag stays private to ClassBoard, which logs a re-entry itself.
    qDebug() << "SameCityClassTeacherBoard::enteredStreamRoom: live=" << live;
    if (!live)
        return;
    if (ClassRoomPage *page = classPage())
        page->setStreamOpened(true);
    // The switch does not set the flag itself. It also sends "streamctrl" once more, so the room
    // hears the state again when the teacher comes back to a live stream.
    m_isMainStreamOpen = true;
    switchMainstreamToCoreVideo(true);
}

User *SameCityClassTeacherBoard::userJoined(QString info)
{
    User *user = LargeGroupClassTeacherClassBoard::userJoined(info);
    // Someone who joins has missed the earlier "streamctrl", so the state goes to this user alone,
    // whether open or closed.
    if (user)
        syncClassStatusToUser(user);
    return user;
}

User *SameCityClassTeacherBoard::userJoinedAck(QString info)
{
    User *user = LargeGroupClassTeacherClassBoard::userJoinedAck(info);
    if (user)
        syncClassStatusToUser(user);
    return user;
}

void SameCityClassTeacherBoard::doubleClickedPreview(const PreviewFrame *)
{
    // The base is not called, so a double click on a preview changes nothing on this board.
    qDebug() << "SameCityClassTeacherBoard::doubleClickedPreview";
}

void SameCityClassTeacherBoard::restoreChildWindow()
{
    TeacherClassBoard::restoreChildWindow();
    // Set after the base has restored its windows, so the frame stays hidden while the main stream
    // is shown and comes back with the slides.
    if (QWidget *tools = virovovuFrame())
        tools->setVisible(!m_isMainStreamOpen);
}

void SameCityClassTeacherBoard::classStarted(const ClassEntry *classEntry)
{
    if (!classEntry)
        return;
    LargeGroupClassTeacherClassBoard::classStarted(classEntry);
    // The stream can be opened while the class still has status 1. It is announced after the
    // base's start, because syncClassStatus() sends nothing unless the status is 2.
    if (m_isMainStreamOpen) {
        qDebug() << "SameCityClassTeacherBoard::classStarted: main stream shown";
        syncClassStatus();
    }
}

void SameCityClassTeacherBoard::classEnd(const ClassEntry *classEntry)
{
    LargeGroupClassTeacherClassBoard::classEnd(classEntry);
    syncClassStatus();
}

// Ends a running class as well as starting one: with status 2 the call is a request to end, and it
// is refused until the end time is reached.
void SameCityClassTeacherBoard::startClass()
{
    const ClassEntry *entry = currentClass();
    if (!entry) {
        // The header bar disabled its button before asking: without a result it stays disabled.
        emit NotificationCenter::instance()->signal_toggleClassResult(nullptr, ToggleFailed);
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Compared in whole seconds: with an end at 10:00:00 the request is refused at 9:59:59 and
    // passes at 10:00:00.
    const qint64 end = entry->getLocalEndTime().toSecsSinceEpoch();
    qDebug() << "SameCityClassTeacherBoard::startClass: now" << now << "start"
             << entry->getLocalStartTime().toSecsSinceEpoch() << "end" << end << "status" << entry->getStatus();
    // Signed: an unset or pre-1970 end time read as unsigned would count as future and lock the end.
    if (entry->getStatus() == 2 && end > now) {
        // The English table has this row too: a refused end must say why in either language.
        popTipDialogWithKey(QStringLiteral("notfinishedend"), true, this);
        emit NotificationCenter::instance()->signal_toggleClassResult(entry, ToggleBeforeEnd);
        return;
    }
    LargeGroupClassTeacherClassBoard::startClass();
}

void SameCityClassTeacherBoard::switchMainstreamToCoreVideo(bool open)
{
    qDebug() << "SameCityClassTeacherBoard::switchMainstreamToCoreVideo:" << open;
    // The page's tool is disabled first and enabled last, so a way out added in between must
    // enable it again.
    ClassRoomPage *page = classPage();
    // The class page names its tool-bar calls setFloatExploreFrameEnabled and setStreamOpened.
    if (page)
        page->setFloatExploreFrameEnabled(false);
    // The label names what the next click does, so an open stream shows the closing text.
    const QString key = open ? QStringLiteral("closestream") : QStringLiteral("openstream");
    if (m_switchButton)
        m_switchButton->setText(UISettings::instance()->getString(key));
    if (open)
        TeacherClassBoard::flipContentToVideo();
    else
        TeacherClassBoard::flipContentToSlide();
    if (page)
        page->setStreamOpened(open);
    ClassBoard::switchMainstreamToCoreVideo(open);
    // The room is told last, when the teacher's own view has already changed.
    sendSwtichStreamMsgByTeacher(open);
    if (page)
        page->setFloatExploreFrameEnabled(true);
}

void SameCityClassTeacherBoard::onSwitchStream()
{
    qDebug() << "SameCityClassTeacherBoard::onSwitchStream";
    const ClientContext *client = ClientContext::instance();
    const ClassController *controller = client ? client->getClassController() : nullptr;
    if (controller && controller->isScreenSharing()) {
        qDebug() << " cannot switch stream as sharing screen";
        return;
    }
    // No class counts as status 0 and is refused like any status other than 1 and 2.
    const int status = currentClass() ? currentClass()->getStatus() : 0;
    if (status != 1 && status != 2) {
        qDebug() << " cannot switch stream as wrong class status";
        return;
    }
    // Disabled for the length of the switch, so that a click handled meanwhile cannot start a
    // second one. The pointer is checked again afterwards, as it turns null when the button is
    // deleted.
    if (m_switchButton)
        m_switchButton->setEnabled(false);
    m_isMainStreamOpen = !m_isMainStreamOpen;
    switchMainstreamToCoreVideo(m_isMainStreamOpen);
    if (m_switchButton)
        m_switchButton->setEnabled(true);
}

void SameCityClassTeacherBoard::sendSwtichStreamMsgByTeacher(bool open)
{
    const ClientContext *client = ClientContext::instance();
    const User *me = client ? client->getCurrentUser() : nullptr;
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    if (!me || !entry)
        return;
    // Here "userid" is the teacher who switches. In the message for one user it is the receiver,
    // and "actorId" names the teacher.
    const QJsonObject command{{"status", open}, {"userid", me->getId()}, {"roomid", entry->getRoomId()}};
    sendStreamMessage(QStringLiteral("streamctrl"), command, QString(), QStringLiteral("stream_control"));
    qDebug().noquote() << " strJson:" + compact(command);
}

void SameCityClassTeacherBoard::syncClassStatusToUser(User *user)
{
    const ClientContext *client = ClientContext::instance();
    const User *me = client ? client->getCurrentUser() : nullptr;
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    if (!user || !me || !entry)
        return;
    qDebug() << "SameCityClassTeacherBoard::syncClassStatusToUser: open" << m_isMainStreamOpen << "shown"
             << isMainStreamShown() << "status" << entry->getStatus();
    // Unlike the message to the room, this one is sent with the stream closed too, and in any
    // class status.
    const QJsonObject command{{"actorId", me->getId()},
                              {"userid", user->getId()},
                              {"roomid", entry->getRoomId()},
                              {"status", m_isMainStreamOpen}};
    sendStreamMessage(QStringLiteral("streamsync"), command, user->getId(), QStringLiteral("stream_control"));
}

void SameCityClassTeacherBoard::syncClassStatus()
{
    const ClientContext *client = ClientContext::instance();
    const User *me = client ? client->getCurrentUser() : nullptr;
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    if (!me || !entry)
        return;
    qDebug() << "SameCityClassTeacherBoard::syncClassStatus";
    if (!m_isMainStreamOpen || entry->getStatus() != 2)
        return;
    // The status can be a plain true, because a closed stream has returned above. Both ids are the
    // teacher's, as no single user is addressed.
    const QJsonObject command{
        {"actorId", me->getId()}, {"userid", me->getId()}, {"roomid", entry->getRoomId()}, {"status", true}};
    sendStreamMessage(QStringLiteral("streamsync"), command, QString(), QStringLiteral("stream_sync"));
}
