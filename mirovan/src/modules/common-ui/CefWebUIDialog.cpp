/*
 * Shows a dialog whose whole area is one child widget with a web adapter attached. openUrl
 * prepares the adapter, stores the URL and then shows the dialog, modally or not.
 */
#include "modules/common-ui/CefWebUIDialog.h"

#include "modules/cef-web-adapter/CefClientWebAdapter.h"

#include <QDebug>
#include <QVBoxLayout>

CefWebUIDialog::CefWebUIDialog(QWidget *parent, bool modal, bool offscreen, bool viewFlag)
    : QDialog(parent)
    , m_modal(modal)
    , m_offscreen(offscreen)
    , m_viewFlag(viewFlag)
{
    m_webView = new QWidget(this);
    m_webView->setObjectName(QStringLiteral("cefWebView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
}

void CefWebUIDialog::initViewResetWebadapter()
{
    qDebug() << "CefWebUIDialog::initViewResetWebadapter";
}

void CefWebUIDialog::prepareView()
{
    // Runs before the check below, so an adapter set by a subclass is kept; a repeated openUrl
    // reuses the existing one.
    initViewResetWebadapter();
    if (!m_webAdapter)
        m_webAdapter = new CefClientWebAdapter(m_webView);
}

void CefWebUIDialog::openUrl(const QString &url, const QString &title)
{
    qDebug().noquote() << QStringLiteral("CefWebUIDialog::openUrl:") << url << "offscreen" << m_offscreen
                       << "flag" << m_viewFlag;
    prepareView();
    m_url = url;
    if (!title.isEmpty())
        setWindowTitle(title);
    // The dialog must be created with new. exec() deletes it before returning, so no member may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_modal)
        exec();
    else
        show();
}
