#pragma once
// The online members of a large class as a web page: a QtWebKit view with its native partner
// (MemberListWebAdapter, "webAdapter") and a mask while the chat service is not connected. It
// keeps the large-class member model in step with the online member communicator, pushes it to
// the page (window.stuList) as one list or as single changes, applies the large-class talk and
// chat limits, follows hands, stream authorisations and mutes, and keeps an experience lesson's
// whole-class mute. Every value put into a page script goes through escapeScriptText.
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "adapter/webadapter/MemberListWebAdapter.h"
#include "model/StreamTypes.h"

#include <QFrame>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslError>

class ClassEntry;
class MemberListMaskView;

class QNetworkReply;
class QTimer;
class WebKitView;
class UserState;
struct LargeClassStudent;

class MemberListWebView : public QFrame
{
    Q_OBJECT
public:
    explicit MemberListWebView(QWidget *parent = nullptr);
    ~MemberListWebView() override;

    bool initialize();
    void loadPage(const QString &url);
    void setShown(bool show);
    void unload();
    int getOnlineStudentCount();

    void sendMemberData2JS();
    void notifyMemberChanged(QString uid, QString name, QString avatar, int device, bool muted, int inOut, bool handup,
                             int talkNum, bool canTalk);

    WebKitView *webView() const { return m_webView; }
    MemberListWebAdapter *webAdapter() const { return m_webAdapter; }
    MemberListMaskView *maskView() const { return m_maskView; }
    QString pageUrl() const { return m_pageUrl; }
    bool isAllMuted() const { return m_allMuted; }
    int dataFlags() const { return m_dataFlags; }
    // The member page service's hosts are the settings "memberPageHost", "memberPageCdnHost"
    // and "memberPageAltHost".

public slots:
    void slotRecvOnlineMembers(QVector<OnlineMemberItem> jsList);
    void onRecvOnlineMembersList(QVector<OnlineMemberItem> jsList, QString unspeakList);
    void slotMLWClassstatusChanged(const ClassEntry *classEntry);
    void slot_onRecvSearchResult(QString data);

protected slots:
    void loadFinished(bool ok);
    void reload();
    void slotMemberEnterRoom(OnlineMemberItem userinfo);
    void slotMemberOffline(QString userid, bool islogout);
    void slotNetworkFinished(QNetworkReply *reply);
    void slotUnspeakList(QString unspeaklist);
    void slotUnspeakOpResult(QString targetid, QString unspeak, int result);
    void slotUnspeakNotify(QString targetid, QString unspeak);
    void slotChatLogInSuccess();
    void slotChatDisconnect();
    void onUserStreamAuthorizationAccept(QString userId, StreamType StreamType);
    void onUserStateUpdated(const UserState *state);
    void onEnableStreamTalk(bool enabled);
    void handleSslErrors(QNetworkReply *reply, QList<QSslError> errors);
    void netAccessStateChanged(QNetworkAccessManager::NetworkAccessibility accessible);
    void recoverExperienceLessonSendMessageStatus();
    void onReadyToRefresh();

private:
    bool membersChanged(const QVector<OnlineMemberItem> &list) const;
    bool unspeakListChanged(const QString &text) const { return text != m_unspeakList; }
    void updateMembers(const QVector<OnlineMemberItem> &list);
    void applyUnspeakList(const QString &text);
    void applyLimits();
    void pushWhenComplete();
    void updateMask(bool show, const QString &textKey);
    void watchPageNetwork();
    bool isFromThisPage(const QNetworkReply *reply) const;
    void run(const QString &script);
    LargeClassStudent recordOf(const OnlineMemberItem &item) const;

    bool m_initialized = false;
    bool m_badGateway = false;
    QString m_pageUrl;
    WebKitView *m_webView = nullptr;
    MemberListMaskView *m_maskView = nullptr;
    QPointer<MemberListWebAdapter> m_webAdapter;
    int m_dataFlags = 0;
    QString m_onStageUserId;
    bool m_allMuted = false;
    bool m_chatLoggedIn = false;
    bool m_unloaded = false;
    QString m_unspeakList;
    QTimer *m_readyTimer = nullptr;
};
