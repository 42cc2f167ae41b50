#include "modules/screenshare/ScreenMask.h"

#include <QLabel>
#include <QVBoxLayout>

ScreenMask::ScreenMask(QWidget *parent)
    : QWidget(parent)
    , label_(new QLabel(this))
{
    setObjectName(QStringLiteral("ScreenMask"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#ScreenMask{background-color:rgba(0,0,0,153);} QLabel{color:#ffffff;font-size:16px;}"));
    label_->setObjectName(QStringLiteral("maskMessage"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_);
}

void ScreenMask::setMessage(const QString &message)
{
    label_->setText(message);
}

QString ScreenMask::message() const
{
    return label_->text();
}
