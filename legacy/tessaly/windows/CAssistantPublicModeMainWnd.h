#pragma once
// The assistant's window in publish mode: joins, counts the class time down and lists the members
// as every main window does, and watches the teacher's live stream, on "AssistantPublicMainWnd.xml";
// its class and media controls come with their features.
#include "PublicModeViewerWnd.h"

namespace tessaly {

class CAssistantPublicModeMainWnd : public PublicModeViewerWnd
{
public:
    CAssistantPublicModeMainWnd() : PublicModeViewerWnd(L"CAssistantPublicModeMainWnd", 0x2100, Viewer::Assistant) {}

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"AssistantPublicMainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    // The assistant's window keeps its tooltips whoever joins.
    void applyJoinTooltips(int) override {}
    // The recording clock stops with the window (the recording itself comes with its feature).
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL &bHandled) override
    {
        stopTimer(RecordClockTimer);
        bHandled = FALSE;
        return 0;
    }
};

} // namespace tessaly
