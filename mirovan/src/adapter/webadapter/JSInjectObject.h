#pragma once
// The base of native page objects bound to one view at a time: the object is added to the
// view's page under pageName() each time the page's window object is cleared.
#include <QObject>
#include <QPointer>
#include <QWebView>


class JSInjectObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Unbinds the previous view and binds this one (null: none).
    virtual void setWebView(QWebView *view);
    virtual QString pageName() const = 0;
    QWebView *webView() const { return m_view; }

private slots:
    void injectSelf();

private:
    QPointer<QWebView> m_view;
};
