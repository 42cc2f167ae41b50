/*
 * Builds a see-through window filled by one shade, with one label centred on it; the text is kept
 * in the label alone, which setText() writes and message() reads.
 */
#include "modules/screenshare/ScreenMask.h"

#include <QLabel>
#include <QVBoxLayout>

ScreenMask::ScreenMask(QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Lets the shade's alpha of 200 blend with what lies behind the window instead of with an
    // opaque background.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *shade = new QWidget(this);
    shade->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    shade->setStyleSheet(QStringLiteral("background: rgba(100, 100, 100, 200);"));
    layout->addWidget(shade);
    auto *shadeLayout = new QVBoxLayout(shade);
    shadeLayout->setContentsMargins(0, 0, 0, 0);
    shadeLayout->setSpacing(0);
    label_ = new QLabel(shade);
    // Keeps the label at the size of its text, so the layout centres it and does not stretch it.
    label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_->setStyleSheet(QStringLiteral("color: white; font-size: 18px; background: transparent;"));
    label_->setAlignment(Qt::AlignCenter);
    // The message is shown as it stands; a table text is never read as markup.
    label_->setTextFormat(Qt::PlainText);
    shadeLayout->addWidget(label_, 0, Qt::AlignCenter);
}

void ScreenMask::setText(const QString &message)
{
    label_->setText(message);
}

QString ScreenMask::message() const
{
    return label_->text();
}
