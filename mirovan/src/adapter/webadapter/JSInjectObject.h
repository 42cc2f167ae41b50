#pragma once
// The base of native page objects that a QtWebKit page sees under a name of their own, beside
// the page bridge "webAdapter": bound to one view at a time, the object enters each page of the
// view when the page's window object is rebuilt, only a page of the origin the view's bridge
// loaded or one the allow-list names. A derived class supplies the name.
#include "adapter/webadapter/webkit/WebKitView.h"

#include <QObject>
#include <QPointer>

class JSInjectObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~JSInjectObject() override;

    // Unbinds the previous view and binds this one (null: none). The page already shown does
    // not see the object; the next page of the view and every later one do.
    virtual void setWebView(WebKitView *view);
    virtual QString jsObjectName() const = 0;
    WebKitView *webView() const { return m_view; }

    // The view property through which a view's bridge names the address it loaded.
    static const char *loadedUrlProperty();

private slots:
    virtual void injectJavaScriptWindowObject();

private:
    QPointer<WebKitView> m_view;
};
