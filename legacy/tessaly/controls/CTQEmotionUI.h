#pragma once
// The emoticon grid of the chat's emoticon pop-up: rows of up to "column" pictures of "itemsize"
// cells, with grid lines in the border colour.
#include "duilib/UIContainer.h"

#include <QStringList>

namespace tessaly {

class CTQEmotionUI : public DuiLib::CVerticalLayoutUI
{
public:
    LPCTSTR GetClass() const override { return L"TQEmotionUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBorder(HDC hDC) override;

    // Rebuilds the grid from the pictures' file paths, in order.
    void SetEmotions(const QStringList &images);
    int columns() const { return m_nColumn; }

private:
    int m_nColumn = 0;
    SIZE m_szItem{0, 0};
};

} // namespace tessaly
