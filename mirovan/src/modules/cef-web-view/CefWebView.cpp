/*
 * Hosts a browser window inside a Qt widget and connects its page to a native adapter through a
 * bridge. setup() must come first: it starts the shared browser if needed, builds the bridge and
 * creates this view's browser. The page operations check m_browser and do nothing, or report an
 * empty or failed result, while there is none. Scripts run directly in the main frame, or go
 * through the bridge when an answer is wanted. Printing goes through a PDF file that a callback
 * object turns into an image.
 */
#include "modules/cef-web-view/CefWebView.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "modules/cef-web-view/BrowserHandler.h"
#include "modules/cef-web-view/CefManager.h"
#include "modules/mupdf/MuPdfRender.h"

#include <QCloseEvent>
#include <QDebug>
#include <QImage>
#include <QFile>

void CefWebView::initialize()
{
    qDebug() << "CefWebView::initialize";
    CefManager::instance()->Initialize();
}

// Without an earlier start this only logs, since Shutdown returns early when the manager was never
// initialized.
void CefWebView::uninitialize()
{
    qDebug() << "CefWebView::uninitialize";
    CefManager::instance()->Shutdown();
}

CefWebView::CefWebView(QWidget *parent)
    : QWidget(parent)
{
    qDebug() << "CefWebView::CefWebView";
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QStringLiteral("CefWebView"));
    // Becoming a native window must not force every parent widget to become native too.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

CefWebView::~CefWebView()
{
    m_browser = nullptr;
    // The bridge was built from the adapter's method map, whose closures point at the adapter, so
    // the view lets go of the bridge first.
    m_bridge.reset();
    m_adapter.reset();
}

// Takes ownership of the adapter; null gives a plain one with no methods. Slots should be
// registered before this call, because the data injected into the page is collected here, during
// createBrowser.
void CefWebView::setup(CefApiAdapter *adapter)
{
    qDebug() << "CefWebView::setup";
    // Started by the first view, not by main: the browser's start would hold up the start
    // page's first paint.
    if (!CefManager::instance()->isInitialized())
        CefManager::instance()->Initialize();
    // Runs for each view, not just the first: the allowed origins are read again, while a pump
    // that is already running is left as it is.
    CefManager::instance()->Start();
    m_adapter.reset(adapter ? adapter : new CefApiAdapter());
    m_bridge = std::make_shared<JsBridgeBrowserSide>(m_adapter->methods());
    // This pointer shares m_adapter's reference count and merely points at the Callback base. A
    // separate shared_ptr made from the raw pointer would delete the adapter twice.
    m_bridge->SetCallback(std::shared_ptr<JsBridge::Callback>(m_adapter, static_cast<JsBridge::Callback *>(m_adapter.get())));
    createBrowser();
}

CefRefPtr<CefDictionaryValue> CefWebView::injectInfo()
{
    CefRefPtr<CefDictionaryValue> extra = CefDictionaryValue::Create();
    if (m_bridge)
        m_bridge->GetInjectInfo(extra);
    return extra;
}

void CefWebView::createBrowser()
{
    qDebug() << "CefWebView::createBrowser";
    CefRefPtr<BrowserHandler> handler = new BrowserHandler(this);
    CefWindowInfo info;
    // The engine's window handles are widgets: the browser's window is a child widget of this one,
    // so the view is not made native first.
    info.SetAsChild(this, CefRect {0, 0, width(), height()});
    CefBrowserSettings settings;
    settings.background_color = 0;
    // The call is synchronous, so load() can be used as soon as setup() returns, provided a
    // browser was created.
    setBrowser(CefBrowserHost::CreateBrowserSync(info, handler.get(), CefString(), settings, injectInfo(), nullptr));
}

void CefWebView::setBrowser(CefRefPtr<CefBrowser> browser)
{
    if (browser == m_browser)
        return;
    m_browser = browser;
    m_browserWindow = browser ? browser->GetHost()->GetWindowHandle() : nullptr;
    // Fitted at once, because later size changes reach the browser window only through event().
    if (m_browserWindow)
        m_browserWindow->setGeometry(0, 0, width(), height());
}

void CefWebView::load(const QString &url)
{
    // Logged without the query, which may carry the user's token.
    qDebug().noquote() << "CefWebView::load" << loggedMessage(url.section(QLatin1Char('?'), 0, 0));
    // An address given before the browser exists is dropped, not kept for later.
    if (m_browser)
        m_browser->GetMainFrame()->LoadURL(url.toStdString());
    else
        qDebug().noquote() << "loadUrl failed." << loggedMessage(url.section(QLatin1Char('?'), 0, 0));
}

void CefWebView::executeJavaScript(const QString &script)
{
    if (m_browser && !script.isEmpty())
        m_browser->GetMainFrame()->ExecuteJavaScript(script.toStdString(), CefString(), 0);
}

// Blocks until the bridge call returns. An invalid QVariant comes back for an empty script, a
// missing browser or bridge, or when the bridge leaves the result unset.
QVariant CefWebView::eval(const QString &js)
{
    if (js.isEmpty()) {
        qDebug() << "CefWebView::eval js is empty";
        return QVariant();
    }
    if (!m_browser || !m_bridge) {
        qDebug().noquote() << "CefWebView::eval" << loggedMessage(js) << "browser_ == nullptr";
        return QVariant();
    }
    QVariant result;
    // The bridge may go while the page is asked: keep it for the wait.
    std::shared_ptr<JsBridgeBrowserSide> bridge = m_bridge;
    bridge->CallJsRequestSync(m_browser->GetMainFrame(), js.toStdString(), &result);
    // Only locals are used after the wait, as the view's members may have changed meanwhile.
    return result;
}

// Does not wait for the page: the return value is the bridge's request number, or 0 when nothing
// was sent.
unsigned CefWebView::evalAsync(const QString &js)
{
    if (js.isEmpty()) {
        qDebug() << "CefWebView::evalAsync js is empty";
        return 0;
    }
    if (!m_browser || !m_bridge) {
        qDebug().noquote() << "CefWebView::evalAsync" << loggedMessage(js) << "browser_ == nullptr";
        return 0;
    }
    return m_bridge->CallJsRequest(m_browser->GetMainFrame(), js.toStdString());
}

void CefWebView::stop()
{
    if (m_browser)
        m_browser->StopLoad();
}

QString CefWebView::url()
{
    return m_browser ? QString::fromStdString(m_browser->GetMainFrame()->GetURL()) : QString();
}

void CefWebView::reload()
{
    if (m_browser)
        m_browser->Reload();
}

void CefWebView::setAutoResize(bool enabled, const QSize &minimum, const QSize &maximum)
{
    if (m_browser)
        m_browser->GetHost()->SetAutoResizeEnabled(enabled, CefRect {0, 0, minimum.width(), minimum.height()},
                                                   CefRect {0, 0, maximum.width(), maximum.height()});
}

// The file at path is only an intermediate: PdfPrintCallback renders it to an image, deletes it
// and hands the image to the callback. The callback is skipped if context is null or has been
// destroyed by then, so a caller that needs an answer must keep its context alive.
void CefWebView::printToPDF(const QString &path, int width, int height, PdfCallback callback,
                            QPointer<QObject> context)
{
    qDebug().noquote() << "CefWebView::printToPDF" << path;
    // Answered as failed rather than never: a blackboard save of all pages waits on every
    // page's print before it writes its file.
    if (!m_browser) {
        qWarning() << "CefWebView::printToPDF: no browser";
        // Here the callback runs before printToPDF returns, unlike a normal print, so the caller's
        // state must be ready before the call.
        if (context && callback)
            callback(QImage(), false, context);
        return;
    }
    const int dpi = 96;
    // Pixels become microns by way of inches, 25400 microns each: 960 pixels are 10 inches, or
    // 254000. The cast to double keeps the fraction; 800 pixels give 211666, where integer
    // division would give 203200.
    const int micronWidth = static_cast<int>(static_cast<double>(width) / dpi * 25400);
    const int micronHeight = static_cast<int>(static_cast<double>(height) / dpi * 25400);
    qDebug() << "CefWebView::printToPDF dpiX:" << dpi << "dpiY:" << dpi << "width:" << width << "height:" << height
             << "micron_width:" << micronWidth << "micron_height:" << micronHeight;
    CefPdfPrintSettings settings;
    settings.page_width = micronWidth;
    settings.page_height = micronHeight;
    settings.margin_type = PDF_PRINT_MARGIN_NONE;
    settings.header_footer_enabled = false;
    settings.backgrounds_enabled = true;
    m_browser->GetHost()->PrintToPDF(path.toStdString(), settings, new PdfPrintCallback(this, callback, context));
}

void CefWebView::clickPos(int x, int y)
{
    if (!m_browser)
        return;
    qDebug() << "CefWebView::clickPos x =" << x << "   y=" << y;
    CefMouseEvent event;
    event.x = x;
    event.y = y;
    event.modifiers = EVENTFLAG_LEFT_MOUSE_BUTTON;
    // The third argument tells release from press: false sends the button down, true sends it up.
    // The page needs both, in this order, to see a click.
    m_browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, false, 1);
    m_browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, true, 1);
}

bool CefWebView::event(QEvent *e)
{
    if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && m_browserWindow) {
        // The position is relative to this view, so it stays 0,0 even after a move. No layout
        // manages the browser window; without this call it would keep its old size.
        m_browserWindow->setGeometry(0, 0, width(), height());
        qInfo().noquote() << QStringLiteral("resize-hint:CefWebView::event:resize:setGeometry:w:%1,h:%2")
                                 .arg(width())
                                 .arg(height());
    }
    return QWidget::event(e);
}

// Closing takes two rounds. The first event is ignored and only asks the browser to close, so the
// widget stays while the page shuts down. Once m_closing is set, a further close event keeps its
// default accepted state and closes the widget. With no browser the first event already does so.
void CefWebView::closeEvent(QCloseEvent *e)
{
    qDebug() << "CefWebView::closeEvent" << m_closing;
    if (!m_browser)
        return;
    if (!m_closing) {
        e->ignore();
        m_closing = true;
    }
    m_browser->GetHost()->TryCloseBrowser();
}

void CefWebView::injectTitleBar()
{
    if (!m_showTitleBar || !m_browser)
        return;
    qDebug() << "CefWebView::injectTitleBar";
    ClientContext *context = ClientContext::instance();
    const QString normal = context->getFileBase64(QStringLiteral(":/icon/images/icon_close_timer.png"));
    const QString hover = context->getFileBase64(QStringLiteral(":/icon/images/icon_close_press_black.png"));
    // Yields a backslash and a quote. Inside the script's double-quoted innerHTML string that pair
    // becomes a plain quote, which can enclose handlers that themselves contain single-quoted
    // strings.
    const QString q = QStringLiteral("\\\"");
    // The id check makes repeated injection into one document add a single bar. Its button calls
    // window.close(), so closing starts from the page. The script appends to document.body, so it
    // must run once the body exists.
    const QString script =
        QStringLiteral("if (!document.getElementById('nimbara-title-bar')) {") + QStringLiteral("var div = document.createElement('div');")
        + QStringLiteral("div.innerHTML = \"")
        + QStringLiteral("<div id='nimbara-title-bar' style='float:right;height: 28px;width: 100%;top:0px;position:absolute;'>")
        + QStringLiteral("<div onclick='window.close();' style='top:5px;right:8px;position:absolute;margin:5px;'")
        + QStringLiteral(" onmouseover=") + q
        + QStringLiteral("document.getElementById('title-bar-close-normal').style.display='none';document.getElementById('title-bar-close-hover').style.display='block';")
        + q + QStringLiteral(" onmouseout=") + q
        + QStringLiteral("document.getElementById('title-bar-close-normal').style.display='block';document.getElementById('title-bar-close-hover').style.display='none';")
        + q + QStringLiteral(">")
        + QStringLiteral("<img id='title-bar-close-normal' style='display:block' src='data:image/png;base64,") + normal
        + QStringLiteral("'/>")
        + QStringLiteral("<img id='title-bar-close-hover' style='display:none;' src='data:image/png;base64,") + hover
        + QStringLiteral("'/>") + QStringLiteral("</div>") + QStringLiteral("</div>\";")
        + QStringLiteral("document.body.appendChild(div);") + QStringLiteral("}");
    m_browser->GetMainFrame()->ExecuteJavaScript(script.toStdString(), CefString(), 0);
}

PdfPrintCallback::PdfPrintCallback(CefWebView *view, CefWebView::PdfCallback callback, QPointer<QObject> context)
    : m_view(view), m_context(context), m_callback(std::move(callback))
{
}

void PdfPrintCallback::OnPdfPrintFinished(const CefString &path, bool ok)
{
    const QString pdfPath = QString::fromStdString(path);
    qDebug().noquote() << "PdfPrintCallback::OnPdfPrintFinished" << pdfPath << ok;
    if (m_view)
        emit m_view->pdfPrintFinished();
    QImage image;
    if (ok) {
        // The image goes beside the PDF under a fixed name: /tmp/a/x.pdf gives /tmp/a/pdf.png. A
        // file of that name already in the folder is overwritten and then removed.
        const QString imagePath = pdfPath.left(pdfPath.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/pdf.png");
        pdfRenderToJPG(pdfPath.toUtf8().constData(), imagePath.toLocal8Bit().constData(), 1, 100, 0);
        // A failed load leaves the image null while ok stays true, since ok speaks only of the
        // print. Receivers should check the image as well.
        image.load(imagePath);
        QFile::remove(imagePath);
    }
    // Removed after a failed print too, so no partial file stays behind.
    QFile::remove(pdfPath);
    if (m_context && m_callback)
        m_callback(image, ok, m_context);
}
