#include "PaintObject.h"

namespace tessaly {

const std::uint32_t kPaintPalette[5] = {0xFFFF5522, 0xFFFFCC33, 0xFF33BB44, 0xFF0099FF, 0xFF000000};

std::uint32_t PaintStroke::packPoint(std::int16_t x, std::int16_t y)
{
    return std::uint32_t(std::uint16_t(x)) | std::uint32_t(std::uint16_t(y)) << 16;
}

void PaintStroke::addPoint(std::uint32_t packed)
{
    const std::int16_t x = pointX(packed);
    const std::int16_t y = pointY(packed);
    if (points.empty()) {
        minX = maxX = x;
        minY = maxY = y;
    } else {
        if (x < minX)
            minX = x;
        else if (x > maxX)
            maxX = x;
        if (y < minY)
            minY = y;
        else if (y > maxY)
            maxY = y;
    }
    points.push_back(packed);
}

std::uint32_t PaintObject::objectId() const
{
    if (const PaintStroke *s = stroke())
        return s->id;
    if (const PaintPen *p = pen())
        return p->id;
    if (const TextNote *n = note())
        return n->id;
    return 0;
}

bool notationOrder(const PaintObject &left, const PaintObject &right)
{
    if (right.kind() == PaintObject::None || right.kind() > PaintObject::ShapePen)
        return false;
    return left.objectId() < right.objectId();
}

} // namespace tessaly
