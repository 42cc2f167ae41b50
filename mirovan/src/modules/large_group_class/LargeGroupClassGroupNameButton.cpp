#include "modules/large_group_class/LargeGroupClassGroupNameButton.h"

#include "logtext/LoggedMessage.h"
#include "plugins/GroupManager.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

LargeGroupClassGroupNameButton::LargeGroupClassGroupNameButton(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    flagLabel = new QLabel(this);
    flagLabel->setPixmap(QPixmap(QStringLiteral(":/icon/images/flag_icon")));
    flagLabel->setFixedSize(30, 20);
    row->addWidget(flagLabel);
    row->addSpacing(2);
    nameLabel = new QLabel(this);
    nameLabel->setStyleSheet(QStringLiteral("QLabel{background-color:transparent;color:#ffffff;font:14px;}"));
    nameLabel->setScaledContents(true);
    nameLabel->setFixedSize(80, 30);
    row->addWidget(nameLabel);
    setFixedSize(120, 30);
    connect(GroupManager::instance(), &GroupManager::signal_onUpdateGroupName, this,
            &LargeGroupClassGroupNameButton::setGroupName);
}

void LargeGroupClassGroupNameButton::setGroupName(const QString &groupName)
{
    qDebug().noquote() << "LargeGroupClassGroupNameButton::setGroupName:" + loggedMessage(groupName);
    nameLabel->setText(groupName);
    setVisible(true);
}

void LargeGroupClassGroupNameButton::setVisible(bool visible)
{
    QWidget::setVisible(visible && !nameLabel->text().isEmpty());
}

void LargeGroupClassGroupNameButton::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QColor(59, 63, 82, 255));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 10, 10);
    QWidget::paintEvent(event);
}
