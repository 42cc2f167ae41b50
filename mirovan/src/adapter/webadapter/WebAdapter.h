#pragma once
// The native object that a page shown in a QtWebKit view sees as "webAdapter": bound to one view
// for the view's whole life, it runs the client's scripts in the page.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QWebView;

class WebAdapter : public QObject
{
    Q_OBJECT
public:
    // Throws std::invalid_argument for a null view. The creator owns the adapter.
    WebAdapter(QWebView *webView, const QString &name);
    ~WebAdapter() override;

    // Runs the script in the view's main frame; an invalid variant when the view is gone.
    QVariant evaluateJavaScript(const QString &script);

private:
    QPointer<QWebView> m_view;
};
