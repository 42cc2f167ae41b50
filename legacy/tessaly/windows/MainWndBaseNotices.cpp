// The main windows' fixed notices (2037), failure reports (2033) and the check boxes their popups
// give back (2024, 2034).
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "docs/CDocFileManager.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"

#include <memory>

namespace tessaly {

namespace {
// Notice number -> title and text language ids; notice 15 is not one.
struct Notice
{
    int number;
    int title;
    int text;
};
// Number 17, for example, shows text 148 under title 110. isNotice reads the same table, so a new
// row is both shown and known to isUnknownKind.
constexpr Notice kNotices[] = {
    {1, 112, 133},  {2, 112, 135},  {3, 112, 137},  {4, 112, 138},  {5, 112, 146},  {6, 112, 127},
    {7, 112, 139},  {8, 112, 145},  {9, 112, 140},  {10, 112, 141}, {11, 112, 142}, {12, 112, 152},
    {13, 112, 143}, {14, 112, 144}, {16, 112, 147}, {17, 110, 148}, {18, 112, 149}, {19, 112, 150},
    {20, 110, 153}, {21, 110, 154}, {22, 112, 158}, {23, 110, 159}, {24, 110, 160},
};
} // namespace

void MainWndBase::onNotice(WPARAM number, LPARAM)
{
    // Without language texts no box is shown; isUnknownKind leaves 2037 out in this case too.
    if (CGlobalContext::instance()->languageTable().isEmpty()) {
        CLogger::instance().logf(L"Exception GetDoc()->GetResourceStr is null  ");
        return;
    }
    for (const Notice &notice : kNotices) {
        if (WPARAM(notice.number) != number)
            continue;
        showMessageBox(languageText(notice.text, L""), languageText(notice.title, L""));
        const int role = CGlobalContext::instance()->userRole();
        // After notice 13 the screen share button is switched off for teachers and role 5 only.
        if (number == 13 && (isTeacherRole(role) || role == 5))
            if (auto *option = dynamic_cast<DuiLib::COptionUI *>(control(L"ScreenShareBtn")))
                option->Selected(false);
        return;
    }
}

// The language text is passed as an argument, not as the format, so a percent sign in it does no
// harm. The file name follows it directly.
CString MainWndBase::downloadFailureText(const DocFileInfo &info) const
{
    CString text;
    const CString lead = languageText(124, L"");
    if (lead.IsEmpty())
        text.Format(L"File Download Failed! [%s]", info.name.GetString());
    else
        text.Format(L"%s%s", lead.GetString(), info.name.GetString());
    return text;
}

void MainWndBase::onFailureReport(WPARAM kind, LPARAM lParam)
{
    const CString error = languageText(110, L"Error");
    switch (kind) {
    case 1: {
        // Kind 1 hands over a heap-allocated id, freed here on each way out, so the sender must
        // not use it after that. The other kinds carry a plain number in lParam.
        std::unique_ptr<std::uint64_t> fileId(reinterpret_cast<std::uint64_t *>(lParam));
        DocFileInfo info;
        // A file the manager can't find gets no box at all, since there is no name to show.
        if (!fileId || !CDocFileManager::instance().queryFile(*fileId, 0, info))
            return;
        showMessageBox(downloadFailureText(info), error);
        return;
    }
    case 2:
    case 3: {
        // Kind 3 with lParam 5 and no text 120 gives "End Record Failed! [5]"; with the text, the
        // text followed by "(5)".
        const bool start = kind == 2;
        CString text;
        const CString lead = languageText(start ? 119 : 120, L"");
        if (lead.IsEmpty())
            text.Format(start ? L"Start Record Failed! [%ld]" : L"End Record Failed! [%ld]", long(lParam));
        else
            text.Format(L"%s(%ld)", lead.GetString(), long(lParam));
        showMessageBox(text, error);
        return;
    }
    case 4: {
        // Codes 1 to 3 map to texts 121 to 123; another code still opens the box, with an empty
        // text.
        const int id = lParam == 1 ? 121 : lParam == 2 ? 122 : lParam == 3 ? 123 : 0;
        showMessageBox(id ? languageText(id, L"") : CString(), error);
        return;
    }
    default: return;
    }
}

bool MainWndBase::onToggleRequest(WPARAM which, LPARAM lParam)
{
    // Returns true even if the window lacks the check box: the answer tells that the kind is
    // known, not that something changed.
    if (which == 3 || which == 4) {
        if (auto *check = dynamic_cast<DuiLib::CCheckBoxUI *>(control(which == 3 ? L"FaceCheck" : L"GiftCheck")))
            check->SetCheck(lParam != 0);
        return true;
    }
    // Kind 5 scrolls the output to its end and ignores lParam.
    if (which == 5) {
        if (auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit")))
            output->EndDown();
        return true;
    }
    return false;
}

void MainWndBase::onPopupClosed(WPARAM which, LPARAM)
{
    // The extension window's check box goes back without running its handler again.
    if (which == 1) {
        // The handle and the object pointer are dropped together, so that neither outlives the
        // closed popup here.
        m_extendTimeWindow = 0;
        m_extendTimeWnd = nullptr;
        if (auto *check = dynamic_cast<DuiLib::CCheckBoxUI *>(control(L"ExtendTimeCheck")))
            check->SetCheck(false, false);
    }
    if (which == 2)
        m_startClassTipWindow = 0;
}

bool MainWndBase::isNotice(WPARAM number)
{
    for (const Notice &notice : kNotices)
        if (WPARAM(notice.number) == number)
            return true;
    return false;
}

bool MainWndBase::isUnknownKind(UINT id, WPARAM kind)
{
    // These ranges must keep step with onNotice, the switch in onFailureReport and
    // onToggleRequest. WPARAM is unsigned, so below 1 means just 0, and a negative kind counts as
    // above 4. Other message ids are never reported as unknown.
    return (id == 2037 && !isNotice(kind) && !CGlobalContext::instance()->languageTable().isEmpty())
           || (id == 2033 && (kind < 1 || kind > 4)) || (id == 2024 && kind != 3 && kind != 4 && kind != 5);
}

} // namespace tessaly
