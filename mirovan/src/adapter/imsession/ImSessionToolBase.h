#pragma once
// Base of the tool sessions: each handles the classroom messages of one "api", registered
// with the classroom session, which hands it that api's messages and the room's joins, leaves
// and state requests. Every hook runs on a later turn of the event loop, never inside the
// classroom session's dispatch. Main thread only.
#include <QObject>
#include <QString>

class ImSessionToolBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The api handled, also the registration key; constant and not empty.
    virtual QString apiName() const = 0;
    // senderId: the sender the carrier named (empty when none); a tool that checks who may
    // send a command uses it, never an id the message claims.
    virtual void dealRecvMessage(const QString &message, const QString &senderId);
    virtual void onStudentJoined(const QString &userId, const QString &userName);
    virtual void onTeacherJoined(const QString &userId, const QString &userName);
    virtual void onTeacherLeft(const QString &userId);
    virtual void onStudentLeft(const QString &userId);
    virtual void onSyncStateRequest(const QString &requesterId);

    // Sent while the classroom session has joined with sending enabled, else dropped.
    void sendToolMessage(const QString &message, const QString &targetUserId);
    // Also over the media side channel.
    void sendToolMessageWithBypass(const QString &message, const QString &targetUserId);

    // Called by the classroom session; each posts its hook for later.
    void postRecvMessage(const QString &message, const QString &senderId);
    void notifyUserJoined(const QString &userId, const QString &userName, const QString &actorType);
    void notifyUserLeft(const QString &userId, const QString &actorType);
    void notifySyncStateRequest(const QString &requesterId);
};

// The note board's tool session: answers a late joiner's state request with a signal that
// the teacher's board turns into the note panel's mode and position.
class ImSessionNoteBoard : public ImSessionToolBase
{
    Q_OBJECT
public:
    using ImSessionToolBase::ImSessionToolBase;

    QString apiName() const override { return QStringLiteral("noteBoard"); }
    void onSyncStateRequest(const QString &requesterId) override;

signals:
    void signal_syncNoteState(const QString &targetID);
};
