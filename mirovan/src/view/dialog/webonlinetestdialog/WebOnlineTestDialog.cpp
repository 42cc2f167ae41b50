/*
 * Shows a web page in a frameless dialog and lets the page control the window through a bridge
 * object. loadUrl() builds the view and bridge when there is none; the bridge's load signal then
 * releases the queued test scripts, while the view's load signal sets the default size or starts a
 * retry. Closing takes several passes: closePopup() sets m_closing and posts close(), closeEvent()
 * first asks the view to close, and the view's answer calls close() again. Many handlers test
 * m_closing, so it has to be set before any close that should succeed.
 */
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"

#include "ClientContext.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/ToastTipManager.h"
#include "view/headview/OnlineTestDialogDragBar.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Counts dialogs constructed, not dialogs open: the constructor raises it and the destructor
// leaves it alone. It is read only for log lines.
int &dialogCount()
{
    static int count = 0;
    return count;
}

// Gives null when the main window, the class page or the board does not exist, so callers check
// the result.
ClassBoard *currentBoard()
{
    MainWindow *window = MainWindow::instance();
    ClassRoomPage *page = window ? window->classRoomPage() : nullptr;
    return page ? page->classBoard() : nullptr;
}

} // namespace

WebOnlineTestDialog::WebOnlineTestDialog(WebOnlineTest *onlineTest, QWidget *parent, bool translucent)
    : FrameBase(parent), m_onlineTest(onlineTest), m_translucent(translucent)
{
    setTopLevelWindow(true, false);
    // An accepted close deletes the dialog. Code that keeps a pointer to it past closePopup()
    // needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(false);
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    m_background.load(QStringLiteral(":/bkg/images/round_corner_background.9.png"));
    ++dialogCount();
}

WebOnlineTestDialog::~WebOnlineTestDialog()
{
    // The view is a child and is deleted in QWidget's destructor, after this class's members are
    // gone. Without the disconnects below, its destroyed signal would still run the handler that
    // reads m_closing.
    stopResponseTimer();
    if (m_bridge)
        disconnect(m_bridge, nullptr, this, nullptr);
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
}

// For example, a start of test 3 with the arguments {"tid":"q1"} calls window.globalStartTest with
// notify "starttest", testid 3 and a body whose args is that object. An exception in the page's
// function is caught and sent to the bridge's web_log.
QString WebOnlineTestDialog::testScript(const QString &function, const QString &notify, int testId, const QString &args)
{
    QString value = CefWebOnlineTestAdapter::scriptArgument(args);
    // All four values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%4" inside an earlier value would be taken for a marker.
    return QStringLiteral("try{%1({  \"notify\": \"%2\",  \"testid\": %3,  \"body\": {  \"args\": %4  }})}catch(e) { "
                          "window.webAdapter.web_log('error: callhelp ' + e.toString()); }")
        .arg(function, notify, QString::number(testId), value);
}

namespace {
// Leaves only letters, digits and "-", ".", "_", "~" as they are: "A_B&x" becomes "A_B%26x".
QString encoded(const QString &value)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(value));
}
} // namespace

QString WebOnlineTestDialog::teacherTestUrl(const QString &base, int classType, const QString &language,
                                           const QString &classUniqueId, const QString &teacherId, int onlineCount)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("deviceName"), QStringLiteral("pc"));
    query.addQueryItem(QStringLiteral("classType"), QString::number(classType));
    query.addQueryItem(QStringLiteral("userRole"), QStringLiteral("teacher"));
    query.addQueryItem(QStringLiteral("language"), language);
    query.addQueryItem(QStringLiteral("cid"), classUniqueId);
    query.addQueryItem(QStringLiteral("tid"), teacherId);
    query.addQueryItem(QStringLiteral("onlinecnt"), QString::number(onlineCount));
    query.addQueryItem(QStringLiteral("from"), QStringLiteral("new"));
    query.addQueryItem(QStringLiteral("source"), QStringLiteral("1"));
    // The items keep the order in which they were added. The base must not have a query of its
    // own, since a "?" is put after it.
    return base + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

QString WebOnlineTestDialog::teacherTestFromAppUrl(const QString &base, int classType, const QString &language,
                                                  const QString &classUniqueId, const QString &teacherId,
                                                  int onlineCount, const QString &questionType,
                                                  const QString &rightAnswer)
{
    // One arg() call matters here too, because encoded values are full of percent signs: an answer
    // "A=1" arrives as "A%3D1", and a chained call could read its "%3" as the third marker.
    return base + QStringLiteral("?deviceName=pc&classType=%1&userRole=teacher&language=%2&cid=%3&tid=%4&onlinecnt=%5"
                                 "&source=2&questionType=%6&rightAnswer=%7")
                      .arg(QString::number(classType), encoded(language), encoded(classUniqueId), encoded(teacherId),
                           QString::number(onlineCount), encoded(questionType), encoded(rightAnswer));
}

QString WebOnlineTestDialog::studentAnswerUrl(const QString &base, const QString &questionType, int classType,
                                             const QString &language, const QString &userId, const QString &userName,
                                             const QString &avatar)
{
    // Every value is percent-encoded, not only the name and avatar: the question type is the
    // teacher's text and must not add query items.
    return base + QStringLiteral("?questiontype=%1&deviceName=pc&classType=%2&userRole=student&language=%3&uid=%4&un=%5"
                                 "&uavatar=%6&from=new")
                      .arg(encoded(questionType), QString::number(classType), encoded(language), encoded(userId),
                           encoded(userName), encoded(avatar));
}

// The layout and drag bar are made once and kept, while each call makes a new view and bridge. A
// caller that already has a view must run dropView() first, or the old one stays in the layout.
void WebOnlineTestDialog::buildView()
{
    if (!m_layout) {
        m_layout = new QVBoxLayout(this);
        m_layout->setSpacing(0);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_dragBar = new OnlineTestDialogDragBar(this);
        m_dragBar->setParent(this); // a child at the dialog's top-left corner, over the view
        m_dragBar->setStyleSheet(QStringLiteral("background:transparent"));
        m_dragBar->setGeometry(0, 0, width(), 30);
    }
    m_view = m_translucent ? new CefWebViewOsr(this) : new CefWebView(this);
    m_view->setAttribute(Qt::WA_DeleteOnClose);
    auto *bridge = new CefWebOnlineTestAdapter(m_onlineTest, m_view, QStringLiteral("webAdapter"));
    m_view->setup(bridge);
    // Read back from the view, so setup() has to come first.
    m_bridge = qobject_cast<CefWebOnlineTestAdapter *>(m_view->apiAdapter());
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout->addWidget(m_view);
    // These 4 px on each side are what applyGeometry() and the content mode add to the window, so
    // the page itself gets the size that was asked for.
    m_layout->setContentsMargins(4, 4, 4, 4);
    // The new view is a younger sibling and would otherwise lie over the drag bar.
    if (m_dragBar)
        m_dragBar->raise();
    // The two load signals do different work: the bridge's marks the page ready for scripts, the
    // view's tells whether the load succeeded.
    connect(m_bridge, &CefWebAdapter::signal_loadFinished, this, &WebOnlineTestDialog::onLoadedPage);
    connect(m_view, &CefWebView::loadFinished, this, &WebOnlineTestDialog::onPageLoadFinished);
    connect(m_bridge, &CefWebAdapter::signal_closeWindow, this, &WebOnlineTestDialog::windowCloseRequested);
    connect(m_bridge, &CefWebAdapter::signal_retry, this, &WebOnlineTestDialog::reload);
    connect(m_bridge, &CefWebAdapter::signal_onRequestCenterWindow, this, &WebOnlineTestDialog::onRequestCenterWindow);
    connect(m_bridge, &CefWebAdapter::signal_loadNewPage, this, &WebOnlineTestDialog::onLoadNewPage);
    connect(m_bridge, &CefWebAdapter::signal_showWindow, this, &WebOnlineTestDialog::showWindow);
    // Queued, so the resize runs from the event loop after the bridge's signal has returned.
    connect(m_bridge, &CefWebAdapter::signal_resizeWindow, this, &WebOnlineTestDialog::resizeWindow, Qt::QueuedConnection);
    // The view's browser has agreed to close, or the view is gone: the dialog finishes its close.
    connect(m_view, &CefWebView::closeWindow, this, [this] {
        if (m_closing)
            close();
    });
    connect(m_view, &QObject::destroyed, this, [this] {
        if (m_closing)
            close();
    });
    // An id of 0 means no timer is running. The check keeps a rebuilt view from starting a second
    // timer, whose id would replace the first and leave that one impossible to stop.
    if (m_responseTimer == 0)
        m_responseTimer = startTimer(5000);
}

// Disconnects before the view goes, so that neither late signals of the old page nor its destroyed
// signal reach this dialog. The view is deleted later rather than at once because the request for
// a new page comes from a signal of its own bridge.
void WebOnlineTestDialog::dropView()
{
    if (m_bridge)
        disconnect(m_bridge, nullptr, this, nullptr);
    m_bridge = nullptr;
    if (m_view) {
        disconnect(m_view, nullptr, this, nullptr);
        m_layout->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_view = nullptr;
}

void WebOnlineTestDialog::loadUrl(const QString &url)
{
    if (!m_view)
        buildView();
    // From here until the bridge reports the page loaded, scripts are queued. Scripts already
    // waiting are kept, so they survive a reload and run in the page that finally loads.
    m_pageReady = false;
    m_loadSucceeded = false;
    m_url = url;
    qDebug().noquote() << "WebOnlineTestDialog::loadUrl" << dialogCount() << pagebridge::urlForLog(url);
    // The bridge's own load; its override would only ask for another view.
    if (m_bridge)
        m_bridge->CefWebAdapter::load(url);
}

void WebOnlineTestDialog::showCentered()
{
    if (ClassBoard *board = currentBoard()) {
        if (QWidget *content = board->contentWidget(); content && m_view)
            m_view->resize(content->size());
    }
    // Not the main window's modal dialog: that slot holds dialogs, and this frame's modal show returns at once.
    showModal();
}

// Scripts sent before the page is ready keep their order in the queue, so a start followed by a
// stop reaches the page that way round.
void WebOnlineTestDialog::runOrQueue(const QString &script)
{
    if (m_pageReady && m_view)
        m_view->executeJavaScript(script);
    else
        m_pendingScripts << script;
}

void WebOnlineTestDialog::onStartTest(int testId, const QString &args)
{
    runOrQueue(testScript(QStringLiteral("window.globalStartTest"), QStringLiteral("starttest"), testId, args));
}

void WebOnlineTestDialog::onStopTest(int testId, const QString &args)
{
    runOrQueue(testScript(QStringLiteral("window.globalStopTest"), QStringLiteral("stoptest"), testId, args));
    // Takes effect in full only outside the "content" mode, where the window becomes 748 x 453
    // with its margins; in the "content" mode the board's area decides the size.
    showDefaultSizeAndPos(740, 445);
}

void WebOnlineTestDialog::onLoadedPage()
{
    m_pageReady = true;
    if (!m_pendingScripts.isEmpty())
        qDebug() << "WebOnlineTestDialog run pending scripts " << m_pendingScripts.size();
    // The list is emptied before the first script runs, so a script queued meanwhile is neither
    // lost nor run twice.
    const QStringList scripts = std::exchange(m_pendingScripts, {});
    for (const QString &script : scripts) {
        if (m_view)
            m_view->executeJavaScript(script);
    }
}

void WebOnlineTestDialog::onPageLoadFinished(bool ok)
{
    m_loadSucceeded = ok;
    if (ok) {
        qDebug().noquote() << "OnlineTest:WebOnlineTestDialog page load succeed: " << pagebridge::urlForLog(m_url);
        stopResponseTimer();
        showDefaultSizeAndPos(390, 576);
        QTimer::singleShot(0, this, [this] { showNativeCloseBtn(false); });
        return;
    }
    // With a limit of 4, failures one to four each plan a reload a second later and the fifth
    // gives up. The count runs over the dialog's whole life: neither a success nor a new page sets
    // it back.
    if (m_loadRetries < kMaxLoadRetries) {
        qDebug().noquote() << "WebOnlineTestDialog" << dialogCount() << " load fail: " << pagebridge::urlForLog(m_url);
        ++m_loadRetries;
        // The dialog is the timer's context object, so deleting it cancels the reload; if it is
        // merely closing by then, reload() returns early.
        QTimer::singleShot(1000, this, [this] { reload(); });
        return;
    }
    qCritical() << "WebOnlineTestDialog-onPageLoadFailed";
    // The tables hold no text for this key: the key itself is shown.
    const QString text = UISettings::instance()->getString(QStringLiteral("onlinetestopenfailed"));
    showToast(AutoCloseToast, text.isEmpty() ? QStringLiteral("onlinetestopenfailed") : text, 5000);
    // Goes past windowCloseRequested(), so giving up does not call closeDialog() on the online
    // test.
    closePopup();
}

void WebOnlineTestDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_responseTimer) {
        FrameBase::timerEvent(event);
        return;
    }
    // Fires once per start, since the timer is killed here. The window gets the same size as after
    // a successful load, but with the native close button, as the page may offer no way out. A
    // load that succeeds later hides the button again.
    qDebug() << "OnlineTest:WebOnlineTestDialog::timeout ,page no response,show default dialog size:";
    stopResponseTimer();
    showDefaultSizeAndPos(390, 576);
    QTimer::singleShot(0, this, [this] { showNativeCloseBtn(true); });
}

void WebOnlineTestDialog::stopResponseTimer()
{
    if (m_responseTimer != 0) {
        killTimer(m_responseTimer);
        m_responseTimer = 0;
    }
}

void WebOnlineTestDialog::reload()
{
    if (m_closing)
        return;
    qCritical() << "WebOnlineTestDialog::reload";
    m_loadSucceeded = false;
    if (m_bridge && !m_url.isEmpty())
        loadUrl(m_url);
}

void WebOnlineTestDialog::onLoadNewPage(QString url)
{
    // The old view has to go first: buildView() overwrites m_view and m_bridge without releasing
    // what they point to.
    dropView();
    buildView();
    loadUrl(url);
}

void WebOnlineTestDialog::showDefaultSizeAndPos(int width, int height)
{
    // Centres on the parent, else on the main window, else on the primary screen. In a 1000 x 800
    // area at the origin, 390 x 576 lands at (305, 112), and applyGeometry() widens that to 398 x
    // 584 at (301, 108).
    QWidget *around = parentWidget() ? parentWidget() : MainWindow::instance();
    QRect area = around ? QRect(around->mapToGlobal(QPoint(0, 0)), around->size())
                        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
    QRect rect(0, 0, width, height);
    rect.moveCenter(area.center());
    qDebug() << "WebOnlineTestDialog::showDefaultSizeAndPos" << rect;
    applyGeometry(rect);
}

// Takes the page's rectangle in screen coordinates, without the margin.
void WebOnlineTestDialog::applyGeometry(QRect rect)
{
    rect.adjust(-4, -4, 4, 4);
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // In the "content" mode the rectangle is ignored except in a same-city class, because the
    // centring call at the end takes size and place from the board. That call also overrides the
    // rectangle of a same-city class when the board has a content widget.
    if (m_centerMode != QLatin1String("content") || (entry && entry->isSameCityClass())) {
        setFixedSize(rect.size());
        setGeometry(rect);
    }
    if (QWidget *parent = parentWidget(); parent && m_dragBar) {
        // Parent size less dialog size is the room left for the dialog's top-left corner: 602 x
        // 216 for a 398 x 584 dialog in a 1000 x 800 parent. It is worked out after the new size
        // is set.
        const QRect bounds(parent->mapToGlobal(QPoint(0, 0)), parent->size() - size());
        m_dragBar->setDragBounds(bounds);
    }
    onRequestCenterWindow(m_centerMode);
}

void WebOnlineTestDialog::onRequestCenterWindow(QString type)
{
    qDebug().noquote() << "WebOnlineTestDialog::onRequestCenterWindow:" << loggedMessage(type);
    // Each centring request replaces the mode, also before a main window exists to centre on.
    m_centerMode = type;
    MainWindow *window = MainWindow::instance();
    if (!window)
        return;
    // "screen" centres on the main window. A type other than "screen" and "content" is stored as
    // the mode but moves nothing.
    if (type == QLatin1String("screen")) {
        centerWidgetOnParent(this, window);
    } else if (type == QLatin1String("content")) {
        ClassBoard *board = currentBoard();
        QWidget *content = board ? board->contentWidget() : nullptr;
        if (!content)
            return;
        QRect area(content->mapToGlobal(QPoint(0, 0)), content->size());
        // Starts the area below the seats when they reach into the content. With content from y
        // 100 to 699 and seats ending at y 220, the top moves to 220, the bottom stays and the
        // height drops from 600 to 480.
        if (QWidget *seats = board->actorsPreviewFrame())
            area.setTop(std::max(area.top(), seats->mapToGlobal(QPoint(0, seats->height())).y()));
        // Four pixels out on each side, so the view inside the layout margins covers the area
        // exactly.
        move(area.left() - 4, area.top() - 4);
        setFixedSize(area.size() + QSize(8, 8));
        setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255 ,2)"));
    }
}

void WebOnlineTestDialog::showWindow(QString type)
{
    if (type == QLatin1String("show"))
        show();
    else if (type == QLatin1String("hide"))
        hide();
    else
        qDebug() << "WebOnlineTestDialog::showWindow invaid param";
}

void WebOnlineTestDialog::resizeWindow(int width, int height)
{
    qDebug() << "WebOnlineTestDialog::resizeWindow" << width << height;
    resize(width, height);
}

void WebOnlineTestDialog::geometryChangeRequested(QRect geom)
{
    qDebug() << "WebOnlineTestDialog::geometryChangeRequested" << geom;
    // A geometry request counts as the page's answer: it stops the response timer and hides the
    // native close button. Closing may begin before the posted call runs, hence the check inside
    // it.
    QTimer::singleShot(0, this, [this, geom] {
        stopResponseTimer();
        if (m_closing)
            return;
        applyGeometry(geom);
        showNativeCloseBtn(false);
    });
}

void WebOnlineTestDialog::showNativeCloseBtn(bool show)
{
    if (m_closing)
        return;
    qDebug() << "WebOnlineTestDialog::showNativeCloseBtn" << show;
    // The button is made on the first request to show it; a request to hide it before then does
    // nothing.
    if (show && !m_closeFrame) {
        m_closeFrame = new QFrame(this);
        m_closeFrame->setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(m_closeFrame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *button = new QToolButton(m_closeFrame);
        button->setObjectName(QStringLiteral("closeWebUIButton"));
        button->setToolTip(UISettings::instance()->getString(QStringLiteral("close")));
        button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, &WebOnlineTestDialog::onCloseButtonClicked);
        m_closeFrame->hide();
    }
    if (m_closeFrame) {
        placeCloseButton();
        m_closeFrame->setVisible(show);
        // Keeps the button above the view and the drag bar, which would otherwise take its clicks.
        m_closeFrame->raise();
    }
}

void WebOnlineTestDialog::placeCloseButton()
{
    if (!m_closeFrame)
        return;
    // Sized again with each placing: a button made while the window was still a 1 px strip
    // would otherwise stay 1 px square once the window has its real size.
    const int side = std::min(height(), 15);
    m_closeFrame->setFixedSize(side, side);
    // Leaves 20 px to the right of a full-size button: in a 400 px wide window it spans x 365 to
    // 380.
    m_closeFrame->move(width() - 15 - 20, 8);
    qDebug() << "WebOnlineTestDialog::showNativeCloseBtn:move:" << m_closeFrame->pos();
}

void WebOnlineTestDialog::onCloseButtonClicked(bool)
{
    windowCloseRequested();
}

// Serves both the page's close request and the native button. The m_closing check keeps a second
// request from telling the online test twice, and a silent close skips that message but still
// closes.
void WebOnlineTestDialog::windowCloseRequested()
{
    qDebug() << "WebOnlineTestDialog::windowCloseRequested" << dialogCount();
    if (m_closing)
        return;
    if (m_onlineTest && !m_silentClose)
        m_onlineTest->closeDialog(-1);
    closePopup();
}

void WebOnlineTestDialog::closePopup()
{
    qDebug() << "WebOnlineTestDialog::closePopup" << dialogCount();
    // Set before close() is posted, since closeEvent() refuses every close while it is false. The
    // posted call lets a signal of the view or bridge that led here return before the view starts
    // to close.
    m_closing = true;
    stopResponseTimer();
    QTimer::singleShot(0, this, [this] { close(); });
}

void WebOnlineTestDialog::closeEvent(QCloseEvent *event)
{
    // Alt+F4 reaches an X11 window as the window manager's close, so only the dialog's own close ends it.
    if (!m_closing) {
        event->ignore();
        return;
    }
    // First pass: the event is refused and the view starts closing. Its closeWindow or destroyed
    // signal then calls close() again, and that pass gets beyond this check. Without a view, the
    // first pass already ends the dialog.
    if (m_view && !m_view->isClosing()) {
        event->ignore();
        m_view->close(); // the browser closes first; its answer comes back here
        return;
    }
    if (m_view)
        m_view->close();
    // More than one close() can arrive, as both view signals call it; the flag keeps signal_closed
    // to a single emission.
    if (!m_closed) {
        m_closed = true;
        emit signal_closed();
    }
    event->accept();
}

void WebOnlineTestDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        // Accepted without acting, so the key neither closes the dialog nor travels on to the
        // parent widget.
        event->accept();
        return;
    }
    FrameBase::keyPressEvent(event);
}

void WebOnlineTestDialog::resizeEvent(QResizeEvent *event)
{
    FrameBase::resizeEvent(event);
    // There is no drag bar until the first buildView(), yet the window can be resized before that.
    if (m_dragBar)
        m_dragBar->setFixedWidth(width());
    placeCloseButton();
}

void WebOnlineTestDialog::paintEvent(QPaintEvent *event)
{
    FrameBase::paintEvent(event);
    // No background is drawn while either side is under 100 px, as with a window that is still a
    // strip 1 px high.
    if (width() < 100 || height() < 100)
        return;
    QPainter painter(this);
    m_background.paint(painter, size(), "WebOnlineTestDialog::paintEvent:");
}
