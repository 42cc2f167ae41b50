// The gift notice lane: the slide from the right on the fake clock, the three-second hold and one
// 2058 to the parent, the show permission, a skin without the notice text, a moved chat output,
// the name cut and the default picture.
#include "dialogs/CShowGiftWnd.h"

#include "duilib/UIControl.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowState.h"

#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Counts the 2058 messages with which a lane tells its parent that it is free again. A counter,
// not a flag, because the tests must also notice a second one.
class ParentStandIn : public CWindowWnd
{
public:
    int freed = 0;

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == 2058)
            ++freed;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

// Puts a 240x50 lane at its home (95,300) in an 800x600 parent. The tests move the lane, hand it a
// notice and step the fake clock, then look at its position, its visibility and the parent's
// count.
class GiftNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        ASSERT_TRUE(parent_.Create(0, L"MainWnd", 0x90000000, 0, 0, 0, 800, 600));
        // The lane deletes itself with its window, so the fixture keeps a plain pointer and has no
        // delete for it.
        lane_ = new CShowGiftWnd(95, 300, 335, 350);
        ASSERT_TRUE(lane_->Create(parent_.GetHWND(), L"ShowGiftWnd", 0x56000000, 0));
        win32::MoveWindow(lane_->GetHWND(), 95, 300, 240, 50, TRUE);
        // Hidden at the start, so a lane seen later was shown by the notice.
        lane_->ShowWindow(false);
    }
    void TearDown() override { duitest::settle(); }

    // The lane's top left corner in the parent's client coordinates, the same ones `MoveWindow`
    // takes for a child; `GetWindowRect` alone would give screen coordinates.
    POINT at() const
    {
        RECT rc;
        ::GetWindowRect(lane_->GetHWND(), &rc);
        POINT pt{rc.left, rc.top};
        ::ScreenToClient(parent_.GetHWND(), &pt);
        return pt;
    }
    // Moves the fake clock on and then handles the messages that have come due. Nothing waits in
    // real time.
    void tick(DWORD ms)
    {
        clock_.advance(ms);
        duitest::settle();
    }
    // A notice for three roses from `name`. The picture its address names is not there, so the
    // notice falls back to the default one.
    static GiftNoticeRequest request(const QString &name)
    {
        GiftNoticeRequest r;
        r.message = GiftNoticeRequest::Message{name, 3};
        r.gift.gift_name = L"玫瑰";
        r.gift.gift_pngurl = L"http://127.0.0.1/pics/missing.png";
        return r;
    }

    // Declared first: the fake clock is there before the windows are made and is destroyed after
    // `parent_`.
    win32::ManualTickClock clock_;
    ParentStandIn parent_;
    CShowGiftWnd *lane_ = nullptr;
};

TEST_F(GiftNoticeTest, ANoticeSlidesInHoldsThreeSecondsAndFreesTheLaneOnce)
{
    // The parent moved the lane right of its home; the notice slides back 40 pixels a tick.
    win32::MoveWindow(lane_->GetHWND(), 215, 300, 240, 50, TRUE);
    showGiftNotice(lane_, request("Li"));
    EXPECT_TRUE(::IsWindowVisible(lane_->GetHWND()));
    CControlUI *notice = lane_->paintManager().FindControl(L"gifFirstname");
    EXPECT_EQ(notice->GetText().toQString(),
              QStringLiteral("{f 0}Li{/f} {n}{f 2}{c #000000}送出{/c}{/f}{f 1} 玫瑰 {/f}{f 3} X 3{/f}"));
    EXPECT_EQ(QString::fromWCharArray(notice->GetBkImage()), "file='Gift//default.png' dest='161,0,209,48'");
    EXPECT_NE(lane_->paintManager().GetImage(QStringLiteral("Gift//default.png")), nullptr) << "the default picture is found";
    tick(20);
    // The whole slide from 215 is 175, 135, 95, three ticks for 120 pixels. The fourth tick finds
    // the lane at home and starts the hold.
    EXPECT_EQ(at().x, 175);
    tick(20);
    tick(20);
    tick(20); // at home: the hold begins
    EXPECT_EQ(at().x, 95);
    // 2990 ms are still inside the hold; the next 20 make 3010 and end it.
    tick(2990);
    EXPECT_EQ(parent_.freed, 0);
    tick(20);
    EXPECT_EQ(parent_.freed, 1);
    EXPECT_FALSE(::IsWindowVisible(lane_->GetHWND()));
    // Twice the hold once more: a timer left running would free the lane a second time.
    tick(6000);
    EXPECT_EQ(parent_.freed, 1);
}

TEST_F(GiftNoticeTest, ANoticeLeavesTheKeyboardFocusWhereItWas)
{
    // The main window's chat input keeps the keys typed while a gift slides in.
    ::SetFocus(parent_.GetHWND());
    ASSERT_EQ(::GetFocus(), parent_.GetHWND());
    showGiftNotice(lane_, request("Li"));
    // Without this check the test would also pass if no notice had been shown.
    ASSERT_TRUE(::IsWindowVisible(lane_->GetHWND()));
    EXPECT_EQ(::GetFocus(), parent_.GetHWND());
}

TEST_F(GiftNoticeTest, WithoutPermissionTheNoticeRunsHiddenAndStillFreesTheLane)
{
    lane_->setShowPermission(false);
    showGiftNotice(lane_, request("Li"));
    EXPECT_FALSE(::IsWindowVisible(lane_->GetHWND()));
    EXPECT_TRUE(lane_->busy()) << "hidden, the lane is still taken";
    // The lane already stands at home, so one tick ends the slide and the next 3000 ms are the
    // whole hold.
    tick(20);
    tick(3000);
    EXPECT_EQ(parent_.freed, 1);
    EXPECT_FALSE(lane_->busy());
    // A request without a gift message only hides.
    lane_->setShowPermission(true);
    // A default request has no message: no hold starts, and the count stays at the 1 of the first
    // notice.
    GiftNoticeRequest none;
    showGiftNotice(lane_, none);
    tick(5000);
    EXPECT_EQ(parent_.freed, 1);
}

TEST_F(GiftNoticeTest, ASkinWithoutTheNoticeTextShowsNothingAndRunsNoHold)
{
    // A skin folder of its own, whose window file has a layout but no `gifFirstname` control for
    // the notice to fill.
    QTemporaryDir skin;
    ASSERT_TRUE(skin.isValid());
    ASSERT_TRUE(QDir(skin.path()).mkpath(QStringLiteral("Skin")));
    QFile file(skin.filePath(QStringLiteral("Skin/ShowGiftWnd.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8"?><Window size="240,50"><HorizontalLayout/></Window>)");
    file.close();
    CPaintManagerUI::SetResourcePath(skin.path().toStdWString().c_str());
    auto *bare = new CShowGiftWnd(95, 360, 335, 410); // deletes itself with its window
    const bool created = bare->Create(parent_.GetHWND(), L"ShowGiftWnd2", 0x56000000, 0) != 0;
    // The resource path is shared by the whole program, so it is put back before the assertion
    // that could leave the test.
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    ASSERT_TRUE(created);
    bare->ShowWindow(false);

    showGiftNotice(bare, request("Li"));
    EXPECT_FALSE(::IsWindowVisible(bare->GetHWND()));
    EXPECT_FALSE(bare->busy());
    tick(20);
    tick(3000);
    // The lane was never taken, so there is nothing to free and no 2058 is due.
    EXPECT_EQ(parent_.freed, 0);
    ::DestroyWindow(bare->GetHWND());
}

TEST_F(GiftNoticeTest, AMovedChatOutputMovesTheLaneByItsStepAndGivesItANewHome)
{
    // Mid-slide, 120 pixels right of home: the lane keeps that offset over the moved output.
    win32::MoveWindow(lane_->GetHWND(), 215, 300, 240, 50, TRUE);
    showGiftNotice(lane_, request("Li"));
    lane_->moveArea(0, 0, 0, 0); // an empty rectangle is no place
    EXPECT_EQ(at().x, 215);
    // The home goes from (95,300) to (105,330), a step of 10 and 30, so the lane goes from
    // (215,300) to (225,330). Three ticks of 40 then take it through 185 and 145 to 105.
    lane_->moveArea(105, 330, 345, 380);
    EXPECT_EQ(at().x, 225);
    EXPECT_EQ(at().y, 330);
    EXPECT_EQ(lane_->area().left, 105);
    EXPECT_EQ(lane_->area().bottom, 380);
    for (int i = 0; i < 3; ++i)
        tick(20);
    EXPECT_EQ(at().x, 105) << "the slide ends at the new home";
    tick(20);
    tick(3000);
    EXPECT_EQ(parent_.freed, 1);
    EXPECT_EQ(at().x, 105);
    EXPECT_EQ(at().y, 330);
}

TEST_F(GiftNoticeTest, NamesThatLookLikeMarkupShowAsTyped)
{
    GiftNoticeRequest r = request("{/f}<b>{n}Li");
    r.gift.gift_name = L"{a http://x}玫瑰";
    showGiftNotice(lane_, r);
    CControlUI *notice = lane_->paintManager().FindControl(L"gifFirstname");
    QString sender, gift;
    int breaks = 0;
    // Reads the notice's text back through the markup parser and sorts the runs by font: 0 holds
    // the sender, 1 the gift. Names with markup characters must come out letter for letter,
    // without a link or a further line break.
    for (const TextRun &run : CRenderEngine::parseMarkup(notice->GetText().toQString())) {
        EXPECT_TRUE(run.link.isEmpty());
        breaks += run.lineBreak;
        if (run.font == 0)
            sender += run.text;
        if (run.font == 1)
            gift += run.text;
    }
    EXPECT_EQ(sender, "{/f}<b>{n}Li");
    EXPECT_EQ(gift, " {a http://x}玫瑰 ");
    EXPECT_EQ(breaks, 1) << "only the notice's own line break";
}

TEST(GiftNoticeName, ALongNameIsCutByItsAverageCharacterWidth)
{
    EXPECT_EQ(CShowGiftWnd::fittedName("Li"), "Li");
    EXPECT_EQ(CShowGiftWnd::fittedName(""), "");
    const QString longName = QString("W").repeated(40);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    font.setPixelSize(12);
    QPainterPath path;
    path.addText(0, 0, font, longName);
    // The expected cut is worked out from the font this machine really gives, not from a fixed
    // width. With 10 pixels a character, for example, 140 / 10 - 4 keeps 10 letters before the
    // dots. A `per` of 0 would make the division below fail, hence the assertion.
    const int per = int(path.boundingRect().width() / longName.size());
    ASSERT_GT(per, 0);
    EXPECT_EQ(CShowGiftWnd::fittedName(longName), longName.left(140 / per - 4) + "...\"");

    // Whichever way the cut falls, a name of two-unit characters keeps whole ones.
    const QString smiles = QString::fromUtf8("\xf0\x9f\x98\x80").repeated(40);
    // The leading "W" shifts each pair by one unit, so a cut after the same number of units falls
    // between two characters in one name and inside a pair in the other.
    for (const QString &name : {smiles, "W" + smiles}) {
        const QString cut = CShowGiftWnd::fittedName(name);
        EXPECT_TRUE(cut.endsWith("...\"")) << cut.size();
        EXPECT_TRUE(cut.isValidUtf16()) << cut.size();
    }
}

} // namespace
