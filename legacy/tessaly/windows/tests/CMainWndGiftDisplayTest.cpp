// The classic window's gift notices follow the side panel: while the member list covers the chat
// the lanes run their notices hidden (and stay taken until each ends), with the chat in view again
// the next notice shows; and they keep to the chat output's corner when the layout moves it.
#include "MainWndTestSupport.h"

#include "windows/CMainWnd.h"

#include "app/CGlobalContext.h"
#include "store/CSqliteMgr.h"

#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"

#include <QTextEdit>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

class CMainWndGiftDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::dataFolder();
        // The window's start-up requests are refused here: this test serves none of them.
        win32::setWinHttpTransport(mainwndtest::refusedWebTransport());
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
        CGlobalContext *context = CGlobalContext::instance();
        context->userInfo() = mainwndtest::person(1001, 1, L"student");
        CSqliteMgr::instance()->open(1001);
        GiftInfo rose;
        rose.gift_id = 1;
        rose.gift_name = L"鲜花";
        ASSERT_TRUE(CSqliteMgr::instance()->SaveGiftInfo(rose));
        window_ = std::make_unique<CMainWnd>();
        ASSERT_TRUE(window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(window_->GetHWND());
        win32::ShowWindow(window_->GetHWND(), SW_SHOW);
        duitest::layout(*window_);
    }
    void TearDown() override { mainwndtest::closeWindow(window_); }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    void choosePage(const wchar_t *tab) { window_->paintManager().SendNotify(control(tab), L"selectchanged"); }
    void receiveGift(std::uint16_t count)
    {
        auto *r = new GiftRecord();
        r->user = mainwndtest::person(70, 1, L"bob");
        r->giftId = 1;
        r->count = count;
        ::SendMessageW(window_->GetHWND(), WM_USER_GIFT, 0, LPARAM(r));
    }
    QString outputText()
    {
        return static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))->editor()->toPlainText();
    }

    std::unique_ptr<CMainWnd> window_;
};

} // namespace

TEST_F(CMainWndGiftDisplayTest, NoNoticeShowsWhileTheMemberListCoversTheChat)
{
    choosePage(L"DisucssOp");
    receiveGift(1);
    EXPECT_EQ(window_->visibleGiftNotices(), 1) << "the chat in view shows the notice";

    choosePage(L"AttendanceOp");
    ASSERT_FALSE(control(L"DisucssPage")->IsVisible());
    for (std::uint16_t n = 2; n <= 4; ++n)
        receiveGift(n);
    EXPECT_EQ(window_->visibleGiftNotices(), 1) << "the new ones run hidden; the running one keeps its hold";
    EXPECT_EQ(outputText().count("送出"), 3) << "three lanes are taken, hidden or not";
    EXPECT_FALSE(outputText().contains("4个鲜花"));
    ASSERT_TRUE(mainwndtest::waitFor([&] { return outputText().contains("4个鲜花"); })) << "a lane that ended takes the next";
    EXPECT_EQ(window_->visibleGiftNotices(), 0);

    // The chat in view again: the next notice that starts is shown.
    choosePage(L"DisucssOp");
    receiveGift(5);
    ASSERT_TRUE(mainwndtest::waitFor([&] { return outputText().contains("5个鲜花"); }));
    EXPECT_GE(window_->visibleGiftNotices(), 1);
}

TEST_F(CMainWndGiftDisplayTest, TheLanesKeepToTheChatOutputsCornerWhenItMoves)
{
    choosePage(L"DisucssOp");
    duitest::layout(*window_);
    const RECT before = control(L"OutputEdit")->GetPos();
    win32::MoveWindow(window_->GetHWND(), 0, 0, 1400, 900, TRUE);
    duitest::layout(*window_);
    receiveGift(1);
    ASSERT_EQ(window_->visibleGiftNotices(), 1);
    const RECT after = control(L"OutputEdit")->GetPos();
    ASSERT_TRUE(after.left != before.left || after.top != before.top) << "the layout moved the chat output";
    // The first lane of this window (other test processes have lanes of the same name).
    const HWND lane = mainwndtest::childWindowTitled(window_->GetHWND(), QStringLiteral("ShowGiftWnd"));
    ASSERT_TRUE(lane);
    RECT rc{};
    ::GetWindowRect(lane, &rc);
    POINT at{rc.left, rc.top};
    ::ScreenToClient(window_->GetHWND(), &at);
    EXPECT_EQ(at.x, after.left - 5);
    EXPECT_EQ(at.y, after.top);
}
