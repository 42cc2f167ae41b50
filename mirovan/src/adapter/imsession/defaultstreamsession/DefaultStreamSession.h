/*
 * Turns calls on the stream interface into JSON messages, each with a route and a target, an empty
 * target meaning everybody. An operation first checks that the classroom session is open; if it is
 * closed, neither the memento nor the carrier is touched. The memento changes next and the send
 * permission is asked last, so a stream added without permission is remembered but not announced.
 * Entering a room takes that permission from the classroom session, and reset gives it up after
 * withdrawing the own streams.
 */
#pragma once
// The sending half of the stream session: builds the stream "api" messages, keeps the own
// streams and device states of the memento in step and hands the texts to the classroom
// session. The vendor sessions derive from it.
#include "adapter/imsession/streamsession/StreamSession.h"

#include <QVariantMap>

class DefaultStreamSession : public StreamSession
{
    Q_OBJECT
public:
    DefaultStreamSession() = default;

    void reset() override;
    void enterStreamRoom(const QString &roomId) override;
    void leaveStreamRoom(const QString &roomId) override;
    void addStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode) override;
    void addLargeClassStream(const QString &streamUrl, const QString &screenStreamUrl,
                             const QString &teacherStreamUrl, const QString &h5MixStreamUrl) override;
    void repushStream(const QString &streamUrl) override;
    void removeStream(const QString &streamUrl) override;
    // For a URL the memento does not hold, this announces the stream with addStream instead of
    // sending a change.
    void changeStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode) override;
    void addPlayerStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode,
                         const QString &actorId, const QString &actorName, const QString &actorType) override;
    // An unknown URL is announced when addWhenMissing is true; otherwise the change still goes out
    // but the memento gains no entry.
    void changePlayerStream(const QString &streamUrl, StreamType streamType, StreamPlayMode playMode,
                            const QString &actorId, const QString &actorName, const QString &actorType,
                            bool addWhenMissing) override;
    // An empty targetUserId sends the message to actorId itself.
    void authorizeStream(const QString &actorId, StreamType streamType, bool prompt,
                         const QString &targetUserId) override;
    void updateStreamDeviceStatus(const QString &streamUrl, StreamType streamType, StreamDeviceStatus status) override;
    void updatePlayerStreamDeviceStatus(const QString &actorId, const QString &streamUrl, StreamType streamType,
                                        StreamDeviceStatus status) override;
    void requestStreamGeometry(const QString &actorId, StreamType streamType, const QString &streamUrl,
                               const QString &targetUserId) override;
    void updateStreamQuality(const QString &streamUrl, int quality, const QString &qosJson) override;
    void muteAudio(const QString &actorId, bool muted, bool forAll) override;
    void muteRemoteVideo(const QString &actorId, bool muted) override;
    void sendVolumeIndication(const QString &actorId, int volume, const QString &targetUserId) override;
    bool isSendEnabled() const override;
    void sendVideoAspectRatio(const QString &streamId, int width, int height) override;
    void enableTalk(bool enabled, const QString &targetUserId) override;
    void rejectTalk(const QString &reason) override;
    void pingStreamTalker(const QString &actorId) override;
    void streamTalkerAck(const QString &actorId, bool talking) override;
    void notifyChangeStreamService(const QString &serviceName, const QString &targetUserId) override;
    void notifyChangeStreamServiceAck(const QString &serviceName, const QString &targetUserId) override;
    void sendDeviceCheckCommand(const QString &commandJson, const QString &targetUserId) override;
    void sendInteractiveCommand(const QString &cmd, const QString &id, const QString &content, int time,
                                int begin) override;
    void sendMirrorCommand(bool mirror) override;
    void removeStreamSessionMemoment(const QString &streamUrl) override;

protected:
    // Seconds since the epoch; the quality window counts in them.
    virtual qint64 nowSecs() const;

private:
    // The classroom session is open and the class is no experience lesson.
    static bool passesCommonGuard();
    // Sends over the signalling carrier while the send permission holds.
    void sendToUser(const QVariantMap &message, const QString &target, const char *caller);
    // type is the route the message takes, such as "netquality" for quality and volume or
    // "streamtalker" for the talker ping.
    void sendLowQuality(const QString &type, const QVariantMap &message, const QString &target, const char *caller);
    // "notifyChangeStreamService" and its acknowledgement.
    void sendServiceChange(const QString &api, const QString &serviceName, const QString &targetUserId);
    // The key joins actor, URL and type, with an empty actor for the own devices: "_u1_1" is the
    // video of u1. A normal state erases the entry instead of storing one.
    void storeDeviceStatus(const QString &actorId, const QString &streamUrl, StreamType streamType,
                           StreamDeviceStatus status);

    // Counter and start belong to the session, not to a URL, so a report for one stream also holds
    // back those for the others until the window ends or a room is entered again.
    int m_qualityCount = 0;
    qint64 m_qualityWindowStart = 0;
};
