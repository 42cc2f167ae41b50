/*
 * Recomputes the bar count from the width on each resize and draws that many vertical lines on
 * each paint, the leading ones in the lit colour. A change of level asks for the repaint; a style
 * other than 0 or 1 draws nothing.
 */
#include "setup/VolumeIndication.h"

#include <QPainter>
#include <QResizeEvent>

VolumeIndication::VolumeIndication(QWidget *parent) : QWidget(parent)
{
}

void VolumeIndication::setLevel(int percent)
{
    if (percent == m_level)
        return;
    m_level = percent;
    update();
}

void VolumeIndication::setColors(const QColor &active, const QColor &inactive)
{
    m_activeColor = active;
    m_inactiveColor = inactive;
}

void VolumeIndication::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_style == 0)
        m_barCount = width() / 4 + 1;
    else if (m_style == 1)
        m_barCount = width() / 8 + 1;
}

void VolumeIndication::paintEvent(QPaintEvent *)
{
    if (m_style != 0 && m_style != 1)
        return;
    const bool narrow = m_style == 0;
    const QColor lit = narrow ? QColor(95, 162, 238, 255) : m_activeColor;
    const QColor unlit = narrow ? QColor(210, 214, 217, 255) : m_inactiveColor;
    const int first = narrow ? 0 : 2;
    const int step = narrow ? 4 : 9;
    // At level 50 with 26 bars, int(0.5 * 26) lights 13; the fraction is cut off, so a low level
    // may light none.
    const int litBars = litCount();
    QPainter painter(this);
    for (int i = 0; i < m_barCount; ++i) {
        painter.setPen(QPen(i < litBars ? lit : unlit, narrow ? 2 : 5));
        const int x = first + i * step;
        painter.drawLine(x, 0, x, height());
    }
}
