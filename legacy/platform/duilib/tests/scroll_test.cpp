// A vertical layout with a scroll bar: range from the content, clamped positions, lines, pages,
// the wheel, dragging the thumb and items cut at the view's edges.
#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/WinImplBase.h"
#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace DuiLib;

namespace {

// Ten 30-pixel rows, alternately red and blue, in a 100-pixel high list with a 10-pixel bar.
class ListWnd : public WindowImplBase
{
public:
    CDuiString GetSkinFile() override
    {
        QString rows;
        for (int i = 0; i < 10; ++i)
            rows += QStringLiteral("<Control name=\"row%1\" height=\"30\" bkcolor=\"%2\"/>")
                        .arg(i)
                        .arg(i % 2 ? "#FF0000FF" : "#FFFF0000");
        const QString xml = QStringLiteral(R"(<Window size="200,140"><VerticalLayout bkcolor="#FFFFFFFF">
  <VerticalLayout name="list" height="100" vscrollbar="true"
      vscrollbarstyle="width=&quot;10&quot; thumbcolor=&quot;#FF00FF00&quot; bkcolor=&quot;#FF000000&quot;">%1</VerticalLayout>
  <VerticalLayout name="short" vscrollbar="true"><Control name="only" height="20"/></VerticalLayout>
</VerticalLayout></Window>)")
                                .arg(rows);
        return CDuiString(xml.toStdWString().c_str());
    }
    LPCTSTR GetWindowClassName() const override { return L"__qorScrollWnd__"; }
    CPaintManagerUI &manager() { return m_PaintManager; }
    template <class T> T *find(const wchar_t *name) { return static_cast<T *>(m_PaintManager.FindControl(name)); }
};

class ScrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        ASSERT_NE(wnd.Create(0, L"Scroll", UI_WNDSTYLE_FRAME, 0), 0u);
        duitest::layout(wnd);
        list = wnd.find<CContainerUI>(L"list");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    int rowTop(int i) { return wnd.find<CControlUI>(QStringLiteral("row%1").arg(i).toStdWString().c_str())->GetPos().top; }
    void wheel(POINT pt, bool down)
    {
        POINT screen = pt;
        ::ClientToScreen(wnd, &screen);
        ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, down ? -120 : 120), MAKELPARAM(screen.x, screen.y));
        duitest::settle();
    }
    ListWnd wnd;
    CContainerUI *list = nullptr;
};

TEST_F(ScrollTest, TheRangeComesFromTheContentAndPositionsAreClamped)
{
    CScrollBarUI *bar = list->GetVerticalScrollBar();
    EXPECT_STREQ(bar->GetClass(), L"ScrollBarUI");
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(list->GetScrollRange().cy, 300 - 100);
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    // The rows leave the bar's width free.
    EXPECT_EQ(wnd.find<CControlUI>(L"row0")->GetPos().right, list->GetPos().right - 10);

    const int top = list->GetPos().top;
    list->SetScrollPos(SIZE{0, 45});
    EXPECT_EQ(list->GetScrollPos().cy, 45);
    EXPECT_EQ(rowTop(0), top - 45);
    EXPECT_EQ(rowTop(3), top + 90 - 45);
    list->SetScrollPos(SIZE{0, 1000});
    EXPECT_EQ(list->GetScrollPos().cy, 200);
    EXPECT_EQ(rowTop(9), top + 270 - 200);
    list->SetScrollPos(SIZE{0, -5});
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    EXPECT_EQ(rowTop(0), top);

    // A layout pass keeps the position.
    list->SetScrollPos(SIZE{0, 60});
    list->NeedUpdate();
    duitest::layout(wnd);
    EXPECT_EQ(rowTop(2), top);

    // Content that fits shows no bar.
    auto *shortList = wnd.find<CContainerUI>(L"short");
    EXPECT_FALSE(shortList->GetVerticalScrollBar()->IsVisible());
    EXPECT_EQ(shortList->GetScrollRange().cy, 0);
    shortList->SetScrollPos(SIZE{0, 10});
    EXPECT_EQ(shortList->GetScrollPos().cy, 0);
}

TEST_F(ScrollTest, LinesPagesAndTheWheel)
{
    list->LineDown();
    EXPECT_EQ(list->GetScrollPos().cy, 8);
    list->LineUp();
    list->LineUp();
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    list->PageDown();
    EXPECT_EQ(list->GetScrollPos().cy, 100);
    list->PageDown();
    list->PageDown();
    EXPECT_EQ(list->GetScrollPos().cy, 200);
    list->PageUp();
    EXPECT_EQ(list->GetScrollPos().cy, 100);

    // The wheel over a row reaches the list through the row.
    const RECT r = list->GetPos();
    const POINT over{r.left + 20, r.top + 50};
    wheel(over, true);
    EXPECT_EQ(list->GetScrollPos().cy, 108);
    wheel(over, false);
    wheel(over, false);
    EXPECT_EQ(list->GetScrollPos().cy, 92);
}

TEST_F(ScrollTest, TheThumbDragsAndTheTrackPages)
{
    CScrollBarUI *bar = list->GetVerticalScrollBar();
    RECT thumb = bar->GetThumbRect();
    // The thumb is to the track as the view is to the content: 100 x 100 / 300.
    EXPECT_EQ(thumb.bottom - thumb.top, 33);
    const POINT grab{(thumb.left + thumb.right) / 2, thumb.top + 5};
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, grab.y + 67 / 2));
    duitest::settle();
    EXPECT_EQ(list->GetScrollPos().cy, 33 * 200 / 67);
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, grab.y + 500));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(grab.x, grab.y + 500));
    duitest::settle();
    EXPECT_EQ(list->GetScrollPos().cy, 200);

    // A click on the track above the thumb pages up.
    thumb = bar->GetThumbRect();
    duitest::clickAt(wnd, POINT{grab.x, bar->GetPos().top + 2});
    EXPECT_EQ(list->GetScrollPos().cy, 100);
}

TEST_F(ScrollTest, ItemsAreCutAtTheViewAndTheBarIsDrawn)
{
    list->SetScrollPos(SIZE{0, 15}); // row0 half above the view
    duitest::settle();
    const QImage img = duitest::grab(wnd);
    const RECT r = list->GetPos();
    // Above the list nothing of row0 leaks out; inside, row0 (red) then row1 (blue).
    EXPECT_EQ(img.pixel(r.left + 20, r.top + 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(r.left + 20, r.top + 20) & 0xFFFFFF, 0x0000FFu);
    // Rows reaching below the list are cut at its bottom: the white of the page below.
    EXPECT_EQ(img.pixel(r.left + 20, r.bottom + 5) & 0xFFFFFF, 0xFFFFFFu);
    // The bar: green thumb near the top, black track below it.
    const RECT thumb = list->GetVerticalScrollBar()->GetThumbRect();
    EXPECT_EQ(img.pixel(r.right - 5, (thumb.top + thumb.bottom) / 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(img.pixel(r.right - 5, r.bottom - 3) & 0xFFFFFF, 0x000000u);
}

} // namespace
