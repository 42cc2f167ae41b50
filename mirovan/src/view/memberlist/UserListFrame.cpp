/*
 * Fills the frame with one web view and gives each load of the page a native object of its own.
 * buildContent has to run first, since loadPage and clearPage return at once without a view. The
 * address is kept as a property on the view, set by loadPage and removed by clearPage.
 */
#include "view/memberlist/UserListFrame.h"

#include "ClientContext.h"
#include "adapter/webadapter/JSInjectObject.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "plugins/QMTPluginContext.h"
#include "utils/uisettings/UISettings.h"
#include "view/memberlist/UserListAdapter.h"

#include <QDebug>
#include <QUrl>
#include <QVBoxLayout>

UserListFrame::UserListFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("userlistFrame"));
    setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("userlistFrame")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Defined here because the unique_ptr needs the complete UserListAdapter to delete it; the header
// only declares that class.
UserListFrame::~UserListFrame() = default;

void UserListFrame::buildContent()
{
    if (m_webView)
        return;
    m_webView = new WebKitView(this);
    WebKitSettings *settings = m_webView->settings();
    settings->setAttribute(WebKitSettings::JavascriptEnabled, true);
    settings->setAttribute(WebKitSettings::PluginsEnabled, true);
    m_webView->setObjectName(QStringLiteral("imContent"));
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_webView->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
}

void UserListFrame::loadPage()
{
    if (!m_webView)
        return;
    ClientContext *context = ClientContext::instance();
    const QUrl address(context->getConfigValue(QStringLiteral("userListPageUrl")), QUrl::TolerantMode);
    // The lesson logic exists on a teacher's client only; elsewhere the page reads empty lists.
    auto *lesson = qobject_cast<QMTPluginContext *>(context->getPluginContext());
    // The previous adapter is destroyed by this assignment, and Qt drops its signal connections
    // with it.
    m_adapter = std::make_unique<UserListAdapter>(lesson ? lesson->teacherLogic() : nullptr);
    m_adapter->setWebView(m_webView);
    // Set before the load starts, so the origin check for the native object already has the new
    // address when the page comes in.
    m_webView->setProperty(JSInjectObject::loadedUrlProperty(), address);
    qDebug().noquote() << "UserListFrame::loadPage" << address.toString(QUrl::RemoveQuery);
    m_webView->load(address);
}

void UserListFrame::clearPage()
{
    if (!m_webView)
        return;
    // An invalid QVariant removes the dynamic property, so no earlier address stays on record for
    // the blank page.
    m_webView->setProperty(JSInjectObject::loadedUrlProperty(), QVariant());
    m_webView->load(QUrl(QStringLiteral("about:blank")));
    m_adapter.reset();
}
