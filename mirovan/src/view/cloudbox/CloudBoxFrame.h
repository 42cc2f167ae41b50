#pragma once
// The cloud-disk page inside the classroom: an embedded browser view with the page's bridge.
// The float explore frame opens it, expands and collapses it and blanks it; when the page asks
// for a retry the frame moves "cloudboxUrl" to its other line and loads the page from there.
#include <QFrame>
#include <QString>

class CefCloudboxWebAdapter;
class CefWebView;

class CloudBoxFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CloudBoxFrame(QWidget *parent = nullptr);

    void openUrl(const QString &url);
    void loadBlank();
    void expandCloudbox(bool expanded);

    CefWebView *webView() const { return webView_; }
    QString pageUrl() const { return pageUrl_; }

signals:
    void signal_cloudboxShouldHide();
    void signal_beforeUploadFileSelecting();

protected slots:
    void loadFinished(bool result);
    void reload();

private:
    void setupView();

    QString pageUrl_;
    CefWebView *webView_ = nullptr;         // child
    CefCloudboxWebAdapter *bridge_ = nullptr; // owned by the view
};
