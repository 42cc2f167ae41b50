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
