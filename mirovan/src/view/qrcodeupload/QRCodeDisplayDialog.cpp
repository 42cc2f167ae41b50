/*
 * Shows the upload page for one provider and closes when that provider's upload is reported.
 * loadPage() drives everything: it stores provider and address, has the frame built, and then
 * loads through the adapter. The web view and adapter come into being in initContent(), so both
 * values must be set before initFrame(). Afterwards control returns through signals: the page's
 * retry, close and centring requests from the adapter, and upload reports from the notification
 * centre.
 */
#include "view/qrcodeupload/QRCodeDisplayDialog.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/qrcodeupload/QRCodeWebadapter.h"

#include <QDebug>
#include <QVBoxLayout>

namespace {
// Gives null when the views centre, the board or its content is missing; the centring slot checks
// for that before it uses the area.
QWidget *boardContent()
{
    MainViewsCenter *center = MainViewsCenter::instance();
    ClassBoard *board = center ? center->classBoard() : nullptr;
    return board ? board->contentWidget() : nullptr;
}
} // namespace

QRCodeDisplayDialog::QRCodeDisplayDialog(QWidget *parent)
    : BaseDragFrame(parent)
{
}

QRCodeDisplayDialog::~QRCodeDisplayDialog()
{
    qDebug() << "life-cycle:QRCodeDisplayDialog::~QRCodeDisplayDialog";
}

void QRCodeDisplayDialog::loadPage(QString provider)
{
    ClientContext *context = ClientContext::instance();
    m_url = context->getConfigValue(QStringLiteral("picQRCodeUrl"));
    // Leaves before any frame is built, so the dialog stays hidden and m_adapter stays null.
    if (m_url.isEmpty() || !context->getCurrentUser() || !context->getCurrentClass())
        return;
    // Must precede initFrame(), because the adapter copies the provider when it is created.
    m_provider = provider;
    // The comparison is exact: "en" gives ?lang=en, while "EN" or "ch" gives ?lang=zh.
    m_url += QStringLiteral("?lang=%1").arg(context->getLanguage() == QLatin1String("en") ? QStringLiteral("en")
                                                                                           : QStringLiteral("zh"));
    qDebug().noquote() << "QRCodeDisplayDialog::loadPage:" << m_url << ",provider:" << provider;
    // Queued, so the dialog closes from the event loop and not in the middle of the sender's emit.
    connect(NotificationCenter::instance(), &NotificationCenter::signal_scanUploadSuccess, this,
            &QRCodeDisplayDialog::slot_onUploadSuccess, Qt::QueuedConnection);
    anchorWidget_ = boardContent();
    showCloseButton_ = true;
    frameWidth_ = 230;
    frameHeight_ = 298;
    initFrame();
    setCloseButtonVisible(true);
    m_adapter->load(m_url);
    showFrame();
}

void QRCodeDisplayDialog::initContent(QWidget *content)
{
    if (!content)
        return;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    m_webView = new WebKitView(this);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_webView);
    initViewResetWebadapter();
}

void QRCodeDisplayDialog::initViewResetWebadapter()
{
    qDebug() << "QRCodeDisplayDialog::initViewResetWebadapter";
    auto adapter = std::make_shared<QRCodeWebadapter>(m_webView, QStringLiteral("webAdapter"));
    adapter->setProvider(m_provider);
    m_adapter = adapter;
    m_adapter->setActive(false);
    m_adapter->setBusy(true);
    m_adapter->setLoadTimeout(5);
    connect(m_adapter.get(), &WebAdapter::signal_retry, this, &QRCodeDisplayDialog::reload);
    // The page's own close and centring requests are obeyed as well, as the other tool pages' are.
    connect(m_adapter.get(), &WebAdapter::signal_closeWindow, this, &QRCodeDisplayDialog::slot_onWindowCloseRequested);
    connect(m_adapter.get(), &WebAdapter::signal_onRequestCenterWindow, this,
            &QRCodeDisplayDialog::slot_onRequestCenterWindow);
}

void QRCodeDisplayDialog::slot_onUploadSuccess(QString provider)
{
    qDebug().noquote() << "QRCodeDisplayDialog::slot_onUploadSuccess:" << loggedMessage(provider);
    // Every open dialog hears every report; one for "im" must not close a dialog opened for
    // "dablo".
    if (provider == m_provider)
        close();
}

void QRCodeDisplayDialog::reload()
{
    // There is no adapter until loadPage() has got past its checks.
    if (m_adapter)
        m_adapter->load(m_url);
}

void QRCodeDisplayDialog::slot_onWindowCloseRequested()
{
    qDebug() << "QRCodeDisplayDialog::slot_onWindowCloseRequested";
    close();
}

void QRCodeDisplayDialog::slot_onRequestCenterWindow(QString type)
{
    qDebug().noquote() << "QRCodeDisplayDialog::slot_onRequestCenterWindow:" << loggedMessage(type);
    if (type == QLatin1String("screen")) {
        centerWidgetOnParent(this, MainWindow::instance());
    } else if (type == QLatin1String("content")) {
        QWidget *area = boardContent();
        if (!area)
            return;
        // The target is worked out in global coordinates. With an area 201 wide at x 100 and a
        // dialog 230 wide, -29 >> 1 is -15, so x becomes 85; dividing by 2 would give -14 and 86.
        const QPoint origin = area->mapToGlobal(QPoint(0, 0));
        // Halves round down, also for a dialog larger than the area.
        const QPoint target(origin.x() + ((area->width() - width()) >> 1),
                            origin.y() + ((area->height() - height()) >> 1));
        // A dialog with the board as parent is a child widget: it is placed in its parent's terms.
        if (isWindow() || !parentWidget())
            move(target);
        else
            move(parentWidget()->mapFromGlobal(target));
    }
}
