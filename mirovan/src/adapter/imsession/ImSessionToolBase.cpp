#include "adapter/imsession/ImSessionToolBase.h"

#include "adapter/imsession/DefaultImSession.h"

#include <QTimer>

void ImSessionToolBase::dealRecvMessage(const QString &, const QString &) { }
void ImSessionToolBase::onStudentJoined(const QString &, const QString &) { }
void ImSessionToolBase::onTeacherJoined(const QString &, const QString &) { }
void ImSessionToolBase::onTeacherLeft(const QString &) { }
void ImSessionToolBase::onStudentLeft(const QString &) { }
void ImSessionToolBase::onSyncStateRequest(const QString &) { }

void ImSessionToolBase::sendToolMessage(const QString &message, const QString &targetUserId)
{
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendAfterJoin(message, targetUserId);
}

void ImSessionToolBase::sendToolMessageWithBypass(const QString &message, const QString &targetUserId)
{
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendBothAfterJoin(message, targetUserId);
}

void ImSessionToolBase::postRecvMessage(const QString &message, const QString &senderId)
{
    QTimer::singleShot(0, this, [this, message, senderId] { dealRecvMessage(message, senderId); });
}

void ImSessionToolBase::notifyUserJoined(const QString &userId, const QString &userName, const QString &actorType)
{
    if (actorType == QLatin1String("teacher"))
        QTimer::singleShot(0, this, [this, userId, userName] { onTeacherJoined(userId, userName); });
    else if (actorType == QLatin1String("student"))
        QTimer::singleShot(0, this, [this, userId, userName] { onStudentJoined(userId, userName); });
}

void ImSessionToolBase::notifyUserLeft(const QString &userId, const QString &actorType)
{
    if (actorType == QLatin1String("teacher"))
        QTimer::singleShot(0, this, [this, userId] { onTeacherLeft(userId); });
    else if (actorType == QLatin1String("student"))
        QTimer::singleShot(0, this, [this, userId] { onStudentLeft(userId); });
}

void ImSessionToolBase::notifySyncStateRequest(const QString &requesterId)
{
    QTimer::singleShot(0, this, [this, requesterId] { onSyncStateRequest(requesterId); });
}

void ImSessionNoteBoard::onSyncStateRequest(const QString &requesterId)
{
    emit signal_syncNoteState(requesterId);
}
