#include "modules/cef-web-view/CefWebView.h"

#include <QDebug>

namespace {
bool g_initialized = false;
}

void CefWebView::initialize()
{
    qDebug() << "CefWebView::initialize";
    g_initialized = true;
}

void CefWebView::uninitialize()
{
    qDebug() << "CefWebView::uninitialize";
    g_initialized = false;
}

bool CefWebView::isInitialized()
{
    return g_initialized;
}

CefWebView::CefWebView(QWidget *parent)
    : QWidget(parent)
{
}

void CefWebView::setup(QObject *adapter)
{
    qDebug() << "CefWebView::setup";
    adapter_ = adapter ? adapter : new QObject(this);
    if (!adapter_->parent())
        adapter_->setParent(this);
}

void CefWebView::load(const QString &url)
{
    loads_ << url;
}
