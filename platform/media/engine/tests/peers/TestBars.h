#pragma once
// Whether a played picture is GStreamer's test source: its colour bars, white at the left and
// blue at the right of the top row.
#include <QColor>
#include <QImage>

namespace mediatest {

inline bool showsTestBars(const QImage &picture)
{
    if (picture.width() < 64 || picture.height() < 16)
        return false;
    const int y = picture.height() / 8;
    const QColor left = picture.pixelColor(picture.width() / 28, y);
    const QColor right = picture.pixelColor(picture.width() - picture.width() / 28, y);
    return left.red() > 150 && left.green() > 150 && left.blue() > 150 && right.blue() > 150 && right.red() < 80
           && right.green() < 80;
}

} // namespace mediatest
