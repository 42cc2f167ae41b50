#include "view/ClipBands.h"

ClipBands::ClipBands(const QRegion &region)
{
    // A region's rectangles come banded: by rows, each band's rectangles left to right.
    for (const QRect &rect : region) {
        if (m_bands.empty() || m_bands.back().top != rect.top() || m_bands.back().bottom != rect.bottom())
            m_bands.push_back({rect.top(), rect.bottom(), int(m_spans.size()), 0});
        m_spans.emplace_back(rect.left(), rect.right());
        ++m_bands.back().count;
    }
}
