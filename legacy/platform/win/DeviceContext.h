#pragma once
// What a device context holds: the painter it draws with (a window's inside WM_PAINT, or its own
// on a memory bitmap) and the GDI state selected into it. The GDI layer reads and changes it.
#include "win/WinDef.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPoint>

#include <memory>

struct QorGdiObject;

struct QorDeviceContext
{
    QPainter *painter = nullptr;
    std::unique_ptr<QPainter> ownPainter; // a memory DC's, on its selected bitmap
    std::unique_ptr<QImage> scratch;      // a measuring DC's 1 x 1 picture
    QorGdiObject *font = nullptr;
    QorGdiObject *brush = nullptr;
    QorGdiObject *pen = nullptr;
    QorGdiObject *bitmap = nullptr;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = 2; // OPAQUE
    QPoint position;
    bool memory = false;
};
