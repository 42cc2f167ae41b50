// Where a received gift's notice lane lies: over the chat output, wherever the window's layout
// put it, even though the lanes were made while the window had no size yet.
#include "MainWndTestSupport.h"

#include "windows/CMainWnd.h"

#include "store/CSqliteMgr.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Window.h"
#include "win/WinUser.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

class CMainWndGiftLaneTest : public mainwndtest::MainWndFixture
{
protected:
    void receiveGift(std::uint16_t count)
    {
        auto *r = new GiftRecord();
        r->user.userId = 70;
        r->user.screenName = CString(L"S2002");
        r->giftId = 1;
        r->count = count;
        send(WM_USER_GIFT, 0, LPARAM(r));
    }
    // The visible lanes, as their places in the main window's client area.
    QList<QRect> shownLanes()
    {
        QList<QRect> lanes;
        const QWidget *host = legacy::hostWidget(window_->GetHWND());
        for (const QWidget *child : host->findChildren<QWidget *>())
            if (child->windowTitle().startsWith(QLatin1String("ShowGiftWnd")) && child->isVisible())
                lanes << child->geometry();
        return lanes;
    }
    QRect outputArea()
    {
        const RECT rc = control(L"OutputEdit")->GetPos();
        return QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
    }
};

} // namespace

TEST_F(CMainWndGiftLaneTest, ANoticeLaneLiesOverTheChatOutputAndTheNextOnePushesItDown)
{
    // The lanes were made at the first layout, while the window had no size; the start sizes it.
    CSqliteMgr::instance()->open(1001);
    win32::MoveWindow(window_->GetHWND(), 0, 0, 1280, 720, TRUE);
    join(1);
    const QRect output = outputArea();
    ASSERT_GT(output.left(), 100) << "the chat output lies right of the document area";
    ASSERT_GT(output.top(), 40);

    receiveGift(1);
    QList<QRect> lanes = shownLanes();
    ASSERT_EQ(lanes.size(), 1);
    EXPECT_EQ(lanes[0].top(), output.top());
    EXPECT_EQ(lanes[0].left(), output.left() - 5) << "the lane starts at the chat output, not at the title";

    receiveGift(2);
    lanes = shownLanes();
    ASSERT_EQ(lanes.size(), 2);
    std::sort(lanes.begin(), lanes.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    EXPECT_EQ(lanes[0].topLeft(), QPoint(output.left() - 5, output.top())) << "the newest lane on top";
    EXPECT_EQ(lanes[1].topLeft(), QPoint(output.left() - 5, output.top() + 60)) << "the older one 60 pixels down";
}
