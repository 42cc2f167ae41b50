#pragma once
// The start page: a frameless window with the client's own web page (login and class list) in
// a browser view while no class is on screen. It creates the single main window, decides from
// the start mode which of the two shows first, builds the start address (main or backup line,
// bridge page, the signed-in user's query), covers the page while it loads, and routes the
// page's requests: joins, logout and exit to the main window, the workbench and generic web
// windows, and the device test view. Its header strip lies over the page's top edge.
#include "view/MainWindow.h"
#include "view/headview/HeaderStripWindow.h"

#include <QList>
#include <QVector>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CefClientWebAdapter;
class CefWebView;
class DragHeaderBar;
class HeaderbarContainer;
class MainWindow;
class QLabel;
class QMovie;

class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    explicit SchedulePage(QWidget *parent = nullptr);
    ~SchedulePage() override;

    void createAndInitMainUi();
    QString makeStartPageUrl();
    void judgeIsDirectStartFromWeb();
    void macDirectCallFromWeb();
    void setClickPos(int x, int y);
    void clearCefView();

    MainWindow *mainWindow() const;
    CefWebView *webView() const { return webView_; }
    CefClientWebAdapter *webAdapter() const { return webAdapter_; }
    QLabel *cover() const { return cover_; }
    HeaderbarContainer *headerContainer() const { return headerContainer_; }
    DragHeaderBar *headerBar() const { return headerBar_; }
    QString currentStartUrl() const { return currentStartUrl_; }
    bool isLoading() const { return loadTimer_ != -1; }
    QList<QWidget *> cefViews() const;

    // Runs `work` when the control page starts: once the start page has loaded, failed or given
    // up waiting (at once when that has been). Start-up work the start page does not need waits
    // for it.
    void runAfterStartPage(std::function<void()> work);
    // Runs `work` right after the page's first paint (at once when that has been): start-up work
    // the first paint does not need waits for it. A page that is not shown, or not exposed in
    // time, does not wait for a paint.
    void runAfterFirstPaint(std::function<void()> work);

    // An address for the log: without its token's value and with the mobile number masked.
    static QString addressForLog(const QString &address);

signals:
    void signal_directCallFromWeb();
    void signal_showDeviceTestView(QString url);

public slots:
    void reload();
    void refreshPage();
    void webViewLoadFinished();
    void reloadStartPage();
    void webAdapterLoadFailed();
    void minimize();
    void maximize();
    void nomalize();
    void slot_max();
    void slot_reset();
    void exitApp();
    void slot_onDisplayResolutionNotMatchExit();
    void delayInitChannelLocalPage();
    void slot_showKivraWorkbench(QString strUrl);
    void slot_getKivraWorkbenchIsOpen();
    void slot_showDeviceTestView(QString strUrl = QString());
    void slot_showDeviceTestViewLogin();
    void slot_showCefView(QString strjson);
    void slot_deleteCefView(QWidget *view);

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Sets the browser up and makes the load asked for before.
    void startBrowser();
    void settleFirstPaint();
    void load(const QString &url);
    void endLoading(bool focusHeader);
    void centerLoadingLabel();
    void followHeaderContainer();
    QString withUserQuery(const QString &address) const;

    CefWebView *webView_ = nullptr;
    CefClientWebAdapter *webAdapter_ = nullptr;
    QMovie *loadingMovie_ = nullptr;
    QLabel *loadingLabel_ = nullptr;
    QLabel *cover_ = nullptr;
    DragHeaderBar *headerBar_ = nullptr;
    QString currentStartUrl_;
    bool channelPageStarted_ = false;
    int loadTimer_ = -1;
    HeaderbarContainer *headerContainer_ = nullptr;
    QList<QPointer<QWidget>> cefViews_;
    QPointer<MainWindow> ownedMainWindow_;
    bool painted_ = false;
    bool browserStarted_ = false;
    bool pendingLoad_ = false;
    QString pendingUrl_; // empty: a reload
    bool startPageSettled_ = false;
    QVector<std::function<void()>> afterStartPage_;
    bool firstPaintSettled_ = false;
    QVector<std::function<void()>> afterFirstPaint_;
};

// The strip over the start page's top edge that carries the header bar.
class HeaderbarContainer : public HeaderStripWindow
{
    Q_OBJECT
public:
    explicit HeaderbarContainer(QWidget *parent);

protected:
    void clickPage(int x, int y) override;
};
