// The shape picker: entries drawn as centred bars, selection and its notifications, and where
// the list opens.
#include "SkinWindow.h"

#include "controls/CItemDropWnd.h"

#include "duilib/UIManager.h"
#include "win/Monitor.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Each picker serves its own tests. In "sizes" the first bar is 100 wide in a picker of 40, which
// forces the clamping. The entries of "side" need 200 where only 150 is allowed. The two in
// "pictures" differ only by the picture, and "empty" has none. The font of size 21 is there to be
// found again in the open list.
const char kSkin[] = R"(<Window size="400,400"><Font name="DejaVu Sans" size="21"/><VerticalLayout bkcolor="#FFFFFFFF">
  <HorizontalLayout height="30">
    <Control width="50"/>
    <TQTipShapeCombo name="sizes" width="40" dropboxsize="0,150">
      <TQShapeElement name="s0" height="28" shapecolor="#FFFF0000" shapewidth="100" shapeheight="4"/>
      <TQShapeElement name="s1" height="28" shapecolor="#FF00FF00" shapeheight="8"/>
      <TQShapeElement name="s2" height="28" shapecolor="#FF0000FF" shapeheight="12"/>
    </TQTipShapeCombo>
    <Control width="50"/>
    <TQTipShapeCombo name="side" width="40" dropdown="false" dropboxsize="80,150">
      <TQShapeElement height="100"/>
      <TQShapeElement height="100"/>
    </TQTipShapeCombo>
    <Control width="50"/>
    <TQTipShapeCombo name="pictures" width="40" dropboxsize="60,150" itembkcolor="#FFFFFFFF">
      <TQShapeElement name="p0" height="30" bkimage="Button.png"/>
      <TQShapeElement name="p1" height="30"/>
    </TQTipShapeCombo>
    <TQTipShapeCombo name="empty" width="40"/>
  </HorizontalLayout>
</VerticalLayout></Window>)";

// The test window, noting the caption activations it is sent.
class CaptionWindow : public SkinWindow
{
public:
    using SkinWindow::SkinWindow;
    // The wParam of each WM_NCACTIVATE in order of arrival; nonzero means the caption is to be
    // drawn active.
    QList<WPARAM> ncActivations;

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // The message is only noted and then passed on, so the window behaves as it would without
        // the recording.
        if (uMsg == WM_NCACTIVATE)
            ncActivations.append(wParam);
        return SkinWindow::HandleMessage(uMsg, wParam, lParam);
    }
};

class ShapePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        // Fixes the screen before anything opens, so where a list drops doesn't depend on the
        // machine running the test. The work area ends 40 above the screen's bottom.
        legacy::setWorkAreaForTesting(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
        ASSERT_NE(wnd.open(), 0u);
        sizes = wnd.find<CTQTipShapeComboUI>("sizes");
        ASSERT_NE(sizes, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
        // The work area is set outside the fixture and would otherwise carry over to the tests
        // that follow.
        legacy::setWorkAreaForTesting(QRect(), QRect());
    }
    // Opens the list as a user would, with a click in the middle of the picker. Returns 0 when no
    // list came up, so callers have to check before using the handle.
    HWND openList(CTQTipShapeComboUI *picker)
    {
        const RECT p = picker->GetPos();
        duitest::clickAt(wnd, POINT{(p.left + p.right) / 2, (p.top + p.bottom) / 2});
        duitest::settle();
        return picker->dropDown() ? picker->dropDown()->GetHWND() : HWND(0);
    }

    // Opens the size list and clicks its entry `index`: the clicks the list told, and the list.
    int clickInOpenList(int index, HWND &list)
    {
        list = openList(sizes);
        EXPECT_NE(list, 0u);
        // gtest's ASSERT macros need a function returning void, so the failure is noted by EXPECT
        // and this return keeps the null dropDown() from being used.
        if (!list)
            return 0;
        // The open list has a paint manager of its own. "itemclick" is heard there, while
        // "itemselect" goes to the main window's, so a test needs both recorders to see
        // everything.
        duitest::NotificationRecorder listRec(sizes->dropDown()->paintManager());
        duitest::layout(list);
        // While the list is open, the entries' positions are in its window's coordinates, so the
        // click goes to the list and not to wnd.
        const RECT r = sizes->GetItemAt(index)->GetPos();
        duitest::clickAt(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        duitest::settle();
        duitest::settle();
        return listRec.summary().filter("itemclick").size();
    }
    CaptionWindow wnd{QString::fromUtf8(kSkin)};
    CTQTipShapeComboUI *sizes = nullptr;
};

TEST_F(ShapePickerTest, EntriesDrawCentredBarsClampedToTheEntry)
{
    const HWND list = openList(sizes);
    ASSERT_NE(list, 0u);
    duitest::layout(list);
    const QImage shot = duitest::grab(list);
    auto *s0 = static_cast<CTQShapeElementUI *>(sizes->GetItemAt(0));
    // The skin asks for 100, more than the entry is wide, so the width is cut to the entry's.
    EXPECT_EQ(s0->shapeWidth(), s0->GetWidth());
    const RECT r = s0->GetPos();
    // A bar 4 high in an entry of 28 starts at (28 - 4) / 2 = 12 and covers rows 12 to 15; 11 and
    // 16 must be free of it. Sampling one pixel from the left edge also shows that the clamped bar
    // reaches that far.
    EXPECT_EQ(shot.pixel(r.left + 1, r.top + 12) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(r.left + 1, r.top + 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(shot.pixel(r.left + 1, r.top + 11) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(shot.pixel(r.left + 1, r.top + 16) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ShapePickerTest, ClickingAnEntryReportsTheClickThenTheSelection)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    HWND list = 0;
    EXPECT_EQ(clickInOpenList(1, list), 1);
    ASSERT_NE(list, 0u);
    QList<QPair<WPARAM, LPARAM>> selects;
    for (const auto &e : rec.entries)
        if (e.type == "itemselect")
            selects.append({e.wParam, e.lParam});
    // wParam is the new index and lParam the one before, -1 as nothing was selected.
    EXPECT_EQ(selects, (QList<QPair<WPARAM, LPARAM>>{{1, -1}}));
    EXPECT_FALSE(::IsWindow(list));
    rec.entries.clear();
    // An index past the end is taken as the last entry: 7 becomes 2, with the earlier selection 1
    // reported in lParam.
    EXPECT_TRUE(sizes->selectItem(7));
    EXPECT_EQ(sizes->GetCurSel(), 2);
    ASSERT_EQ(rec.summary().filter("itemselect").size(), 1);
    EXPECT_EQ(rec.entries.last().lParam, 1);
    // Past the end again: the last entry is chosen anew and told as such.
    rec.entries.clear();
    EXPECT_TRUE(sizes->selectItem(9));
    ASSERT_EQ(rec.summary().filter("itemselect").size(), 1);
    EXPECT_EQ(rec.entries.last().wParam, 2u);
    // Old and new index are both 2, so a receiver can't assume that the two differ.
    EXPECT_EQ(rec.entries.last().lParam, 2);
    EXPECT_TRUE(static_cast<CTQShapeElementUI *>(sizes->GetItemAt(2))->isSelected());
}

// The entry already chosen, clicked again: the click is told, the selection is not told anew.
TEST_F(ShapePickerTest, ClickingTheSelectedEntryReportsOnlyTheClick)
{
    // Selected before the recorder starts, so this selection's own notification doesn't count
    // below.
    ASSERT_TRUE(sizes->selectItem(1));
    duitest::NotificationRecorder rec(wnd.paintManager());
    HWND list = 0;
    EXPECT_EQ(clickInOpenList(1, list), 1);
    ASSERT_NE(list, 0u);
    EXPECT_TRUE(rec.summary().filter("itemselect").isEmpty());
    EXPECT_EQ(sizes->GetCurSel(), 1);
    EXPECT_FALSE(::IsWindow(list));
}

TEST_F(ShapePickerTest, ARightOpeningListStartsBesideThePickerAndEndsAtItsDropHeight)
{
    auto *side = wnd.find<CTQTipShapeComboUI>("side");
    const HWND list = openList(side);
    ASSERT_NE(list, 0u);
    RECT r;
    ::GetWindowRect(list, &r);
    // The list begins one pixel right of the picker, level with its top. Its two entries of 100
    // would need 200, so the drop height of 150 cuts it off.
    POINT tl{side->GetPos().right + 1, side->GetPos().top};
    ::ClientToScreen(wnd, &tl);
    EXPECT_EQ(r.left, tl.x);
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_EQ(r.bottom, tl.y + 150);
}

TEST_F(ShapePickerTest, NearTheWorkAreasBottomTheListOpensAbove)
{
    POINT top{0, sizes->GetPos().top};
    ::ClientToScreen(wnd, &top);
    // Leaves 40 pixels from the picker's top to the work area's bottom. The picker's row takes 30
    // of them, and the 10 left can't hold a list of 3 * 28 + 4 = 88, so it goes above, its bottom
    // on the picker's top.
    legacy::setWorkAreaForTesting(QRect(0, 0, 1920, top.y + 40), QRect(0, 0, 1920, 1080));
    const HWND list = openList(sizes);
    ASSERT_NE(list, 0u);
    RECT r;
    ::GetWindowRect(list, &r);
    EXPECT_EQ(r.bottom, top.y);
    EXPECT_EQ(r.bottom - r.top, 3 * 28 + 4);
}

TEST_F(ShapePickerTest, TheOpenListKeepsTheOwnersCaptionActiveAndUsesItsFontsAndPictures)
{
    auto *pictures = wnd.find<CTQTipShapeComboUI>("pictures");
    // Opening the main window may have recorded activations already; only those caused by the list
    // matter here.
    wnd.ncActivations.clear();
    const HWND list = openList(pictures);
    ASSERT_NE(list, 0u);
    // Taking the focus would normally turn the owner's caption inactive. Exactly one message, with
    // TRUE, shows that it is kept active.
    EXPECT_EQ(wnd.ncActivations, QList<WPARAM>{WPARAM(TRUE)});
    EXPECT_EQ(pictures->dropDown()->paintManager().GetFont(0).pixelSize(), 21);
    // The entry with the skin's picture differs from its plain twin only where the picture is.
    duitest::layout(list);
    const QImage shot = duitest::grab(list);
    const RECT r0 = pictures->GetItemAt(0)->GetPos();
    const RECT r1 = pictures->GetItemAt(1)->GetPos();
    // Images of unequal size always compare as different, so equal heights are needed for the next
    // check to say anything about the picture.
    ASSERT_EQ(r0.bottom - r0.top, r1.bottom - r1.top);
    EXPECT_NE(shot.copy(QRect(r0.left, r0.top, r0.right - r0.left, r0.bottom - r0.top)),
              shot.copy(QRect(r1.left, r1.top, r1.right - r1.left, r1.bottom - r1.top)));

    // Escape is no closing key of this list: only a click or the lost focus closes it.
    ::SendMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
    duitest::settle();
    EXPECT_TRUE(::IsWindow(list));
    EXPECT_EQ(pictures->dropDown() ? pictures->dropDown()->GetHWND() : HWND(0), list);
}

TEST_F(ShapePickerTest, SelectingTheCurrentSelectionAgainIsTrueEvenWhenItIsNone)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    auto *empty = wnd.find<CTQTipShapeComboUI>("empty");
    const struct
    {
        CTQTipShapeComboUI *picker;
        int index;
        bool taken;
        int selection;
    } cases[] = {
        {empty, -1, true, -1}, // nothing selected, nothing asked
        {empty, 0, false, -1}, // no entries
        {sizes, -1, true, -1},
        {sizes, -2, false, -1},
        {sizes, 1, true, 1},
        {sizes, 1, true, 1}, // again: no second notification
        {sizes, -1, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.picker->selectItem(c.index), c.taken);
        EXPECT_EQ(c.picker->GetCurSel(), c.selection);
    }
    // Seven calls but one notification, from the first time entry 1 of "sizes" is chosen.
    EXPECT_EQ(rec.summary().filter("itemselect").size(), 1);
}

// Removing the selected entry selects the nearest enabled one at or above its place, or failing
// that the first enabled one below it.
TEST_F(ShapePickerTest, RemovingTheSelectedEntryMovesTheSelectionToAnEnabledOne)
{
    // All indexes in selection and reported are those after the removal. In the second case entry
    // 0 goes, the disabled one moves up to 0, and the enabled one, formerly 2, is found at 1.
    const struct
    {
        int selected;
        int disabled;
        int selection; // after the removal
        int reported;  // the "itemselect" index, -1 for none
    } cases[] = {
        {2, -1, 1, 1}, // the last one: the one above
        {0, 1, 1, 1},  // none above and the next one disabled: the first enabled one below
        {0, -1, 0, 0}, // the one that moved up into its place
    };
    for (const auto &c : cases) {
        // Tells the cases apart in a failure message: 19, 1 and -1.
        SCOPED_TRACE(c.selected * 10 + c.disabled);
        auto *picker = wnd.find<CTQTipShapeComboUI>("sizes");
        // Each case starts from three new entries, so neither the skin's entries nor one disabled
        // in an earlier case has a say.
        while (picker->GetCount() > 0)
            picker->RemoveAt(0);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(picker->Add(new CTQShapeElementUI));
        ASSERT_TRUE(picker->selectItem(c.selected));
        if (c.disabled >= 0)
            picker->GetItemAt(c.disabled)->SetEnabled(false);
        // Started after the first selection, so that only what the removal sends is recorded.
        duitest::NotificationRecorder rec(wnd.paintManager());
        ASSERT_TRUE(picker->RemoveAt(c.selected));
        EXPECT_EQ(picker->GetCurSel(), c.selection);
        const auto selects = rec.summary().filter("itemselect");
        ASSERT_EQ(selects.size(), c.reported >= 0 ? 1 : 0);
        if (c.reported >= 0)
            EXPECT_EQ(rec.entries.last().wParam, WPARAM(c.reported));
    }
}

// An entry the skin marks "selected" is the picker's selection once the window is built.
TEST(ShapePickerSkin, AnEntryMarkedSelectedInTheSkinIsThePickersSelection)
{
    // This test has a skin of its own and doesn't use the fixture, so it also has to destroy its
    // window itself.
    SkinWindow wnd{QString::fromUtf8(R"(<Window size="200,100"><VerticalLayout>
  <TQTipShapeCombo name="colours" height="30" width="40">
    <TQShapeElement height="24" shapecolor="#FFFF5522"/>
    <TQShapeElement height="24" shapecolor="#FFFFCC33" selected="true"/>
    <TQShapeElement height="24" shapecolor="#FF33BB44"/>
  </TQTipShapeCombo>
</VerticalLayout></Window>)")};
    ASSERT_NE(wnd.open(), 0u);
    auto *colours = wnd.find<CTQTipShapeComboUI>("colours");
    ASSERT_NE(colours, nullptr);
    // No call has selected anything yet: the index comes from the skin's mark on the second entry.
    EXPECT_EQ(colours->GetCurSel(), 1);
    // Choosing another entry then deselects it.
    EXPECT_TRUE(colours->selectItem(2));
    // Shows that the skin's mark and the picker's selection are one state. Had only the index been
    // set, the old entry would stay marked.
    EXPECT_FALSE(static_cast<CTQShapeElementUI *>(colours->GetItemAt(1))->isSelected());
    ::DestroyWindow(wnd);
    duitest::settle();
}

TEST_F(ShapePickerTest, AnEntryInsertedAtOneReportsIndexOne)
{
    auto *entry = new CTQShapeElementUI;
    ASSERT_TRUE(sizes->AddAt(entry, 1));
    EXPECT_EQ(entry->index(), 1);
    // The entry that was at 1 has moved to 2, and its stored index must have followed.
    EXPECT_EQ(static_cast<CTQShapeElementUI *>(sizes->GetItemAt(2))->index(), 2);
    duitest::NotificationRecorder rec(wnd.paintManager());
    // Selecting through the entry makes it report its own stored index, so a wrong number from the
    // insertion would show up in wParam.
    EXPECT_TRUE(entry->select(true));
    ASSERT_EQ(rec.summary().filter("itemselect").size(), 1);
    EXPECT_EQ(rec.entries.last().wParam, 1u);
}

} // namespace
