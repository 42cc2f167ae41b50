#pragma once
// A seat container as the column sees it: a frame announcing the width it wants.
#include <QFrame>

class WidthContainer : public QFrame
{
    Q_OBJECT
signals:
    void signal_widthChanged(int width);
};
