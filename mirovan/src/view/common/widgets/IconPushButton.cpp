/*
 * Collects pictures, sizes and text in plain fields, from which setup() builds the child labels
 * and their layout in one go. Setters called after setup() change the fields but not the labels;
 * setLabelText() is the one that reaches the text already shown.
 */
#include "view/common/widgets/IconPushButton.h"

#include <QHBoxLayout>
#include <QLabel>

IconPushButton::IconPushButton(QWidget *parent)
    : QPushButton(parent)
{
    iconWidth_ = 22 * scale_;
    iconHeight_ = 22 * scale_;
}

void IconPushButton::setIcons(const QString &normal, const QString &hover)
{
    normalPicture_ = normal;
    hoverPicture_ = hover;
}

// This overload hides QPushButton::setIconSize(const QSize &) for callers that use this class.
void IconPushButton::setIconSize(int width, int height)
{
    iconWidth_ = width * scale_;
    iconHeight_ = height * scale_;
}

void IconPushButton::setButtonText(const QString &text, int value)
{
    text_ = text;
    textValue_ = value;
}

void IconPushButton::setIconAfterText()
{
    iconAfterText_ = true;
}

void IconPushButton::setup()
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QLabel *iconLabel = nullptr;
    // Without a normal picture no icon label exists, and iconLabel stays null for the layout
    // choice below.
    if (!normalPicture_.isEmpty()) {
        iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("iconPushButton"));
        iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        iconLabel->setFixedSize(iconWidth_, iconHeight_);
        // The rules select by object name, so they style this label alone; the name set above must
        // match them.
        iconLabel->setStyleSheet(
            QStringLiteral("#iconPushButton{border-image: url(%1);}#iconPushButton:hover{border-image: url(%2);}")
                .arg(normalPicture_, hoverPicture_));
    }
    textLabel_ = new QLabel(this);
    textLabel_->setObjectName(QStringLiteral("labeltext"));
    textLabel_->setStyleSheet(QStringLiteral("#labeltext{color:#FFFFFF;}"));
    textLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Song names and other outside texts show as they are, never as markup.
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setText(text_);

    if (!iconLabel) {
        layout->addWidget(textLabel_, 0, Qt::AlignHCenter | Qt::AlignVCenter);
        return;
    }
    // The casts give both branches the common type QWidget *, which the conditional operator
    // needs.
    QWidget *first = iconAfterText_ ? static_cast<QWidget *>(textLabel_) : iconLabel;
    QWidget *last = iconAfterText_ ? static_cast<QWidget *>(iconLabel) : textLabel_;
    layout->addWidget(first, 0, Qt::AlignVCenter);
    layout->addSpacing(6 * scale_);
    layout->addWidget(last, 0, Qt::AlignVCenter);
}

void IconPushButton::setLabelText(const QString &text)
{
    if (textLabel_)
        textLabel_->setText(text);
}
