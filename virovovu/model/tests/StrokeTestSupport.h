#pragma once
// Records and page data for stroke tests.
#include "data/BrushData.h"
#include "interface/PageData.h"

#include <QList>

inline BrushDataPtr makeRecord(int penType, const QList<Point> &points, int penSize = 4, int areaWidth = 800,
    int width = 0, int height = 0)
{
    BrushDataPtr record(new BrushData);
    Pen pen;
    pen.type = penType;
    pen.size = uchar(penSize);
    record->setPen(pen);
    record->setAreaWidth(short(areaWidth));
    record->setAreaHeight(600);
    record->setWidth(short(width));
    record->setHeight(short(height));
    record->appendPoints(points);
    record->setFlag(FlagDrawn, true);
    record->setUserId(7);
    return record;
}

// Page data of an area of the given width.
struct TestPage
{
    explicit TestPage(int width = 800)
    {
        data.areaWidth = qint16(width);
        data.areaHeight = 600;
    }
    PageData data;
};
