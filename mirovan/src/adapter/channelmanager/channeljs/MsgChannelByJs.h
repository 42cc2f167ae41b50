#pragma once
// The carrier that runs the signalling client as JavaScript in a hidden QtWebKit view: loads
// the control page (the released local copy first, then the server's), shows itself to that
// page as "controlObj" and "onlinemeber", logs in through the page's ENTRY functions, hands
// every send to the page's CONTROL functions and turns the page's calls into carrier signals.
// Main thread only; the page calls the public slots synchronously from its script.
#include "adapter/channelmanager/MsgChannelBase.h"

#include <QList>
#include <QPointer>
#include <QSslError>

#include <functional>
#include <memory>

class ControlPageLoader;
class QNetworkReply;
class WebKitView;

class MsgChannelByJs : public MsgChannelBase
{
    Q_OBJECT
public:
    static constexpr int kPageResponseTimeoutMs = 10000;
    static constexpr int kLoginWaitTimeoutMs = 75000;

    explicit MsgChannelByJs(QObject *parent);
    ~MsgChannelByJs() override;

    // Takes the hidden view (owned by the caller) once and prepares it.
    void createPage(WebKitView *view);
    bool hasView() const { return !mView.isNull(); }
    void releaseView();
    // Releases the local page files and loads them, before anyone enters a room.
    void initLocalPage();

    void enterRoom() override;
    void reset() override;
    bool sendStreamByChannel(const QString type, const QString &message, const QString &targetUserId,
                             const QString save, bool noServerCache) override;
    bool sendRewardByChannel(const QString type, const QString &message, const QString &extra) override;
    void sendLowQualityMsg(const QString &type, const QString &message, const QString &targetUserId) override;
    void sendOnlineMembeListReq(int start, int end) override;
    void sendLargeClassMemberSearchReq(const QString &searchText) override;

    // The signalling address the next login uses.
    QString serverAddress();

    // A JavaScript string literal whose value is the text, whatever it holds.
    static QString scriptLiteral(const QString &text);

public slots:
    // Called by the page.
    void onStartConnect();
    void loginResponse();
    void disconnect();
    void loginFailed();
    // senderId: the "userid" of the service's record; a page without it calls with two.
    void onReciveStream(QString type, QString message, QString senderId = QString());
    void onMemberChanged(int num);
    void onReciveLowQualityMsg(QString type, QString message, QString senderId = QString());
    void onServerPushMessage(QString type, QString message);
    void onSupervisorState(QString json);
    void onRecordJsLog(QString level, QString text);
    void onPong(QString time);
    void onSelfHealthReport(QString type, QString data);
    void onRecvUnusualNOtify(QString json);
    void onKeyMessageSent(QString name, QString sent);
    void onDisplayClassOperate(QString type, QString unixtime);
    void onScanQRCodeUpload(QString json);
    void onRecvOnlineMemberData(QString json);
    void onRecvSearchResultData(QString text);
    void onRecvMemberStateChange(QString json);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void injectJavaScriptWindowObject();
    void pageLoadFinished(bool isLocal, bool ok);
    void handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void reLoadPageDelay();
    void deleteFileLater();

private:
    void selectAnotherPage();
    void loadSelectedPage();
    void connectServerByJs();
    void dealLoadPageFailed();
    void dealConnectServerFailed();
    void reConnect();
    void logOut();
    void runScript(const QString &script);
    // The page now in the view is the one this carrier asked for.
    bool isOwnPage() const;
    void stopTimer(int &timerId);
    // Runs the action after the delay unless the room was left in between: a failure of the
    // visit that was reset must not reload or log in again the page of the next one.
    void afterDelay(int ms, const char *name, std::function<void()> action);

    QPointer<WebKitView> mView;
    std::shared_ptr<ControlPageLoader> mLoader;
    int mPageChoice = 0; // 0 local page, 1 server page, 2 server page on the secure address
    bool mUseHttps = false;
    bool mPageLoaded = false;
    bool mPageResponded = false;
    bool mPageUsable = false;
    bool mLeft = false;
    bool mInRoom = false;
    bool mLoginAfterLoad = false;
    bool mLocalPageStarted = false; // the local page was asked for on this view
    int mPageResponseTimerId = 0;
    int mLoginWaitTimerId = 0;
    int mResendCount = 0;
    int mUnconfirmedCount = 0;
    int mVisit = 0; // counts the resets
};
