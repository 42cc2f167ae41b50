#include "cef/QtBrowser.h"

#include "cef/CefRuntimeInternal.h"
#include "cef/QtEngine.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QQuickWidget>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineContextMenuData>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>

namespace cefinternal {
namespace {

std::atomic<int> g_nextId {0};

QString newToken()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

const char *kScriptName = "qor-cef-render";

QString resourceText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The page's popup: its first URL is offered to the client, then it goes away.
class PopupPage : public QWebEnginePage
{
public:
    PopupPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> onUrl)
        : QWebEnginePage(profile)
    {
        connect(this, &QWebEnginePage::urlChanged, this, [this, onUrl](const QUrl &url) {
            if (url.isEmpty())
                return;
            onUrl(url);
            deleteLater();
        });
    }
};

class Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, QtBrowser *browser, CefRefPtr<CefClient> client, QObject *parent)
        : QWebEnginePage(profile, parent), m_browser(browser), m_client(client)
    {
    }

protected:
    QWebEnginePage *createWindow(WebWindowType type) override
    {
        const cef_window_open_disposition_t disposition = type == WebBrowserBackgroundTab ? WOD_NEW_BACKGROUND_TAB
                                                          : type == WebBrowserTab          ? WOD_NEW_FOREGROUND_TAB
                                                          : type == WebDialog              ? WOD_NEW_POPUP
                                                                                           : WOD_NEW_WINDOW;
        QPointer<Page> self(this);
        return new PopupPage(QtEngine::instance().profile(), [self, disposition](const QUrl &url) {
            if (!self)
                return;
            CefRefPtr<CefLifeSpanHandler> handler = self->m_client->GetLifeSpanHandler();
            // Without a handler that takes it, the popup would be the browser's own window: this
            // layer has none, so it is dropped.
            if (handler)
                handler->OnBeforePopup(self->m_browser, self->m_browser, url.toString().toStdString(), disposition);
        });
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        CefRefPtr<CefDisplayHandler> handler = m_client->GetDisplayHandler();
        const cef_log_severity_t severity = level == ErrorMessageLevel     ? LOGSEVERITY_ERROR
                                            : level == WarningMessageLevel ? LOGSEVERITY_WARNING
                                                                           : LOGSEVERITY_INFO;
        // QOR_CEF_PAGE_LOG writes every page message to the log, whatever the client decides.
        if (handler && handler->OnConsoleMessage(m_browser, severity, message.toStdString(), source.toStdString(), line)
            && !qEnvironmentVariableIsSet("QOR_CEF_PAGE_LOG"))
            return;
        qDebug().noquote() << "[page]" << message;
    }

    bool certificateError(const QWebEngineCertificateError &error) override
    {
        CefRefPtr<CefRequestHandler> handler = m_client->GetRequestHandler();
        return handler && handler->OnCertificateError(m_browser, ERR_CERT_COMMON_NAME_INVALID,
                                                      error.url().toString().toStdString());
    }

private:
    QtBrowser *m_browser;
    CefRefPtr<CefClient> m_client;
};

// The view stands empty until the browser's first load gives it its page: QWebEngineView makes
// a page of its own (and with it a renderer) as soon as anything asks for one, shown or not.
class View : public QWebEngineView
{
public:
    View(QtBrowser *browser, CefRefPtr<CefClient> client, QWidget *parent)
        : QWebEngineView(parent), m_browser(browser), m_client(client)
    {
        setAcceptDrops(false);
    }

    // The renderer keeps a page's scripts by the address of its frame and lets them go only when
    // told to, not when the frame ends: in a renderer that other pages share, the next frame made
    // at that address would start with this browser's script and token. Told while the page
    // still lives (it is a child of the view), the renderer forgets them.
    ~View() override
    {
        if (!m_hasPage)
            return;
        QWebEngineScriptCollection &scripts = page()->scripts();
        for (const QWebEngineScript &script : scripts.findScripts(QString::fromLatin1(kScriptName)))
            scripts.remove(script);
    }

    bool hasPage() const { return m_hasPage; }

    void attachPage(QWebEnginePage *page)
    {
        setPage(page);
        m_hasPage = true;
        setAcceptDrops(true);
        // The view may have been shown without a page: the page learns it is visible now.
        if (isVisible()) {
            QShowEvent shown;
            QWebEngineView::showEvent(&shown);
        }
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        if (m_hasPage)
            QWebEngineView::showEvent(event);
        else
            QWidget::showEvent(event);
    }

    void hideEvent(QHideEvent *event) override
    {
        if (m_hasPage)
            QWebEngineView::hideEvent(event);
        else
            QWidget::hideEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (!m_hasPage)
            return;
        QMenu *menu = page()->createStandardContextMenu();
        const QWebEngineContextMenuData &data = page()->contextMenuData();
        int flags = CM_TYPEFLAG_PAGE;
        if (data.linkUrl().isValid())
            flags |= CM_TYPEFLAG_LINK;
        if (data.mediaType() != QWebEngineContextMenuData::MediaTypeNone)
            flags |= CM_TYPEFLAG_MEDIA;
        if (!data.selectedText().isEmpty())
            flags |= CM_TYPEFLAG_SELECTION;
        if (data.isContentEditable())
            flags |= CM_TYPEFLAG_EDITABLE;
        CefRefPtr<CefMenuModel> model = new CefMenuModel(static_cast<size_t>(menu->actions().size()));
        if (CefRefPtr<CefContextMenuHandler> handler = m_client->GetContextMenuHandler())
            handler->OnBeforeContextMenu(m_browser, m_browser, new CefContextMenuParams(flags), model);
        if (model->GetCount() > 0)
            menu->popup(event->globalPos());
        else
            delete menu;
        if (menu && model->GetCount() > 0)
            connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        CefRefPtr<CefDragHandler> handler = m_client->GetDragHandler();
        if (handler && handler->OnDragEnter(m_browser, new CefDragData(), static_cast<int>(event->possibleActions()))) {
            event->ignore();
            return;
        }
        QWebEngineView::dragEnterEvent(event);
    }

    void dropEvent(QDropEvent *event) override
    {
        CefRefPtr<CefDragHandler> handler = m_client->GetDragHandler();
        if (handler && handler->OnDragEnter(m_browser, new CefDragData(), static_cast<int>(event->possibleActions()))) {
            event->ignore();
            return;
        }
        QWebEngineView::dropEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QWebEngineView::focusInEvent(event);
        if (CefRefPtr<CefFocusHandler> handler = m_client->GetFocusHandler())
            handler->OnGotFocus(m_browser);
    }

private:
    QtBrowser *m_browser;
    CefRefPtr<CefClient> m_client;
    bool m_hasPage = false;
};

View *viewOf(const QPointer<QWebEngineView> &view) { return static_cast<View *>(view.data()); }

} // namespace

BridgePort::BridgePort(QtBrowser *browser)
    : QObject(nullptr), m_browser(browser)
{
}

void BridgePort::browserMessage(const QString &token, const QString &name, const QVariant &arguments)
{
    if (token != m_browser->token() || !m_browser->servesCurrentPage()) {
        qWarning() << "cef: a page message without this browser's token or origin is dropped";
        return;
    }
    m_browser->deliver(name, arguments);
}

QtBrowser::QtBrowser(const CefWindowInfo &info, CefRefPtr<CefClient> client, const CefBrowserSettings &settings,
                     CefRefPtr<CefDictionaryValue> extraInfo)
    : m_id(++g_nextId), m_token(newToken()), m_client(client),
      m_extraInfo(extraInfo ? extraInfo : CefDictionaryValue::Create()), m_windowless(info.windowless_rendering_enabled),
      m_transparent((settings.background_color >> 24) == 0)
{
    AddRef(); // the browser's own reference, given back when it has closed
    m_view = new View(this, client, m_windowless ? nullptr : info.parent_window);
    if (m_windowless) {
        m_view->setAttribute(Qt::WA_DontShowOnScreen);
        m_view->setAttribute(Qt::WA_TranslucentBackground, m_transparent);
        WasResized();
        m_view->show();
        m_frameTimer = new QTimer(this);
        const int rate = qBound(1, settings.windowless_frame_rate, 60);
        m_frameTimer->setInterval(1000 / rate);
        connect(m_frameTimer, &QTimer::timeout, this, &QtBrowser::paintFrame);
        m_frameTimer->start();
    } else {
        m_view->setGeometry(info.bounds.x, info.bounds.y, info.bounds.width, info.bounds.height);
        m_view->show();
    }
    QtEngine::instance().addBrowser(this);
    if (CefRefPtr<CefLifeSpanHandler> handler = m_client->GetLifeSpanHandler())
        handler->OnAfterCreated(this);
}

QWebEnginePage *QtBrowser::page() const
{
    return m_view && viewOf(m_view)->hasPage() ? m_view->page() : nullptr;
}

QWebEnginePage *QtBrowser::ensurePage()
{
    if (!m_view)
        return nullptr;
    if (QWebEnginePage *existing = page())
        return existing;
    auto *page = new Page(QtEngine::instance().profile(), this, m_client, m_view);
    if (m_transparent)
        page->setBackgroundColor(Qt::transparent);
    m_port = new BridgePort(this);
    m_port->setParent(m_view);
    m_channel = new QWebChannel(m_view);
    m_channel->registerObject(QStringLiteral("cefPort"), m_port);
    page->setWebChannel(m_channel);

    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        m_abortPending = false;
        if (CefRefPtr<CefLoadHandler> handler = m_client->GetLoadHandler())
            handler->OnLoadStart(this, this, 0);
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (CefRefPtr<CefDisplayHandler> handler = m_client->GetDisplayHandler())
            handler->OnLoadingProgressChange(this, progress / 100.0);
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        m_loading = false;
        const bool aborted = std::exchange(m_abortPending, false);
        CefRefPtr<CefLoadHandler> handler = m_client->GetLoadHandler();
        if (!handler)
            return;
        if (ok)
            handler->OnLoadEnd(this, this, 200);
        else
            handler->OnLoadError(this, this, aborted ? ERR_ABORTED : ERR_FAILED,
                                 aborted ? "ERR_ABORTED" : "ERR_FAILED",
                                 page->requestedUrl().toString().toStdString());
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (CefRefPtr<CefDisplayHandler> handler = m_client->GetDisplayHandler())
            handler->OnAddressChange(this, this, url.toString().toStdString());
    });
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        if (CefRefPtr<CefDisplayHandler> handler = m_client->GetDisplayHandler())
            handler->OnTitleChange(this, title.toStdString());
    });
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QtBrowser::closeRequested);
    viewOf(m_view)->attachPage(page);
    refreshScript();
    return page;
}

QtBrowser::~QtBrowser()
{
    QtEngine::instance().removeBrowser(this);
    delete m_view.data();
}

void QtBrowser::refreshScript()
{
    QWebEnginePage *current = page();
    if (!current)
        return;
    QStringList origins = m_origins.values();
    origins << allowListOrigins();
    // The page compares its own address with these prefixes, in the encoding it sees.
    QStringList folders;
    for (const QString &folder : m_folders)
        folders << QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    const QVariantMap config {{QStringLiteral("token"), m_token},
                              {QStringLiteral("origins"), origins},
                              {QStringLiteral("folders"), folders},
                              {QStringLiteral("browserId"), m_id},
                              {QStringLiteral("extraInfo"), cefvalue::toTagged(m_extraInfo)}};
    const QString configText = QString::fromUtf8(QJsonDocument::fromVariant(config).toJson(QJsonDocument::Compact));
    // One closure holds the channel client, the layer's glue and the render application, so
    // nothing but what the render application installs reaches the page.
    const QString source = QStringLiteral("(function(){\n\"use strict\";\nvar __cefConfig = ") + configText
                           + QStringLiteral(";\n") + resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
                           + QStringLiteral("\n") + resourceText(QStringLiteral(":/qor-cef/glue.js"))
                           + QStringLiteral("\nif (cef) {\n") + renderScript() + QStringLiteral("\n}\n})();");
    QWebEngineScriptCollection &scripts = current->scripts();
    for (const QWebEngineScript &old : scripts.findScripts(QString::fromLatin1(kScriptName)))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kScriptName));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}

bool QtBrowser::servesOrigin(const QString &origin) const
{
    return m_origins.contains(origin) || allowListOrigins().contains(origin);
}

bool QtBrowser::servesFile(const QString &path) const
{
    const QString cleaned = QDir::cleanPath(path);
    return std::any_of(m_folders.cbegin(), m_folders.cend(),
                       [&](const QString &folder) { return cleaned.startsWith(folder); });
}

bool QtBrowser::servesCurrentPage() const
{
    QWebEnginePage *current = page();
    if (!current)
        return false;
    const QUrl url = current->url();
    return url.isLocalFile() ? servesFile(url.toLocalFile()) : servesOrigin(originOf(url.toString()));
}

bool QtBrowser::servesRequestFrom(const QString &initiator) const
{
    // A file page's request names no folder: the page it came from is the browser's current one.
    const QString origin = originOf(initiator);
    return origin == QLatin1String("file://") ? servesCurrentPage() : servesOrigin(origin);
}

void QtBrowser::deliver(const QString &name, const QVariant &arguments)
{
    if (name == QLatin1String("__ready")) {
        if (!std::exchange(m_pageListens, true)) {
            for (const auto &held : std::exchange(m_held, {}))
                emit m_port->renderMessage(held.first, held.second);
        }
        return;
    }
    if (name == QLatin1String("__close")) {
        closeRequested();
        return;
    }
    if (name == QLatin1String("__autoresize")) {
        const CefRefPtr<CefListValue> list = cefvalue::listFromTagged(arguments);
        if (CefRefPtr<CefDisplayHandler> handler = m_client->GetDisplayHandler())
            handler->OnAutoResize(this, CefRect {0, 0, list->GetInt(0), list->GetInt(1)});
        return;
    }
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name.toStdString());
    const CefRefPtr<CefListValue> list = cefvalue::listFromTagged(arguments);
    for (size_t i = 0; i < list->GetSize(); ++i)
        message->GetArgumentList()->SetValue(i, list->GetValue(i));
    m_client->OnProcessMessageReceived(this, this, PID_RENDERER, message);
}

CefWindowHandle QtBrowser::GetWindowHandle()
{
    return m_windowless ? nullptr : m_view.data();
}

CefString QtBrowser::GetURL()
{
    QWebEnginePage *current = page();
    return current ? current->url().toString().toStdString() : CefString();
}

void QtBrowser::LoadURL(const CefString &url)
{
    if (m_state == State::Closed || !ensurePage())
        return;
    const QString text = QString::fromStdString(url);
    const QUrl address(text);
    if (address.isLocalFile() && address.host().isEmpty()) {
        const QString folder = folderOf(address.toLocalFile());
        if (!m_folders.contains(folder)) {
            m_folders.insert(folder);
            refreshScript();
        }
    } else {
        const QString origin = originOf(text);
        if (!m_origins.contains(origin)) {
            m_origins.insert(origin);
            refreshScript();
        }
    }
    if (m_loading)
        m_abortPending = true;
    // A local page the client unpacked reaches the client's own scheme (its synchronous calls)
    // as a served web page does; other pages keep the default.
    page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, QUrl(text).isLocalFile());
    page()->load(QUrl(text));
}

void QtBrowser::Reload()
{
    // Before its first load the browser has no page to reload.
    QWebEnginePage *current = page();
    if (!current)
        return;
    if (m_loading)
        m_abortPending = true;
    current->triggerAction(QWebEnginePage::Reload);
}

void QtBrowser::StopLoad()
{
    QWebEnginePage *current = page();
    if (!current)
        return;
    if (m_loading)
        m_abortPending = true;
    current->triggerAction(QWebEnginePage::Stop);
}

void QtBrowser::ExecuteJavaScript(const CefString &code, const CefString &, int)
{
    // Before the first load there is no document for the script.
    if (QWebEnginePage *current = page())
        current->runJavaScript(QString::fromStdString(code));
}

void QtBrowser::SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message)
{
    // Only a page the browser serves hears the messages: they carry scripts and results.
    if (target != PID_RENDERER || !message || !servesCurrentPage())
        return;
    const QString name = QString::fromStdString(message->GetName());
    const QVariant arguments = cefvalue::toTagged(message->GetArgumentList());
    // A page's load can end before its channel is up, and a script asked for then is never
    // answered: the first page's messages wait until it listens.
    if (!m_pageListens) {
        m_held.append({name, arguments});
        return;
    }
    emit m_port->renderMessage(name, arguments);
}

bool QtBrowser::TryCloseBrowser()
{
    switch (m_state) {
    case State::Open:
        if (m_view && !m_closeAsked) {
            m_closeAsked = true;
            // Runs the page's unload handlers; the page's answer is windowCloseRequested. A
            // browser that never loaded has none to run and answers on the next turn, as a page does.
            if (QWebEnginePage *current = page())
                current->triggerAction(QWebEnginePage::RequestClose);
            else
                QMetaObject::invokeMethod(this, &QtBrowser::closeRequested, Qt::QueuedConnection);
        }
        return false;
    case State::Closing:
        destroyBrowser();
        return true;
    case State::Closed:
        return true;
    }
    return true;
}

void QtBrowser::CloseBrowser(bool force_close)
{
    if (force_close)
        destroyBrowser();
    else
        TryCloseBrowser();
}

void QtBrowser::closeRequested()
{
    if (m_state != State::Open)
        return;
    m_state = State::Closing;
    CefRefPtr<CefLifeSpanHandler> handler = m_client->GetLifeSpanHandler();
    // True: the owner closes its window, and the next close request ends the browser.
    if (!handler || !handler->DoClose(this))
        destroyBrowser();
}

void QtBrowser::destroyBrowser()
{
    if (m_state == State::Closed)
        return;
    m_state = State::Closed;
    if (m_frameTimer)
        m_frameTimer->stop();
    QtEngine::instance().removeBrowser(this);
    if (CefRefPtr<CefLifeSpanHandler> handler = m_client->GetLifeSpanHandler())
        handler->OnBeforeClose(this);
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    // The browser's own reference goes on the next turn of the loop: the caller may still be
    // inside one of its handlers. The queued call holds no reference, so a loop that ends first
    // drops it without destroying anything during Qt's own clean-up.
    QMetaObject::invokeMethod(this, [this] { Release(); }, Qt::QueuedConnection);
}

void QtBrowser::SetFocus(bool focus)
{
    if (m_view && focus && !m_windowless)
        m_view->setFocus();
}

void QtBrowser::WasResized()
{
    if (!m_view || !m_windowless)
        return;
    CefRect rect;
    if (CefRefPtr<CefRenderHandler> handler = m_client->GetRenderHandler())
        handler->GetViewRect(this, rect);
    m_view->resize(qMax(1, rect.width), qMax(1, rect.height));
}

void QtBrowser::SetAutoResizeEnabled(bool enabled, const CefRect &, const CefRect &)
{
    // The setting belongs to a document: before the first load there is none.
    QWebEnginePage *current = page();
    if (!current)
        return;
    current->runJavaScript(QStringLiteral("window.__cefAutoResize && window.__cefAutoResize(%1);")
                                      .arg(enabled ? QStringLiteral("true") : QStringLiteral("false")));
}

void QtBrowser::paintFrame()
{
    if (!m_view || m_state != State::Open)
        return;
    CefRefPtr<CefRenderHandler> handler = m_client->GetRenderHandler();
    auto *surface = qobject_cast<QQuickWidget *>(m_view->focusProxy());
    if (!handler || !surface)
        return;
    const QImage grabbed = surface->grabFramebuffer();
    if (grabbed.isNull())
        return;
    // Drawn on this thread, not converted: Qt 5.15 converts a large image on its thread pool, and
    // a worker's QSemaphore::release() clears the top bit of the conversion's semaphore after the
    // conversion has returned. That word of this stack then belongs to the next call (the
    // handler's), whose stack guard fails ("stack smashing detected").
    QImage frame(grabbed.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(frame.rect(), grabbed, grabbed.rect());
    painter.end();
    handler->OnPaint(this, PET_VIEW, {CefRect {0, 0, frame.width(), frame.height()}}, frame.constBits(),
                     frame.width(), frame.height());
}

void QtBrowser::sendMouse(int type, const CefMouseEvent &event, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (!m_view)
        return;
    QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view.data();
    const QPointF pos(event.x, event.y);
    QMouseEvent mouse(static_cast<QEvent::Type>(type), pos, target->mapToGlobal(pos.toPoint()), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &mouse);
}

namespace {
Qt::MouseButtons buttonsOf(uint32_t modifiers)
{
    Qt::MouseButtons buttons;
    if (modifiers & EVENTFLAG_LEFT_MOUSE_BUTTON)
        buttons |= Qt::LeftButton;
    if (modifiers & EVENTFLAG_RIGHT_MOUSE_BUTTON)
        buttons |= Qt::RightButton;
    if (modifiers & EVENTFLAG_MIDDLE_MOUSE_BUTTON)
        buttons |= Qt::MiddleButton;
    return buttons;
}
} // namespace

void QtBrowser::SendMouseClickEvent(const CefMouseEvent &event, cef_mouse_button_type_t type, bool mouseUp, int)
{
    const Qt::MouseButton button = type == MBT_RIGHT ? Qt::RightButton : type == MBT_MIDDLE ? Qt::MiddleButton
                                                                                            : Qt::LeftButton;
    sendMouse(mouseUp ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress, event, button,
              mouseUp ? Qt::MouseButtons() : Qt::MouseButtons(button));
}

void QtBrowser::SendMouseMoveEvent(const CefMouseEvent &event, bool)
{
    sendMouse(QEvent::MouseMove, event, Qt::NoButton, buttonsOf(event.modifiers));
}

void QtBrowser::SendMouseWheelEvent(const CefMouseEvent &event, int deltaX, int deltaY)
{
    if (!m_view)
        return;
    QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view.data();
    const QPointF pos(event.x, event.y);
    QWheelEvent wheel(pos, target->mapToGlobal(pos.toPoint()), QPoint(), QPoint(deltaX, deltaY),
                      buttonsOf(event.modifiers), Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

void QtBrowser::PrintToPDF(const CefString &path, const CefPdfPrintSettings &settings,
                           CefRefPtr<CefPdfPrintCallback> callback)
{
    if (!ensurePage())
        return;
    const QSizeF millimetres(settings.page_width / 1000.0, settings.page_height / 1000.0);
    const QMarginsF margins = settings.margin_type == PDF_PRINT_MARGIN_NONE ? QMarginsF() : QMarginsF(10, 10, 10, 10);
    // The exact size asked for, not the nearest standard paper size.
    const QPageLayout layout(QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                             QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    QWebEnginePage *page = this->page();
    auto connection = std::make_shared<QMetaObject::Connection>();
    const QString filePath = QString::fromStdString(path);
    *connection = connect(page, &QWebEnginePage::pdfPrintingFinished, this,
                          [connection, filePath, callback](const QString &donePath, bool ok) {
                              if (donePath != filePath)
                                  return;
                              QObject::disconnect(*connection);
                              if (callback)
                                  callback->OnPdfPrintFinished(donePath.toStdString(), ok);
                          });
    page->printToPdf(filePath, layout);
}

} // namespace cefinternal
