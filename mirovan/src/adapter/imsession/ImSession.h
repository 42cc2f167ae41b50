#pragma once
// The classroom signalling session as the rest of the client sees it.
#include <QObject>
#include <QString>

class ImSession : public QObject
{
    Q_OBJECT
public:
    // Sends a "userState" message carrying the state command of actorId's state; an empty
    // receiver means the whole room.
    virtual void sendUserState(const QString &actorId, const QString &states, const QString &receiver) = 0;

signals:
    // The info of the member signals is the whole received message text (a JSON object with
    // "actorId", "actorType" and, for joins, "version").
    void signal_teacherJoined(const QString &info);
    void signal_userLeft(const QString &info);
    void signal_teacherJoinedAck(const QString &info);

    // A received "userState" message: its "actorId" and its "states" member as JSON text.
    // senderId is the member who sent it, as the channel names it; empty for a state that the
    // client emits locally.
    void signal_onReceivedUserState(QString userId, QString states, QString senderId = QString());
};
