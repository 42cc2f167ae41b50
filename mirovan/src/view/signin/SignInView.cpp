/*
 * Hosts the sign-in page and links its bridge to the class session and the window's geometry.
 * init() builds the view, bridge, header and connections and has to run before openUrl(), which
 * loads through the bridge. A start or finish request takes the roll-call key from the bridge and
 * is announced through the IM session. The header's, the page's and the notification centre's
 * close requests all meet in slot_onClose(), and closeEvent() then settles when the browser view
 * lets the window go.
 */
#include "view/signin/SignInView.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "model/User.h"
#include "modules/cef-web-adapter/CefSignInWebAdapter.h"
#include "modules/cef-web-view/BrowserClose.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "view/headview/dragHeadbarSignIn.h"
#include "view/MainClientWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Rim around the page on each side, where the background shows. The window is 14 pixels larger
// than its page: 700 x 500 gives 714 x 514.
const int kMargin = 7;
const QSize kSignInPage(700, 500);
} // namespace

SignInView::SignInView(QWidget *parent)
    : FrameBase(parent)
{
}

SignInView::~SignInView()
{
    qDebug() << "life-cycle:SignInView::~SignInView";
}

void SignInView::init(int width, int height)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setTopLevelWindow(true, false);
    m_background.load(QStringLiteral(":/bkg/ry_images/bg_ry_audio_background.png"));
    setAcceptDrops(false);
    setFixedSize(width, height);

    m_webView = new CefWebViewOsr(this);
    m_webView->setup(new CefSignInWebAdapter(m_webView, QStringLiteral("webAdapter")));
    // Null if the view's adapter is of another type, so each use of the bridge is checked.
    m_bridge = qobject_cast<CefSignInWebAdapter *>(m_webView->apiAdapter());
    if (m_bridge)
        m_bridge->setClientWindow(mainClientWindow());
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_webView, &CefWebView::sizeChanged, this, &SignInView::geometryChangeRequested);

    // The header is a child of the view and lies over the top of the page, taking no height from
    // it.
    m_header = new dragHeadbarSignIn(m_webView);
    connect(m_header, &dragHeadbarSignIn::signal_move, this, &SignInView::slot_onMove);
    connect(m_header, &dragHeadbarSignIn::signal_close, this, &SignInView::slot_onClose);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_CloseLargeClassSignInView, this,
            &SignInView::slot_onClose);
    auto *headerLayout = new QVBoxLayout(m_webView);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    headerLayout->addWidget(m_header, 0, Qt::AlignTop);
    headerLayout->addStretch();

    if (m_bridge) {
        connect(m_bridge, &CefSignInWebAdapter::signal_startSignIn, this, &SignInView::slot_startSignIn);
        connect(m_bridge, &CefSignInWebAdapter::signal_startSignOut, this, &SignInView::slot_startSignOut);
        connect(m_bridge, &CefWebAdapter::signal_retry, this, &SignInView::slot_retry);
        connect(m_bridge, &CefSignInWebAdapter::signal_closeBtnVisible, this, &SignInView::slot_setCloseBtnVisible);
        connect(m_bridge, &CefSignInWebAdapter::signal_closeSignIn, this, &SignInView::signal_closeSignIn);
        connect(m_bridge, &CefWebAdapter::signal_closeWindow, this, &SignInView::slot_onClose);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);
    layout->addWidget(m_webView);
}

// Any language but "en" becomes "zh". With English and a duration of 10, the setting is followed
// by "?lang=en&duration=10&from=new". The four values are filled in by a single arg() call, so a
// percent sequence within the configured address is not taken for a later placeholder.
QString SignInView::pageUrl(const QString &language) const
{
    return QStringLiteral("%1?lang=%2&duration=%3&from=%4")
        .arg(ClientContext::instance()->getConfigValue(QStringLiteral("largeClassSignIn")),
             language == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh"), QString::number(duration()),
             QStringLiteral("new"));
}

void SignInView::openUrl(const QString &url)
{
    qDebug().noquote() << "SignInView::openUrl:" << pagebridge::urlForLog(url);
    // Stored before loading so that slot_retry() can load the same address again.
    m_url = url;
    if (m_bridge)
        m_bridge->load(url);
}

int SignInView::duration() const
{
    return m_bridge ? m_bridge->signinDuration() : 10;
}

// The key comes from the page's earlier request for the roll-call parameters; without one, nothing
// is announced and the size stays. The duration is the page's argument here, whereas
// slot_startSignOut() asks the bridge for it.
void SignInView::slot_startSignIn(int duration)
{
    m_key = m_bridge ? m_bridge->signInKey() : QString();
    if (m_key.isEmpty())
        return;
    User *user = ClientContext::instance()->getCurrentUser();
    if (DefaultImSession *session = DefaultImSession::instance(); session && user)
        session->sendLargeClassSignIn(user->getId(), m_key, duration);
    geometryChangeRequested(kSignInPage);
}

void SignInView::slot_startSignOut()
{
    m_key = m_bridge ? m_bridge->signInKey() : QString();
    if (m_key.isEmpty())
        return;
    User *user = ClientContext::instance()->getCurrentUser();
    if (DefaultImSession *session = DefaultImSession::instance(); session && user)
        session->sendLargeClassSignOut(user->getId(), m_key, duration());
}

// A slot despite its name; the bridge's signal of the same name is connected to it.
void SignInView::signal_closeSignIn()
{
    slot_onClose();
}

void SignInView::slot_retry()
{
    openUrl(m_url);
}

void SignInView::slot_setCloseBtnVisible(bool isShow)
{
    if (m_header)
        m_header->setCloseButtonVisible(isShow);
}

// m_anchor turns null when its widget is destroyed, and the parent takes over. The result can
// still be null, which callers check.
QWidget *SignInView::anchor() const
{
    return m_anchor ? m_anchor.data() : parentWidget();
}

// For an anchor 601 wide and a window 714 wide, -113 >> 1 gives -57, where dividing by 2 would
// give -56.
void SignInView::centreOnAnchor()
{
    QWidget *area = anchor();
    if (!area)
        return;
    const QPoint origin = area->mapToGlobal(QPoint(0, 0));
    // Half differences rounded down, also for a window larger than its anchor.
    move(origin.x() + ((area->width() - width()) >> 1), origin.y() + ((area->height() - height()) >> 1));
}

void SignInView::geometryChangeRequested(QSize size)
{
    qDebug() << "SignInView::geometryChangeRequested:" << size;
    // The new size has to be set before centring, which reads width() and height().
    setFixedSize(size.width() + 2 * kMargin, size.height() + 2 * kMargin);
    if (m_webView)
        m_webView->setGeometry(kMargin, kMargin, size.width(), size.height());
    centreOnAnchor();
}

void SignInView::slot_onMove(QPoint p)
{
    QWidget *area = anchor();
    if (!area) {
        move(p.x(), p.y() - kMargin);
        return;
    }
    // left() + width() is used because QRect::right() is one less. With bounds from 100, 1000
    // wide, and a window 714 wide, x = 50 becomes 100, and x = 500 would end at 1214, past 1100,
    // so it becomes 386.
    const QRect bounds(area->mapToGlobal(QPoint(0, 0)), area->size());
    int x = qMax(p.x(), bounds.left());
    if (x + width() > bounds.left() + bounds.width())
        x = bounds.left() + bounds.width() - width();
    int y = qMax(p.y(), bounds.top());
    if (y + height() > bounds.top() + bounds.height())
        y = bounds.top() + bounds.height() - height();
    // Moving up by the rim puts the page's top, not the window's, at y: for y = 80 the window
    // starts at 73 and the page at 80.
    move(x, y - kMargin);
}

void SignInView::slot_onClose()
{
    // Hidden first, so the window disappears at once even if the browser view delays the actual
    // close.
    hide();
    emit NotificationCenter::instance()->signal_LargeClassSignInViewVisible(false);
    close();
}

void SignInView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_background.paint(painter, size(), "SignInView::paintEvent:");
    FrameBase::paintEvent(event);
}

void SignInView::closeEvent(QCloseEvent *event)
{
    qDebug() << "SignInView::closeEvent";
    // A close event can arrive again while the view is already closing; the check keeps it from
    // being stopped twice. The base handler runs only once closeBrowserFirst() returns true.
    if (m_webView && !m_webView->isClosing())
        m_webView->stop();
    if (closeBrowserFirst(m_webView, event))
        FrameBase::closeEvent(event);
}
