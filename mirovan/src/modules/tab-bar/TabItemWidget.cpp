/*
 * Draws one tab as a push button whose background comes from a style sheet and whose title is
 * painted over it, turned to read downwards. setup() must run first: it creates the close button
 * and applies the unselected look. setStyleMode switches the style sheets of the tab and its close
 * button together, and a click on the close button goes out as signal_tabClose with the tab's id.
 */
#include "modules/tab-bar/TabItemWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const char kSelectedTab[] =
    "QPushButton{border-image: url(':/icon/images/tab_bar_item_press.png');font-size:13px;color:white;}"
    "QPushButton:hover{border-image: url(':/icon/images/tab_bar_item_press.png');}QPushButton:pressed{border-image: "
    "url(':/icon/images/tab_bar_item_press.png');}QPushButton{background-color:transparent;}QToolTip{background-"
    "color:white;color:black;}";
const char kSelectedClose[] =
    "QPushButton{border-image: url(':/icon/images/tab_bar_close_button.png');}QPushButton:hover{border-image: "
    "url(':/icon/images/tab_bar_close_button_hover.png');}QPushButton:pressed{border-image: "
    "url(':/icon/images/tab_bar_close_button_press.png');}QPushButton{background-color:transparent;}";
const char kNormalTab[] =
    "QPushButton{border-image: url(':/icon/images/tab_bar_item.png');font-size:13px;color:rgba(255,255,255,0.5);}"
    "QPushButton:hover{border-image: url(':/icon/images/tab_bar_item_hover.png');}QPushButton:pressed{border-image: "
    "url(':/icon/images/tab_bar_item_hover.png');}QPushButton{background-color:transparent;}QToolTip{background-"
    "color:white;color:black;}";
const char kNormalClose[] =
    "QPushButton{border-image: url('');}QPushButton:hover{border-image: "
    "url(':/icon/images/tab_bar_close_button_hover.png');}QPushButton:pressed{border-image: "
    "url(':/icon/images/tab_bar_close_button_press.png');}QPushButton{background-color:transparent;}";
} // namespace

TabItemWidget::TabItemWidget(QWidget *parent)
    : QPushButton(parent)
{
}

void TabItemWidget::setup()
{
    setFixedSize(26, 158);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("tab_item_widget"));
    setFlat(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignCenter);
    closeButton_ = new QPushButton(this);
    closeButton_->setFixedSize(16, 16);
    closeButton_->setFlat(true);
    closeButton_->setObjectName(QStringLiteral("tab_bar_prev_button"));
    layout->addStretch();
    layout->addWidget(closeButton_, 0, Qt::AlignHCenter);
    connect(closeButton_, &QPushButton::clicked, this, &TabItemWidget::closeButtonClicked);
    // Last, so that the new close button gets its style too.
    setStyleMode(false);
}

void TabItemWidget::setStyleMode(bool selected)
{
    setStyleSheet(QString::fromLatin1(selected ? kSelectedTab : kNormalTab));
    if (closeButton_)
        closeButton_->setStyleSheet(QString::fromLatin1(selected ? kSelectedClose : kNormalClose));
    styleMode_ = selected;
}

// setStyleMode changes only style sheets, so a close button hidden here stays hidden when the tab
// is selected. Before setup() the call does nothing.
void TabItemWidget::setShowCloseButton(bool show)
{
    if (closeButton_)
        closeButton_->setVisible(show);
}

QString TabItemWidget::elidedTitle(const QString &title, const QFont &font)
{
    return QFontMetrics(font).elidedText(title, Qt::ElideRight, 115);
}

void TabItemWidget::closeButtonClicked()
{
    // The bar's handler removes this tab during the emit, but with deleteLater(), so the object
    // outlives this call.
    emit signal_tabClose(id_);
}

void TabItemWidget::paintEvent(QPaintEvent *event)
{
    // The background goes first. The title is not the button's own text, so the base class does
    // not draw it.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QString text = elidedTitle(title_, painter.font());
    if (hovered_)
        painter.setPen(Qt::white);
    else
        painter.setPen(palette().color(QPalette::ButtonText));
    // After the turn x runs down and y runs left, so (15, -8) lies 8 px from the left edge and 15
    // px from the top. A full 115 px title ends at 130, just above the close button at 158 - 10 -
    // 16 = 132.
    painter.rotate(90);
    painter.drawText(15, -8, text);
}

void TabItemWidget::enterEvent(QEvent *event)
{
    hovered_ = true;
    QPushButton::enterEvent(event);
}

void TabItemWidget::leaveEvent(QEvent *event)
{
    hovered_ = false;
    QPushButton::leaveEvent(event);
}
