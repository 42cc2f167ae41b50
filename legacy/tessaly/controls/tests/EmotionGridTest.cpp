// The emoticon grid: rows of the given width, the red frame under the pointer only, and the
// picture reported on release.
#include "SkinWindow.h"

#include "controls/CTQEmotionUI.h"
#include "controls/CTQImageElementUI.h"

#include "duilib/UIManager.h"

#include <QImage>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The grid is not named in the skin; the fixture adds it to this empty layout by code. The height
// of 200 matters to the scrolling test: it shows six whole 32-pixel rows and a part of the
// seventh.
const char kSkin[] = R"(<Window size="500,200"><VerticalLayout name="root" bkcolor="#FFFFFFFF"/></Window>)";

// Every test starts with a fresh window and an empty grid of 13 columns with 32 x 32 cells. The
// pictures are set by the tests themselves, so each chooses how many rows it gets.
class EmotionGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(wnd.open(), 0u);
        // The fixture never deletes the grid: it is handed to the layout, and the member is only a
        // pointer to use while the window is open.
        grid = new CTQEmotionUI;
        grid->SetAttribute(L"column", L"13");
        grid->SetAttribute(L"itemsize", L"32,32");
        wnd.find<CContainerUI>("root")->Add(grid);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    SkinWindow wnd{QString::fromUtf8(kSkin)};
    CTQEmotionUI *grid = nullptr;
};

// Rows are filled from the front and the last one keeps the remainder: 27 = 13 + 13 + 1.
TEST_F(EmotionGridTest, TwentySevenPicturesMakeRowsOfThirteenThirteenAndOne)
{
    QStringList images;
    for (int i = 0; i < 27; ++i)
        images.append(QStringLiteral("face%1.png").arg(i));
    grid->SetEmotions(images);
    ASSERT_EQ(grid->GetCount(), 3);
    EXPECT_EQ(static_cast<CContainerUI *>(grid->GetItemAt(0))->GetCount(), 13);
    EXPECT_EQ(static_cast<CContainerUI *>(grid->GetItemAt(1))->GetCount(), 13);
    EXPECT_EQ(static_cast<CContainerUI *>(grid->GetItemAt(2))->GetCount(), 1);
    // A row is as wide as its columns, 13 * 32 = 416, and not stretched to the 500 of the window.
    EXPECT_EQ(grid->GetItemAt(0)->GetFixedWidth(), 13 * 32);
    // Row 2, cell 0 is picture 2 * 13 + 0 = 26, so the order of the list is kept across the rows.
    auto *last = static_cast<CTQImageElementUI *>(static_cast<CContainerUI *>(grid->GetItemAt(2))->GetItemAt(0));
    EXPECT_EQ(last->GetImage(), "face26.png");
    // An empty list removes the old rows and leaves no empty row behind.
    grid->SetEmotions({});
    EXPECT_EQ(grid->GetCount(), 0);
}

TEST_F(EmotionGridTest, AnEntryIsFramedOnlyUnderThePointerAndReportsOnRelease)
{
    grid->SetEmotions({"a.png", "b.png"});
    duitest::layout(wnd);
    auto *b = static_cast<CTQImageElementUI *>(static_cast<CContainerUI *>(grid->GetItemAt(0))->GetItemAt(1));
    const RECT r = b->GetPos();
    // The frame is looked for on the cell's left edge, ten pixels down and so away from the
    // corner. The mask drops the alpha byte that QImage::pixel puts above the colour.
    EXPECT_NE(duitest::grab(wnd).pixel(r.left, r.top + 10) & 0xFFFFFF, 0xFF3333u);
    duitest::NotificationRecorder rec(wnd.paintManager());
    const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    duitest::hoverAt(wnd, c);
    EXPECT_TRUE(b->isHot());
    EXPECT_EQ(duitest::grab(wnd).pixel(r.left, r.top + 10) & 0xFFFFFF, 0xFF3333u);
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    // Settling between press and release gives a report wrongly sent on the press the time to
    // arrive before the check below.
    duitest::settle();
    EXPECT_TRUE(rec.summary().filter("faceselected").isEmpty()) << "not on press";
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    duitest::settle();
    ASSERT_EQ(rec.entries.size() > 0, true);
    bool found = false;
    // Other notifications may be recorded too, so the list is searched. The pictures were given no
    // name, hence the empty sender.
    for (const auto &e : rec.entries)
        found |= e.type == "faceselected" && e.sender.isEmpty();
    EXPECT_TRUE(found);
}

TEST_F(EmotionGridTest, ScrollingSnapsToWholeRows)
{
    // 130 pictures: ten 32-pixel rows in a 200-pixel window.
    grid->EnableScrollBar(true);
    QStringList images;
    for (int i = 0; i < 130; ++i)
        images.append(QStringLiteral("face%1.png").arg(i));
    grid->SetEmotions(images);
    duitest::layout(wnd);
    ASSERT_TRUE(grid->GetVerticalScrollBar()->IsVisible());
    const int range = grid->GetScrollRange().cy;
    // 130 pictures in 13 columns are 10 rows, 10 * 32 = 320 pixels high; 200 of them are visible,
    // so 120 remain to scroll.
    ASSERT_EQ(range, 320 - 200);
    const int top = grid->GetPos().top;

    // The wheel over a picture moves exactly one row.
    const RECT first = grid->GetItemAt(0)->GetPos();
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, so the point
    // is converted first. A delta of -120 is one notch towards the user, which scrolls down.
    POINT screen{first.left + 40, first.top + 40};
    ::ClientToScreen(wnd, &screen);
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(screen.x, screen.y));
    duitest::settle();
    EXPECT_EQ(grid->GetScrollPos().cy, 32);
    EXPECT_EQ(grid->GetItemAt(1)->GetPos().top, top);
    grid->LineDown();
    EXPECT_EQ(grid->GetScrollPos().cy, 64);
    grid->LineUp();
    EXPECT_EQ(grid->GetScrollPos().cy, 32);

    // Inside the current row: nothing; in another row: that row's top.
    grid->SetScrollPos(SIZE{0, 50});
    // 50 / 32 is row 1, which is already at the top, so the position stays at 32 and does not
    // become 50.
    EXPECT_EQ(grid->GetScrollPos().cy, 32);
    EXPECT_EQ(grid->GetItemAt(1)->GetPos().top, top);
    grid->SetScrollPos(SIZE{0, 100});
    // 100 / 32 is row 3, and 3 * 32 = 96 is its top. The item check proves that the rows
    // themselves moved and not just the number.
    EXPECT_EQ(grid->GetScrollPos().cy, 96);
    EXPECT_EQ(grid->GetItemAt(3)->GetPos().top, top);

    // Dragging the thumb a little (inside the row) changes nothing.
    const RECT thumb = grid->GetVerticalScrollBar()->GetThumbRect();
    const POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grab.x, grab.y));
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grab.x, grab.y + 3));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(grab.x, grab.y + 3));
    duitest::settle();
    EXPECT_EQ(grid->GetScrollPos().cy, 96);
}

TEST_F(EmotionGridTest, GridLinesTakeTheBorderColourAfterItsAdjustment)
{
    grid->SetAttribute(L"bordercolor", L"#FFFF0000");
    grid->SetAttribute(L"colorhsl", L"true");
    grid->SetEmotions({"a.png", "b.png"});
    duitest::layout(wnd);
    const RECT r = grid->GetPos();
    // The adjustment is set through a static call and so outlasts this window; the guard puts it
    // back however the test is left.
    const auto restore = qScopeGuard([] { CPaintManagerUI::SetHSL(false, 180, 100, 100); });
    const struct
    {
        bool adjusted;
        int red; // of the line between the first two cells
    } cases[] = {{false, 255}, {true, 128}};
    for (const auto &c : cases) {
        CPaintManagerUI::SetHSL(c.adjusted, 180, 100, 50);
        // The first cell covers the pixels 0 to 31, so the line to its right is at 32. Half the
        // lightness turns red 255 into about 128; the tolerance of 2 allows for rounding, and
        // green at 0 shows that the hue did not move.
        const QColor line(duitest::grab(wnd).pixel(r.left + 32, r.top + 10));
        EXPECT_NEAR(line.red(), c.red, 2) << c.adjusted;
        EXPECT_EQ(line.green(), 0) << c.adjusted;
    }
}

} // namespace
