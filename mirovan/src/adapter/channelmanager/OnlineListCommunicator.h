#pragma once
// The member list's line to the classroom signalling channel: asks for ranges of online
// members and for searches, turns replies and member state changes into typed signals, keeps
// the teacher's online state, and relays the chat page's mute lists, results and notices
// (the page sees this object as "onlinemeber").
#include "adapter/webadapter/CommunicatorBase.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVector>

struct OnlineMemberItem
{
    QString userId;
    QString userName;
    QString avatar;
    qint32 device = 0;
    qint32 talkNum = 0;
    bool handup = false;
    bool canTalk = false;

    // From a member object of a list ("uid") or of a state change ("userid").
    static OnlineMemberItem fromJson(const QJsonObject &object, const QString &idKey);
};
Q_DECLARE_METATYPE(OnlineMemberItem)
Q_DECLARE_METATYPE(QVector<OnlineMemberItem>)

class OnlineListCommunicator : public CommunicatorBase
{
    Q_OBJECT
public:
    // The default end of a range and the range asked for again after a login.
    static constexpr int kOnlinePageSize = 50;

    explicit OnlineListCommunicator(QObject *parent = nullptr);

    void sendOnlineMemberListReq(int from, int to);
    void sendMemberListReq();
    void sendSearchMembersReq(const QString &text);
    // "enable" mutes, "disable" lifts the mute; target "0" is the whole class.
    void unspeakOperate(const QString &targetId, const QString &unspeak);

    // Not slots: the member page sees every slot of "onlinemeber" and must not reach these.
    void injectObjects() override {}
    void reset() override;
    void onLoginStateChanged(bool state) override;

signals:
    void recvOnlineMembers(QVector<OnlineMemberItem> members);
    void signal_recvOnlineMembersList(QVector<OnlineMemberItem> members, QString unspeakList);
    void signal_StudentEnterRoom(OnlineMemberItem userinfo);
    void signal_StudentOffline(QString userid, bool islogout);
    void sigUnspeakList(QString unspeaklist);
    void sigUnspeakOpResult(QString targetid, QString unspeak, int result);
    void sigUnspeakNotify(QString targetid, QString unspeak);
    void sigSelfUnspeakStateNotify(bool prohibit);
    void signal_recvSearchResult(QString data);

public slots:
    void slot_onRecvOnlineMemberData(QString dataArray);
    void slot_onRecvSearchResultData(QString dataArray);
    void slot_onRecvMemberStateChange(QString userdata);
    void onUnspeakList(QString unspeaklist);
    void onUnspeakResult(QString targetid, QString unspeak, int result);
    void onUnspeakNotify(QString targetid, QString unspeak);
    void onSelfUnspeakNotify(QString unspeak);
    void onChatLogInSuccess(int state);

private:
    // Marks a request; while logged out it waits for the next login (false).
    bool beginRequest();
    void dealTeacherStateChange(const QString &state);
    void deliverPending(const QString &unspeakList);

    bool m_pendingRequest = false;
    bool m_requested = false;
    QVector<OnlineMemberItem> m_pendingMembers;
};
