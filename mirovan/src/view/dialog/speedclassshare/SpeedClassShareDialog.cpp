#include "view/dialog/speedclassshare/SpeedClassShareDialog.h"

#include "modules/cef-web-adapter/CefClientWebAdapter.h"

SpeedClassShareDialog::SpeedClassShareDialog(QWidget *parent)
    : CefWebUIDialog(parent, false, false, true)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void SpeedClassShareDialog::initViewResetWebadapter()
{
    m_webAdapter = new CefClientWebAdapter(m_webView);
}
