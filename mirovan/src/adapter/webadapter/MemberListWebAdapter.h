#pragma once
// The member list page's native partner ("webAdapter"): asks the online-member communicator for
// the first members (also every 10 seconds by itself), forwards searches, mute and talk
// commands, and tells the page about stream authorisations, raised hands and talking on stage.
#include "adapter/webadapter/WebAdapter.h"
#include "model/StreamTypes.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

class QTimer;

class MemberListWebAdapter : public WebAdapter
{
    Q_OBJECT
public:
    static constexpr int kRefreshIntervalMs = 10000;

    MemberListWebAdapter(WebKitView *view, const QString &name);

    void updateUserStreamAuthorization(QString userId, StreamType type);
    void updateUserHandupState(QString userId, bool handup);
    void notifyStreamTalk(bool enabled);
    void clearPendingTalkRequests() { m_pendingTalkRequests.clear(); }

    // The chat permission a teacher gave an experience lesson, kept in memory for the class:
    // true allowed, false muted; absent: nothing stored.
    static void storeExperienceChatPermission(const QString &classId, bool allowed);
    static bool experienceChatPermission(const QString &classId, bool &allowed);

signals:
    void signal_readyToRefresh();
    // A key tip of the stream-talk flow as reported, its failed flag added to the params.
    void signal_talkReported(QString code, QString event, QMap<QString, QString> params, QString message);

public slots:
    void getUserList();
    void searchMembers(QString searchStr);
    void setMsgAuth(QString cmd);
    void setAudioAndVideoAuth(QString cmd);
    void enableStreamTalk(bool enabled);
    void onRefreshStudentList();

private:
    void reportTalkTip(const QString &code, const QString &event, const QMap<QString, QString> &params,
                       const QString &message, int failed);

    QTimer *m_refreshTimer = nullptr;
    QHash<QString, QDateTime> m_pendingTalkRequests;
};
