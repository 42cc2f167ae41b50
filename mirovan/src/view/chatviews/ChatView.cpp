/*
 * Builds a fixed-size floating window with a title bar, a separator and room for one borrowed
 * widget below them. The window starts hidden and follows a notification that can show it only
 * while the main window shares its screen. The content widget is lent by the caller, who must take
 * it out again with removeContentWidget before putting in another, because only the last one is
 * remembered.
 */
#include "view/chatviews/ChatView.h"

#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

ChatView::ChatView(QWidget *parent) : MoveableFrame(parent)
{
    // The window itself is transparent so that the rounded corners of the inner frame are not
    // filled in.
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, true);
    setObjectName(QStringLiteral("chatDialog"));
    m_innerFrame = new QFrame(this);
    m_innerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The QFrame selector also matches subclasses such as QLabel, so labels inside take this
    // background unless their own sheet sets one, as the separator line does.
    m_innerFrame->setStyleSheet(QStringLiteral("QFrame {background-color: rgb(59,63,82);border-radius:10px;}"));
    auto *inner = new QVBoxLayout(m_innerFrame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto *title = new QHBoxLayout;
    title->setContentsMargins(14, 10, 14, 10);
    title->setSpacing(0);
    auto *label = new QLabel(UISettings::instance()->getString(QStringLiteral("smallclassChat")), m_innerFrame);
    label->setStyleSheet(QStringLiteral(
        "QLabel {margin-left:0px;margin-top:0px;padding:0px 0px 0px 0px;border: 0px;color:#ffffff;font-size:14px;}"));
    label->setMargin(0);
    label->setFixedSize(50, 30);
    title->addWidget(label, 0, Qt::AlignLeft);
    auto *close = new QPushButton(m_innerFrame);
    close->setFocusPolicy(Qt::NoFocus);
    close->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/icon/images/icon_smallclass_chat_close.png);background: transparent;}"));
    close->setFixedSize(14, 14);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    title->addWidget(close, 0, Qt::AlignRight);
    inner->addLayout(title);
    auto *line = new QLabel(m_innerFrame);
    line->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    line->setFixedSize(340, 1);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,6%)"));
    inner->addWidget(line, 0, Qt::AlignHCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_innerFrame);
    hide();
    setFixedSize(340, 590);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_showSmallClassChatView, this, [this](bool show) {
        MainWindow *window = MainWindow::instance();
        // A request to show that arrives without screen sharing hides the window, just like a
        // request to hide.
        setVisible(show && window && window->isSharingScreen());
    });
}

void ChatView::setContentWidget(QWidget *widget)
{
    if (!m_innerFrame->layout() || !widget)
        return;
    m_contentWidget = widget;
    // Adding the widget to the layout makes m_innerFrame its parent.
    m_innerFrame->layout()->addWidget(widget);
}

void ChatView::removeContentWidget()
{
    if (!m_contentWidget)
        return;
    // This ends only the layout's hold: the widget remains a child of m_innerFrame until the
    // caller places it elsewhere.
    m_innerFrame->layout()->removeWidget(m_contentWidget);
    m_contentWidget = nullptr;
}
