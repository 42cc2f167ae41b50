/*
 * Shows an icon and a text inside one label and turns mouse events into looks and clicks. The
 * images and style sheets are stored first, and setSelected and the mouse handlers then pick among
 * them, so they must be set before setSelected is called. pressed_ carries a press to its release:
 * a move with a button held clears it, and only a release that still finds it set emits
 * signal_Clicked. A click leaves selected_ as it is; the owner changes it.
 */
#include "view/sharescreenview/ShareScreenButton.h"

#include <QHBoxLayout>
#include <QMouseEvent>

ShareScreenButton::ShareScreenButton(QWidget *parent)
    : QLabel(parent)
    , textLabel_(new QLabel(this))
    , iconLabel_(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(iconLabel_);
    layout->addSpacing(8);
    layout->addWidget(textLabel_);
    layout->addStretch();
    for (QLabel *label : {iconLabel_, textLabel_}) {
        // Mouse events over the icon or the text go to the button itself, whose handlers need the
        // press, move and release.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
}

void ShareScreenButton::setText(const QString &text)
{
    text_ = text;
    textLabel_->setText(text);
}

void ShareScreenButton::setImages(const QString &normalIcon, const QString &normalColor, const QString &hoverIcon,
                                  const QString &hoverColor, const QString &pressedIcon, const QString &pressedColor)
{
    normalIcon_ = normalIcon;
    normalColor_ = normalColor;
    hoverIcon_ = hoverIcon;
    hoverColor_ = hoverColor;
    pressedIcon_ = pressedIcon;
    pressedColor_ = pressedColor;
    // This shows the normal look even while selected_ is set, so after swapping images call
    // setSelected again.
    showLook(normalIcon_, normalColor_);
}

void ShareScreenButton::setStyleSheets(const QString &normal, const QString &selected)
{
    normalStyleSheet_ = normal;
    selectedStyleSheet_ = selected;
}

void ShareScreenButton::setSelected(bool selected)
{
    selected_ = selected;
    setStyleSheet(selected ? selectedStyleSheet_ : normalStyleSheet_);
    if (selected)
        showLook(pressedIcon_, pressedColor_);
    else
        showLook(normalIcon_, normalColor_);
}

void ShareScreenButton::showLook(const QString &icon, const QString &color)
{
    shownIcon_ = icon;
    shownColor_ = color;
    iconLabel_->setPixmap(QPixmap(icon));
    QPalette palette = textLabel_->palette();
    palette.setColor(QPalette::WindowText, QColor(color));
    textLabel_->setPalette(palette);
}

void ShareScreenButton::mousePressEvent(QMouseEvent *event)
{
    pressed_ = true;
    showLook(pressedIcon_, pressedColor_);
    QLabel::mousePressEvent(event);
}

void ShareScreenButton::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        pressed_ = false;
    QLabel::mouseMoveEvent(event);
}

void ShareScreenButton::mouseReleaseEvent(QMouseEvent *event)
{
    showLook(hoverIcon_, hoverColor_);
    // The signal goes out last, so a handler that calls setSelected decides the final look and the
    // hover look above cannot overwrite it.
    const bool click = pressed_;
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit signal_Clicked();
}

void ShareScreenButton::enterEvent(QEvent *event)
{
    showLook(hoverIcon_, hoverColor_);
    QLabel::enterEvent(event);
}

void ShareScreenButton::leaveEvent(QEvent *event)
{
    if (!selected_)
        showLook(normalIcon_, normalColor_);
    QLabel::leaveEvent(event);
}
