#include "modules/cef-web-adapter/CefClientWebAdapter.h"

CefClientWebAdapter::CefClientWebAdapter(QObject *view)
    : QObject(view)
{
}
