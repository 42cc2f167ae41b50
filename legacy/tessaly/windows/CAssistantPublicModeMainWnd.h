#pragma once
// The assistant's window in publish mode: joins, counts the class time down and lists the members
// as every main window does, watches the teacher's live stream and records the class, on
// "AssistantPublicMainWnd.xml"; its class and media controls come with their features.
#include "PublicModeViewerWnd.h"

namespace tessaly {

class CAssistantPublicModeMainWnd : public PublicModeViewerWnd
{
public:
    CAssistantPublicModeMainWnd() : PublicModeViewerWnd(L"CAssistantPublicModeMainWnd", 0x2100, Viewer::Assistant) {}
    // The recording goes with the window, whichever way it was closed.
    ~CAssistantPublicModeMainWnd() override
    {
        closeRecordFrame();
        destroyRecorder();
    }

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"AssistantPublicMainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    // The assistant's window keeps its tooltips whoever joins.
    void applyJoinTooltips(int) override {}
    // The assistant completes the member list with the sign-up list whatever his role.
    bool startsSignUpTick(int) const override { return true; }
    // The recording's speaker sound is always on; the microphone is never recorded here.
    bool recordsSpeakerSoundAlways() const override { return true; }
    // The recording and its clock end with the window.
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL &bHandled) override
    {
        destroyRecorder();
        stopTimer(RecordClockTimer);
        bHandled = FALSE;
        return 0;
    }
};

} // namespace tessaly
