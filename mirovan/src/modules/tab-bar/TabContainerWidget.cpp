/*
 * Builds the empty transparent column for the tabs; setup() creates the layout, so it must run
 * before a tab is added through layout().
 */
#include "modules/tab-bar/TabContainerWidget.h"

#include <QVBoxLayout>

TabContainerWidget::TabContainerWidget(QWidget *parent)
    : QWidget(parent)
{
}

void TabContainerWidget::setup()
{
    setFixedWidth(26);
    setObjectName(QStringLiteral("tab_container_widget"));
    setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignCenter);
}
