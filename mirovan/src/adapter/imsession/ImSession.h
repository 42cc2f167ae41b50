#pragma once
// The classroom signalling session: the one object through which the client joins and leaves
// the classroom's signalling room, sends the classroom "api" messages and hears, as signals,
// what the other members sent. DefaultImSession is its only implementation.
#include <QHash>
#include <QList>
#include <QObject>
#include <QRgb>
#include <QString>

class ImSessionToolBase;

class ImSession : public QObject
{
    Q_OBJECT
public:
    ImSession() = default;

public slots:
    virtual void open(const QString &configJson) = 0;
    virtual void close() = 0;
    // Stores the identity used in every message the session builds.
    virtual bool join(const QString &actorId, const QString &actorName, const QString &actorType, const QString &appId,
                      const QString &roomId);
    virtual bool rejoin(const QString &targetUserId = QString()) = 0;
    virtual void leave() = 0;

public:
    virtual void registerToolSession(ImSessionToolBase *session) = 0;
    virtual void unregisterToolSession(ImSessionToolBase *session) = 0;
    virtual void classStarted(bool started) = 0;
    virtual void startSession() = 0;
    virtual void stopReceiving() = 0;

    // Generic sends of finished message texts; an empty target means every member.
    virtual void sendAfterJoin(const QString &message, const QString &targetUserId) = 0;
    virtual void sendBothAfterJoin(const QString &message, const QString &targetUserId) = 0;
    virtual void sendStreamMessage(const QString &message, const QString &targetUserId, bool noServerCache) = 0;
    virtual void sendOrQueueStreamMessage(const QString &message, const QString &targetUserId) = 0;
    virtual void sendStreamMessageBoth(const QString &message, const QString &targetUserId) = 0;
    virtual void sendClassMessage(const QString &message, const QString &targetUserId) = 0;
    virtual void sendOrQueueClassMessage(const QString &message, const QString &targetUserId) = 0;
    virtual void sendOrQueueClassMessageBoth(const QString &message, const QString &targetUserId) = 0;
    virtual void sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId) = 0;

    // Messages the session builds; "command" and "states" are JSON texts embedded as they are.
    virtual void sendVirovovuColor(const QString &targetUserId, QRgb color) = 0;
    virtual void sendSlideVisible(bool visible) = 0;
    virtual void sendOnlineDocCmd(const QString &command, const QString &targetUserId, bool direct) = 0;
    virtual void sendOnlineTestCmd(const QString &command, const QString &targetUserId) = 0;
    virtual void sendOnlineDocCmdDirect(const QString &command, const QString &targetUserId) = 0;
    virtual void sendWorkingspace(int width, int height) = 0;
    virtual void sendUserState(const QString &actorId, const QString &states, const QString &targetUserId) = 0;
    virtual void sendTimerCmd(const QString &command, const QString &targetUserId) = 0;
    virtual void sendResponderCmd(const QString &command, const QString &targetUserId) = 0;
    virtual void sendSyncStateRequest(const QString &command, const QString &targetUserId) = 0;
    virtual void sendToUser(const QString &message, const QString &targetUserId) = 0;
    virtual void sendLargeClassSignIn(const QString &teacherId, const QString &signInId, int duration) = 0;
    virtual void sendLargeClassSignOut(const QString &teacherId, const QString &signInId, int duration) = 0;
    virtual void sendSmallClassGroupInfo(bool first) = 0;

    // The identity given to join; empty while not joined.
    QString actorId() const { return mActorId; }
    QString actorName() const { return mActorName; }
    QString actorType() const { return mActorType; }
    QString roomId() const { return mRoomId; }
    QString appId() const { return mAppId; }

    virtual bool canSendClassMessage() const { return false; }
    virtual bool isSessionStarted() const { return false; }
    virtual bool isOpen() const = 0;
    virtual bool isJoined() const = 0;
    virtual bool canSendStreamMessage() const = 0;

signals:
    // A trailing senderId is the member who sent the message as the carrier names it (empty when
    // it names none or the client emits the signal itself): any member can send any api, so the
    // receivers check who may give the command by it, never by an id the message claims.
    void signal_joined(const QString &roomId);
    void signal_left(const QString &roomId);
    // The info of the member signals is the whole received message text.
    void signal_userJoined(const QString &info);
    void signal_teacherJoined(const QString &info);
    void signal_userLeft(const QString &info);
    void signal_userJoinedAck(const QString &info);
    void signal_teacherJoinedAck(const QString &info);
    void signal_rewardCountChanged(const QString &userid, int all_cnt, int user_cnt);
    void signal_classRewardCountChanged(const QHash<QString, int> &userIds_rcnt, const QList<QString> &userIds,
                                        int award_num, const QString &animationid);
    void signal_onSetVirovovuColor(QRgb color);
    void signal_onSetSlideVisible(bool visible);
    void signal_onSetMainStreamVisible(bool visible);
    void signal_onRecivedOnlineDocCmd(const QString &msg, const QString &version, const QString &senderId = QString());
    void signal_onRecivedOnlineTestCmd(const QString &msg, const QString &version, const QString &senderId = QString());
    void signal_workingSpace(int width, int height);
    // A received "userState": its "actorId" and "states".
    void signal_onReceivedUserState(const QString &userId, const QString &states, const QString &senderId = QString());
    void signal_messageReceived(const QString &message, const QString &senderId = QString());
    void signal_sessionStarted();
    void signal_streamServiceSync(const QString &teacherId, const QString &service);
    void signal_largeClassSignIn(const QString &command, const QString &version);
    void signal_largeClassSignOut(const QString &command, const QString &version);
    void signal_onRecievedTimerCmd(const QString &command, const QString &version);
    // A received state request; the answer goes to its senderId. The session also hands the
    // request to its tool sessions.
    void signal_onRecievedSyncStateRequest(const QString &command, const QString &version,
                                           const QString &senderId = QString());
    void signal_onRecievedResponderCmd(const QString &command, const QString &version, const QString &senderId = QString());
    void signal_onRecievedDiceCmd(const QString &command, const QString &version, const QString &senderId = QString());
    void signal_onRecievedOnlineReadCmd(const QString &command, const QString &version, const QString &senderId = QString());
    // Declared for receivers; a received "streamctrl" raises signal_onSetMainStreamVisible.
    void signal_onRecievedMainStreamStatus(const QString &command, const QString &version);
    void signal_onRecievedRedPacketCmd(const QString &command, const QString &version, const QString &senderId = QString());
    void signal_onRecievedUnKnownCmd(const QString &command, const QString &msg);

protected:
    QString mActorId;
    QString mActorName;
    QString mActorType;
    QString mRoomId;
    QString mAppId;
};
