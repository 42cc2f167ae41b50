/*
 * Shows one web page in a WebKit view inside a frameless dialog and lets its script call classroom
 * actions. loadPage settles modality, has initView build the view and its bridge, loads the
 * address and shows the dialog. When the script environment is cleared, toggle offers the dialog
 * itself to the page as groupWebAdapter, which makes its public slots callable from script. Bridge
 * and page signals lead back to reload, closing, help and centring. Size, close button option and
 * extra script objects must be in place before loadPage, because initView reads them once.
 */
#include "view/dialog/webuidialog/WebUIDialog.h"

#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/webadapter/JSInjectObject.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "adapter/webadapter/WebAdapter.h"
#include "adapter/webadapter/WebOrigin.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/classboard/ClassBoard.h"
#include "view/dialog/webuidialog/GroupPageActions.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Neither the view nor the bridge exists yet. initView creates them, which is why several methods
// test for null.
WebUIDialog::WebUIDialog(QWidget *parent, bool modal) : QDialog(parent), m_modal(modal)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QWebView{ background-color: rgb(59,63,82);}"));
    m_background.load(QStringLiteral(":/bkg/images/main_background.9.png"));
}

WebUIDialog::~WebUIDialog()
{
    // The bridge stops the view as it goes: nothing of that may reach this half-destroyed dialog.
    if (m_view) {
        // The view is null if loadPage never ran. Otherwise the connections go first and the
        // bridge second, while the view still exists: as a child widget it is destroyed only by
        // the base class, after this body.
        disconnect(m_view, nullptr, this, nullptr);
        disconnect(m_view->page(), nullptr, this, nullptr);
    }
    m_adapter.reset();
}

// Shares ownership of the object and ignores null. It must be called before loadPage, as initView
// is the place where the objects are given their view.
void WebUIDialog::addJSObject(const QSharedPointer<JSInjectObject> &object)
{
    if (object)
        m_jsObjects.append(object);
}

// Meant for one call per dialog, since each run of initView creates a new view and connects
// everything again.
void WebUIDialog::loadPage(const QString &url, const QString &lineKey)
{
    // With the debug setting on, the dialog is never modal, and this call returns while the page
    // is still loading.
    ClientContext *context = ClientContext::instance();
    if (context && context->getConfigValue(QStringLiteral("enableWebDebug")) == QLatin1String("true"))
        m_modal = false;
    m_lineKey = lineKey;
    initView();
    openUrl(url);
    if (!m_modal) {
        show();
        return;
    }
    if (MainWindow *window = MainWindow::instance())
        window->setModalDialog(this);
    // initView has set WA_DeleteOnClose, so exec() deletes the dialog before returning. The lines
    // below ask for the main window again and touch no member.
    exec();
    if (MainWindow *window = MainWindow::instance())
        window->setModalDialog(nullptr);
}

// Before initView has run, this only stores the address and loads nothing.
void WebUIDialog::openUrl(const QString &url)
{
    qDebug().noquote() << "WebUIDialog::openUrl:" << pagebridge::urlForLog(url);
    m_url = url;
    if (m_adapter)
        m_adapter->load(url);
}

// A dialog of 800 x 600 gives a view of 796 x 596 at (2, 2). initView and geometryChangeRequested
// both use this, so a refit lands where the view started.
QRect WebUIDialog::viewGeometry() const
{
    return QRect(2, 2, width() - 4, height() - 4);
}

// Everything is connected before loadPage starts the first load, so no early signal of the page is
// missed.
void WebUIDialog::initView()
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_view = new WebKitView(this);
    // The engine's page sits behind the view layer: it silences alert and answers confirm and
    // prompt with true (the prompt's text untouched) instead of a page class of the dialog's own.
    m_view->page()->setAnswersJavaScriptDialogs(true);
    m_view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_view->setGeometry(viewGeometry());
    // The dialog owns the bridge through this pointer; the destructor relies on that to release it
    // before the view.
    m_adapter.reset(new WebAdapter(m_view, QStringLiteral("webAdapter")));
    m_adapter->setDisplayCloseButton(true);
    m_adapter->setDisplayRetryButton(true);
    m_adapter->setLoadTimeout(20);
    connect(m_adapter.data(), &WebAdapter::signal_closeWindow, this, &WebUIDialog::windowCloseRequested);
    connect(m_adapter.data(), &WebAdapter::signal_retry, this, &WebUIDialog::reload);
    connect(m_adapter.data(), &WebAdapter::signal_userHelpContents, this, &WebUIDialog::userHelpContents);
    // Queued, so the dialog is moved after the bridge's call has returned, not in the middle of
    // it.
    connect(m_adapter.data(), &WebAdapter::signal_onRequestCenterWindow, this, &WebUIDialog::onRequestCenterWindow,
            Qt::QueuedConnection);
    WebKitSettings *settings = m_view->page()->settings();
    settings->setAttribute(WebKitSettings::DeveloperExtrasEnabled, true);
    settings->setUserStyleSheetUrl(QUrl(QStringLiteral("qrc:/qss/scripts/webui_scrollbar.qss")));
    // A close can be asked for by the page object or by the bridge; both end in the same slot.
    connect(m_view->page(), &WebKitPage::windowCloseRequested, this, &WebUIDialog::windowCloseRequested);
    connect(m_view->page(), &WebKitPage::geometryChangeRequested, this, &WebUIDialog::geometryChangeRequested);
    connect(m_view, &WebKitView::loadFinished, this, &WebUIDialog::loadFinished);
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_leaveRoom, this, &WebUIDialog::slot_onLeaveRoom);
    // WebKit drops added script objects whenever it clears the window object, as it does for a new
    // page. The dialog must therefore be offered again each time, not just once here.
    connect(m_view->page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, this, &WebUIDialog::toggle);
    if (center)
        connect(center, &NotificationCenter::signal_closeGroupManagerDiaglog, this, &WebUIDialog::closeDialog);
    if (m_showCloseButton) {
        auto *holder = new QWidget(this);
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(holder);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *button = new QToolButton(holder);
        // geometryChangeRequested looks the button up by this name.
        button->setObjectName(QStringLiteral("closeWebUIButton"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(UISettings::instance()->getString(QStringLiteral("close")));
        button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedSize(30, 30);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, &WebUIDialog::onClickButtonClicked);
        // In a dialog 800 wide the holder spans x 750 to 780, leaving 20 pixels to the right edge.
        // It was created after the view and so lies above it.
        holder->setGeometry(width() - 50, 8, 30, 30);
        holder->show();
    }
    for (const QSharedPointer<JSInjectObject> &object : m_jsObjects)
        object->setWebView(m_view);
    // Called last, so a subclass finds the view, bridge, settings and script objects ready, with
    // no page loaded yet.
    afterInitView();
}

void WebUIDialog::toggle()
{
    if (!m_view || !m_adapter)
        return;
    // The same origin rule as the page's other native objects.
    WebKitFrame *frame = m_view->page()->mainFrame();
    // The failure page needs only the common bridge's close and retry, never the classroom actions.
    if (m_adapter->showsFailurePage())
        return;
    // The expected address comes from a property on the view, not from m_url. If the check fails,
    // the page gets no classroom actions at all.
    if (!mayInjectInto(frame, m_view->property(JSInjectObject::loadedUrlProperty()).toUrl(), "WebUIDialog:"))
        return;
    // From here page script reaches the public slots by name, so renaming one of them, or this
    // object, breaks pages that call it.
    frame->addToJavaScriptWindowObject(QStringLiteral("groupWebAdapter"), this);
    qDebug() << "WebUIDialog::webAdapter:";
}

// Retries on the next line of the host key. With old base "hostA" and new base "hostB",
// "hostA/page?x=1" becomes "hostB/page?x=1". Without a key the same address is loaded again.
void WebUIDialog::reload()
{
    if (m_url.isEmpty())
        return;
    ++m_reloadCount;
    qDebug() << "WebUIDialog::reload:" << m_reloadCount;
    if (!m_lineKey.isEmpty()) {
        HostUrlCenter *lines = HostUrlCenter::instance();
        // Must be read before changeLine, because afterwards the same key answers with the new
        // line's address.
        const QString oldBase = lines->getUrl(m_lineKey);
        lines->changeLine(m_lineKey);
        const QString newBase = lines->getUrl(m_lineKey);
        // An empty old base would count as contained in any address, and replacing it would insert
        // the new base between all characters. An empty new base would cut the host out. In either
        // case, or if the address lies on another host, m_url stays as it is.
        if (!oldBase.isEmpty() && m_url.contains(oldBase) && !newBase.isEmpty())
            m_url.replace(oldBase, newBase);
    }
    if (m_adapter)
        m_adapter->load(m_url);
}

// The scroll bars are switched off on the main frame once a page has loaded. A failure is only
// logged here; another attempt starts when the bridge signals a retry.
void WebUIDialog::loadFinished(bool result)
{
    qDebug() << "WebUIDialog::loadFinished:" << result;
    if (result) {
        if (m_view) {
            m_view->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
            m_view->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
        }
        return;
    }
    qCritical().noquote() << "WebUIDialog::loadFinished: failed to load url:" << pagebridge::urlForLog(m_url);
}

// Centres the dialog on the main window for "screen" and over the class board's content for
// "content". Other types leave it where it is.
void WebUIDialog::onRequestCenterWindow(QString type)
{
    qDebug().noquote() << "WebUIDialog::onRequestCenterWindow:" << loggedMessage(type);
    MainWindow *window = MainWindow::instance();
    if (type == QLatin1String("screen")) {
        centerWidgetOnParent(this, window);
        return;
    }
    if (type != QLatin1String("content"))
        return;
    ClassRoomPage *page = window ? window->classRoomPage() : nullptr;
    ClassBoard *board = page ? page->classBoard() : nullptr;
    QWidget *content = board ? board->contentWidget() : nullptr;
    if (!content) {
        qDebug() << "WebUIDialog::onRequestCenterWindow: no class board content";
        return;
    }
    // move() on a top-level window expects screen coordinates, hence the mapping. Content at (100,
    // 50) of size 1000 x 700 and a dialog of 600 x 400 give (300, 200). A dialog larger than the
    // content gets a negative offset and overlaps it on both sides.
    const QPoint topLeft = content->mapToGlobal(QPoint(0, 0));
    move(topLeft.x() + ((content->width() - width()) >> 1), topLeft.y() + ((content->height() - height()) >> 1));
}

void WebUIDialog::userHelpContents(QString helpJson)
{
    qDebug().noquote() << "WebUIDialog::userHelpContents:" << loggedMessage(helpJson);
    // The text is captured by value because the signal is sent after this call has ended. The
    // dialog is the timer's context, so destroying it first cancels the request.
    QTimer::singleShot(1, this, [helpJson] { emit NotificationCenter::instance()->signal_CallHelpReq(0, helpJson); });
}

void WebUIDialog::geometryChangeRequested(QRect)
{
    // The page may not move or size the dialog: the view is fitted again, the close button stays.
    if (m_view)
        m_view->setGeometry(viewGeometry());
    if (m_showCloseButton) {
        if (auto *button = findChild<QToolButton *>(QStringLiteral("closeWebUIButton")))
            button->parentWidget()->setGeometry(width() - 50, 8, 30, 30);
    }
}

void WebUIDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background.paint(painter, size(), "WebUIDialog::paintEvent:");
}

// Emits the signal while the dialog is intact and puts off the close. The caller may be the bridge
// or the page, which closing leads to destroying, so their call has to unwind first. The dialog
// stays visible until the timer fires.
void WebUIDialog::closeAndDelete()
{
    emit signal_dialogClosed();
    QTimer::singleShot(1, this, [this] { close(); });
}

void WebUIDialog::windowCloseRequested()
{
    qDebug() << "WebUIDialog::windowCloseRequested";
    closeAndDelete();
}

// The close is only scheduled at this point, so the dialog still exists while the main window is
// brought to the front.
void WebUIDialog::onClickButtonClicked(bool)
{
    closeAndDelete();
    if (MainWindow *window = MainWindow::instance())
        window->activateWindow();
}

// Closes on a leave notice for whichever class or reason, as neither argument is looked at.
void WebUIDialog::slot_onLeaveRoom(const ClassEntry *, eLeaveFrom)
{
    closeAndDelete();
}

// Closes without emitting signal_dialogClosed, so listeners to that signal hear nothing on this
// path.
void WebUIDialog::closeDialog()
{
    qDebug() << "FUN:" << "WebUIDialog::closeDialog" << " LINE:" << __LINE__;
    QTimer::singleShot(0, this, [this] { close(); });
}

// This and the following slots are called by page script through groupWebAdapter. Permission is
// checked inside grouppage, and the dialog's name is passed for the log of a refusal.
bool WebUIDialog::mic(QString userId, bool flag)
{
    return grouppage::mic("WebUIDialog", userId, flag);
}

bool WebUIDialog::camera(QString userId, bool flag)
{
    return grouppage::camera("WebUIDialog", userId, flag);
}

bool WebUIDialog::reward(QString userId, int point, bool rewardAll)
{
    return grouppage::reward("WebUIDialog", userId, point, rewardAll);
}

int WebUIDialog::emGroupList(QString groupId)
{
    return grouppage::emGroupList(groupId);
}

// The argument is a group id as the page knows it; the class id is put in front of it in
// grouppage.
QString WebUIDialog::emMemberList(QString data)
{
    return grouppage::emMemberList(data);
}

bool WebUIDialog::updateSeat(QString groupId, bool up)
{
    return grouppage::updateSeat("WebUIDialog", groupId, up);
}

bool WebUIDialog::unspeakOperate(QString targetid, QString unspeak)
{
    return grouppage::unspeakOperate("WebUIDialog", targetid, unspeak);
}

bool WebUIDialog::isAudioMuted(QString userId)
{
    return grouppage::isAudioMuted(userId);
}

bool WebUIDialog::isVideoMuted(QString userId)
{
    return grouppage::isVideoMuted(userId);
}

bool WebUIDialog::isSeatByGroupId(QString groupId)
{
    return grouppage::isSeatByGroupId(groupId);
}

// Asks for a fresh member list but does not wait for a reply: the result is what UserManager holds
// at this moment. Without a communicator the request is skipped and the held data is still
// returned.
QString WebUIDialog::getMembers()
{
    if (OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator())
        members->sendOnlineMemberListReq(0, 0);
    const QString data = UserManager::instance()->getOnlineMemberData();
    qDebug().noquote() << "emMemberList,test=" + loggedMessage(data);
    return data;
}
