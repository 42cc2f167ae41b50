// The menu combo: its drop-down's place and size, selection by click and by call, renumbering,
// the two selection modes and the flip above near the bottom of the work area.
#include "SkinWindow.h"

#include "controls/CItemDropWnd.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTQTipShapeComboUI.h"

#include "duilib/UIManager.h"
#include "win/Monitor.h"

#include <QColor>
#include <QImage>
#include <QFontMetrics>
#include <QRect>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The spacer puts "more" at x 100 to 250. Its drop-down is 120 wide, narrower than the combo, so
// left and right alignment differ, and its 200 of height is more than the five entries need. The
// "plain" combo has canselectitem off.
const char kSkin[] = R"(<Window size="400,400"><VerticalLayout bkcolor="#FFFFFFFF">
  <HorizontalLayout height="30">
    <Control width="100"/>
    <TQMenuCombo name="more" width="150" text="More" dropboxsize="120,200" itemselbkcolor="#FF0000FF">
      <TQTextMenuElement name="e0" text="zero" height="25"/>
      <TQTextMenuElement name="e1" text="one" height="25"/>
      <TQTextMenuElement name="e2" text="two" height="25"/>
      <TQTextMenuElement name="e3" text="three" height="25"/>
      <TQTextMenuElement name="e4" text="four" height="25" selected="false"/>
    </TQMenuCombo>
    <TQMenuCombo name="plain" width="100" canselectitem="false">
      <TQTextMenuElement text="a" height="25"/>
      <TQTextMenuElement text="b" height="25"/>
    </TQMenuCombo>
  </HorizontalLayout>
</VerticalLayout></Window>)";

class MenuComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed work area keeps the drop-down's place independent of the machine's screen. It
        // ends 40 pixels above the monitor's bottom edge.
        legacy::setWorkAreaForTesting(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
        ASSERT_NE(wnd.open(), 0u);
        more = wnd.find<CTQMenuComboUI>("more");
        ASSERT_NE(more, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
        legacy::setWorkAreaForTesting(QRect(), QRect());
    }
    // Clicks the middle of the combo and returns the drop-down's window, or 0 if none opened.
    // Tests keep the handle, since it can still be given to IsWindow after dropDown() has become
    // null.
    HWND openDrop(CTQMenuComboUI *combo)
    {
        const RECT p = combo->GetPos();
        duitest::clickAt(wnd, POINT{(p.left + p.right) / 2, (p.top + p.bottom) / 2});
        duitest::settle();
        return combo->dropDown() ? combo->dropDown()->GetHWND() : HWND(0);
    }
    // Picks the "itemselect" notifications in the order sent. Each pair is the index chosen and
    // the index selected before it, so {3, 1} is a move from entry 1 to entry 3, and -1 means
    // nothing was selected.
    QList<QPair<WPARAM, LPARAM>> selections(duitest::NotificationRecorder &rec)
    {
        QList<QPair<WPARAM, LPARAM>> out;
        for (const auto &e : rec.entries)
            if (e.type == "itemselect")
                out.append({e.wParam, e.lParam});
        return out;
    }
    SkinWindow wnd{QString::fromUtf8(kSkin)};
    // Belongs to the window's control tree, not to the fixture. A test that removes the combo must
    // not use this pointer afterwards.
    CTQMenuComboUI *more = nullptr;
};

TEST_F(MenuComboTest, TheDropDownIsRightAlignedAndAsHighAsItsEntries)
{
    const HWND drop = openDrop(more);
    ASSERT_NE(drop, 0u);
    RECT r;
    ::GetWindowRect(drop, &r);
    // GetPos() is in client coordinates and GetWindowRect in screen coordinates, so the combo's
    // corner is converted before the two are compared.
    POINT comboRight{more->GetPos().right, more->GetPos().bottom};
    ::ClientToScreen(wnd, &comboRight);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.right, comboRight.x);
    EXPECT_EQ(r.top, comboRight.y);
    // Five entries of 25 make 125, and a border of 1 above and below makes 127, which is less than
    // the 200 allowed by dropboxsize.
    EXPECT_EQ(r.bottom - r.top, 127);
    EXPECT_EQ(more->GetCount(), 5) << "the entries stay the combo's while shown";
}

TEST_F(MenuComboTest, ChoosingAnEntrySelectsItAndTheDropDownCloses)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    const HWND drop = openDrop(more);
    ASSERT_NE(drop, 0u);
    duitest::layout(drop);
    // The y is the border of 1, two rows of 25 and 12 more to reach the middle of a row: 63 falls
    // in the third row, 51 to 76, which is index 2.
    duitest::clickAt(drop, POINT{60, 1 + 25 * 2 + 12});
    duitest::settle();
    duitest::settle();
    EXPECT_EQ(more->GetCurSel(), 2);
    EXPECT_EQ(selections(rec), (QList<QPair<WPARAM, LPARAM>>{{2, -1}}));
    EXPECT_FALSE(::IsWindow(drop));
    EXPECT_EQ(more->dropDown(), nullptr);
    EXPECT_EQ(more->GetItemAt(2)->GetWidth(), 0) << "entries take no room in the closed combo";
    // the marked entry again sends nothing
    const HWND again = openDrop(more);
    duitest::layout(again);
    // Forgets the first choice, so that the list is empty only if the second click itself sent
    // nothing.
    rec.entries.clear();
    duitest::clickAt(again, POINT{60, 1 + 25 * 2 + 12});
    duitest::settle();
    EXPECT_TRUE(selections(rec).isEmpty());
}

TEST_F(MenuComboTest, SelectionByCallClampsRenumbersAndFollowsRemovals)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    // A negative index is refused and sends nothing, while an index past the end is cut to the
    // last entry: 9 becomes 4 with five entries. The single notification expected below carries
    // the cut index.
    EXPECT_FALSE(more->SelectItem(-1));
    EXPECT_TRUE(more->SelectItem(9));
    EXPECT_EQ(more->GetCurSel(), 4);
    EXPECT_EQ(selections(rec), (QList<QPair<WPARAM, LPARAM>>{{4, -1}}));
    // Entry 1 lies before the selected one, so the selection moves from 4 to 3 to stay on the same
    // entry, and that entry's own index() must move with it.
    ASSERT_TRUE(more->RemoveAt(1));
    EXPECT_EQ(more->GetCurSel(), 3);
    EXPECT_EQ(static_cast<CTQTextMenuElementUI *>(more->GetItemAt(3))->index(), 3);
    auto *first = new CTQTextMenuElementUI;
    // Inserting in front shifts the entries up again. The selection returns to 4 and is still on
    // "four", so it follows the entry and not the number.
    ASSERT_TRUE(more->AddAt(first, 0));
    EXPECT_EQ(first->index(), 0);
    EXPECT_EQ(more->GetCurSel(), 4);
    EXPECT_EQ(static_cast<CTQTextMenuElementUI *>(more->GetItemAt(4))->GetText().toQString(), "four");
    EXPECT_FALSE(more->Add(new CControlUI)) << "only menu entries";
    EXPECT_FALSE(static_cast<CTQTextMenuElementUI *>(more->GetItemAt(4))->GetInterface(L"Control"));
}

TEST_F(MenuComboTest, WithoutMarksTheSameEntryReportsAgain)
{
    auto *plain = wnd.find<CTQMenuComboUI>("plain");
    duitest::NotificationRecorder rec(wnd.paintManager());
    // Both rounds choose entry 0. The combo sets no mark but still keeps the current index, so the
    // second report has 0 as its previous index instead of being dropped as a repeat.
    for (int i = 0; i < 2; ++i) {
        const HWND drop = openDrop(plain);
        ASSERT_NE(drop, 0u);
        duitest::layout(drop);
        duitest::clickAt(drop, POINT{40, 1 + 12});
        duitest::settle();
        duitest::settle();
    }
    EXPECT_EQ(selections(rec), (QList<QPair<WPARAM, LPARAM>>{{0, -1}, {0, 0}}));
    EXPECT_FALSE(static_cast<CTQTextMenuElementUI *>(plain->GetItemAt(0))->isMarked());
}

TEST_F(MenuComboTest, TheComboAndItsEntriesPaintTheirColoursAdjusted)
{
    more->SetAttribute(L"bkcolor", L"#FF00FF00");
    more->SetAttribute(L"colorhsl", L"true");
    ASSERT_TRUE(more->SelectItem(2));
    more->GetItemAt(2)->SetAttribute(L"colorhsl", L"true");
    // The adjustment is static and would reach later tests. The guard resets it even when an
    // ASSERT returns from the test early.
    const auto restore = qScopeGuard([] { CPaintManagerUI::SetHSL(false, 180, 100, 100); });
    // Pure green or blue has a lightness of 50%. Half of that gives a channel of 0x80 instead of
    // 0xFF, which is what both samples below expect.
    CPaintManagerUI::SetHSL(true, 180, 100, 50); // half the lightness
    const RECT p = more->GetPos();
    EXPECT_NEAR(QColor(duitest::grab(wnd).pixel(p.left + 2, p.top + 2)).green(), 0x80, 2);
    const HWND drop = openDrop(more);
    ASSERT_NE(drop, 0u);
    duitest::layout(drop);
    // The sample is at y 54, three pixels into the third row, and near the left edge, so it reads
    // the marked entry's ground (itemselbkcolor).
    EXPECT_NEAR(QColor(duitest::grab(drop).pixel(4, 1 + 25 * 2 + 3)).blue(), 0x80, 2) << "the marked entry";
}

TEST_F(MenuComboTest, NearTheBottomOfTheWorkAreaTheDropDownOpensAbove)
{
    RECT client;
    ::GetClientRect(wnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(wnd, &origin);
    const int comboTop = origin.y + more->GetPos().top;
    // The work area now ends 40 pixels below the combo's top. The combo takes 30 of them, and the
    // 10 left cannot hold a drop-down of 127.
    legacy::setWorkAreaForTesting(QRect(0, 0, 1920, comboTop + 40), QRect(0, 0, 1920, 1080));
    const HWND drop = openDrop(more);
    ASSERT_NE(drop, 0u);
    RECT r;
    ::GetWindowRect(drop, &r);
    // Opened above, the drop-down has its bottom edge on the combo's top edge, and its height
    // stays the full 127.
    EXPECT_EQ(r.bottom, comboTop);
    EXPECT_EQ(r.bottom - r.top, 127);
}

TEST_F(MenuComboTest, AComboRemovedWhileOpenClosesItsDropDownFirst)
{
    const HWND drop = openDrop(more);
    ASSERT_NE(drop, 0u);
    // This frees the combo, so from here on the test uses only the window handle it saved and no
    // longer touches more.
    static_cast<CContainerUI *>(more->GetParent())->Remove(more);
    duitest::settle();
    duitest::settle();
    EXPECT_FALSE(::IsWindow(drop));
    // Nothing left points at the freed combo: not the hover, not the focus.
    duitest::hoverAt(wnd, POINT{150, 15});
    EXPECT_EQ(wnd.paintManager().GetFocus(), nullptr);
    // A key goes to the focused control, so a focus left on the freed combo would be used here.
    duitest::key(wnd, VK_RETURN);
}

TEST_F(MenuComboTest, EntriesRemovedWhileOpenCloseTheDropDownFirst)
{
    // A role change refills a menu that the user may have open.
    const struct
    {
        const char *what;
        // The lambdas return void, as ASSERT_TRUE needs. A failure in one leaves only the lambda,
        // not the test.
        std::function<void(CTQMenuComboUI *)> remove;
    } cases[] = {
        {"RemoveAt", [](CTQMenuComboUI *c) { ASSERT_TRUE(c->RemoveAt(0)); }},
        {"Remove", [](CTQMenuComboUI *c) { ASSERT_TRUE(c->Remove(c->GetItemAt(0))); }},
        {"RemoveAll", [](CTQMenuComboUI *c) { c->RemoveAll(); }},
    };
    // The cases share one combo and their order matters: five entries become four, then three,
    // then none. RemoveAll has to come last, because the other two need an entry 0.
    for (const auto &c : cases) {
        const HWND drop = openDrop(more);
        ASSERT_NE(drop, 0u) << c.what;
        c.remove(more);
        // Checked before any settle(), so the drop-down must be gone by the time the removing call
        // returns.
        EXPECT_FALSE(::IsWindow(drop)) << c.what;
        EXPECT_EQ(more->dropDown(), nullptr) << c.what;
        EXPECT_FALSE(more->state() & UISTATE_PUSHED) << c.what;
        duitest::settle();
    }
    auto *only = new CTQTextMenuElementUI;
    only->SetFixedHeight(25);
    ASSERT_TRUE(more->Add(only));
    const HWND drop = openDrop(more);
    ASSERT_NE(drop, 0u);
    RECT r;
    ::GetWindowRect(drop, &r);
    // One row of 25 and the two border pixels.
    EXPECT_EQ(r.bottom - r.top, 27) << "the drop-down shows only the entry left";
}

TEST_F(MenuComboTest, ADisabledComboOpensNothing)
{
    more->SetEnabled(false);
    EXPECT_EQ(openDrop(more), 0u);
}

// A press whose drop-down cannot be made (here: the control is in no window) leaves the control
// looking as it did, since only the drop-down's close would clear a pressed look.
TEST(DropListPress, APressThatOpensNoDropDownLeavesTheControlUnpressed)
{
    // Both kinds of drop list are driven through their common base, so the same rule is checked
    // for each.
    const struct
    {
        const char *what;
        std::function<CTQDropListUI *()> make;
    } cases[] = {
        {"menu combo", [] { return new CTQMenuComboUI; }},
        {"shape picker", [] { return new CTQTipShapeComboUI; }},
    };
    for (const auto &c : cases) {
        // The control is in no window and has no parent to free it, so the test owns it.
        std::unique_ptr<CTQDropListUI> list(c.make());
        TEventUI press{};
        press.Type = UIEVENT_BUTTONDOWN;
        press.pSender = list.get();
        list->DoEvent(press);
        EXPECT_EQ(list->dropDown(), nullptr) << c.what;
        EXPECT_FALSE(list->state() & UISTATE_PUSHED) << c.what;
        // The release is a copy of the press with another type, so it has the same sender. After
        // it neither the pushed nor the captured state may remain.
        TEventUI release = press;
        release.Type = UIEVENT_BUTTONUP;
        list->DoEvent(release);
        EXPECT_EQ(list->state() & (UISTATE_PUSHED | UISTATE_CAPTURED), 0u) << c.what;
    }
}

// The pictures are single sprite pixels stretched over the combo, so the face shows which one is drawn.
TEST_F(MenuComboTest, ADisabledComboShowsItsDisabledPictureOrElseItsNormalOneAndGreyText)
{
    const CDuiString resources = CPaintManagerUI::GetResourcePath();
    // Puts the static resource path back however the test ends, including by a failed ASSERT.
    const auto restore = qScopeGuard([&] { CPaintManagerUI::SetResourcePath(resources); });
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    const QImage sprite(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/Icons_new.png"));
    // These are the same pixels that the one-pixel source rectangles below cut out: 392,62,393,63
    // covers only (392, 62).
    const QRgb normal = sprite.pixel(392, 62);
    const QRgb disabled = sprite.pixel(464, 13);
    // Opaque pixels reach the face without mixing with the ground, so exact comparison works. They
    // must also differ, or the test could not tell which picture was drawn.
    ASSERT_EQ(qAlpha(normal), 255);
    ASSERT_EQ(qAlpha(disabled), 255);
    ASSERT_NE(normal, disabled);
    more->SetAttribute(L"normalimage", L"file='Icons_new.png' source='392,62,393,63'");
    more->SetAttribute(L"disabledimage", L"file='Icons_new.png' source='464,13,465,14'");
    const RECT p = more->GetPos();
    // Paints afresh on each call and reads near the corner, away from the text.
    const auto face = [&] { return duitest::grab(wnd).pixel(p.left + 2, p.top + 2); };
    EXPECT_EQ(face(), normal);
    more->SetEnabled(false);
    EXPECT_EQ(face(), disabled);
    more->SetAttribute(L"disabledimage", L"");
    EXPECT_EQ(face(), normal) << "no disabled picture: the normal one";
    const QImage shot = duitest::grab(wnd);
    bool grey = false;
    // Looks for one pixel of exactly 0x666666. Blended glyph edges do not match, and both loops
    // stop at the first hit.
    for (int y = p.top; y < p.bottom && !grey; ++y)
        for (int x = p.left; x < p.right && !grey; ++x)
            grey = (shot.pixel(x, y) & 0xFFFFFF) == 0x666666u;
    EXPECT_TRUE(grey) << "the text in the disabled colour";
}

TEST_F(MenuComboTest, AnEntrysSelectedAttributeSelectsThroughItsComboOnlyWithTrue)
{
    const struct
    {
        const char *combo;
        bool marked; // entries keep a mark only where the combo selects items
    } cases[] = {{"more", true}, {"plain", false}};
    for (const auto &c : cases) {
        auto *combo = wnd.find<CTQMenuComboUI>(c.combo);
        auto *entry = static_cast<CTQTextMenuElementUI *>(combo->GetItemAt(1));
        // A new recorder for each combo, so that the list holds only the notifications of this
        // case.
        duitest::NotificationRecorder rec(wnd.paintManager());
        entry->SetAttribute(L"selected", L"false");
        EXPECT_FALSE(entry->isMarked()) << c.combo;
        // The value "false" neither selects the entry nor sends a notification; the single one
        // expected below comes from "true".
        EXPECT_EQ(combo->GetCurSel(), -1) << c.combo;
        entry->SetAttribute(L"selected", L"true");
        EXPECT_EQ(entry->isMarked(), c.marked) << c.combo;
        // The current index moves in both combos. In "plain" only the mark is missing.
        EXPECT_EQ(combo->GetCurSel(), 1) << c.combo;
        EXPECT_EQ(selections(rec), (QList<QPair<WPARAM, LPARAM>>{{1, -1}})) << c.combo;
    }
}

TEST_F(MenuComboTest, AnEntrySelectsOnThePressAndTheDropDownClosesOnTheRelease)
{
    // Selected before the recorder exists, so this selection is not in its list but shows up as
    // the previous index 1 in {3, 1}.
    ASSERT_TRUE(more->SelectItem(1));
    duitest::NotificationRecorder rec(wnd.paintManager());
    const HWND drop = openDrop(more);
    ASSERT_NE(drop, 0u);
    duitest::layout(drop);
    // Press and release are sent apart, since the state between them is what is tested. The y of
    // 88 lies in the row from 76 to 101, index 3.
    const LPARAM onThird = MAKELPARAM(60, 1 + 25 * 3 + 12);
    ::SendMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON, onThird);
    EXPECT_EQ(more->GetCurSel(), 3);
    EXPECT_EQ(selections(rec), (QList<QPair<WPARAM, LPARAM>>{{3, 1}}));
    EXPECT_FALSE(static_cast<CTQTextMenuElementUI *>(more->GetItemAt(1))->isMarked());
    EXPECT_TRUE(::IsWindow(drop));
    EXPECT_TRUE(more->state() & UISTATE_PUSHED) << "pushed while open";
    ::SendMessageW(drop, WM_LBUTTONUP, 0, onThird);
    duitest::settle();
    duitest::settle();
    EXPECT_FALSE(::IsWindow(drop));
    EXPECT_FALSE(more->state() & UISTATE_PUSHED);
}

// The entries are measured and drawn in their own font, "宋体" 12 from the window's font table,
// not in the window's default font; the drop-down measures them by its owner's table.
TEST(MenuComboFont, EntriesTakeTheirOwnFontFromTheFontTable)
{
    SkinWindow wnd{QString::fromUtf8(R"(<Window size="300,300">
  <Font name="DejaVu Sans" size="30" bold="false" default="true"/>
  <Font name="DejaVu Sans" size="12" bold="true"/>
  <VerticalLayout>
    <TQMenuCombo name="more" height="30" text="More" dropboxsize="0,400">
      <TQTextMenuElement text="zero"/>
      <TQTextMenuElement text="one"/>
    </TQMenuCombo>
  </VerticalLayout>
</Window>)")};
    ASSERT_NE(wnd.open(), 0u);
    CPaintManagerUI &pm = wnd.paintManager();
    auto *more = wnd.find<CTQMenuComboUI>("more");
    // The skin's own fonts take indexes 0 and 1, so this one is added at 2. Asking again must
    // return the same index and not add another.
    const int index = pm.GetFontIndex(L"宋体", 12, false, false, false);
    EXPECT_EQ(index, 2) << "after the skin's two fonts";
    EXPECT_EQ(pm.GetFontIndex(L"宋体", 12, false, false, false), index) << "kept once";
    EXPECT_TRUE(pm.GetFontInfo(1).bBold) << "the skin's fonts keep their indexes";
    // An entry without a height of its own is its font's text height plus 8.
    const int entryHeight = QFontMetrics(pm.GetFont(index)).height() + 8;
    // If both fonts gave the same height, the checks below could not tell which one was used.
    ASSERT_LT(entryHeight, QFontMetrics(pm.GetFont(-1)).height() + 8);
    EXPECT_EQ(more->GetItemAt(0)->EstimateSize(SIZE{300, 400}).cy, entryHeight);

    const RECT p = more->GetPos();
    duitest::clickAt(wnd, POINT{(p.left + p.right) / 2, (p.top + p.bottom) / 2});
    duitest::settle();
    ASSERT_NE(more->dropDown(), nullptr);
    const HWND drop = more->dropDown()->GetHWND();
    duitest::grab(drop);
    RECT r;
    ::GetWindowRect(drop, &r);
    // Two rows and a border pixel above and below. Measured in the default font of size 30, the
    // rows would be higher.
    EXPECT_EQ(r.bottom - r.top, 2 * entryHeight + 2);
    EXPECT_EQ(more->GetItemAt(1)->GetPos().bottom - more->GetItemAt(1)->GetPos().top, entryHeight);
    // Index -1 asks for the default font, and size 30 is the default of the owner's skin.
    EXPECT_EQ(more->dropDown()->paintManager().GetFontInfo(-1).iSize, 30) << "still the owner's table";
    ::DestroyWindow(wnd); // the combo closes its drop-down as it goes
    duitest::settle();
}

} // namespace
