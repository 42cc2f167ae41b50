/*
 * Shows one centred line of text, looked up by key, on a coloured strip. The constructor sets the
 * reconnecting text, and setTip replaces it and shows or hides the bar in one call.
 */
#include "view/common/ReconnectTipBar.h"

#include "utils/uisettings/UISettings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>

ReconnectTipBar::ReconnectTipBar(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ReconnectTipBar"));
    resize(390, 63);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setWindowTitle(QCoreApplication::translate("ReconnectTipBar", "Form"));
    QMetaObject::connectSlotsByName(this);

    label_ = new QLabel(UISettings::instance()->getString(QStringLiteral("reconnecting")), this);
    label_->setObjectName(QStringLiteral("reconnectTipLabel"));
    // Shown literally: a text with "<" in it must not be guessed to be markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label_->setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("border:none;color:white;background-color: rgba(86,200,180, 230);font-size:12px"));
}

void ReconnectTipBar::setTip(bool show, const QString &key)
{
    const QString text = UISettings::instance()->getString(key, QString());
    // The text changes even when the call hides the bar. A key without a text shows the fixed
    // fallback, not an empty strip.
    label_->setText(text.isEmpty() ? QStringLiteral("tip content is empty") : text);
    setVisible(show);
}

void ReconnectTipBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label is in no layout, so it has to follow the bar's size by hand.
    label_->resize(size());
}
