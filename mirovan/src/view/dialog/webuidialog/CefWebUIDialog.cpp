/*
 * Shows one web page in an embedded Chromium view inside a frameless dialog. The two-argument
 * openUrl settles modality, runs setup to attach the page bridge and connect its signals, loads
 * the page and then shows the dialog. Size and close button option must be set before that call,
 * because setup reads both. Page requests come back as bridge signals and end in a reload, a help
 * request, a move or a close. Closing goes through close(), where closeEvent can hold the dialog
 * open for the browser. The group actions are passed on to the grouppage functions.
 */
#include "view/dialog/webuidialog/CefWebUIDialog.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "modules/common-ui/WebPageWindow.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/dialog/webuidialog/GroupPageActions.h"
#include "view/MainClientWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The view exists from construction on, but its bridge does not: m_webAdapter stays null until
// setup or a subclass's hook fills it.
CefWebUIDialog::CefWebUIDialog(QWidget *parent, bool modal, bool translucent, bool titleBar)
    : QDialog(parent), m_modal(modal)
{
    qDebug() << "CefWebUIDialog::CefWebUIDialog";
    // On Windows Qt honours WA_TranslucentBackground only for frameless windows, so the
    // translucent case depends on this flag.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    m_background.load(QStringLiteral(":/bkg/images/main_background.9.png"));
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
        m_webView = new CefWebViewOsr(this);
    } else {
        m_webView = new CefWebView(this);
    }
    m_webView->setShowTitleBar(titleBar);
}

CefWebUIDialog::~CefWebUIDialog() = default;

// Meant for one call per dialog: setup connects the signals and builds the close button anew each
// time it runs. The dialog must live on the heap, since setup makes it delete itself on close.
void CefWebUIDialog::openUrl(const QString &url, const QString &hostKey)
{
    // The debug setting overrides the constructor's choice, so a dialog created as modal then
    // returns from here at once and isModalDialog() answers false.
    ClientContext *context = ClientContext::instance();
    if (context && context->getConfigValue(QStringLiteral("enableWebDebug")) == QLatin1String("true"))
        m_modal = false;
    m_hostKey = hostKey;
    setup();
    openUrl(url);
    if (m_modal) {
        MainWindow *window = MainWindow::instance();
        if (window)
            window->setModalDialog(this);
        // With WA_DeleteOnClose set, exec() deletes the dialog before it returns. From here on
        // only the local window pointer may be used, no member, and the caller's pointer to the
        // dialog is dead too.
        exec();
        if (window)
            window->setModalDialog(nullptr);
    } else {
        show();
    }
}

// Loads into the view that is already set up, and keeps the full address for reload. The log gets
// only the part before the first "?": "page?a=1" is logged as "page".
void CefWebUIDialog::openUrl(const QString &url)
{
    qDebug().noquote() << "WebUIDialog::openUrl:" << loggedMessage(url.section(QLatin1Char('?'), 0, 0));
    m_url = url;
    m_webView->load(url);
}

// Leaving m_webAdapter null here makes setup create the standard client bridge.
void CefWebUIDialog::initViewResetWebadapter()
{
    qDebug() << "CefWebUIDialog::initViewResetWebadapter";
}

// The order matters: the hook may supply a bridge, the view takes it, and only then are signals
// connected to whatever bridge the view reports.
void CefWebUIDialog::setup()
{
    setAttribute(Qt::WA_DeleteOnClose);
    initViewResetWebadapter();
    m_webView->setup(m_webAdapter ? m_webAdapter : new CefClientWebAdapter(m_webView));
    m_webView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // No layout manages the view, so it keeps this size when the dialog is resized later, until
    // its geometry is set again.
    m_webView->setGeometry(0, 0, width(), height());
    // Read back from the view, so the member is also filled when the bridge was created in the
    // call above.
    m_webAdapter = m_webView->apiAdapter();
    // A subclass's bridge may be of another class. Each cast that fails just skips its part of the
    // wiring.
    if (auto *client = qobject_cast<CefClientWebAdapter *>(m_webAdapter))
        client->setClientWindow(mainClientWindow());
    if (auto *adapter = qobject_cast<CefWebAdapter *>(m_webAdapter)) {
        adapter->setLoadTimeout(20);
        connect(adapter, &CefWebAdapter::signal_closeWindow, this, &CefWebUIDialog::windowCloseRequested);
        connect(adapter, &CefWebAdapter::signal_retry, this, &CefWebUIDialog::reload);
        connect(adapter, &CefWebAdapter::signal_userHelpContents, this, &CefWebUIDialog::userHelpContents);
        // Queued, so the dialog moves only after the bridge's emitting call has returned to the
        // event loop.
        connect(adapter, &CefWebAdapter::signal_onRequestCenterWindow, this, &CefWebUIDialog::onRequestCenterWindow,
                Qt::QueuedConnection);
    }
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_leaveRoom, this, &CefWebUIDialog::slot_onLeaveRoom);
    connect(center, &NotificationCenter::signal_closeGroupManagerDiaglog, this, &CefWebUIDialog::closeDialog);
    // The holder is created after the view and therefore stacks above it.
    if (m_closeButton) {
        auto *holder = new QWidget(this);
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(holder);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *button = new QToolButton(holder);
        // No member keeps the button. geometryChangeRequested finds it again by this name, so the
        // two must match.
        button->setObjectName(QStringLiteral("closeWebUIButton"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(UISettings::instance()->getString(QStringLiteral("close")));
        button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
        button->setFixedSize(30, 30);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, &CefWebUIDialog::onClickButtonClicked);
        // In a dialog 800 wide the holder spans x 762 to 792, which leaves 8 pixels to the right
        // edge.
        holder->setGeometry(width() - 38, 8, 30, 30);
        holder->show();
    }
}

// Closes from the event loop, after the notifying signal has returned. Unlike closeAndDeletethis
// it neither hides the dialog first nor emits signal_dialogClosed.
void CefWebUIDialog::closeDialog()
{
    qDebug() << "FUN:" << "CefWebUIDialog::closeDialog" << " LINE:" << __LINE__;
    QTimer::singleShot(0, this, [this] { close(); });
}

// Listeners are told while the dialog is still intact. hide() takes it off the screen at once and,
// for a modal dialog, also ends the loop of exec(). The timer has the dialog as its context, so
// its close() is dropped if the dialog is destroyed earlier.
void CefWebUIDialog::closeAndDeletethis()
{
    qDebug() << "CefWebUIDialog::closeAndDeletethis";
    emit signal_dialogClosed();
    hide();
    QTimer::singleShot(1, this, [this] { close(); });
}

void CefWebUIDialog::windowCloseRequested()
{
    qDebug() << "WebUIDialog::windowCloseRequested";
    closeAndDeletethis();
}

void CefWebUIDialog::onClickButtonClicked(bool)
{
    closeAndDeletethis();
    if (MainWindow *window = MainWindow::instance())
        window->activateWindow();
}

// Both arguments are ignored: a leave notice closes the dialog whichever class or reason it names.
void CefWebUIDialog::slot_onLeaveRoom(const ClassEntry *, eLeaveFrom)
{
    closeAndDeletethis();
}

// Does nothing before a first address is set. The new address replaces m_url, so a further retry
// starts from the line reached last, not from the first one.
void CefWebUIDialog::reload()
{
    if (m_url.isEmpty())
        return;
    ++m_reloadCount;
    qDebug() << "WebUIDialog::reload:" << m_reloadCount;
    m_url = webpagewindow::nextLineUrl(m_url, m_hostKey);
    m_webView->load(m_url);
}

void CefWebUIDialog::userHelpContents(QString helpJson)
{
    qDebug().noquote() << "WebUIDialog::userHelpContents:" << loggedMessage(helpJson);
    // The text is captured by value because the signal goes out after this call has returned. If
    // the dialog is destroyed before that, the request is lost.
    QTimer::singleShot(1, this, [helpJson] { emit NotificationCenter::instance()->signal_CallHelpReq(0, helpJson); });
}

void CefWebUIDialog::onRequestCenterWindow(QString type)
{
    qDebug().noquote() << "WebUIDialog::onRequestCenterWindow:" << loggedMessage(type);
    MainWindow *main = MainWindow::instance();
    webpagewindow::centre(this, main, main ? main->classContentWidget() : nullptr, type);
}

void CefWebUIDialog::loadFinished(bool result)
{
    qDebug() << "WebUIDialog::loadFinished:" << result;
    if (!result)
        qCritical().noquote() << "WebUIDialog::loadFinished: failed to load url:"
                              << loggedMessage(m_url.section(QLatin1Char('?'), 0, 0));
}

// The requested rectangle is ignored and the view is fitted to the dialog instead: at 800 x 600 it
// gets 796 x 596, with a border of 2 pixels on each side.
void CefWebUIDialog::geometryChangeRequested(QRect)
{
    m_webView->setGeometry(2, 2, width() - 4, height() - 4);
    // The button fills its 30 x 30 holder: placing the button itself would move it out of view.
    if (m_closeButton)
        if (QWidget *button = findChild<QWidget *>(QStringLiteral("closeWebUIButton")))
            button->parentWidget()->setGeometry(width() - 50, 8, 30, 30);
}

// Only logs. The slot of the same name in WebUIDialog puts the dialog into the page's script.
void CefWebUIDialog::toggle()
{
    qDebug() << "WebUIDialog::webAdapter:";
}

// The actions that change something pass the dialog's name, which marks a refusal in the log. The
// plain queries below need no permission and pass none.
bool CefWebUIDialog::mic(QString userId, bool flag)
{
    return grouppage::mic("CefWebUIDialog", userId, flag);
}

bool CefWebUIDialog::camera(QString userId, bool flag)
{
    return grouppage::camera("CefWebUIDialog", userId, flag);
}

bool CefWebUIDialog::reward(QString userId, int point, bool rewardAll)
{
    return grouppage::reward("CefWebUIDialog", userId, point, rewardAll);
}

int CefWebUIDialog::emGroupList(QString groupId)
{
    return grouppage::emGroupList(groupId);
}

QString CefWebUIDialog::emMemberList(QString data)
{
    return grouppage::emMemberList(data);
}

bool CefWebUIDialog::updateSeat(QString groupId, bool up)
{
    return grouppage::updateSeat("CefWebUIDialog", groupId, up);
}

bool CefWebUIDialog::unspeakOperate(QString targetid, QString unspeak)
{
    return grouppage::unspeakOperate("CefWebUIDialog", targetid, unspeak);
}

bool CefWebUIDialog::isAudioMuted(QString userId)
{
    return grouppage::isAudioMuted(userId);
}

bool CefWebUIDialog::isVideoMuted(QString userId)
{
    return grouppage::isVideoMuted(userId);
}

bool CefWebUIDialog::isSeatByGroupId(QString groupId)
{
    return grouppage::isSeatByGroupId(groupId);
}

void CefWebUIDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background.paint(painter, size(), "CefWebUIDialog::paintEvent:");
}

// Deletion on close follows only an accepted event. With a live browser that is not yet closing,
// the first attempt is ignored and merely asks the view to close; an attempt made once the view
// reports closing, or has no browser, goes through. The state is tested before the view's close()
// is called.
void CefWebUIDialog::closeEvent(QCloseEvent *event)
{
    qDebug() << "WebUIDialog::closeEvent";
    // A view without a browser has nothing to close first.
    if (!m_webView->isClosing() && m_webView->browser())
        event->ignore();
    m_webView->close();
}
