#pragma once
// The class chat: a QtWebKit view of the chat page, which keeps its own connection to the chat
// server. The view owns the page's native partner (ChatwebChannel) and runs a small state
// machine around the page: a 30-second watchdog with two reloads, one fall-back to https, one
// switch to the alternative host on "Bad Gateway", and the page login once it has loaded.
#include "adapter/webadapter/webkit/WebKitView.h"

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QSslError>

class ChatwebChannel;
class ClassEntry;
class QNetworkReply;

class ChatWebView : public WebKitView
{
    Q_OBJECT
public:
    static constexpr int kWatchdogIntervalMs = 2000;
    static constexpr int kLoadBudgetSeconds = 30;
    static constexpr int kLoginDelayMs = 500;

    explicit ChatWebView(QWidget *parent = nullptr);
    ~ChatWebView() override;

    QSharedPointer<ChatwebChannel> channel() const { return m_channel; }

    void initPage(const QString &url);
    void reset();
    // The page reported that it starts connecting: the watchdog is done for good.
    void onLoginStarted();

    bool loginStarted() const { return m_loginStarted; }
    QString pageUrl() const { return m_pageUrl; }
    int reloadCount() const { return m_reloadCount; }
    int httpsTryCount() const { return m_httpsTryCount; }
    bool watchdogRunning() const { return m_checkTimerId != 0; }
    // The load watchdog's period (kWatchdogIntervalMs); tests shorten it. Taken at the next load.
    void setWatchdogIntervalMs(int milliseconds);
    // Seconds a load may take before the watchdog acts: the setting "chatPageLoadBudget", else 30.
    static int loadBudgetSeconds();
    // The chat page service's hosts are the settings "chatPageHost", "chatPageCdnHost" and
    // "chatPageAltHost".

public slots:
    void appendText(QString msg);
    void saveExperienceLessonChatLog();
    void experienceLessonStatusChanged(const ClassEntry *classEntry);

protected slots:
    void injectJavaScriptWindowObject();
    void pageLoadFinished(bool ok);
    void timeOutCheckPageLoadResult();
    void slotNetworkFinished(QNetworkReply *reply);
    void handleSslErrors(QNetworkReply *reply, QList<QSslError> errors);

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startWatchdog();
    void stopWatchdog();
    void resetPageState();
    void switchToHttps();
    void logIn();
    void run(const QString &script);
    void updateImageDisplay();

    QSharedPointer<ChatwebChannel> m_channel;
    bool m_loginStarted = false;
    bool m_isReset = false;
    bool m_badGateway = false;
    int m_reloadCount = 0;
    int m_checkTimerId = 0;
    int m_watchdogIntervalMs = kWatchdogIntervalMs;
    QString m_pageUrl;
    QDateTime m_loadStartTime;
    int m_httpsTryCount = 0;
};
