/*
 * Shows the die as a web page inside a draggable frame and links the page with the rest of the
 * program through a page adapter. Building the content creates the view, connects the adapter and
 * then loads a page chosen by role. A teacher's click comes in from the page, settles the number,
 * plays it and announces it by signal; a number received from elsewhere enters at
 * showDiceAnimation() and is only played. When the adapter is missing no page is loaded, but the
 * frame still appears.
 */
#include "view/diceview/DiceDisplayDialog.h"

#include "ClientContext.h"
#include "view/webtools/ToolPage.h"
#include "model/User.h"
#include "modules/cef-web-adapter/CefDiceWebAdapter.h"
#include "modules/cef-web-view/BrowserClose.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "adapter/channelmanager/ChannelConfig.h"
#include "view/classboard/ClassBoard.h"

#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QRandomGenerator>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const int kTitleHeight = 35;
// Taken off both the width and the height of the frame: 300 by 330 leaves a view of 278 by 273,
// the title's 35 included.
const int kViewMargin = 22;

} // namespace

DiceDisplayDialog::DiceDisplayDialog(QWidget *parent)
    : BaseDragFrame(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

DiceDisplayDialog::~DiceDisplayDialog()
{
    qDebug() << "life-cycle:DiceDisplayDialog::~DiceDisplayDialog";
}

void DiceDisplayDialog::initContent(QWidget *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *title = new QLabel(content);
    title->setWordWrap(true);
    title->setMargin(0);
    title->setAlignment(Qt::AlignCenter);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setFixedHeight(kTitleHeight);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 20));
    title->setPalette(palette);
    title->setStyleSheet(QStringLiteral(
        "color:#999999;border:none;padding:0;font-size:14px;background-color:rgba(0,0,0,0)"));
    title->setText(UISettings::instance()->getString(QStringLiteral("dice")));
    layout->addWidget(title, 0, Qt::AlignCenter);

    m_webView = new CefWebViewOsr(this);
    // setup() has to come before apiAdapter() is asked. The cast gives null for an adapter of
    // another type, and the later uses check for that.
    m_webView->setup(new CefDiceWebAdapter(m_webView, QStringLiteral("webAdapter")));
    m_webAdapter = qobject_cast<CefDiceWebAdapter *>(m_webView->apiAdapter());
    // Reads the frame's size once and fixes it, so setFrameSize() must have been called before the
    // content is built.
    m_webView->setFixedSize(frameWidth_ - kViewMargin, frameHeight_ - kTitleHeight - kViewMargin);
    layout->addWidget(m_webView, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    // This path closes the window without signal_diceClose, unlike slot_onWindowCloseRequested().
    connect(m_webView, &CefWebView::closeWindow, this, &QWidget::close);
    initViewResetWebadapter();
}

void DiceDisplayDialog::initViewResetWebadapter()
{
    qDebug() << "DiceDisplayDialog::initViewResetWebadapter";
    if (!m_webAdapter)
        return;
    // Queued, so that the window is not closed while the adapter is still inside the call that
    // emitted the signal.
    connect(m_webAdapter, &CefWebAdapter::signal_closeWindow, this, &DiceDisplayDialog::slot_onWindowCloseRequested,
            Qt::QueuedConnection);
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &DiceDisplayDialog::slot_reload, Qt::QueuedConnection);
    connect(m_webAdapter, &CefWebAdapter::signal_onRequestCenterWindow, this,
            &DiceDisplayDialog::slot_onRequestCenterWindow);
    connect(m_webAdapter, &CefDiceWebAdapter::signal_userClick, this, &DiceDisplayDialog::slot_onUserClickDice,
            Qt::QueuedConnection);
    // Runs after the connections, so the page cannot signal before somebody listens. An empty path
    // selects the hosted page.
    const QString path = releaseDicePage();
    if (path.isEmpty()) {
        qDebug() << "DiceDisplayDialog::initViewResetWebadapter:release file failed";
        m_pageUrl = ClientContext::instance()->getConfigValue(QStringLiteral("diceHostedPageUrl"));
    } else {
        m_pageUrl = QUrl::fromLocalFile(path).toString();
    }
    m_webView->load(m_pageUrl);
}

QString DiceDisplayDialog::releaseDicePage() const
{
    const QString assets = getLocalAssetsDir();
    if (assets.isEmpty())
        return QString();
    // Both roles are written to the same target name, so the copy is made for each new dialog; a
    // page left from the other role would offer the wrong controls.
    const QString source = toolpage::isTeacher() ? QStringLiteral(":/js/scripts/jspage/dice.html")
                                       : QStringLiteral(":/js/scripts/jspage/dice_student.html");
    const QString target = assets + QStringLiteral("/dice.html");
    return copyTextFile(source, target) ? target : QString();
}

void DiceDisplayDialog::showDiceAnimation(int number)
{
    qDebug() << "DiceDisplayDialog::showDiceAnimation:" << number;
    if (m_webAdapter) {
        // Remembered so that a later click without restart can repeat this number.
        m_number = number;
        m_webAdapter->setDiceNumber(number);
    } else {
        qDebug() << "DiceDisplayDialog::showDiceAnimation:webadapter is null,number:" << number;
    }
    showFrame();
}

void DiceDisplayDialog::slot_onUserClickDice(bool restart)
{
    // The page's click is not trusted to come from the right role: a student's roll must not
    // change the number.
    if (!toolpage::isTeacher())
        return;
    // The seeded global generator, not qrand(): unseeded, qrand() rolls the same numbers every class.
    if (restart)
        m_number = QRandomGenerator::global()->bounded(1, 7);
    // bounded(1, 7) excludes its upper end and so gives 1 to 6. Without restart the last number is
    // shown again: after a 4, it is 4.
    showDiceAnimation(m_number);
    emit signal_numberChanged(m_number);
}

void DiceDisplayDialog::slot_reload()
{
    qDebug() << "DiceDisplayDialog::slot_reload";
    if (m_webAdapter)
        m_webAdapter->reload();
}

void DiceDisplayDialog::slot_onRequestCenterWindow(QString type)
{
    if (type == QLatin1String("screen")) {
        centerWidgetOnParent(this, MainWindow::instance());
    } else if (type == QLatin1String("content")) {
        MainViewsCenter *center = MainViewsCenter::instance();
        QWidget *area = center && center->classBoard() ? center->classBoard()->contentWidget() : nullptr;
        if (!area)
            return;
        // Global coordinates, because the dialog is placed on the screen and not inside the area.
        // With the area at x 100 and 1000 wide, a 300 wide dialog goes to 100 + 350 = 450.
        const QPoint origin = area->mapToGlobal(QPoint(0, 0));
        move(origin.x() + ((area->width() - width()) >> 1), origin.y() + ((area->height() - height()) >> 1));
    }
}

void DiceDisplayDialog::slot_onWindowCloseRequested()
{
    qDebug() << "DiceDisplayDialog::slot_onWindowCloseRequested";
    // Announced before close(), while the dialog surely still exists for its receivers.
    emit signal_diceClose();
    close();
}

void DiceDisplayDialog::onCloseClicked()
{
    emit signal_diceClose();
}

void DiceDisplayDialog::closeEvent(QCloseEvent *event)
{
    qDebug() << "DiceDisplayDialog::closeEvent";
    // The browser has to be closed before the window. While the helper returns false, the base
    // class does not get the event and the close is not completed here.
    if (closeBrowserFirst(m_webView, event))
        BaseDragFrame::closeEvent(event);
}
