#pragma once
// The contract of a classroom signalling carrier: logs in to the signalling service, joins the
// class's room, sends socket.io messages and reports what the service pushes. The channel
// manager owns both carriers and talks to them only through this class.
//
// Texts: a type is the socket.io message kind ("stream", "class"); an empty target means the
// whole room; save is "1" (the service keeps the message for later joiners) or "0".
#include <QObject>
#include <QString>

class MsgChannelBase : public QObject
{
    Q_OBJECT
public:
    explicit MsgChannelBase(QObject *parent) : QObject(parent) {}

    // Starts the login; the outcome arrives as signal_loginResponse or signal_loginFailed.
    virtual void enterRoom() = 0;
    // Logs out and leaves the room; nothing more is emitted for it.
    virtual void reset() = 0;
    // False when the carrier has no transport now (nothing was sent).
    virtual bool sendStreamByChannel(const QString type, const QString &message, const QString &targetUserId,
                                     const QString save, bool noServerCache) = 0;
    virtual bool sendRewardByChannel(const QString type, const QString &message, const QString &extra) = 0;
    virtual void sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId) = 0;
    virtual void sendOnlineMembeListReq(int start, int end) = 0;
    virtual void sendLargeClassMemberSearchReq(const QString &searchText) = 0;

signals:
    void signal_startConnect();
    void signal_loginResponse();
    void signal_disconnect();
    void signal_loginFailed(QString logmsg);
    // senderId: the sender's user id as the signalling service names it, empty when it names
    // none; any member can write any body, so receivers check this and never the body's own
    // claims. senderNamed is false when the carrier has no way to learn the sender (a signalling
    // library with the plain listener only).
    void signal_onReciveStream(QString type, QString message, QString senderId, bool senderNamed);
    void signal_onMemberChanged(int num);
    // senderId as above, so each answer to the teacher's pings counts for the member who sent it.
    void signal_onReciveLowQualityMsg(QString type, QString message, QString senderId);
    void signal_onServerPushMessage(QString type, QString message);
    void signal_onRecordLog(QString level, QString msg);
    void signal_onPong(QString time);
    void signal_onRecvUnusualNOtify(QString msg);
    void signal_onKeyMessageSent(QString msgName, QString sent);
    void signal_onDisplayClassOperate(QString type, QString unixtime);
    void signal_onScanQRCodeUpload(QString json);
    void signal_onRecvOnlineMemberData(QString dataArray);
    void signal_onRecvMemberStateChange(QString userdata);
    void signal_onRecvSearchResultData(QString dataArray);
};
