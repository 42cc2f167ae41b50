#pragma once
// The browser widget of the client: one embedded browser in a child window, set up with a
// native API adapter whose tagged slots the page may call, with scripts run in the page with or
// without a result, clicks into the page and prints of the page to an image.
#include "cef/CefClient.h"
#include "modules/cef-web-view/CefApiAdapter.h"
#include "modules/cef-web-view/JsBridge.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class CefWebView : public QWidget
{
    Q_OBJECT
public:
    using PdfCallback = std::function<void(const QImage &image, bool ok, QPointer<QObject> context)>;

    explicit CefWebView(QWidget *parent = nullptr);
    ~CefWebView() override;

    // The runtime's entry points, called by main.
    static void initialize();
    static void uninitialize();

    // Takes shared ownership of the adapter (a default one when null); methods the adapter
    // registers afterwards do not reach the page.
    virtual void setup(CefApiAdapter *adapter);
    virtual void load(const QString &url);
    virtual void executeJavaScript(const QString &script);
    // Waits at most 200 ms for the page's value (invalid without one); events run meanwhile.
    virtual QVariant eval(const QString &js);
    virtual unsigned evalAsync(const QString &js);
    virtual void stop();
    virtual QString url();
    virtual void reload();
    virtual void setAutoResize(bool enabled, const QSize &minimum, const QSize &maximum);
    virtual void printToPDF(const QString &path, int width, int height, PdfCallback callback,
                            QPointer<QObject> context);
    virtual void clickPos(int x, int y);
    virtual void createBrowser();
    virtual void setBrowser(CefRefPtr<CefBrowser> browser);

    void injectTitleBar();
    CefApiAdapter *apiAdapter() const { return m_adapter.get(); }
    std::shared_ptr<JsBridgeBrowserSide> jsBridge() const { return m_bridge; }
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }
    void setShowTitleBar(bool show) { m_showTitleBar = show; }
    CefRefPtr<CefBrowser> browser() const { return m_browser; }

signals:
    void loadStarted();
    void loadProgress(int progress);
    void loadFinished(bool result);
    void urlChanged(QString url);
    void titleChanged(QString title);
    void sizeChanged(QSize size);
    void closeWindow();
    void pdfPrintFinished();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    CefRefPtr<CefDictionaryValue> injectInfo();

    CefRefPtr<CefBrowser> m_browser;
    std::shared_ptr<CefApiAdapter> m_adapter;
    // Guarded: a closed browser deletes its window, and the view may still be moved or resized.
    QPointer<QWidget> m_browserWindow;
    bool m_closing = false;
    std::shared_ptr<JsBridgeBrowserSide> m_bridge;
    bool m_showTitleBar = false;
};

// Tells the view and the caller that a page print ended; renders page 1 into an image.
class PdfPrintCallback : public CefPdfPrintCallback
{
public:
    PdfPrintCallback(CefWebView *view, CefWebView::PdfCallback callback, QPointer<QObject> context);
    void OnPdfPrintFinished(const CefString &path, bool ok) override;

private:
    QPointer<CefWebView> m_view;
    QPointer<QObject> m_context;
    CefWebView::PdfCallback m_callback;
    IMPLEMENT_REFCOUNTING(PdfPrintCallback);
};
