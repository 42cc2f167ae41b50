/*
 * Keeps the latest values it is given and announces pen, font and offset by signal at each set
 * call, even when nothing changed, as no setter compares first.
 */
#include "control/RenderContext.h"

#include <QColor>
#include <QPixmap>

RenderContext::RenderContext(const QString &areaId)
    : m_areaId(areaId)
{
}

RenderContext::~RenderContext()
{
    m_pixmapCache.clear();
    m_pixmaps.clear();
}

void RenderContext::setPen(const Pen &pen)
{
    m_pen = pen;
    emit onPenChanged(m_pen);
}

void RenderContext::setFont(const Font &font)
{
    m_font = font;
    emit onFontChanged(m_font);
}

void RenderContext::setOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
    emit signal_offsetChange(x, y);
}

void RenderContext::clearPixmaps()
{
    // Each borrowed pixmap must still exist at this point.
    for (QPixmap *pixmap : qAsConst(m_pixmaps))
        pixmap->fill(QColor(255, 255, 255, 1));
    m_pixmaps.clear();
}
