#pragma once
// The control page of the page carrier: its files released from the resources into a local
// folder, and a loader that puts one page into the hidden view, watches the load with a
// time-out, reloads a bounded number of times and reports each page's outcome once.
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class WebKitView;

class ControlPageFiles
{
public:
    // Copies the page and its scripts into the folder; false at the first copy that fails.
    bool release(const QString &folder);
    // The page and its three required scripts are in the folder.
    bool verify(const QString &folder);
    // Deletes the files that release writes, and nothing else of the folder.
    void removeAll(const QString &folder);
};

class ControlPageLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 3000;
    static constexpr int kFirstTimeoutSeconds = 20;
    static constexpr int kReloadTimeoutSeconds = 30;

    using QObject::QObject;

    // One second of the load time-outs, and of the check period, lasts this many milliseconds
    // (1000); tests shorten it.
    void setTimeUnitMs(int milliseconds);
    // An empty view forgets the attached one; a second view is refused while one is attached.
    void attacheView(WebKitView *view);
    bool loadPage(const QString &page, bool isLocal, int maxAttempts);
    // Starts the next attempt of the current page when one is left.
    bool tryReload();
    void reset();
    void stopLoad();
    bool isLoading() const { return mLoading; }
    int attempt() const { return mAttempt; }

signals:
    void signal_loadFinished(bool islocal, bool success);

protected slots:
    void pageLoadFinished(bool ok);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void loadPageInner();
    void stopCheckTimer();

    QPointer<WebKitView> mView;
    int mCheckTimerId = 0;
    bool mIsLocal = false;
    QString mPage;
    QDateTime mStartTime;
    int mAttempt = 0;
    int mTimeoutSeconds = kFirstTimeoutSeconds;
    bool mFinished = false;
    bool mLoading = false;
    int mMaxAttempts = 1;
    int mTimeUnitMs = 1000;
};
