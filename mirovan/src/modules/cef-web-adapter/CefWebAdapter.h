#pragma once
// The native object behind one page of a CefWebView, base of every page bridge: loads the page
// under a watchdog, shows the error page with retry and close, moves a page once to the "aly-"
// host line after a Bad Gateway, keeps notifications until the page names its callback, runs
// scripts with or without a result, and answers the common page methods.
#include "modules/cef-web-view/CefApiAdapter.h"

#include <QMap>
#include <QStringList>
#include <QUrl>
#include <functional>

class CefWebView;
class QNetworkReply;

class CefWebAdapter : public CefApiAdapter
{
    Q_OBJECT
public:
    using ResultCallback = std::function<void(const QVariant &result)>;

    // Throws std::invalid_argument("webView parameter can not be null") for a null view.
    CefWebAdapter(CefWebView *view, const QString &objectName);
    ~CefWebAdapter() override;

    void loadFromQurl(const QUrl &url);
    void setUrl(const QUrl &url);
    void setShowCloseButton(bool show) { m_showCloseButton = show; }
    void setShowRetryButton(bool show) { m_showRetryButton = show; }
    // A negative time-out counts as none: no timer runs for a negative interval.
    void setLoadTimeout(int seconds) { m_loadTimeout = seconds; }
    void runJavaScript(const QString &script);
    void evalJavaScriptAsync(const QString &script, ResultCallback callback);
    QString currentUrl() const;
    void startLoadTimer();
    void killLoadTimer();
    void displayLoadFailedAndRetry();
    bool handleBadGatewayError();
    bool ignoreRedundantClick();

    void OnResponse(unsigned int requestId, JsBridge::CallbackInfo *info) override;

    CefWebView *view() const { return m_view; }
    QString requestedUrl() const { return m_url; }
    int loadTimerInterval() const { return m_loadTimerInterval; }
    bool isLoadTimerRunning() const { return m_loadTimer != 0; }
    QString pageCallback() const { return m_pageCallback; }
    QStringList cachedCommands() const { return m_cachedCommands; }
    QString callbackPlaceholder() const { return m_callbackReplacer; }
    // The name label of the web-client domain (setting "webClientDomain") the failover uses.
    static QString webClientDomain();

signals:
    void signal_loadFailed();
    void signal_loadFinished();
    void signal_closeWindow();
    void signal_userHelpContents(QString helpJson);
    void signal_enableModal(bool enable);
    void signal_retry();
    void signal_onRequestCenterWindow(QString type);
    void signal_showWindow(QString type);
    void signal_onLoadedPage();
    void signal_page_loadtimeout();
    void signal_loadNewPage(QString url);
    void signal_resizeWindow(int width, int height);

public slots:
    JS_API_SYNC QString getClientType();
    JS_API_SYNC QString getClientVersion();
    JS_API_SYNC QString getOsType();
    JS_API void updateuserinfo(QString userJson);
    JS_API void closeWindow();
    JS_API void checkClientUpdate();
    JS_API void setPageGlobalCallback(QString callback);
    JS_API_SYNC QString getOsVersion();
    JS_API void requestCenterWindow(QString type);
    JS_API bool openUrlByExternal(QString absoluteUrl);
    JS_API void retry();
    JS_API void setUpdateInfo(QString info);
    JS_API void setUpdateInfoForMac(QString info);
    JS_API_SYNC QString getCurrentLanguage();
    JS_API bool setCurrentLanguage(QString language);
    JS_API void web_log(QString log);
    JS_API void moveWindow(int x, int y);
    JS_API void resizeWindow(int width, int height);

    void enablePageModal(bool modal);
    QString getToken();
    void pageAvailable();
    void onReceivedDisconnectMsg(QString message);
    bool passHelpContent(QString helpJson);
    QString getClassroomInfo();
    void loadedPage();
    void webConfirmDlg(QString hinttext, int dlgtype, int index);
    void reload();
    void showWindow(QString type);

    virtual void slot_loadStarted();
    virtual void slot_urlChanged(const QString &url);
    virtual void slotLoadFinished(bool ok);
    virtual void slotLoadProgress(int progress);
    virtual void slotNetworkFinished(QNetworkReply *reply);

public:
    virtual void load(const QString &url);

protected:
    void timerEvent(QTimerEvent *event) override;
    // The pending evaluation's callback, taken out of the table (empty when none).
    ResultCallback takePending(unsigned int requestId);

    CefWebView *m_view;
    QString m_url;
    int m_loadTimer = 0;
    int m_loadTimeout = 0;
    int m_loadCount = 0;
    bool m_showCloseButton = true;
    bool m_showRetryButton = false;
    QString m_objectName;
    bool m_mainResourceOk = true;
    bool m_serverResponded = false;
    bool m_loadFailureReported = false;
    bool m_retryAllowed = true;
    bool m_badGateway = false;
    bool m_loadFinished = false;
    QString m_pageCallback;
    QStringList m_cachedCommands;
    const QString m_callbackReplacer = QStringLiteral("callback_replacer_1f75nb7d-d857-4e61-8ee1-b2f233b4fa41");
    QMap<unsigned int, ResultCallback> m_pending;
    int m_loadTimerInterval = 0;
};
