#pragma once
// The gif item: shows the first frame of its picture ("bkimage"); playing is not animated here.
#include "duilib/UIControl.h"

namespace DuiLib {

class CGifAnimUI : public CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"GifAnimUI"; }
    LPVOID GetInterface(LPCTSTR name) override
    {
        return name && CDuiString(name).CompareNoCase(L"GifAnim") == 0 ? this : CControlUI::GetInterface(name);
    }
    void PlayGif() { m_playing = true; }
    void PauseGif() { m_playing = false; }
    void StopGif() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }

private:
    bool m_playing = false;
};

} // namespace DuiLib
