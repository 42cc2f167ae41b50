#include "modules/cef-web-adapter/CefCloudboxWebAdapter.h"

#include "modules/cef-web-view/CefWebView.h"

#include <QDebug>

CefCloudboxWebAdapter::CefCloudboxWebAdapter(CefWebView *view)
    : QObject(view)
{
    qDebug() << "CefCloudboxWebAdapter::CefCloudboxWebAdapter";
}
