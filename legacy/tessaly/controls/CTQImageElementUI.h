#pragma once
// One emoticon of the emoticon grid: its picture, a red frame under the pointer, and
// "faceselected" (queued) when it is released on.
#include "duilib/UIControl.h"

namespace tessaly {

class CTQImageElementUI : public DuiLib::CControlUI
{
public:
    explicit CTQImageElementUI(const QString &image = QString()) : m_image(image) {}
    LPCTSTR GetClass() const override { return L"TQImageElementUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    bool Activate() override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintBorder(HDC hDC) override;

    QString GetImage() const { return m_image; }
    bool isHot() const { return m_uState & 0x08; }

private:
    UINT m_uState = 0;
    QString m_image;
};

} // namespace tessaly
