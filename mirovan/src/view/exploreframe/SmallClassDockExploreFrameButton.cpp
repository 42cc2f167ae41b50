/*
 * Draws an icon and a text label inside a tool button and switches both between a normal and a
 * highlighted look. Hover events drive the switch, and a checked button keeps its highlight when
 * the pointer leaves. Unchecking through setButtonChecked brings the normal look back. Hover enter
 * and leave are also handed to the parent when it is a FrameBase, so the bar can react while the
 * pointer is on one of its buttons.
 */
#include "view/exploreframe/SmallClassDockExploreFrameButton.h"

#include "ClientContext.h"
#include "view/common/FrameBase.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace {
const char kNormalText[] = "color: rgb(224, 225, 236)";
const char kHoverText[] = "color: rgb(255, 255, 255)";
} // namespace

SmallClassDockExploreFrameButton::SmallClassDockExploreFrameButton(QWidget *parent)
    : QToolButton(parent)
{
    ClientContext *context = ClientContext::instance();
    const bool english = context && context->getLanguage() == QLatin1String("en");
    auto *row = new QHBoxLayout(this);
    row->setSpacing(10);
    // Margin 10, icon 24 and spacing 10 make 44 pixels, the dock's collapsedWidth, so the text
    // begins where the icon strip ends.
    row->setContentsMargins(10, 0, 10, 0);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(24, 24);
    textLabel_ = new QLabel(this);
    textLabel_->setFixedSize(english ? 85 : 65, 24);
    textLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabel_->setStyleSheet(QString::fromLatin1(kNormalText));
    row->addWidget(iconLabel_);
    row->addWidget(textLabel_);
    // Requests the HoverEnter and HoverLeave events that event() depends on.
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QToolButton:hover{background-color: rgba(40,42,51,40%);}QToolButton "
                                 "{background-color:transparent; border:none;}QToolButton:checked{background-color: "
                                 "rgba(40,42,51,85%);}QToolButton:pressed{background-color: rgba(40,42,51,85%);}"));
}

void SmallClassDockExploreFrameButton::showIcon(const QString &path, bool scaled)
{
    const QPixmap picture(path);
    iconLabel_->setPixmap(scaled ? picture.scaled(iconLabel_->size(), Qt::KeepAspectRatio, Qt::FastTransformation)
                                 : picture);
    // If both paths are equal this stays false, so showsHoverIcon() reports only a distinct hover
    // picture.
    hoverShown_ = path == hoverIcon_ && path != normalIcon_;
}

void SmallClassDockExploreFrameButton::setIcons(const QString &normal, const QString &hover)
{
    normalIcon_ = normal;
    hoverIcon_ = hover;
    showIcon(normalIcon_, true);
}

void SmallClassDockExploreFrameButton::setButtonText(const QString &text)
{
    textLabel_->setText(text);
}

void SmallClassDockExploreFrameButton::setButtonChecked(bool checked)
{
    // Checking leaves icon and text colour as they are; only unchecking has a highlight to remove.
    if (!checked) {
        showIcon(normalIcon_, false);
        textLabel_->setStyleSheet(QString::fromLatin1(kNormalText));
    }
    setChecked(checked);
}

bool SmallClassDockExploreFrameButton::event(QEvent *event)
{
    auto *bar = dynamic_cast<FrameBase *>(parentWidget());
    if (event->type() == QEvent::HoverEnter) {
        showIcon(hoverIcon_, true);
        textLabel_->setStyleSheet(QString::fromLatin1(kHoverText));
        if (bar)
            bar->forwardEnterEvent(event);
    } else if (event->type() == QEvent::HoverLeave) {
        if (!isChecked()) {
            showIcon(normalIcon_, true);
            textLabel_->setStyleSheet(QString::fromLatin1(kNormalText));
        }
        if (bar)
            bar->forwardLeaveEvent(event);
    }
    // The base class must still see hover events, or the :hover background would not follow the
    // pointer.
    return QToolButton::event(event);
}
