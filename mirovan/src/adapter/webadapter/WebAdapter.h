#pragma once
// The native object that a page shown in a QtWebKit view sees under its name ("webAdapter"):
// bound to one view for the view's whole life, it is added to the page again each time the
// page's window object is cleared (only for a page of the origin the client loaded, or one the
// allow-list names), runs the client's scripts in the page and loads addresses into it. After a
// failed load it covers the view with a native failure page offering retry and close.
#include <QObject>
#include <QPointer>
#include <QWebView>
#include <QString>
#include <QVariant>


class WebAdapter : public QObject
{
    Q_OBJECT
public:
    // Throws std::invalid_argument for a null view. The creator owns the adapter.
    WebAdapter(QWebView *webView, const QString &name);
    ~WebAdapter() override;

    // Runs the script in the view's main frame; an invalid variant when the view is gone.
    QVariant evaluateJavaScript(const QString &script);
    // Loads a non-empty address into the view.
    void load(const QString &url);
    // What the load-failure page offers: close (default on) and retry (default off).
    void setShowCloseButton(bool show) { m_showClose = show; }
    void setShowRetryButton(bool show) { m_showRetry = show; }
    bool showsCloseButton() const { return m_showClose; }
    bool showsRetryButton() const { return m_showRetry; }
    QWebView *webView() const { return m_view; }
    // The cover shown over the view after a failed load; null until the first failure.
    QWidget *failurePage() const { return m_failurePage; }

signals:
    // The user asked the load-failure page for another try.
    void signal_retry();

private slots:
    void injectSelf();

private:
    void showFailurePage(bool show);

    QPointer<QWebView> m_view;
    QPointer<QWidget> m_failurePage;
    bool m_showClose = true;
    bool m_showRetry = false;
};
