/*
 * Turns a request text into a titled window showing a page. showView() decodes the text, stores
 * the address, offers the request's title and opens the localized address, which openUrl() refuses
 * unless it is a web address. Titles from the request and from the browser view both pass through
 * slot_titleChanged(), where the first non-empty one wins. On closing, the window announces
 * itself, then closes the view, and Qt deletes it afterwards.
 */
#include "view/showcefview/ShowCefView.h"
#include "adapter/webadapter/PageBridgeCommon.h"

#include "modules/cef-web-view/CefWebView.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

ShowCefViewDragBar::ShowCefViewDragBar(QWidget *window)
    : WebWindowDragBar(window)
{
}

void ShowCefViewDragBar::initUi()
{
    // The label has to exist before the row takes it. It starts 16 pixels from the left, and the
    // stretch in addButtons() pushes the buttons to the right.
    createTitleLabel();
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(16);
    row->addWidget(titleLabel_, 0, Qt::AlignLeft);
    addButtons(row);
}

QLabel *ShowCefViewDragBar::createTitleLabel()
{
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("ShowCefViewTitle"));
    // Titles come from requests and pages; as plain text, any markup in them is shown literally.
    titleLabel_->setTextFormat(Qt::PlainText);
    return titleLabel_;
}

// Before initUi() there is no label and the text is dropped.
void ShowCefViewDragBar::setTitleText(const QString &text)
{
    if (titleLabel_)
        titleLabel_->setText(text);
}

void ShowCefViewDragBar::mousePressEvent(QMouseEvent *event)
{
    qDebug() << "ShowCefViewDragBar::mousePressEvent";
    WebWindowDragBar::mousePressEvent(event);
}

ShowCefView::ShowCefView(QWidget *parent)
    : CefWebWindow(parent)
{
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("ShowCefView"));
    setMinimumSize(1080, 650);
    setWindowTitle(UISettings::instance()->getString(QStringLiteral("ShowCefView_title")));
    setStyleSheet(QStringLiteral("#ShowCefView{background-color:#EBEDF0;};"));
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
    createEdgeResizer();
}

ShowCefView::~ShowCefView()
{
    qDebug() << "ShowCefView::~ShowCefView";
}

void ShowCefView::initView()
{
    connect(this, &ShowCefView::signal_closethis, this, &CefWebWindow::CloseWindow);
    qDebug() << "ShowCefView::initView";
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    createWebView(this);
    // Connected after createWebView(), since webView_ is null until then.
    connect(webView_, &CefWebView::titleChanged, this, &ShowCefView::slot_titleChanged);
    titleBar_ = new ShowCefViewDragBar(this);
    titleBar_->initUi();
    titleBar_->setObjectName(QStringLiteral("ShowCefViewDragBar"));
    titleBar_->setFixedHeight(46);
    titleBar_->setTitleText(UISettings::instance()->getString(QStringLiteral("maintitle")));
    connectTitleBar(titleBar_);
    auto *barRow = new QHBoxLayout;
    barRow->addWidget(titleBar_);
    column->addLayout(barRow);
    column->addWidget(webView_);
    // Replaces the zero margins set above, leaving one pixel of the frame's own background around
    // the content.
    column->setContentsMargins(1, 1, 1, 1);
}

void ShowCefView::slot_titleChanged(const QString &title)
{
    qDebug().noquote() << "ShowCefView::slot_titleChanged" << title;
    // With the request title "Lesson", a later page title "Home" is ignored. With an empty request
    // title, "Home" is taken and later ones are ignored. Until a title is taken, the bar keeps the
    // "maintitle" text.
    if (!title_.isEmpty() || title.isEmpty())
        return;
    title_ = title;
    titleBar_->setTitleText(title);
}

void ShowCefView::showView(QString json)
{
    const QString decoded = percentDecodeText(json);
    Json request(decoded);
    address_ = request.getString(QStringLiteral("url"));
    // The request's address carries the user's token: logged without it, not as the text came.
    qDebug().noquote() << "ShowCefView::showView" << pagebridge::urlForLog(address_);
    // Offered before the page is loaded, so that the request's title comes ahead of the page's.
    slot_titleChanged(request.getString(QStringLiteral("title")));
    resize(1080, 650);
    centerWidgetOnParent(this, parentWidget());
    openUrl(localizedAddress(address_));
    show();
}

void ShowCefView::openUrl(const QString &url)
{
    qDebug().noquote() << "ShowCefView::openUrl" << pagebridge::urlForLog(url);
    if (!isWebAddress(url)) {
        qWarning().noquote() << "ShowCefView::openUrl: not a web address, not loaded:" << pagebridge::urlForLog(url);
        return;
    }
    if (webView_)
        webView_->load(url);
}

void ShowCefView::closeEvent(QCloseEvent *event)
{
    qDebug() << "ShowCefView::closeEvent";
    // Sent while the window and its view still exist; WA_DeleteOnClose deletes the window later,
    // from the event loop.
    emit signal_deleteThis(this);
    if (webView_)
        webView_->close();
    event->accept();
    qDebug() << "ShowCefView::closeEvent end";
}
