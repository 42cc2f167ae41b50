/*
 * Names the bar and builds the inherited default button row.
 */
#include "view/common/DragBar.h"

DragBar::DragBar(QWidget *parent)
    : GlobalDragBar(parent)
{
    setObjectName(QStringLiteral("DragBar"));
    initUi();
}
