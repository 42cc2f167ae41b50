#pragma once
// The stream half of classroom signalling: turns received stream messages ("api" names such as
// "addStream", "muteAudio", "enableTalk") into signals, keeps the stream memento, re-sends own
// streams to joiners. One session per current media context; DefaultStreamSession sends.
#include "model/StreamTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

class Json;
class StreamSignalling;

// The play mode of a stream; the class boards choose its values, the session carries it as is.
using StreamPlayMode = int;

class StreamSession : public QObject
{
    Q_OBJECT
public:
    // The session of the current media context; null while no context is initialised.
    static StreamSession *instance();
    // The media contexts make their session current and clear it (null) when they end.
    static void setInstance(StreamSession *session);

    StreamSession();
    ~StreamSession() override;

    virtual void reset() = 0;
    virtual void enterStreamRoom(const QString &roomId) = 0;
    virtual void leaveStreamRoom(const QString &roomId) = 0;
    virtual void addStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode) = 0;
    virtual void addLargeClassStream(const QString &streamUrl, const QString &screenStreamUrl,
                                     const QString &teacherStreamUrl, const QString &h5MixStreamUrl) = 0;
    virtual void repushStream(const QString &streamUrl) = 0;
    virtual void removeStream(const QString &streamUrl) = 0;
    virtual void changeStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode) = 0;
    virtual void addPlayerStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode,
                                 const QString &actorId, const QString &actorName, const QString &actorType) = 0;
    virtual void changePlayerStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode,
                                    const QString &actorId, const QString &actorName, const QString &actorType,
                                    bool addWhenMissing) = 0;
    virtual void authorizeStream(const QString &actorId, StreamType streamType, bool prompt,
                                 const QString &targetUserId) = 0;
    virtual void updateStreamDeviceStatus(const QString &streamUrl, StreamType streamType,
                                          StreamDeviceStatus status) = 0;
    virtual void updatePlayerStreamDeviceStatus(const QString &actorId, const QString &streamUrl,
                                                StreamType streamType, StreamDeviceStatus status) = 0;
    virtual void requestStreamGeometry(const QString &actorId, StreamType streamType, const QString &streamUrl,
                                       const QString &targetUserId) = 0;
    virtual void updateStreamQuality(const QString &streamUrl, int quality, const QString &qosJson) = 0;
    virtual void muteAudio(const QString &actorId, bool muted, bool forAll) = 0;
    virtual void muteRemoteVideo(const QString &actorId, bool muted) = 0;
    virtual void sendVolumeIndication(const QString &actorId, int volume, const QString &targetUserId) = 0;
    virtual bool isSendEnabled() const;
    virtual void sendVideoAspectRatio(const QString &streamId, int width, int height) = 0;
    virtual void enableTalk(bool enabled, const QString &targetUserId) = 0;
    virtual void rejectTalk(const QString &reason) = 0;
    virtual void pingStreamTalker(const QString &actorId) = 0;
    virtual void streamTalkerAck(const QString &actorId, bool talking) = 0;
    virtual void notifyChangeStreamService(const QString &serviceName, const QString &targetUserId) = 0;
    virtual void notifyChangeStreamServiceAck(const QString &serviceName, const QString &targetUserId) = 0;
    virtual void sendDeviceCheckCommand(const QString &commandJson, const QString &targetUserId) = 0;
    virtual void sendInteractiveCommand(const QString &cmd, const QString &id, const QString &content, int time,
                                        int begin) = 0;
    virtual void sendMirrorCommand(bool mirror) = 0;
    virtual void removeStreamSessionMemoment(const QString &streamUrl) = 0;
    virtual void setReceiveEnabled(bool enabled);
    virtual void resetTeacherTalkState(const QString &actorId, const QString &actorType);
    virtual void removeUserStreams(const QString &actorId);
    virtual void onEnableSend(bool enable);
    virtual void resendStreams(const QString &targetUserId, bool reset);
    virtual void resendStreamStates(const QString &targetUserId);
    virtual void clearStreams();
    // senderId is the member who sent the message, as the channel names it: commands that act on
    // this client (mutes, authorisation, talk, device checks, service changes, changes of own
    // streams) are obeyed only from the teacher or an assistant.
    void processReceivedMessage(const QString &message, const QString &senderId = QString());
    // The same with the message's record already parsed by whoever received it.
    virtual void processReceivedMessage(const QString &message, const QJsonObject &record, const QString &senderId);
    virtual void processControlMessage(int type, const QString &message);

    QString streamRoomId() const { return mStreamRoomId; }
    bool isInStreamRoom() const { return mInStreamRoom; }
    bool isReceiveEnabled() const { return mReceiveEnabled; }

signals:
    void signal_joinRoom(QString roomId);
    void signal_leaveRoom(QString roomId);
    void signal_streamAdded(QString streamInfo);
    void signal_streamResumed(QString streamInfo);
    void signal_streamRemoved(QString streamInfo);
    void signal_streamChanged(QString streamInfo);
    void signal_enableSendStream(bool enable);
    void signal_streamAuthorized(QString userId, StreamType streamType, bool prompt);
    void signal_enableTalk(bool enabled);
    void signal_rejectTalk(QString actorId, QString actorName, QString reason);
    void signal_enteredStreamRoom(QString roomId);
    void signal_leftStreamRoom(QString roomId);
    // senderId is the member who sent it, as the channel names it.
    void signal_streamDeviceStatusUpdated(QString streamInfo, QString senderId = QString());
    void signal_audioMuted(QString actorId, bool muted, bool mutedForAll);
    void signal_videoMuted(QString actorId, bool muted);
    void signal_streamFatalError();
    void signal_requestStreamGeometry(QString actorId, StreamType streamType, QString streamUrl, QString from);
    void signal_actorVolumeIndication(QString teacherId, int volumeIndication);
    void signal_streamTalkerAck(QString actorId, bool talking);
    void signal_pingStreamTalker(QString actorId);
    void signal_streamRepushed(QString streamId);
    void signal_notifyChangeStreamService(QString serviceName, QString fromActorId);
    void signal_notifyChangeStreamServiceAck(QString serviceName, QString fromActorId);
    // actorId and actorType are the sender as the channel names it and its role in the class.
    void signal_deviceCheckCommand(QString command, QString actorId, QString actorType);
    // senderId is the member who sent it, as the channel names it.
    void signal_floatstream(QString message, QString senderId = QString());
    void signal_mirrorCommand(bool bmirror);

protected slots:
    virtual void onEnteredStreamRoom(QString roomId);
    virtual void onLeftStreamRoom(QString roomId);

protected:
    // The members of a stream's "addStream" text, without the service members of a first
    // announcement.
    static QVariantMap addStreamMembers(const QString &appId, const QString &roomId, const QString &actorId,
                                 const QString &streamUrl, int streamType, StreamPlayMode playMode,
                                 const QString &actorType, const QString &actorName);
    // Where stream messages go: the teacher where only the teacher hears them, else everybody.
    static QString messageTarget();
    static StreamSignalling *signalling();

    bool mInStreamRoom = false;
    QString mStreamRoomId;
    bool mCanSendStream = false;
    bool mReceiveEnabled = true;

private:
    using Receiver = void (StreamSession::*)(const QString &message, Json &json, const QString &senderId);
    struct ReceivedApi
    {
        Receiver receive;
        bool fromTeacherOnly; // obeyed only from the teacher or an assistant
    };
    static const QHash<QString, ReceivedApi> &receivedApis();

    void receiveAddStream(const QString &message, Json &json, const QString &senderId);
    void receiveRemoveStream(const QString &message, Json &json, const QString &senderId);
    void receiveChangeStream(const QString &message, Json &json, const QString &senderId);
    void receiveDeviceStatus(const QString &message, Json &json, const QString &senderId);
    void receiveMuteAudio(const QString &message, Json &json, const QString &senderId);
    void receiveMuteVideo(const QString &message, Json &json, const QString &senderId);
    void receiveGeometryRequest(const QString &message, Json &json, const QString &senderId);
    void receiveAuthorizeStream(const QString &message, Json &json, const QString &senderId);
    void receiveVolumeIndication(const QString &message, Json &json, const QString &senderId);
    void receiveStreamQuality(const QString &message, Json &json, const QString &senderId);
    void receiveEnableTalk(const QString &message, Json &json, const QString &senderId);
    void receiveRejectTalk(const QString &message, Json &json, const QString &senderId);
    void receivePingStreamTalker(const QString &message, Json &json, const QString &senderId);
    void receiveStreamTalkerAck(const QString &message, Json &json, const QString &senderId);
    void receiveRepushStream(const QString &message, Json &json, const QString &senderId);
    void receiveChangeService(const QString &message, Json &json, const QString &senderId);
    void receiveChangeServiceAck(const QString &message, Json &json, const QString &senderId);
    void receiveCheckDevices(const QString &message, Json &json, const QString &senderId);
    void receiveFloatStream(const QString &message, Json &json, const QString &senderId);
    void receiveMirror(const QString &message, Json &json, const QString &senderId);

    void emitTestCopies(const QString &message, const QString &actorId, const QString &actorName);
    // Whether the sender may publish, change or withdraw a stream of the owner: the owner itself
    // or the teacher or an assistant; an unnamed sender may not. Logs a refusal.
    static bool mayActOnStream(const QString &api, const QString &url, const QString &owner, const QString &senderId);
    // An answer a student sends for himself ("rejectTalk", "streamTalkerAck"): its actor is the sender.
    static bool isOwnAnswer(const QString &api, const QString &actorId, const QString &senderId);
    // The "actorId" of the stored remote stream; empty when none is stored.
    QString remoteStreamOwner(const QString &url) const;
};
