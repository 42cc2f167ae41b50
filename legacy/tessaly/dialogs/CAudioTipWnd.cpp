#include "dialogs/CAudioTipWnd.h"

#include "common/Utilities.h"
#include "gdi/GdiPlus.h"

#include <cmath>

namespace tessaly {

namespace {

const wchar_t kFace[] = L"Microsoft YaHei";

Gdiplus::REAL measuredWidth(const QString &text)
{
    const std::wstring w = text.toStdWString();
    const Gdiplus::FontFamily family(kFace);
    const Gdiplus::StringFormat format;
    Gdiplus::GraphicsPath path;
    path.AddString(w.c_str(), int(w.size()), &family, Gdiplus::FontStyleBold, 12, Gdiplus::PointF(0, 0), &format);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    return bounds.Width;
}

} // namespace

void CAudioTipWnd::setTexts(const QString &name, const QString &status)
{
    if (name == m_name)
        return;
    m_name = name;
    m_status = status;
    updateLayered();
}

QString CAudioTipWnd::fittedName(int width, float *statusX) const
{
    const Gdiplus::REAL w1 = measuredWidth(m_name);
    const Gdiplus::REAL w2 = measuredWidth(m_status);
    const Gdiplus::REAL room = Gdiplus::REAL(width) - w2 - rightMargin - 5;
    if (w1 <= room) {
        if (statusX)
            *statusX = w1 + 5;
        return m_name;
    }
    if (statusX)
        *statusX = Gdiplus::REAL(width) - w2 - rightMargin;
    // An empty name, or one whose glyphs have no width, is never divided by.
    const int perCharacter = m_name.isEmpty() ? 0 : int(std::trunc(w1 / m_name.size()));
    if (perCharacter <= 0)
        return m_name;
    const int n = int(std::trunc(room)) / perCharacter - 4;
    return leftWholeCharacters(m_name, n) + QStringLiteral("...\"");
}

bool CAudioTipWnd::drawContent(Gdiplus::Graphics *graphics, const RECT &rect)
{
    if (!graphics || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    const Gdiplus::SolidBrush grey(Gdiplus::Color(255, 230, 230, 230));
    const Gdiplus::Font font(kFace, 12, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    float statusX = 0;
    const std::wstring name = fittedName(rect.right - rect.left, &statusX).toStdWString();
    const std::wstring status = m_status.toStdWString();
    graphics->DrawString(name.c_str(), int(name.size()), &font, Gdiplus::PointF(5, 5), &grey);
    graphics->DrawString(status.c_str(), int(status.size()), &font, Gdiplus::PointF(statusX, 5), &grey);
    return true;
}

} // namespace tessaly
