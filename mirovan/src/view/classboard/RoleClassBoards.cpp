// The role boards' least part: what every role must answer, and the whiteboard seat role.
#include "view/classboard/AssistantClassBoard.h"
#include "view/classboard/StudentClassBoard.h"
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "utils/json/Json.h"
#include "view/classboard/ClassBoardContentLayoutPolicy.h"

#include <QDebug>

namespace {

// The leaving member's id from a leave message.
QString leavingUser(const QString &info)
{
    // The userLeft() of all three boards below reads its id through here, so the key of the leave
    // message stands in one place.
    Json json(info);
    return json.getString(QStringLiteral("actorId"));
}

} // namespace

TeacherClassBoard::TeacherClassBoard(QWidget *parent)
    : ClassBoard(parent)
{
}

void TeacherClassBoard::initContentMode()
{
    // The base sets up the content mode first; the room kind is added on top of it, 1 on this
    // board and 2 on the student's.
    ClassBoard::initContentMode();
    setWhiteboardRoomKind(1);
}

void TeacherClassBoard::onEnableStreamTalk(bool enable)
{
    qDebug() << "TeacherClassBoard::onEnableStreamTalk:" << enable;
}

void TeacherClassBoard::pendingStreamTalkTimeout(QString userId)
{
    qDebug().noquote() << "TeacherClassBoard::pendingStreamTalkTimeout:" + userId;
}

QString TeacherClassBoard::userLeft(QString info)
{
    const QString userId = leavingUser(info);
    qDebug().noquote() << "TeacherClassBoard::userLeft:" + userId;
    // The member's streams go before the id is returned, and the caller gets the id without
    // reading the message again.
    removeUserStreams(userId);
    return userId;
}

void TeacherClassBoard::onCoreVideoCleared()
{
    qDebug() << "TeacherClassBoard::onCoreVideoCleared";
}

StudentClassBoard::StudentClassBoard(QWidget *parent)
    : ClassBoard(parent)
{
    // Without a session there is no connection, and the board then keeps its size until
    // updateWorkingspace() is called some other way.
    if (DefaultImSession *session = DefaultImSession::instance())
        connect(session, &ImSession::signal_workingSpace, this, &StudentClassBoard::updateWorkingspace);
}

void StudentClassBoard::initContentMode()
{
    ClassBoard::initContentMode();
    setWhiteboardRoomKind(2);
}

void StudentClassBoard::updateWorkingspace(int width, int height)
{
    // The same size again needs no new layout.
    if (width == workingspaceWidth && height == workingspaceHeight)
        return;
    workingspaceWidth = width;
    workingspaceHeight = height;
    // The policy learns the size before the layout runs, so that the layout can already go by it.
    if (ClassBoardContentLayoutPolicy *policy = contentLayoutPolicy())
        policy->updateWorkingspace(width, height);
    ajustClassBoradContentSizeAndPos();
}

void StudentClassBoard::onEnableStreamTalk(bool enable)
{
    qDebug() << "StudentClassBoard::onEnableStreamTalk:" << enable;
}

void StudentClassBoard::pendingStreamTalkTimeout(QString userId)
{
    qDebug().noquote() << "StudentClassBoard::pendingStreamTalkTimeout:" + userId;
}

QString StudentClassBoard::userLeft(QString info)
{
    const QString userId = leavingUser(info);
    qDebug().noquote() << "StudentClassBoard::userLeft:" + userId;
    removeUserStreams(userId);
    return userId;
}

void StudentClassBoard::onCoreVideoCleared()
{
    // With no class, or with one whose status is not 3, the emptied video is covered by the
    // welcome mask. Status 3 leaves the content as it is.
    if (!currentClass() || currentClass()->getStatus() != 3)
        maskContentFrame(QStringLiteral("welcomeToClassRoom"), true);
}

AssistantClassBoard::AssistantClassBoard(QWidget *parent)
    : ClassBoard(parent)
{
}

void AssistantClassBoard::onEnableStreamTalk(bool enable)
{
    // The switch is logged and nothing else happens on this board.
    qDebug() << "AssistantClassBoard::onEnableStreamTalk:" << enable;
}

void AssistantClassBoard::pendingStreamTalkTimeout(QString userId)
{
    qDebug().noquote() << "AssistantClassBoard::pendingStreamTalkTimeout:" + userId;
}

QString AssistantClassBoard::userLeft(QString info)
{
    const QString userId = leavingUser(info);
    // Same handling as on the other two boards, but without a log line.
    removeUserStreams(userId);
    return userId;
}

void AssistantClassBoard::onCoreVideoCleared()
{
    qDebug() << "AssistantClassBoard::onCoreVideoCleared";
}
