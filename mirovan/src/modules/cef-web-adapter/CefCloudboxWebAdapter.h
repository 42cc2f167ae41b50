#pragma once
// The cloud-disk page's native bridge: the page asks to hide the panel, announces an upload's
// file choice and asks to be loaded again; it reads whether the panel is expanded.
#include <QObject>

class CefWebView;

class CefCloudboxWebAdapter : public QObject
{
    Q_OBJECT
public:
    explicit CefCloudboxWebAdapter(CefWebView *view);

    void expandCloudbox(bool expanded) { expanded_ = expanded; }
    bool isExpanded() const { return expanded_; }

signals:
    void signal_cloudboxShouldHide();
    void signal_beforeUploadFileSelecting();
    void signal_retry();

private:
    bool expanded_ = false;
};
