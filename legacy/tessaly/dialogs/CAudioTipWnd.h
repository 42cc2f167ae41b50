#pragma once
// The 30-pixel strip at the bottom of the large video that names a speaker speaking by audio: the
// name and a status text on one line, the name cut with "...\"" when both do not fit.
#include "dialogs/CTransparentCoverWnd.h"

namespace tessaly {

class CAudioTipWnd : public CTransparentCoverWnd
{
public:
    explicit CAudioTipWnd(const QString &picturePath) : CTransparentCoverWnd(picturePath, QString()) {}

    // Nothing happens while the name stays the same; otherwise both texts change and it redraws.
    void setTexts(const QString &name, const QString &status);
    const QString &name() const { return m_name; }
    const QString &status() const { return m_status; }
    // The name as drawn beside the status text within a width, and the status text's left edge.
    QString fittedName(int width, float *statusX) const;

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3AudioTipWnd__"; }
    bool drawContent(Gdiplus::Graphics *graphics, const RECT &rect) override;

private:
    QString m_name;
    QString m_status;
};

} // namespace tessaly
