#include "view/SchedulePage.h"

#include "AppGlobals.h"
#include "ClientContext.h"
#include "SingleApplication.h"
#include "adapter/business/BusinessService.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "logtext/LoggedMessage.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ScreenMetrics.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/common/RasterFirstWindows.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/devicetest/DeviceTestView.h"
#include "view/headview/DragHeaderBar.h"
#include "view/showcefview/KivraWorkbench.h"
#include "view/showcefview/ShowCefView.h"
#include "view/MainClientWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QRegularExpression>

namespace {

constexpr int kLoadCoverMs = 10000;
constexpr int kBrowserStartLatestMs = 1000;
constexpr int kHeaderHeight = 28;

ClientContext *context()
{
    return ClientContext::instance();
}

QString setting(const char *key)
{
    return context() ? context()->getConfigValue(QString::fromLatin1(key)) : QString();
}

// Runs the steps waiting in `queue` and leaves it empty; a step may queue more for later.
void runAll(QVector<std::function<void()>> &queue)
{
    const QVector<std::function<void()>> work = std::move(queue);
    queue.clear();
    for (const std::function<void()> &step : work)
        step();
}

// The mobile number is personal data: logged masked, like the token left out.
QString maskMobile(const QString &mobile)
{
    if (mobile.size() <= 7)
        return QString(mobile.size(), QLatin1Char('*'));
    return mobile.left(3) + QStringLiteral("****") + mobile.mid(7);
}

} // namespace

SchedulePage::SchedulePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SchedulePage"));
    webView_ = new CefWebView(this);
    webView_->setGeometry(rect());
    // The browser starts after the page's first paint (startBrowser): QtWebEngine's start is
    // the longest step of the client's start and the page has nothing to show before it anyway.
    webAdapter_ = new CefClientWebAdapter(webView_);
    webAdapter_->setClientWindow(mainClientWindow());

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(UISettings::instance()->getString(QStringLiteral("maintitle")));
    setMinimumSize(1080, 650);
    resize(1080, 650);
    setAttribute(Qt::WA_DeleteOnClose);

    headerContainer_ = new HeaderbarContainer(this);
    headerContainer_->move(mapToGlobal(QPoint(0, 0)));
    headerContainer_->setFixedSize(width(), kHeaderHeight);
    headerContainer_->show();
    headerBar_ = new DragHeaderBar(this);
    auto *strip = new QHBoxLayout(headerContainer_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(headerBar_);
    headerBar_->show();

    cover_ = new QLabel(this);
    cover_->setObjectName(QStringLiteral("loadingCover"));
    cover_->setAttribute(Qt::WA_NativeWindow);
    cover_->setStyleSheet(QStringLiteral("background-image:url(:/bkg/images/login-bg.png);"));
    cover_->hide();
    loadingMovie_ = new QMovie(QStringLiteral(":/gif/images/loading.gif"), QByteArray(), this);
    loadingMovie_->setSpeed(150);
    loadingLabel_ = new QLabel(cover_);
    loadingLabel_->setAttribute(Qt::WA_TranslucentBackground);
    loadingLabel_->setMovie(loadingMovie_);
    loadingMovie_->start();
    loadingLabel_->adjustSize();

    createAndInitMainUi();
    if (context())
        connect(context(), &ClientContext::signal_currentUserSet, mainWindow(), &MainWindow::currentUserChanged);
    // The view utilities' own name for centring on the main window's screen.
    centerWidgetOnMainWindowScreen(this);
    // A page that is not shown gets no paint to wait for, and the class it goes to needs the
    // channel's control page at once. A shown page loads the control page (QtWebKit, on this
    // thread) once its own page is there, so the two do not share the first second.
    if (!isVisible()) {
        startBrowser();
        QTimer::singleShot(100, this, &SchedulePage::delayInitChannelLocalPage);
    } else {
        // A window that is never exposed (obscured, minimised) is never painted.
        QTimer::singleShot(kBrowserStartLatestMs, this, &SchedulePage::startBrowser);
    }
}

void SchedulePage::startBrowser()
{
    if (browserStarted_)
        return;
    browserStarted_ = true;
    // The page's window may have been made before GL could start: the view's GL content then
    // needs a native window of its own, which goes beneath the loading cover made before it.
    RasterFirstWindows::end();
    if (RasterFirstWindows::hostGlContent(webView_))
        cover_->raise();
    // The browser starts after the first paint or in place of it: the work that waited for
    // the paint follows the browser's start.
    QTimer::singleShot(0, this, &SchedulePage::settleFirstPaint);
    webView_->setup(webAdapter_);
    if (!pendingLoad_) {
        QTimer::singleShot(100, this, &SchedulePage::delayInitChannelLocalPage);
        return;
    }
    pendingLoad_ = false;
    if (pendingUrl_.isEmpty())
        webView_->reload();
    else
        webView_->load(pendingUrl_);
}

void SchedulePage::runAfterStartPage(std::function<void()> work)
{
    if (startPageSettled_)
        work();
    else
        afterStartPage_.append(std::move(work));
}

void SchedulePage::runAfterFirstPaint(std::function<void()> work)
{
    if (firstPaintSettled_)
        work();
    else
        afterFirstPaint_.append(std::move(work));
}

void SchedulePage::settleFirstPaint()
{
    firstPaintSettled_ = true;
    runAll(afterFirstPaint_);
}

SchedulePage::~SchedulePage()
{
    clearCefView();
    if (loadTimer_ != -1)
        killTimer(loadTimer_);
    // The page made the main window and takes it along.
    if (MainWindow *window = ownedMainWindow_.data())
        delete window;
}

MainWindow *SchedulePage::mainWindow() const
{
    return MainWindow::instance();
}

void SchedulePage::createAndInitMainUi()
{
    if (!MainWindow::instance()) {
        auto *window = new MainWindow; // owned by this page
        ownedMainWindow_ = window;
        window->setSchedulePage(this);
        // The window's check of the local clock asks the server once this page has painted: the
        // network stack the request brings up is not needed for the paint.
        runAfterFirstPaint([] {
            if (context() && context()->getBusinessService())
                context()->getBusinessService()->fetchServerTime();
        });
        window->hide();
        connect(this, &SchedulePage::signal_directCallFromWeb, window, &MainWindow::slot_directJoinFromWeb);
    }
    SingleApplication::instance()->bindToActiveWindow(this);
    webAdapter_->setShowCloseButton(false);
    webAdapter_->setShowRetryButton(true);
    webAdapter_->setLoadTimeout(30);

    MainWindow *window = MainWindow::instance();
    connect(webAdapter_, &CefClientWebAdapter::signal_joinClassRoom, window,
            qOverload<const ClassEntry *>(&MainWindow::joinClassRoom), Qt::UniqueConnection);
    connect(webAdapter_, &CefClientWebAdapter::signal_logout, window, &MainWindow::currentUserChanged,
            Qt::UniqueConnection);
    // The user asked for a class: the device test that this page opens after login would come in
    // the way of the class's own.
    connect(webAdapter_, &CefClientWebAdapter::signal_enterRoomAsked, this,
            [] { DeviceTestManager::instance()->setEnterRoomClicked(true); });
    connect(webAdapter_, &CefClientWebAdapter::signal_exitApp, window, &MainWindow::exitApp, Qt::UniqueConnection);
    connect(webAdapter_, &CefWebAdapter::signal_loadFailed, this, &SchedulePage::webAdapterLoadFailed,
            Qt::UniqueConnection);
    connect(webAdapter_, &CefWebAdapter::signal_loadFinished, this, &SchedulePage::webViewLoadFinished,
            Qt::UniqueConnection);
    connect(webAdapter_, &CefWebAdapter::signal_retry, this, &SchedulePage::reloadStartPage, Qt::UniqueConnection);
    connect(webAdapter_, &CefWebAdapter::signal_closeWindow, this, &QWidget::close, Qt::UniqueConnection);
    connect(webAdapter_, &CefClientWebAdapter::signal_showKivraWorkbench, this, &SchedulePage::slot_showKivraWorkbench,
            Qt::UniqueConnection);
    connect(webAdapter_, &CefClientWebAdapter::signal_showDeviceTestView, this, &SchedulePage::slot_showDeviceTestView,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(webAdapter_, &CefClientWebAdapter::signal_getKivraWorkbenchIsOpen, this,
            &SchedulePage::slot_getKivraWorkbenchIsOpen, Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(webAdapter_, &CefClientWebAdapter::signal_showCefView, this, &SchedulePage::slot_showCefView,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(this, &SchedulePage::signal_showDeviceTestView, this, &SchedulePage::slot_showDeviceTestView,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));

    if (context() && context()->getRuntimeValue(QStringLiteral("backupstartpage")) == QLatin1String("1"))
        HostUrlCenter::instance()->changeLine(QStringLiteral("startPageUrl"));
    judgeIsDirectStartFromWeb();
    const QString url = makeStartPageUrl();
    if (!url.isEmpty()) {
        qDebug().noquote() << "init:start load web page:" + addressForLog(url);
        currentStartUrl_ = url;
        load(url);
    }
}

void SchedulePage::judgeIsDirectStartFromWeb()
{
    const QString mode = setting("startMode");
    MainWindow *window = MainWindow::instance();
    if (mode != QLatin1String("isolated") && mode != QLatin1String("web")) {
        qDebug() << "init:direct start native classroom";
        if (window)
            window->setVisible(true);
        setVisible(false);
        return;
    }
    if (context() && context()->getCurrentUser() && context()->getCurrentClass()) {
        qDebug() << "init:direct start from web and join classroom";
        if (window)
            window->setVisible(true);
        setVisible(false);
        QTimer::singleShot(10, this, &SchedulePage::signal_directCallFromWeb);
        return;
    }
    qDebug() << "init:start SchedulePage by click";
    if (window)
        window->setVisible(false);
    setVisible(true);
}

QString SchedulePage::withUserQuery(const QString &address) const
{
    const User *user = context() ? context()->getCurrentUser() : nullptr;
    if (!user || user->getId().isEmpty() || user->getToken().isEmpty() || user->getMobile().isEmpty())
        return address;
    // Appended at the very end, as the page reads them; each value is percent-encoded so that it
    // cannot add items or change the address.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    return address + (address.contains(QLatin1Char('?')) ? QStringLiteral("&token=") : QStringLiteral("?token=")) +
           encoded(user->getToken()) + QStringLiteral("&uid=") + encoded(user->getId()) + QStringLiteral("&mobile=") +
           encoded(user->getMobile());
}

QString SchedulePage::makeStartPageUrl()
{
    QString address = HostUrlCenter::instance()->getUrl(QStringLiteral("startPageUrl"));
    // The address centre's own names (getMainUrl, isUsingBackup) for the main-line and backup reads.
    const QString bridge = HostUrlCenter::instance()->getMainUrl(QStringLiteral("bridgePageUrl"));
    if (setting("startMode") == QLatin1String("web") && !bridge.isEmpty()) {
        address = bridge;
        qDebug().noquote() << "SchedulePage:init:start from web,make url:" + addressForLog(address);
    }
    if (context() && context()->getCurrentUser()) {
        address = withUserQuery(address);
        qDebug().noquote() << "SchedulePage:init:start with user login,url:" + addressForLog(address);
    } else {
        qDebug() << "SchedulePage:init:start by click,user not login";
    }
    qDebug().noquote() << "SchedulePage::makeStartPageUrl:" + addressForLog(address);
    return address;
}

QString SchedulePage::addressForLog(const QString &address)
{
    // The items may stand in the query or, after a "#", in the fragment the page reads.
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#]*"));
    static const QRegularExpression mobile(QStringLiteral("([?&]mobile=)([^&#]*)"));
    QString shown = address;
    shown.replace(token, QStringLiteral("\\1"));
    QString result;
    int from = 0;
    for (auto it = mobile.globalMatch(shown); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += shown.mid(from, match.capturedStart(2) - from) + maskMobile(match.captured(2));
        from = match.capturedEnd(2);
    }
    // The page and the sign-in give parts of these addresses: cut and escaped as any outside text.
    return loggedMessage(result + shown.mid(from));
}

// ---- Loading ----

void SchedulePage::load(const QString &url)
{
    if (loadTimer_ == -1)
        loadTimer_ = startTimer(kLoadCoverMs, Qt::CoarseTimer);
    loadingMovie_->start();
    cover_->setGeometry(0, 0, width(), height());
    cover_->show();
    centerLoadingLabel();
    if (!browserStarted_) {
        // A reload asked for before the browser starts reloads the address still waiting: the
        // view has no page of its own yet, and the start address would be lost.
        if (!url.isEmpty() || !pendingLoad_)
            pendingUrl_ = url;
        pendingLoad_ = true;
        return;
    }
    if (url.isEmpty())
        webView_->reload();
    else
        webView_->load(url);
}

void SchedulePage::endLoading(bool focusHeader)
{
    if (loadTimer_ != -1) {
        killTimer(loadTimer_);
        loadTimer_ = -1;
    }
    setEnabled(true);
    loadingMovie_->stop();
    // Later loads show only the animation over the page, not the start background.
    cover_->setStyleSheet(QStringLiteral("background-color:transparent;"));
    centerLoadingLabel();
    cover_->hide();
    if (focusHeader)
        headerBar_->setFocus();
    // The page shows before the control page starts.
    delayInitChannelLocalPage();
}

void SchedulePage::webViewLoadFinished()
{
    qDebug() << "SchedulePage::webViewLoadFinished";
    endLoading(true);
}

void SchedulePage::webAdapterLoadFailed()
{
    endLoading(true);
}

void SchedulePage::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == loadTimer_ && loadTimer_ != -1)
        endLoading(false);
}

void SchedulePage::centerLoadingLabel()
{
    loadingLabel_->move((width() - loadingLabel_->width()) / 2, (height() - loadingLabel_->height()) / 2);
}

// ---- Reloading ----

void SchedulePage::reload()
{
    qDebug().noquote() << "SchedulePage:reload:" + addressForLog(currentStartUrl_);
    if (currentStartUrl_.isEmpty()) {
        currentStartUrl_ = makeStartPageUrl();
        load(currentStartUrl_);
    } else {
        load(QString());
    }
}

void SchedulePage::reloadStartPage()
{
    qDebug() << "MainWindow::reloadStartPage";
    webView_->load(currentStartUrl_);
}

void SchedulePage::refreshPage()
{
    RunTimeState *state = context() ? context()->getRunTimeState() : nullptr;
    if (!state || state->isTimetableLoaded()) {
        qDebug().noquote() << "SchedulePage:refreshPage,reload:" + addressForLog(currentStartUrl_);
        reload();
        return;
    }
    HostUrlCenter *hosts = HostUrlCenter::instance();
    hosts->changeLine(QStringLiteral("startPageUrl"));
    context()->setRuntimeValue(QStringLiteral("backupstartpage"),
                               hosts->isUsingBackup(QStringLiteral("startPageUrl")) ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"));
    context()->saveLocalData();
    currentStartUrl_ = makeStartPageUrl();
    const QString text =
        QStringLiteral("refresh-page-change-line-%1").arg(hosts->getUrl(QStringLiteral("startPageUrl")));
    reportCommonTip(QStringLiteral("page"), text);
    qDebug().noquote() << text;
    load(currentStartUrl_);
}

void SchedulePage::macDirectCallFromWeb()
{
    const QString bridge = HostUrlCenter::instance()->getMainUrl(QStringLiteral("bridgePageUrl"));
    if (!bridge.isEmpty()) {
        const QString url = withUserQuery(bridge);
        qDebug().noquote() << "SchedulePage:macDirectCallFromWeb:start with user login,url:" + addressForLog(url);
        load(url);
    }
    emit signal_directCallFromWeb();
}

// ---- Window ----

void SchedulePage::minimize()
{
    showMinimized();
}

void SchedulePage::maximize()
{
    showMaximized();
}

void SchedulePage::nomalize()
{
    showNormal();
}

void SchedulePage::slot_max()
{
    maximize();
}

void SchedulePage::slot_reset()
{
    nomalize();
}

void SchedulePage::exitApp()
{
    if (MainWindow *window = MainWindow::instance())
        window->exitApp();
}

void SchedulePage::followHeaderContainer()
{
    headerContainer_->move(mapToGlobal(QPoint(0, 0)));
    headerContainer_->setFixedWidth(width());
    // Shown only with the page: a strip over a hidden page would catch clicks meant for other windows.
    if (isVisible())
        headerContainer_->show();
}

void SchedulePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    webView_->setGeometry(rect());
    cover_->setGeometry(0, 0, width(), height());
    centerLoadingLabel();
    followHeaderContainer();
    headerBar_->setFixedWidth(width());
}

void SchedulePage::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    followHeaderContainer();
}

void SchedulePage::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!painted_) {
        painted_ = true;
        qDebug() << "SchedulePage::paintEvent: first paint";
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &SchedulePage::startBrowser);
    }
}

void SchedulePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followHeaderContainer();
    const QRect screen = ScreenMetrics::screenGeometry(this);
    if (screen.width() < 1080 || screen.height() < 640) {
        qDebug() << "MainWindow::displayResolutionNotMatch:exitApp";
        QTimer::singleShot(50, this, &SchedulePage::slot_onDisplayResolutionNotMatchExit);
    }
}

void SchedulePage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    headerContainer_->hide();
}

void SchedulePage::slot_onDisplayResolutionNotMatchExit()
{
    popTipDialogWithKey(QStringLiteral("displayResolutionNotMatch"), true, this);
    if (MainWindow *window = MainWindow::instance())
        window->exitApp();
}

void SchedulePage::closeEvent(QCloseEvent *event)
{
    qDebug() << "SchedulePage::closeEvent";
    // Two phases: the browser is asked first; its consent closes the page again.
    // A view without a browser has nothing to ask.
    const bool asked = webView_->isClosing() || !webView_->browser();
    if (!asked)
        event->ignore();
    webView_->close();
    if (asked)
        QWidget::closeEvent(event);
}

void SchedulePage::delayInitChannelLocalPage()
{
    if (channelPageStarted_)
        return;
    // QtWebKit starts here, with the control page's view: after the start page, not before it.
    if (MainWindow *window = mainWindow())
        window->createChannelWebView();
    MsgChannelByJs *channel = context() ? MsgChannelManager::instance()->getJsChannel() : nullptr;
    if (channel && channel->hasView()) {
        channel->initLocalPage();
        channelPageStarted_ = true;
    }
    startPageSettled_ = true;
    runAll(afterStartPage_);
}

void SchedulePage::setClickPos(int x, int y)
{
    qDebug() << "SchedulePage::setClickPos" << x << y;
    webView_->clickPos(x, y);
}

// ---- Requests from the page ----

void SchedulePage::slot_showKivraWorkbench(QString strUrl)
{
    qDebug().noquote() << "SchedulePage::slot_showKivraWorkbench" << addressForLog(strUrl);
    if (strUrl.length() < 1)
        KivraWorkbench::instance()->CloseWindow();
    else
        KivraWorkbench::instance()->showView(strUrl);
}

void SchedulePage::slot_getKivraWorkbenchIsOpen()
{
    if (webAdapter_)
        webAdapter_->setKivraWorkbenchIsOpen(KivraWorkbench::instance()->isOpen());
}

void SchedulePage::slot_showCefView(QString strjson)
{
    // Decoded, so that the address the request carries is logged without its token's value.
    qDebug().noquote() << "SchedulePage::slot_showCefView" << addressForLog(percentDecodeText(strjson));
    auto *view = new ShowCefView(nullptr);
    connect(view, &ShowCefView::signal_deleteThis, this, &SchedulePage::slot_deleteCefView);
    view->showView(strjson);
    cefViews_.append(view);
}

void SchedulePage::slot_deleteCefView(QWidget *view)
{
    qDebug() << "SchedulePage::slot_deleteCefView" << static_cast<void *>(view);
    for (int i = 0; i < cefViews_.size(); ++i) {
        if (cefViews_[i] == view) {
            cefViews_.removeAt(i);
            return;
        }
    }
}

QList<QWidget *> SchedulePage::cefViews() const
{
    QList<QWidget *> views;
    for (const QPointer<QWidget> &view : cefViews_)
        views.append(view);
    return views;
}

void SchedulePage::clearCefView()
{
    qDebug() << "SchedulePage::clearCefView";
    for (const QPointer<QWidget> &view : cefViews_) {
        if (auto *window = qobject_cast<ShowCefView *>(view.data()))
            emit window->signal_closethis();
    }
    cefViews_.clear();
    qDebug() << "SchedulePage::clearCefView" << "end";
}

void SchedulePage::slot_showDeviceTestView(QString strUrl)
{
    const User *user = context() ? context()->getCurrentUser() : nullptr;
    if (!user || user->getId().isEmpty()) {
        qDebug() << "user unlogin";
        return;
    }
    DeviceTestView::instance()->showView(strUrl, this, DeviceTestView::StartPage);
}

void SchedulePage::slot_showDeviceTestViewLogin()
{
    if (hasCustomScheme)
        return;
    if (context() && context()->isEnteredClassRoom()) {
        qDebug() << " has be entered class, drop showDeviceTestView";
        return;
    }
    DeviceTestManager *manager = DeviceTestManager::instance();
    if (manager->isEnterRoomClicked()) {
        qDebug() << " has clickenterroom, drop showDeviceTestView";
        return;
    }
    if (manager->isFirstShow())
        emit signal_showDeviceTestView(QString());
    else
        qDebug() << "not showDeviceTestView";
}

// ---- Header strip ----

HeaderbarContainer::HeaderbarContainer(QWidget *parent)
    : HeaderStripWindow(parent)
{
    setObjectName(QStringLiteral("HeaderbarContainer"));
}

void HeaderbarContainer::clickPage(int x, int y)
{
    if (auto *page = qobject_cast<SchedulePage *>(parentWidget()))
        page->setClickPos(x, y);
}
