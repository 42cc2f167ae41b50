#pragma once
// The native object that a page shown in a QtWebKit view sees as "webAdapter", base of every
// QtWebKit page bridge. Bound to one view for the view's life, it enters each page again when
// the page's window object is rebuilt (only a page of the origin the client loaded, one the
// allow-list names, or its own failure page). It loads pages through one process-wide network
// manager under a watchdog, moves a page once to the "aly-" line after a Bad Gateway, shows the
// built-in failure page with retry and close, keeps scripts until the page names its callback,
// and answers the common page methods. Every public slot and signal is callable from the page.
#include "adapter/webadapter/webkit/WebKitView.h"

#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class QNetworkReply;

class WebAdapter : public QObject
{
    Q_OBJECT
    // Declared first: these handlers lead the bridge's own virtual operations, before load and
    // resetPageState. Private, so no page can fake the view's and the shared manager's signals.
private slots:
    virtual void slot_loadStarted();
    virtual void slot_urlChanged(const QUrl &url);
    virtual void slotLoadFinished(bool bOK);
    virtual void slotLoadProgress(int progress);
    virtual void slotNetworkFinished(QNetworkReply *reply);

public:
    // Throws std::invalid_argument("webView parameter can not be null") for a null view. The
    // creator owns the bridge.
    WebAdapter(WebKitView *webView, const QString &name);
    ~WebAdapter() override;

    // Loads a non-empty address; with a configured time-out the watchdog covers this load.
    virtual void load(const QString &url);
    void loadFromQurl(const QUrl &url);
    // Plain load of another address: the line, the callback and the queued scripts stay.
    void setUrl(const QUrl &url);
    // A host that loads its view itself names the address: pages of its origin see the bridge,
    // and the load is watched like one of the bridge's own.
    void setHostLoadedUrl(const QUrl &url);
    // Runs the script in the main frame (network access restored first); invalid without a view.
    QVariant evaluateJavaScript(const QString &script);

    void setDisplayCloseButton(bool show) { m_displayCloseButton = show; }
    void setDisplayRetryButton(bool show) { m_displayRetryButton = show; }
    void setLoadTimeout(int seconds) { m_loadTimeoutSeconds = seconds; }
    bool displaysCloseButton() const { return m_displayCloseButton; }
    bool displaysRetryButton() const { return m_displayRetryButton; }
    // Flags a host sets on its bridge (the QR-code dialog: not active, busy); the base changes
    // nothing by them, a host or derived bridge reads them.
    void setActive(bool active) { m_active = active; }
    void setBusy(bool busy) { m_busy = busy; }
    bool isActive() const { return m_active; }
    bool isBusy() const { return m_busy; }

    QString viewUrl() const;
    WebKitView *webView() const { return m_view; }
    QString currentUrl() const { return m_currentUrl; }
    QString pageCallback() const { return m_pageCallback; }
    QStringList cachedCommands() const { return m_cachedCommands; }
    static QString callbackPlaceholder();
    // Interval of the running watchdog in milliseconds; 0 when none runs.
    int loadTimerInterval() const { return m_loadTimerId ? m_loadTimerInterval : 0; }
    bool showsFailurePage() const { return m_showingFailurePage; }

    // Every recorded view whose page lost network access gets it back.
    static void restoreNetworkAccessibility();
    // The one network manager of all QtWebKit bridges; null before the first load.
    static QNetworkAccessManager *sharedNetworkAccessManager();

    void startLoadTimer();
    void stopLoadTimer();
    // The failure page with the configured buttons; signal_loadFailed once per load.
    void displayLoadFailedAndRetry();
    // Moves the page to the "aly-" line 1 ms later; false when the address does not qualify.
    bool handleBadGatewayError();
    // True: ignore this retry (one accepted in the last 5 seconds without load progress since).
    bool ignoreRedundantClick();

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

public slots:
    void injectJavaScriptWindowObject();
    void enablePageModal(bool modal);
    QString getToken();
    void pageAvailable();
    void onReceivedDisconnectMsg(QString message);
    QString getClientVersion();
    void checkClientUpdate();
    void restartClient();
    void setUpdateInfo(QString info);
    void setUpdateInfoForMac(QString info);
    QString getOsType();
    QString getOsVersion();
    bool openUrlByExternal(QString absoluteUrl);
    bool passHelpContent(QString helpJson);
    QString getCurrentLanguage();
    bool setCurrentLanguage(QString language);
    QString getClientType();
    QString getClassroomInfo();
    void web_log(QString log);
    void closeWindow();
    void retry();
    void ajaxTimeout();
    void loadedPage();
    void updateuserinfo(QString userJson);
    void webConfirmDlg(QString hinttext, int dlgtype, int index);
    void requestCenterWindow(QString type);
    void reload();
    void showWindow(QString type);
    void setPageGlobalCallback(QString callback);
    void notifyInternalVersion(QString strversion);
    void notifyCoursewareLoadCompleted();

protected:
    void timerEvent(QTimerEvent *event) override;
    // Called at every load and reload, so that a derived bridge forgets per-page state.
    virtual void resetPageState() {}
    // A script that calls the page callback: run now when the page has named it, else kept with
    // the placeholder in the callback's place until it does. The builder gets the name to use.
    void runWithPageCallback(const std::function<QString(const QString &callback)> &build);

    QMap<QString, bool> m_loadedUrls;

private slots:
    void noteReply(QNetworkReply *reply);
    void onSSLError(QNetworkReply *reply);
    void slot_webViewNetworkAccessibleChanged(QNetworkAccessManager::NetworkAccessibility ability);

private:
    void makeOwnViewAccessible();
    void setLoadedUrl(const QUrl &url);
    void resetLoadFlags();

    QPointer<WebKitView> m_view;
    QString m_currentUrl;
    // The address last handed to the view; its origin may see the bridge.
    QUrl m_loadedUrl;
    int m_loadTimerId = 0;
    int m_loadTimerInterval = 0;
    int m_loadTimeoutSeconds = 0;
    int m_loadCount = 0;
    bool m_displayCloseButton = true;
    bool m_displayRetryButton = false;
    bool m_active = true;
    bool m_busy = false;
    QString m_name;
    bool m_mainResourceOk = true;
    bool m_serverResponded = false;
    bool m_loadFailedEmitted = false;
    bool m_retryAllowed = true;
    bool m_badGateway = false;
    bool m_loadFinishedOnce = false;
    bool m_stopping = false;
    bool m_showingFailurePage = false;
    QString m_pageCallback;
    QStringList m_cachedCommands;
    QString m_internalVersion;
};
