#pragma once
// The student-like roles' window in publish mode: joins, counts the class time down and lists the
// members as every main window does, and watches the teacher's live stream, on
// "StudentPublicMainWnd.xml".
#include "PublicModeViewerWnd.h"

#include "app/CGlobalContext.h"

namespace tessaly {

class CStudentPublicModeMainWnd : public PublicModeViewerWnd
{
public:
    // The side panel is not tabbed: its skin shows the members and the discussion together.
    CStudentPublicModeMainWnd() : PublicModeViewerWnd(L"CStudentPublicModeMainWnd", 0x2000, Viewer::Student) {}

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"StudentPublicMainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    // The sign-up tick a teacher's join starts here is left to the kit, as is the recording clock
    // of a window that does not record.
    bool onTimer(UINT_PTR id) override
    {
        return id != SignUpTimer && id != RecordClockTimer && PublicModeViewerWnd::onTimer(id);
    }
    // The student's discussion tab shows no unread count.
    bool countsUnreadChat() const override { return false; }
    // A right given to another member is his and his teacher's to see, not a fellow student's.
    bool marksOthersRights() const override { return false; }
    // Its side panel lists the members without a search, whatever controls a skin brings.
    bool searchesMembers() const override { return false; }
    // The chat menu changes only this window's word, also for a teacher joined through it.
    bool sendsChatPermission() const override { return false; }
    // A teacher joined through this window loses the tooltips only while the class runs.
    void applyJoinTooltips(int role) override
    {
        if (isTeacherRole(role) && CGlobalContext::instance()->roomState() == 2)
            for (const wchar_t *name : {L"RoomList", L"InputEdit", L"OutputEdit"})
                if (DuiLib::CControlUI *c = control(name))
                    c->SetToolTip(L"");
    }
};

} // namespace tessaly
