// The private-message rows of the classic, assistant and student windows: which ids and timers
// each window takes and which it leaves to the kit, what a new classic window starts with, which
// of the join's queries each window repeats until answered, which windows search their members, and
// that a message missing its object is ignored.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "win/WinUser.h"

#include "LegacyWebServer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly;

namespace {

// The window with its private-message entry in reach: whether it marks a message handled.
template <typename W>
class Probe : public W
{
public:
    bool handles(UINT id, WPARAM wParam, LPARAM lParam)
    {
        BOOL handled = FALSE;
        this->HandleCustomMessage(id, wParam, lParam, handled);
        return handled != FALSE;
    }
    bool takesTimer(UINT_PTR id) { return this->onTimer(id); }
};

using MainWndDispatchTest = mainwndtest::AnyWindowFixture;

struct Kind
{
    const char *name;
    int role;
};
constexpr Kind kClassic{"classic", 3};
constexpr Kind kAssistant{"assistant", 5};
constexpr Kind kStudent{"student", 1};

// A student window on a skin that brings the member search controls too.
class StudentOnSearchSkin : public CStudentPublicModeMainWnd
{
protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"AssistantPublicMainWnd.xml"); }
};

} // namespace

TEST_F(MainWndDispatchTest, EachWindowTakesExactlyTheIdsOfItsRows)
{
    // Plain numbers, or no record where one is expected (ignored, nothing freed).
    const struct
    {
        UINT id;
        WPARAM wParam;
        LPARAM lParam;
        bool classic, assistant, student;
    } rows[] = {
        {1095, 0, 0, false, false, false}, // the player's begin and end are the kit's
        {1096, 0, 0, false, false, false},
        {2024, 3, 0, true, true, true},
        {2024, 9, 0, false, false, false}, // a popup nobody knows
        {2026, 0, 0, true, true, true},    // swallowed by the viewers
        {2027, 0, 9, false, false, false}, // only wParam 1 opens the settings window
        {2028, 0, 0, true, true, true},
        {2029, 10, 4242, true, true, true},
        {2030, 9, 0, true, true, true},
        {2031, 0, 0, true, true, true},
        {2033, 5, 0, false, true, true}, // a failure the classic window does not know
        {2034, 7, 0, true, true, true},
        {2035, 3, 0, true, false, false},
        {2035, 9, 0, false, false, false},
        {2037, 9, 0, true, true, true},
        {2037, 5, 0, true, false, false}, // outside the viewers' notices
        {2037, 15, 0, false, false, false}, // no notice of any window
        {2048, 0, 0, true, false, false},
        {2057, 0, 0, true, false, false},
        {2065, 0, 4242, true, true, true},
        {2070, 0, 0, true, false, false},
        {2097, 0, 0, false, false, false},
        {2098, 0, 0, false, false, false},
        {2103, 0, 0, false, false, false},
        {2110, 0, 0, true, false, false},
        {2112, 0, 0, true, false, false},
        {2100, 0, 0, false, false, false}, // no row anywhere
    };
    for (const Kind &kind : {kClassic, kAssistant, kStudent}) {
        SCOPED_TRACE(kind.name);
        std::function<bool(UINT, WPARAM, LPARAM)> handles;
        if (kind.role == kClassic.role) {
            auto *probe = open<Probe<CMainWnd>>(kind.role);
            handles = [probe](UINT id, WPARAM wp, LPARAM lp) { return probe->handles(id, wp, lp); };
        } else if (kind.role == kAssistant.role) {
            auto *probe = open<Probe<CAssistantPublicModeMainWnd>>(kind.role);
            handles = [probe](UINT id, WPARAM wp, LPARAM lp) { return probe->handles(id, wp, lp); };
        } else {
            auto *probe = open<Probe<CStudentPublicModeMainWnd>>(kind.role);
            handles = [probe](UINT id, WPARAM wp, LPARAM lp) { return probe->handles(id, wp, lp); };
        }
        for (const auto &r : rows) {
            const bool expected = kind.role == kClassic.role ? r.classic : kind.role == kAssistant.role ? r.assistant : r.student;
            // A notice's box is closed as soon as it shows.
            duitest::answerNextModal([](DuiLib::CWindowWnd *box) { box->Close(IDOK); });
            EXPECT_EQ(handles(r.id, r.wParam, r.lParam), expected) << r.id << " (" << r.wParam << ")";
            DuiLib::CWindowWnd::SetModalHook(nullptr);
        }
    }
}

TEST_F(MainWndDispatchTest, EachWindowTakesOnlyTheTimersOfItsOwnWork)
{
    const struct
    {
        UINT_PTR id;
        bool classic, assistant, student;
    } rows[] = {
        {MainWndBase::RecordClockTimer, true, true, false},
        {MainWndBase::NotationQueryTimer, true, false, false},
        {MainWndBase::FileQueryTimer, true, false, false},
        {MainWndBase::ExtendAgainTimer, true, false, false},
        {MainWndBase::LeftUsersTimer, true, true, true},
        {PublicModeViewerWnd::LivePlayRetryTimer, false, true, true},
    };
    for (const Kind &kind : {kClassic, kAssistant, kStudent}) {
        SCOPED_TRACE(kind.name);
        std::function<bool(UINT_PTR)> takes;
        if (kind.role == kClassic.role) {
            auto *probe = open<Probe<CMainWnd>>(kind.role);
            takes = [probe](UINT_PTR id) { return probe->takesTimer(id); };
        } else if (kind.role == kAssistant.role) {
            auto *probe = open<Probe<CAssistantPublicModeMainWnd>>(kind.role);
            takes = [probe](UINT_PTR id) { return probe->takesTimer(id); };
        } else {
            auto *probe = open<Probe<CStudentPublicModeMainWnd>>(kind.role);
            takes = [probe](UINT_PTR id) { return probe->takesTimer(id); };
        }
        for (const auto &r : rows) {
            const bool expected = kind.role == kClassic.role ? r.classic : kind.role == kAssistant.role ? r.assistant : r.student;
            EXPECT_EQ(takes(r.id), expected) << r.id;
        }
    }
}

TEST_F(MainWndDispatchTest, AClassicWindowStartsWithAFullDayAndBothVolumesAt80)
{
    auto *classic = open<CMainWnd>(3);
    EXPECT_EQ(classic->classTime(), 86400u);
    EXPECT_EQ(classic->speakerVolume(), 80u);
    EXPECT_EQ(classic->micVolume(), 80u);
    EXPECT_EQ(open<CStudentPublicModeMainWnd>(1)->speakerVolume(), 80u);
}

TEST_F(MainWndDispatchTest, OnlyTheClassicWindowAsksAgainForNotationsAndFilesAfterAJoin)
{
    const struct
    {
        Kind kind;
        std::function<MainWndBase *()> join;
        bool repeats;
    } windows[] = {
        {kClassic, [&] { return joined<CMainWnd>(kClassic.role); }, true},
        {kAssistant, [&] { return joined<CAssistantPublicModeMainWnd>(kAssistant.role); }, false},
        {kStudent, [&] { return joined<CStudentPublicModeMainWnd>(kStudent.role); }, false},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.kind.name);
        const HWND hwnd = w.join()->GetHWND();
        // A running timer is one that can be killed.
        EXPECT_TRUE(::KillTimer(hwnd, MainWndBase::MemberQueryTimer)) << "every window asks for the members again";
        EXPECT_EQ(bool(::KillTimer(hwnd, MainWndBase::NotationQueryTimer)), w.repeats);
        EXPECT_EQ(bool(::KillTimer(hwnd, MainWndBase::FileQueryTimer)), w.repeats);
    }
}

TEST_F(MainWndDispatchTest, TheAssistantsSignUpListFillsNoQuizMembersAndTheStudentLeavesItsTickToTheKit)
{
    int asked = 0;
    web_.route("/ajax/live/studentList", [&](const qortest::TestHttpServer::Request &) {
        ++asked;
        return qortest::LegacyWebServer::json(
            R"({"success":true,"result":{"list":[{"accountId":30,"username":"u30","screenName":"amy"}]}})");
    });
    auto *assistant = joined<CAssistantPublicModeMainWnd>(kAssistant.role);
    CGlobalContext::instance()->roomInfo().classId = 6001;
    CGlobalContext::instance()->clearPollMembers();
    send(WM_TIMER, MainWndBase::SignUpTimer, 0);
    ASSERT_TRUE(assistant->members().signUpLoaded()) << "the assistant completes his member list";
    EXPECT_TRUE(CGlobalContext::instance()->pollMembers().empty());

    joined<CStudentPublicModeMainWnd>(3); // a teacher's join starts the tick in this window too
    CGlobalContext::instance()->roomInfo().classId = 6001;
    const int before = asked;
    send(WM_TIMER, MainWndBase::SignUpTimer, 0);
    EXPECT_EQ(asked, before) << "the student window does not take the tick";
}

TEST_F(MainWndDispatchTest, OnlyTheClassicAndAssistantWindowsSearchTheirMembers)
{
    const struct
    {
        Kind kind;
        std::function<MainWndBase *()> make;
        bool searches;
    } windows[] = {
        {kAssistant, [&] { return open<CAssistantPublicModeMainWnd>(kAssistant.role); }, true},
        {kStudent, [&] { return open<StudentOnSearchSkin>(kStudent.role); }, false},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.kind.name);
        MainWndBase *window = w.make();
        DuiLib::CPaintManagerUI &pm = window->paintManager();
        DuiLib::CControlUI *edit = control(L"SearchEdit");
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(control(L"SearchList"), nullptr);
        auto shown = [&](const wchar_t *name) { return control(name)->IsVisible(); };

        // Return in the box and the button each start a search, with or without a match.
        edit->SetText(L"al");
        pm.SendNotify(edit, L"return", 0, 0, false);
        EXPECT_EQ(shown(L"SearchList"), w.searches);
        EXPECT_EQ(shown(L"RoomList"), !w.searches);
        pm.SendNotify(control(L"QuitSearchBtn"), L"click", 0, 0, false);
        EXPECT_EQ(edit->GetText().IsEmpty(), w.searches) << "the search's end empties the box";
        edit->SetText(L"al");
        pm.SendNotify(control(L"SearchBtn"), L"click", 0, 0, false);
        EXPECT_EQ(shown(L"QuitSearchBtn"), w.searches);
        EXPECT_EQ(shown(L"SearchBtn"), !w.searches);

        // Emptying the box ends a search; a window that keeps none leaves its lists as they are.
        control(L"SearchList")->SetVisible(true);
        control(L"RoomList")->SetVisible(false);
        edit->SetText(L"");
        pm.SendNotify(edit, L"textchanged", 0, 0, false);
        EXPECT_EQ(shown(L"SearchList"), !w.searches);
        EXPECT_EQ(shown(L"RoomList"), w.searches);
    }
}

TEST_F(MainWndDispatchTest, AMessageWithoutItsObjectChangesNothing)
{
    const struct
    {
        Kind kind;
        std::function<MainWndBase *()> make;
    } windows[] = {
        {kClassic, [&] { return open<CMainWnd>(kClassic.role); }},
        {kAssistant, [&] { return open<CAssistantPublicModeMainWnd>(kAssistant.role); }},
        {kStudent, [&] { return open<CStudentPublicModeMainWnd>(kStudent.role); }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.kind.name);
        MainWndBase *window = w.make();
        DuiLib::COptionUI *face = option(L"FaceCheck");
        ASSERT_NE(face, nullptr);
        face->Selected(true, false);
        send(2036, 0, 0);
        EXPECT_TRUE(face->IsSelected()) << "no emoticon was chosen: the picker's box stays as it is";

        // An empty notation or file list still answers its query; a missing one does not.
        const struct
        {
            UINT message;
            std::uint16_t answered;
            std::function<LPARAM()> empty;
        } lists[] = {
            {WM_USER_NOTATION_LIST, MainWndBase::NotationsAnswered, [] { return LPARAM(new std::vector<NotationItem>); }},
            {WM_USER_FILE_LIST, MainWndBase::FilesAnswered, [] { return LPARAM(new std::vector<FileRecord>); }},
        };
        for (const auto &l : lists) {
            SCOPED_TRACE(l.message);
            send(l.message, 0, 0);
            EXPECT_FALSE(window->flags() & l.answered);
            if (w.kind.role == kClassic.role) {
                send(l.message, 0, l.empty());
                EXPECT_TRUE(window->flags() & l.answered);
            }
        }
    }
}
