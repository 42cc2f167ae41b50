#pragma once
// One browser over QtWebEngine: a page in a view (a child widget, or a hidden top-level window
// grabbed into frames for windowless browsers), the page's bridge port, and the browser, host
// and main frame objects its client sees.
#include "cef/CefClient.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

class QTimer;
class QWebEnginePage;
class QWebEngineView;
class QWebChannel;

namespace cefinternal {

class QtBrowser;

// The page's end of the process messages: the render side calls browserMessage, native code's
// messages go out through renderMessage. Messages count only from a page whose origin this
// browser serves and that knows the browser's token.
class BridgePort : public QObject
{
    Q_OBJECT
public:
    explicit BridgePort(QtBrowser *browser);

public slots:
    void browserMessage(const QString &token, const QString &name, const QVariant &arguments);

signals:
    void renderMessage(const QString &name, const QVariant &arguments);

private:
    QtBrowser *m_browser;
};

class QtBrowser : public QObject, public CefBrowser, public CefBrowserHost, public CefFrame
{
    Q_OBJECT
public:
    QtBrowser(const CefWindowInfo &info, CefRefPtr<CefClient> client, const CefBrowserSettings &settings,
              CefRefPtr<CefDictionaryValue> extraInfo);
    ~QtBrowser() override;

    // CefBrowser
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    int GetIdentifier() override { return m_id; }
    CefRefPtr<CefFrame> GetMainFrame() override { return this; }
    bool IsLoading() override { return m_loading; }
    void Reload() override;
    void StopLoad() override;
    bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == static_cast<CefBrowser *>(this); }
    // CefBrowserHost
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    CefRefPtr<CefClient> GetClient() override { return m_client; }
    CefWindowHandle GetWindowHandle() override;
    bool TryCloseBrowser() override;
    void CloseBrowser(bool force_close) override;
    void SetFocus(bool focus) override;
    void WasResized() override;
    void SetAutoResizeEnabled(bool enabled, const CefRect &min_size, const CefRect &max_size) override;
    void SendMouseClickEvent(const CefMouseEvent &event, cef_mouse_button_type_t type, bool mouseUp,
                             int clickCount) override;
    void SendMouseMoveEvent(const CefMouseEvent &event, bool mouseLeave) override;
    void SendMouseWheelEvent(const CefMouseEvent &event, int deltaX, int deltaY) override;
    void PrintToPDF(const CefString &path, const CefPdfPrintSettings &settings,
                    CefRefPtr<CefPdfPrintCallback> callback) override;
    // CefFrame
    bool IsMain() override { return true; }
    CefString GetURL() override;
    void LoadURL(const CefString &url) override;
    void ExecuteJavaScript(const CefString &code, const CefString &script_url, int start_line) override;
    void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) override;

    QString token() const { return m_token; }
    // Whether the bridge serves a page of that origin in this browser. Local files have no
    // origin of their own: a file is served inside the folder of a file the client loaded.
    bool servesOrigin(const QString &origin) const;
    bool servesFile(const QString &path) const;
    bool servesCurrentPage() const;
    // A request of the client's scheme comes from a served page.
    bool servesRequestFrom(const QString &initiator) const;
    void deliver(const QString &name, const QVariant &arguments);
    void closeRequested();
    // Hands the new document's script its current origins (the client loaded more pages).
    void refreshScript();

private:
    // The page, made at the first load (a view that never loads keeps no renderer); null before.
    QWebEnginePage *page() const;
    QWebEnginePage *ensurePage();
    void destroyBrowser();
    void paintFrame();
    void sendMouse(int type, const CefMouseEvent &event, Qt::MouseButton button, Qt::MouseButtons buttons);

    const int m_id;
    const QString m_token;
    CefRefPtr<CefClient> m_client;
    CefRefPtr<CefDictionaryValue> m_extraInfo;
    const bool m_windowless;
    const bool m_transparent;
    QPointer<QWebEngineView> m_view;
    QWebChannel *m_channel = nullptr;
    BridgePort *m_port = nullptr;
    QTimer *m_frameTimer = nullptr;
    QSet<QString> m_origins;
    QSet<QString> m_folders; // cleaned absolute paths ending in "/"
    bool m_loading = false;
    // Messages for the page before its channel connected renderMessage (a signal then reaches
    // nobody); sent once the first served page says "__ready".
    bool m_pageListens = false;
    QVector<QPair<QString, QVariant>> m_held;
    bool m_abortPending = false;
    enum class State { Open, Closing, Closed } m_state = State::Open;
    bool m_closeAsked = false;
    IMPLEMENT_REFCOUNTING(QtBrowser);
};

} // namespace cefinternal
