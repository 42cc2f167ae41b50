#include "view/device/DeviceChangePopupView.h"

#include "utils/uisettings/UISettings.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

DeviceChangePopupView::DeviceChangePopupView(QWidget *parent) : QDialog(parent)
{
}

void DeviceChangePopupView::initView(const QString &deviceKey, int deviceCount)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(452, 45);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("deviceChangePopFrame"));
    frame->setGeometry(0, 0, 452, 45);
    frame->show();
    UISettings *ui = UISettings::instance();
    frame->setStyleSheet(ui->getBackground(frame->objectName()));
    auto *hint = new QLabel(frame);
    hint->setObjectName(QStringLiteral("deviceChangePopHintLabel"));
    hint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hint->setWordWrap(true);
    QString text = ui->getString(QStringLiteral("deviceChangePopHint"), QString());
    text.replace(QStringLiteral("%1"), ui->getString(deviceKey, QString()));
    text.replace(QStringLiteral("%2"), QString::number(deviceCount));
    hint->setText(text);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 9, 16, 4);
    row->setSpacing(0);
    row->addWidget(hint);
}

void DeviceChangePopupView::showBelow(QWidget *anchor)
{
    if (!anchor)
        return;
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    move(corner.x() + anchor->width() - width() + 6, corner.y() + anchor->height());
    show();
}

bool DeviceChangePopupView::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        close();
        return true;
    }
    return QDialog::event(event);
}
