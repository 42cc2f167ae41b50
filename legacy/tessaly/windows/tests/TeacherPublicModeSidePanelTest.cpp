// The teacher's side panel: its tabs switch between the members and the discussion page and
// report the page shown; "ChangeLayout" puts both pages side by side.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "controls/CTQHintOptionUI.h"

#include "duilib/UICommonControls.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"

using namespace tessaly;
using mainwndtest::waitFor;

namespace {

class TeacherPublicModeSidePanelTest : public mainwndtest::PageViewFixture
{
protected:
    void SetUp() override
    {
        PageViewFixture::SetUp();
        CGlobalContext::instance()->setUserRole(3);
        teacher_ = open<CTeacherPublicModeMainWnd>(3);
        win32::ShowWindow(teacher_->GetHWND(), SW_SHOW);
        duitest::layout(*teacher_);
    }
    bool visible(const wchar_t *name) { return control(name) && control(name)->IsVisible(); }

    CTeacherPublicModeMainWnd *teacher_ = nullptr;
};

} // namespace

TEST_F(TeacherPublicModeSidePanelTest, TheTabsSwitchBetweenMembersAndDiscussionAndReportEachPage)
{
    ASSERT_NE(dynamic_cast<CTQHintOptionUI *>(control(L"DisucssOp")), nullptr) << "the tab can carry the unread hint";
    ASSERT_TRUE(visible(L"AttendancePage"));
    ASSERT_FALSE(visible(L"DisucssPage"));

    option(L"DisucssOp")->Selected(true);
    EXPECT_TRUE(visible(L"DisucssPage"));
    EXPECT_FALSE(visible(L"AttendancePage"));

    option(L"AttendanceOp")->Selected(true);
    EXPECT_TRUE(visible(L"AttendancePage"));
    EXPECT_FALSE(visible(L"DisucssPage"));
    EXPECT_TRUE(visible(L"RoomList"));

    EXPECT_TRUE(waitFor([&] { return pages().size() >= 2; }, 10000)) << pages().join(',').toStdString();
    duitest::settle();
    QStringList reported = pages();
    reported.sort();
    EXPECT_EQ(reported, (QStringList{"ChatView", "UserList"})) << "one report each";
}

TEST_F(TeacherPublicModeSidePanelTest, SideBySideShowsBothPagesAndTheTabsChangeNothing)
{
    auto *layout = new DuiLib::CCheckBoxUI;
    layout->SetName(L"ChangeLayout");
    auto *tabs = dynamic_cast<DuiLib::CContainerUI *>(control(L"PanelTabs"));
    ASSERT_NE(tabs, nullptr);
    tabs->Add(layout);
    duitest::layout(*teacher_);

    layout->Selected(true);
    EXPECT_TRUE(visible(L"DisucssPage"));
    EXPECT_TRUE(visible(L"AttendancePage"));
    EXPECT_TRUE(visible(L"DisucssOpVer"));
    EXPECT_FALSE(visible(L"DisucssOp"));
    option(L"AttendanceOp")->Selected(true);
    EXPECT_TRUE(visible(L"DisucssPage")) << "side by side, a tab hides no page";

    layout->Selected(false);
    EXPECT_TRUE(visible(L"DisucssPage"));
    EXPECT_FALSE(visible(L"AttendancePage"));
    duitest::settle();
    EXPECT_EQ(pages(), (QStringList{})) << "only a chosen tab reports";
}
