#pragma once
// The title bar of the framed web windows: the default button row of the drag bar base.
#include "view/common/GlobalDragBar.h"

class DragBar : public GlobalDragBar
{
    Q_OBJECT
public:
    explicit DragBar(QWidget *parent);
};
