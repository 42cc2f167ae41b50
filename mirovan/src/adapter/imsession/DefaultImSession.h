#pragma once
// The process-wide classroom session: joins and leaves the signalling room, gates, queues and
// builds the classroom messages, and turns every received message into a signal, a tool
// session call or stream session input.
#include "adapter/imsession/ImSession.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <functional>

class ByPassChannelManager;

template <typename T> class SessionSingleton;

class DefaultImSession : public ImSession
{
    Q_OBJECT
public:
    // The only creator; the session lives until the process ends.
    static void createInstance();
    // Null before createInstance; never creates.
    static DefaultImSession *instance();
    ~DefaultImSession() override;

    // Where the session's own messages go: the teacher for a student of a large class or of a
    // "partial" small class, else everybody (empty).
    static QString smallClassTarget();

    // Tests watch what goes to the channel: while an observer is set, messages go to it
    // instead of the channel.
    using SendObserver = std::function<void(const QString &message, const QString &receiver)>;
    void setSendObserver(SendObserver observer) { mSendObserver = std::move(observer); }

    // The request ids of document commands: one sequence, restarted at every join.
    int nextRequestId() { return ++mRequestId; }

public slots:
    void open(const QString &configJson) override;
    void close() override;
    bool join(const QString &actorId, const QString &actorName, const QString &actorType, const QString &appId,
              const QString &roomId) override;
    bool rejoin(const QString &targetUserId = QString()) override;
    void leave() override;

public:
    void registerToolSession(ImSessionToolBase *session) override;
    void unregisterToolSession(ImSessionToolBase *session) override;
    void classStarted(bool started) override;
    void startSession() override;
    void stopReceiving() override;

    void sendAfterJoin(const QString &message, const QString &targetUserId) override;
    void sendBothAfterJoin(const QString &message, const QString &targetUserId) override;
    void sendStreamMessage(const QString &message, const QString &targetUserId, bool noServerCache) override;
    void sendOrQueueStreamMessage(const QString &message, const QString &targetUserId) override;
    void sendStreamMessageBoth(const QString &message, const QString &targetUserId) override;
    void sendClassMessage(const QString &message, const QString &targetUserId) override;
    void sendOrQueueClassMessage(const QString &message, const QString &targetUserId) override;
    void sendOrQueueClassMessageBoth(const QString &message, const QString &targetUserId) override;
    void sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId) override;

    void sendVirovovuColor(const QString &targetUserId, QRgb color) override;
    void sendSlideVisible(bool visible) override;
    void sendOnlineDocCmd(const QString &command, const QString &targetUserId, bool direct) override;
    void sendOnlineTestCmd(const QString &command, const QString &targetUserId) override;
    void sendOnlineDocCmdDirect(const QString &command, const QString &targetUserId) override;
    void sendWorkingspace(int width, int height) override;
    void sendUserState(const QString &actorId, const QString &states, const QString &targetUserId) override;
    void sendTimerCmd(const QString &command, const QString &targetUserId) override;
    void sendResponderCmd(const QString &command, const QString &targetUserId) override;
    void sendSyncStateRequest(const QString &command, const QString &targetUserId) override;
    void sendToUser(const QString &message, const QString &targetUserId) override;
    void sendLargeClassSignIn(const QString &teacherId, const QString &signInId, int duration) override;
    void sendLargeClassSignOut(const QString &teacherId, const QString &signInId, int duration) override;
    void sendSmallClassGroupInfo(bool first) override;
    // A ready message text to the target (empty: the whole room): sent when joined, else kept
    // until the session starts.
    void sendRawMessage(const QString &message, const QString &targetUserId);
    // The member who sent the received message being handed out now, as the carrier names it;
    // empty outside that hand-out. Receivers called through a chain without the sender (the
    // board's document commands) check it here.
    QString senderOfCurrentMessage() const { return mDispatchingSender; }

    bool canSendClassMessage() const override { return mClassStarted && mStarted; }
    bool isSessionStarted() const override { return mStarted; }
    bool isOpen() const override { return mIsOpen; }
    bool isJoined() const override { return !mActorId.isEmpty(); }
    bool canSendStreamMessage() const override { return mSendEnabled && mStarted; }

private slots:
    // senderId is the member who sent the message, when the carrier or the envelope names it.
    void onMessageReceived(const QString &message, const QString &senderId = QString());
    void onControlMessageReceived(int type, const QString &message);

private:
    using Pending = QList<QPair<QString, QString>>;

    friend class SessionSingleton<DefaultImSession>;
    DefaultImSession() = default;

    void sendPendingMessages();
    void processReceivedMessage(const QString &message, const QString &senderId);
    // The handlers get the message's text, which their signals pass on, and its record parsed
    // once where it came in.
    void onUserJoin(const QString &message, const QJsonObject &record);
    void onUserJoinAck(const QString &message, const QJsonObject &record);
    void onUserLeave(const QString &message, const QJsonObject &record);
    void processSyncStateMessage(const QString &command, const QString &version, const QString &senderId);
    void processStreamControl(const QString &message, const QJsonObject &record, const QString &report);
    void processRedPacket(const QString &message, const QJsonObject &record, const QString &senderId);
    void syncStateToUser(const QString &actorId, bool reset);
    void syncStreamsToLargeClassJoiner(const QString &actorId, bool reset);
    void resendStateMessages(const QString &targetUserId);
    void dispatchToToolSession(const QString &api, const QString &message, const QString &senderId);
    void notifyToolsUserJoined(const QString &actorId, const QString &actorName, const QString &actorType);
    void notifyToolsUserLeft(const QString &actorId, const QString &actorType);
    void notifyToolsSyncRequest(const QString &requesterId);

    void send(const QString &message, const QString &targetUserId, bool noServerCache);
    void sendBoth(const QString &message, const QString &targetUserId);
    // A built class message: sent when class messages may go, else queued (see enqueue).
    void sendOrQueueBuiltClassMessage(const QString &message, const QString &targetUserId,
                                      const QString &stateApi = QString());
    // Queues a message for sendPendingMessages. A state message (stateApi set) replaces the
    // queued one of the same api and target, since only the latest state matters; a full queue
    // drops the message with a log line.
    static void enqueue(Pending &pending, const QString &message, const QString &targetUserId,
                        const QString &stateApi = QString());
    // The escaped values of the "join" and "joinAck" templates, %1 to %11.
    QStringList joinValues() const;
    QString joinMessage() const;
    QString rejoinMessage() const;
    QString joinAckMessage() const;
    QString leaveMessage() const;
    QString groupIdText() const;

    QString mPendingJoinMsg;
    QHash<QString, QString> mStateMsgs;
    Pending mPendingClassMsgs;
    Pending mPendingStreamMsgs;
    QHash<QString, ImSessionToolBase *> mToolSessions;
    bool mIsOpen = false;
    bool mSendEnabled = false;
    bool mStarted = false;
    bool mClassStarted = false;
    bool mReceiveStopped = false;
    bool mDebugLog = false;
    QPointer<ByPassChannelManager> mBypassManager;
    int mRequestId = 0;
    SendObserver mSendObserver;
    QString mDispatchingSender;
    QList<QMetaObject::Connection> mConnections;
};
