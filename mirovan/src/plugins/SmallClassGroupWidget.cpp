/*
 * Shows the current user's small-class group on a rounded dark panel. The constructor lays out two
 * rows of icon and text, connects to the group manager's update signal and then fills the labels
 * once itself. Each update looks the user's group up again through ClientContext and
 * SmallClassGroupManager, so the panel stores no group of its own.
 */
#include "plugins/SmallClassGroupWidget.h"

#include "ClientContext.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

// %1 takes an image file name: a fixed one for the rank icon, the group's own on each update.
const char kIconStyle[] =
    "QLabel {image: url(':/icon/images/%1'); width: 14px; height: 14px;background-color:transparent;}";
const char kTextStyle[] = "QLabel{background-color:transparent;color:#ffffff;font:14px;}";

} // namespace

SmallClassGroupWidget::SmallClassGroupWidget(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(10, 5, 10, 5);

    groupIconLabel = new QLabel(this);
    groupIconLabel->setFixedSize(14, 14);
    grid->addWidget(groupIconLabel, 0, 0);

    groupNameLabel = new QLabel(this);
    groupNameLabel->setStyleSheet(QString::fromLatin1(kTextStyle));
    groupNameLabel->setScaledContents(true);
    // slot_updateGroupInfo shortens the name to this width, so it must be set before the first
    // call.
    groupNameLabel->setFixedWidth(80);
    grid->addWidget(groupNameLabel, 0, 1);

    rankIconLabel = new QLabel(this);
    rankIconLabel->setStyleSheet(QString::fromLatin1(kIconStyle).arg(QStringLiteral("icon_ry_group_rank.png")));
    rankIconLabel->setFixedSize(14, 14);
    grid->addWidget(rankIconLabel, 1, 0);

    totalNumLabel = new QLabel(this);
    totalNumLabel->setStyleSheet(QString::fromLatin1(kTextStyle));
    grid->addWidget(totalNumLabel, 1, 1);

    setLayout(grid);
    setFixedSize(114, 70);
    connect(SmallClassGroupManager::instance(), &SmallClassGroupManager::signal_updateGroup, this,
            &SmallClassGroupWidget::slot_updateGroupInfo);
    // Runs last because it writes to the labels, and is needed because the signal reports only
    // later changes, not a grouping that is already there.
    slot_updateGroupInfo();
}

void SmallClassGroupWidget::slot_updateGroupInfo()
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    const SmallClassGroup *group = user ? SmallClassGroupManager::instance()->groupOfUser(user->getId()) : nullptr;
    if (!group)
        return;
    groupNameLabel->setText(
        groupNameLabel->fontMetrics().elidedText(group->groupName, Qt::ElideRight, groupNameLabel->width()));
    groupNameLabel->setToolTip(group->groupName);
    // Reached only with a group, so the first update that finds one shows the panel; the early
    // return above does not hide it.
    setVisible(true);
    groupIconLabel->setStyleSheet(QString::fromLatin1(kIconStyle).arg(group->icon));
    totalNumLabel->setText(QString::number(group->totalNum));
}

void SmallClassGroupWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QColor(59, 63, 82, 255));
    painter.setPen(Qt::NoPen);
    // The translucent background leaves the corners outside the 10-pixel radius see-through.
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 10, 10, Qt::AbsoluteSize);
    QWidget::paintEvent(event);
}
