#pragma once
// The signalling of gather mode: "gatherMode" messages with the group key "gather" over both
// carriers. Owned by the gather manager and registered with the classroom session while the
// board is in the class; of the messages the classroom session hands it (the teacher's and the
// assistants') it takes the teacher's only. Main thread only.
#include "adapter/imsession/ImSessionToolBase.h"

class ImMessageCmdBase;

class GatherImSession : public ImSessionToolBase
{
    Q_OBJECT
public:
    using ImSessionToolBase::ImSessionToolBase;

    QString apiName() const override { return QStringLiteral("gatherMode"); }
    void dealRecvMessage(const QString &message, const QString &senderId) override;
    void onStudentJoined(const QString &userId, const QString &userName) override;
    void onTeacherJoined(const QString &userId, const QString &userName) override;
    void onTeacherLeft(const QString &userId) override;
    void onSyncStateRequest(const QString &requesterId) override;

    // An empty receiver addresses everybody ("msg_receiver" "all").
    void sendGatherStart(const QString &receiverId);
    void sendGatherEnd(const QString &receiverId);
    void sendOpenMp3(const QString &url, int isPause, const QString &receiverId);
    void sendMp3Pause(const QString &receiverId);
    void sendMp3Play(const QString &receiverId);

    // Music is fetched only from a web address with a host: a classroom message must not make
    // the client open local files or other schemes.
    static bool isMusicAddress(const QString &url);

signals:
    void signal_recvGaterhOpen();
    void signal_recvGatherClose();
    void signal_recvOpenMp3(const QString &url, int isPause);
    void signal_recvPauseMp3(bool pause);
    void signal_recvStudentJoin(const QString &userId);
    void signal_recvStudentSyncStateReq(const QString &userId);

private:
    void send(ImMessageCmdBase *command, const QString &receiverId);
};
