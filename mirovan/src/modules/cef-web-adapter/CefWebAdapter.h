#pragma once
// The base bridge between a browser view and the native side: the page's load outcome, its
// retry, close and resize requests, and the load of an address. Until the bridge layer is in
// place the page's side is raised by its owner (tests) through the signals.
#include <QObject>
#include <QString>

class CefWebView;

class CefWebAdapter : public QObject
{
    Q_OBJECT
public:
    // The adapter is a child of the view it serves; the name is the page's object name for it.
    CefWebAdapter(QObject *view, const QString &name);

    QObject *view() const { return parent(); }
    void setShowCloseButton(bool show) { showCloseButton_ = show; }
    void setShowRetryButton(bool show) { showRetryButton_ = show; }
    void setLoadTimeoutSeconds(int seconds) { loadTimeoutSeconds_ = seconds; }
    bool showsCloseButton() const { return showCloseButton_; }
    bool showsRetryButton() const { return showRetryButton_; }
    int loadTimeoutSeconds() const { return loadTimeoutSeconds_; }

    void load(const QString &url);
    void reload();

signals:
    void signal_loadFailed();
    void signal_loadFinished();
    void signal_retry();
    void signal_closeWindow();
    void signal_resizeWindow(int width, int height);

protected:
    CefWebView *webView() const;

private:
    bool showCloseButton_ = true;
    bool showRetryButton_ = false;
    int loadTimeoutSeconds_ = 0;
};
