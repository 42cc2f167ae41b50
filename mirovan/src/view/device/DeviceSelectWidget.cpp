#include "view/device/DeviceSelectWidget.h"

#include "utils/uisettings/UISettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DeviceSelectWidget::DeviceSelectWidget(QWidget *parent, const QString &captionKey) : QWidget(parent)
{
    m_caption = UISettings::instance()->getString(captionKey, QString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(0);
    auto *caption = new QLabel(m_caption, this);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    caption->setFixedHeight(13);
    hintIcon = new QLabel(this);
    hintIcon->setObjectName(QStringLiteral("deviceHintIcon"));
    hintIcon->setFixedSize(13, 13);
    hintIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hintIcon->hide();
    hintLabel = new QLabel(this);
    hintLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hintLabel->setFixedHeight(13);
    captionRow->addWidget(caption);
    captionRow->addSpacing(4);
    captionRow->addWidget(hintIcon);
    captionRow->addSpacing(2);
    captionRow->addWidget(hintLabel);
    column->addLayout(captionRow);
    column->addSpacing(8);
    deviceCombobox = new QComboBox(this);
    deviceCombobox->setFocusPolicy(Qt::NoFocus);
    deviceCombobox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    deviceCombobox->setFixedHeight(38);
    column->addWidget(deviceCombobox);
    connect(deviceCombobox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceSelectWidget::onOptionChanged);
}

void DeviceSelectWidget::setOptions(const QStringList &ids, const QStringList &names)
{
    deviceCombobox->clear();
    for (int i = 0; i < qMin(ids.size(), names.size()); ++i)
        deviceCombobox->addItem(names.at(i), ids.at(i));
}

void DeviceSelectWidget::setCurrentOption(const QString &id)
{
    for (int i = 0; i < deviceCombobox->count(); ++i) {
        if (deviceCombobox->itemData(i).toString() == id) {
            deviceCombobox->setCurrentIndex(i);
            return;
        }
    }
}

QString DeviceSelectWidget::currentOption() const
{
    return deviceCombobox->currentData().toString();
}

void DeviceSelectWidget::onOptionChanged(int index)
{
    emit signal_optionChanged(index < 0 ? QString() : deviceCombobox->itemData(index).toString());
}

void DeviceSelectWidget::setDeviceState(bool muted, bool enabled)
{
    selectable = enabled && !muted;
    deviceCombobox->setEnabled(selectable);
    UISettings *ui = UISettings::instance();
    if (enabled && muted) {
        hintLabel->setText(ui->getString(QStringLiteral("deviceMuted"), QString()));
        hintIcon->show();
    } else if (enabled) {
        hintLabel->clear();
        hintIcon->hide();
    } else {
        // The placeholder names the device kind of the caption.
        hintLabel->setText(ui->getString(QStringLiteral("deviceDisabled"), QString()).arg(m_caption));
        hintIcon->show();
    }
}

void DeviceSelectWidget::showError(const QString &text)
{
    if (!selectable)
        return;
    hintLabel->setText(text);
    hintIcon->setVisible(!text.isEmpty());
}

QString DeviceSelectWidget::hintText() const
{
    return hintLabel->text();
}

bool DeviceSelectWidget::isHintShown() const
{
    return !hintIcon->isHidden();
}
