/*
 * Tests the kit's edit, combo, slider, rich edit and check box in real windows built from skins
 * written in the tests. A fixture creates the window and lays it out, the test sends messages or
 * Qt key events, and the results are read from the control, from the Qt widget behind it and from
 * a NotificationRecorder. Messages sent to a handle act at once, but closing windows and focus
 * changes between widgets may need duitest::settle() before they can be checked. Some tests share
 * the fixed form of FormWnd, while others bring their own skin through SkinTextWindowTest.
 */
#include "duilib/UICombo.h"
#include "duilib/UIEdit.h"
#include "duilib/UIRichEdit.h"
#include "duilib/UISlider.h"
#include "duilib/WinImplBase.h"
#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"
#include "win/Monitor.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;

namespace {

// The form shared by the ControlsTest cases. Its numbers are part of the tests: maxchar 5 cuts
// typed text, the slider's width of 110 less its 10-pixel thumb leaves 100 pixels of travel for
// the values 0 to 100, and maxchar 40 bounds the rich edit. Changing one of them changes the
// expected results below.
class FormWnd : public WindowImplBase
{
public:
    CDuiString GetSkinFile() override
    {
        return CDuiString(LR"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFFFF">
  <Edit name="input" height="30" maxchar="5"/>
  <Combo name="speaker" height="26" width="200">
    <ListLabelElement text="One"/><ListLabelElement text="Two"/><ListLabelElement text="Three"/>
  </Combo>
  <Button name="other" height="30" text="other"/>
  <Slider name="volume" height="20" width="110" min="0" max="100" value="0" thumbsize="10,10" thumbcolor="#FF000000"/>
  <RichEdit name="output" height="60" maxchar="40" autourl="true"/>
  <Control/>
</VerticalLayout></Window>)");
    }
    LPCTSTR GetWindowClassName() const override { return L"__qorFormWnd__"; }
};

// Gives each test a fresh FormWnd, already laid out, because clicks by name need controls that
// have a rectangle.
class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        // A fatal failure in SetUp() makes the test body be skipped, so the tests can use the
        // window without checking it.
        ASSERT_NE(wnd.Create(0, L"Form", UI_WNDSTYLE_FRAME, 0), 0u);
        duitest::layout(wnd);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        // Runs the deferred deletes while wnd, a member of the fixture, still exists, and keeps
        // them out of the next test.
        duitest::settle();
    }
    FormWnd wnd;
};

// The edit has a line editor only while it holds the focus, so the text must be carried back into
// the control when the editor goes. The test checks this for a focus moved by a click, and checks
// that hiding the parent also removes the editor.
TEST_F(ControlsTest, TheEditTypesThroughALineEditOnlyWhileFocused)
{
    CPaintManagerUI &pm = wnd.paintManager();
    auto *edit = static_cast<CEditUI *>(pm.FindControl(L"input"));
    duitest::NotificationRecorder recorder(pm);
    EXPECT_EQ(edit->editor(), nullptr);
    duitest::click(wnd, pm, "input");
    ASSERT_NE(edit->editor(), nullptr);
    // Seven letters go in and the limit of 5 keeps the first five.
    QTest::keyClicks(edit->editor(), "abcdefg");
    EXPECT_EQ(edit->GetText(), L"abcde"); // maxchar
    EXPECT_TRUE(recorder.summary().contains("textchanged:input"));
    // Enter reaches the window too, which reports it no second time.
    QTest::keyClick(edit->editor(), Qt::Key_Return);
    EXPECT_EQ(recorder.summary().count("return:input"), 1);
    duitest::click(wnd, pm, "other");
    // The editor is gone but the text stays, so GetText() does not depend on an open editor.
    EXPECT_EQ(edit->editor(), nullptr);
    EXPECT_EQ(edit->GetText(), L"abcde");
    // A page hidden with the edit on it takes the open editor away.
    duitest::click(wnd, pm, "input");
    ASSERT_NE(edit->editor(), nullptr);
    edit->GetParent()->SetVisible(false);
    EXPECT_EQ(edit->editor(), nullptr);
    edit->GetParent()->SetVisible(true);
}

// While the list is open its items belong to the drop-down window, and they return to the combo
// when it closes. The test follows the two ways of closing, by a choice and by loss of focus, and
// then the placement above the combo when there is no room below.
TEST_F(ControlsTest, TheComboDropDownSelectsAnItemAndClosesOnFocusLoss)
{
    CPaintManagerUI &pm = wnd.paintManager();
    auto *combo = static_cast<CComboUI *>(pm.FindControl(L"speaker"));
    duitest::NotificationRecorder recorder(pm);
    duitest::click(wnd, pm, "speaker");
    const HWND dropHwnd = combo->dropDownWindow();
    ASSERT_NE(dropHwnd, 0u);
    EXPECT_TRUE(::IsWindowVisible(dropHwnd));
    EXPECT_EQ(combo->GetCount(), 0); // the items are in the drop-down now
    RECT dropRect;
    ::GetWindowRect(dropHwnd, &dropRect);
    // GetPos() is in client coordinates and GetWindowRect() in screen coordinates, so the corner
    // is converted before the two are compared. The same point later sets the bottom of the work
    // area.
    POINT comboBottom{combo->GetPos().left, combo->GetPos().bottom};
    ::ClientToScreen(wnd, &comboBottom);
    EXPECT_EQ(dropRect.top, comboBottom.y);
    // The second item: 1 pixel of inset, 22 pixels each.
    duitest::clickAt(dropHwnd, POINT{20, 1 + 22 + 11});
    // The drop-down is checked only after the posted events have run: by then the choice is made,
    // the window is gone and the three items are back in the combo.
    duitest::settle();
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), L"Two");
    EXPECT_TRUE(recorder.summary().contains("itemselect:speaker"));
    EXPECT_FALSE(::IsWindow(dropHwnd));
    EXPECT_EQ(combo->GetCount(), 3);

    duitest::click(wnd, pm, "speaker");
    const HWND again = combo->dropDownWindow();
    ASSERT_NE(again, 0u);
    ::SetFocus(wnd); // the user went back to the main window
    duitest::settle();
    EXPECT_FALSE(::IsWindow(again));
    EXPECT_EQ(combo->dropDown(), nullptr);
    // Closing by focus loss is no choice, so the earlier selection stays.
    EXPECT_EQ(combo->GetCurSel(), 1);

    // Near the bottom of the work area the drop-down opens above the combo.
    POINT comboTop{combo->GetPos().left, combo->GetPos().top};
    ::ClientToScreen(wnd, &comboTop);
    // Leaves 10 pixels under the combo, while three items of 22 pixels need at least 66, so the
    // list has to open upwards with its bottom edge on the combo's top edge.
    legacy::setWorkAreaForTesting(QRect(0, 0, 1920, comboBottom.y + 10), QRect(0, 0, 1920, 1080));
    duitest::click(wnd, pm, "speaker");
    RECT above;
    ::GetWindowRect(combo->dropDownWindow(), &above);
    EXPECT_EQ(above.bottom, comboTop.y);
    // The work area was set by a free function and not on this window, so it is put back by hand.
    // The checks since it was set are EXPECTs, which do not return from the test, so a failure
    // there still reaches this line.
    legacy::setWorkAreaForTesting(QRect(), QRect());
    combo->closeDropDown();
    duitest::settle();
}

// The value follows the thumb's centre during a drag, but valuechanged is sent once, on release.
// The centre can travel from left + 5 to right - 5, which is 100 pixels for 100 values, so a press
// at left + 5 + 50 gives 50.
TEST_F(ControlsTest, TheSliderFollowsTheMouseAndReportsOnRelease)
{
    CPaintManagerUI &pm = wnd.paintManager();
    auto *slider = static_cast<CSliderUI *>(pm.FindControl(L"volume"));
    duitest::NotificationRecorder recorder(pm);
    const RECT r = slider->GetPos();
    const int y = (r.top + r.bottom) / 2;
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 5 + 50, y));
    EXPECT_EQ(slider->GetValue(), 50);
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right + 40, y)); // past the end
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_FALSE(recorder.summary().contains("valuechanged:volume"));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(r.left, y));
    // The release point counts too: it lies 5 pixels before the start of the travel, so the value
    // is clamped to 0 and the thumb's left edge meets the control's.
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(recorder.summary().count("valuechanged:volume"), 1);
    EXPECT_EQ(slider->GetThumbRect().left, r.left);
}

// Formats go in as twips and come out as pixels, 15 twips to a pixel: a height of 180 is 12
// pixels, an indent of 150 is 10, and a line spacing of 300 is 20. The order matters, as character
// and paragraph formats are set at the insertion point before the text that should take them.
TEST_F(ControlsTest, TheRichEditTakesTwipFormatsLimitsLinksPicturesAndScrollCodes)
{
    CPaintManagerUI &pm = wnd.paintManager();
    auto *rich = static_cast<CRichEditUI *>(pm.FindControl(L"output"));
    ASSERT_NE(rich->editor(), nullptr);
    CHARFORMAT2W cf;
    cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_FACE;
    cf.dwEffects = CFE_BOLD;
    cf.yHeight = 180; // 12 pixels
    cf.crTextColor = RGB(250, 146, 62);
    wcscpy(cf.szFaceName, L"Microsoft YaHei");
    // Puts the insertion point at the end of the text, with nothing selected, so that the next
    // format and text apply there.
    rich->SetSel(-1, -1);
    rich->SetSelectionCharFormat(cf);
    PARAFORMAT2 pf;
    pf.dwMask = PFM_STARTINDENT | PFM_LINESPACING;
    pf.dxStartIndent = 150;
    pf.dyLineSpacing = 300;
    pf.bLineSpacingRule = 4;
    rich->SetParaFormat(pf);
    rich->ReplaceSel(L"see http://127.0.0.1/x ");
    CHARFORMAT2W back;
    // Selects one inserted character, so the format is read from the text itself and not from the
    // insertion point.
    rich->SetSel(1, 2);
    ASSERT_TRUE(rich->GetSelectionCharFormat(back));
    EXPECT_EQ(back.yHeight, 180);
    EXPECT_EQ(back.crTextColor, RGB(250, 146, 62));
    EXPECT_TRUE(back.dwEffects & CFE_BOLD);
    // The face reads back under another name than the one asked for: the control reports the font
    // it put in its place.
    EXPECT_EQ(QString::fromWCharArray(back.szFaceName), "WenQuanYi Zen Hei");
    const QTextBlockFormat block = rich->editor()->document()->firstBlock().blockFormat();
    EXPECT_EQ(block.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    EXPECT_DOUBLE_EQ(block.lineHeight(), 20.0);
    EXPECT_DOUBLE_EQ(block.leftMargin(), 10.0);
    // The address became a link.
    QTextCursor at(rich->editor()->document());
    // charFormat() describes the character before the cursor. The address starts at index 4, so
    // position 8 looks at index 7, inside the link.
    at.setPosition(8);
    EXPECT_EQ(at.charFormat().anchorHref(), "http://127.0.0.1/x");

    // A picture reads back as its code; the limit holds.
    rich->SetSel(-1, -1);
    // The text already holds 23 characters, so only 17 of these 40 fit under the limit and the
    // length stops at exactly 40.
    rich->ReplaceSel(L"0123456789012345678901234567890123456789");
    EXPECT_EQ(rich->GetTextLength(), 40);
    rich->SetReadOnly(true);
    EXPECT_TRUE(rich->editor()->isReadOnly());

    duitest::NotificationRecorder recorder(pm);
    rich->SetReadOnly(false);
    rich->SetText(L"");
    for (int i = 0; i < 3; ++i)
        rich->ReplaceSel(L"line\n");
    // The three short lines took 15 of the 40 characters. The thirty that follow need 150 more, so
    // the limit is raised first; otherwise the text would be cut before it is long enough to
    // scroll.
    rich->SetLimitText(2000);
    for (int i = 0; i < 30; ++i)
        rich->ReplaceSel(L"more\n");
    rich->editor()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    rich->EndDown();
    const QStringList s = recorder.summary();
    EXPECT_TRUE(s.contains("scrollchanged:output"));
    bool sawTop = false, sawEnd = false;
    // Reads entries and not the summary, because the scroll code travels in wParam, which the
    // summary leaves out. Code 6 is expected for reaching the top and 7 for EndDown().
    for (const auto &e : recorder.entries) {
        if (e.type == "scrollchanged" && e.wParam == 6)
            sawTop = true;
        if (e.type == "scrollchanged" && e.wParam == 7)
            sawEnd = true;
    }
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawEnd);
}

// An inserted picture stands for a text code, and GetTextWithCodes() puts that code back in the
// picture's place, between the texts typed before and after it.
TEST_F(ControlsTest, APictureInTheRichEditReadsBackAsItsCode)
{
    QTemporaryDir skin;
    QDir(skin.path()).mkpath("Skin");
    QImage face(8, 8, QImage::Format_ARGB32);
    face.fill(Qt::red);
    face.save(skin.filePath("Skin/face.png"));
    // The resource path is static and so shared by the kit's windows. The temporary folder has to
    // exist until the picture has been loaded from it.
    CPaintManagerUI::SetResourcePath(skin.path().toStdWString().c_str());
    auto *rich = static_cast<CRichEditUI *>(wnd.paintManager().FindControl(L"output"));
    rich->ReplaceSel(L"hi ");
    // The name differs from the file on disk in case and separator, so the lookup has to match
    // "skin\\face.png" to "Skin/face.png".
    ASSERT_TRUE(rich->InsertImage(L"skin\\face.png", L"[/flower]"));
    rich->ReplaceSel(L" there");
    EXPECT_EQ(rich->GetTextWithCodes(), L"hi [/flower] there");
    EXPECT_FALSE(rich->InsertImage(L"../outside.png", L"[/x]"));
}

} // namespace

namespace {

// The procedure of the stock edit class, to which watchedEdit() passes its messages. It must be
// set before a window of the watching class is created, since messages arrive during creation.
WNDPROC g_editProc = nullptr;
QList<WPARAM> g_reflected; // the notification codes reflected back to the child edit

// Watches an edit without changing it: a reflected command is noted and then, like other messages,
// handed to the stock procedure, so the edit still behaves as usual.
LRESULT watchedEdit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A parent reflects WM_COMMAND to the child as OCM_COMMAND with the same parameters, so the
    // high word of wParam is the notification code.
    if (msg == OCM_COMMAND)
        g_reflected.append(HIWORD(wParam));
    return CallWindowProcW(g_editProc, hwnd, msg, wParam, lParam);
}

} // namespace

// The field losing the focus outside the kit ends the kit's focus once; a focus moving to another
// control is reported once too. Placement keeps inside the move limit; the field leaves the inset.
TEST_F(ControlsTest, TheRichEditReportsItsOwnFocusLossAndKeepsInsideItsMoveLimit)
{
    CPaintManagerUI &pm = wnd.paintManager();
    auto *rich = static_cast<CRichEditUI *>(pm.FindControl(L"output"));
    QWidget *window = legacy::hostWidget(wnd)->window();
    window->show();
    // A Qt widget has the keyboard focus only in the active window, so without this the hasFocus()
    // check below would fail.
    QApplication::setActiveWindow(window);
    duitest::NotificationRecorder recorder(pm);
    duitest::click(wnd, pm, "output");
    ASSERT_TRUE(rich->editor()->hasFocus());
    // A plain Qt window outside the kit, so the manager gets no kit message about the focus and
    // has to learn of the loss from the editor.
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    duitest::settle();
    // Joining the matches proves the count as well as the sender: a second killfocus, or one from
    // another control, would make the string differ.
    EXPECT_EQ(recorder.summary().filter("killfocus:").join(' '), "killfocus:output");
    EXPECT_EQ(pm.GetFocus(), nullptr);

    QApplication::setActiveWindow(window);
    recorder.entries.clear();
    duitest::click(wnd, pm, "output");
    duitest::click(wnd, pm, "other");
    duitest::settle();
    EXPECT_EQ(recorder.summary().filter("killfocus:").join(' '), "killfocus:output");

    // The inset takes 3 + 5 = 8 pixels from the editor's width and 4 + 6 = 10 from its height,
    // which the geometry check below uses.
    rich->SetInset(RECT{3, 4, 5, 6});
    rich->SetMoveLimitRect(RECT{10, 10, 210, 110});
    struct Case
    {
        RECT asked;
        RECT placed;
    };
    // The limit moves the control but never resizes it. The second case sticks out by 70 to the
    // right and 20 below and is shifted back by that much; the third is shifted by 50 and 15 the
    // other way. The fourth is 300 wide in a limit of 200, so it is aligned to the left edge and
    // still sticks out on the right.
    for (const Case &c : {Case{{50, 20, 150, 60}, {50, 20, 150, 60}}, Case{{180, 90, 280, 130}, {110, 70, 210, 110}},
                          Case{{-40, -5, 60, 35}, {10, 10, 110, 50}}, Case{{0, 0, 300, 40}, {10, 10, 310, 50}}}) {
        rich->SetPos(c.asked);
        const RECT at = rich->GetPos();
        EXPECT_EQ(QRect(at.left, at.top, at.right - at.left, at.bottom - at.top),
                  QRect(c.placed.left, c.placed.top, c.placed.right - c.placed.left, c.placed.bottom - c.placed.top))
            << c.asked.left << "," << c.asked.top;
        EXPECT_EQ(rich->editor()->geometry(), QRect(at.left + 3, at.top + 4, at.right - at.left - 8, at.bottom - at.top - 10));
    }
    // An all-zero rectangle switches the limit off; it does not pin the control to the corner.
    rich->SetMoveLimitRect(RECT{0, 0, 0, 0});
    rich->SetPos(RECT{250, 150, 300, 190});
    EXPECT_EQ(rich->GetPos().left, 250) << "no limit";
}

// A child edit of a kit window: its font set by message from the manager's handle, its commands
// reflected back to it, the update before the change.
TEST_F(ControlsTest, AChildEditTakesAFontByMessageAndHearsItsOwnCommands)
{
    CPaintManagerUI &pm = wnd.paintManager();
    const int bold = pm.AddFont(L"DejaVu Sans", 19, true, false, false);
    WNDCLASSEXW wc;
    // Copies the stock edit class and registers it under a new name with only the procedure
    // replaced, so just this test's edit is watched and other edits keep their class.
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"Edit", &wc));
    g_editProc = wc.lpfnWndProc;
    wc.lpfnWndProc = watchedEdit;
    wc.lpszClassName = L"QorWatchedEdit";
    RegisterClassExW(&wc);
    const HWND edit = CreateWindowExW(0, L"QorWatchedEdit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, wnd, nullptr, nullptr,
                                      nullptr);
    ASSERT_NE(edit, 0u);
    auto *line = legacy::hostWidget(edit)->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);

    EXPECT_EQ(::SendMessageW(edit, WM_GETFONT, 0, 0), 0);
    // Asked for twice because WM_GETFONT is compared with this value below, which works only if a
    // font keeps the same handle.
    const auto handle = WPARAM(pm.GetFontHandle(bold));
    EXPECT_EQ(handle, WPARAM(pm.GetFontHandle(bold))) << "one handle per font";
    ::SendMessageW(edit, WM_SETFONT, handle, TRUE);
    EXPECT_EQ(::SendMessageW(edit, WM_GETFONT, 0, 0), LRESULT(handle));
    EXPECT_EQ(line->font().pixelSize(), 19);
    EXPECT_TRUE(line->font().bold());
    ::SendMessageW(edit, WM_SETFONT, WPARAM(0), TRUE); // not a font: nothing changes
    EXPECT_EQ(line->font().pixelSize(), 19);
    ::SendMessageW(edit, WM_SETFONT, WPARAM(pm.GetFontHandle(77)), TRUE); // unknown index: the default
    EXPECT_EQ(line->font().pixelSize(), pm.GetFont(-1).pixelSize());

    // Creation and the font messages may already have reflected something, so the list starts
    // empty. Two typed letters then give two pairs, EN_UPDATE before EN_CHANGE each time.
    g_reflected.clear();
    QTest::keyClicks(line, "ab");
    EXPECT_EQ(g_reflected, (QList<WPARAM>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    DestroyWindow(edit);
}

namespace {

// A frame window on a skin the test writes out.
class SkinTextWnd : public WindowImplBase
{
public:
    explicit SkinTextWnd(const wchar_t *skin) : m_skin(skin) {}
    CDuiString GetSkinFile() override { return CDuiString(m_skin); }
    LPCTSTR GetWindowClassName() const override { return L"__qorSkinTextWnd__"; }

private:
    // Only the pointer is kept, so the text must live until the window has read its skin; the
    // tests pass literals.
    const wchar_t *m_skin;
};

// One such window per test, made and laid out by open() and destroyed after the test.
class SkinTextWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { win32test::useTestRuntimeDir(); }
    void TearDown() override
    {
        // The window may never have been made, or a test may have closed it already, so both the
        // object and its handle are checked.
        if (wnd_ && wnd_->GetHWND())
            ::DestroyWindow(*wnd_);
        duitest::settle();
    }
    // Fails fatally when the window cannot be made.
    void open(const wchar_t *skin)
    {
        wnd_ = std::make_unique<SkinTextWnd>(skin);
        // An ASSERT in a helper returns only from the helper. Callers therefore wrap open() in
        // ASSERT_NO_FATAL_FAILURE, so that a failed creation ends the test before wnd_ is used.
        ASSERT_NE(wnd_->Create(0, L"Skinned", UI_WNDSTYLE_FRAME, 0), 0u);
        duitest::layout(*wnd_);
    }

    std::unique_ptr<SkinTextWnd> wnd_;
};

using CheckBoxHover = SkinTextWindowTest;
using RichEditCornerButton = SkinTextWindowTest;

} // namespace

// Hover notifications depend on the control under the pointer changing, not on each mouse move.
// The pointer visits the enabled box twice, then the disabled box, then a button.
TEST_F(CheckBoxHover, AnEnabledBoxTellsThePointerEnteringAndLeavingIt)
{
    ASSERT_NO_FATAL_FAILURE(open(LR"(<Window size="240,60"><HorizontalLayout bkcolor="#FFFFFFFF">
  <CheckBox name="mic" width="60" text="mic"/>
  <CheckBox name="locked" width="60" text="locked" enabled="false"/>
  <Button name="plain" width="60" text="plain"/>
</HorizontalLayout></Window>)"));
    SkinTextWnd &wnd = *wnd_;
    CPaintManagerUI &pm = wnd.paintManager();
    duitest::NotificationRecorder recorder(pm);
    auto hover = [&](const wchar_t *name) {
        const RECT r = pm.FindControl(name)->GetPos();
        duitest::hoverAt(wnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    hover(L"mic");
    // A second move at the same place must not report another entry.
    hover(L"mic");
    // Leaving the first box is reported here, though the box entered is disabled and reports
    // nothing itself.
    hover(L"locked");
    hover(L"plain");
    EXPECT_EQ(recorder.summary(), (QStringList{"mouseenter:mic", "mouseleave:mic"}))
        << "once per entry; a disabled box and a button say nothing";
}

// The editor is a real child widget over a window whose buttons the kit paints, so a button above
// it shows and gets the pointer only through a hole in the editor's mask. Order in the skin
// decides: "jump" comes after the editor and cuts a hole while shown, "before" comes earlier and
// does not.
TEST_F(RichEditCornerButton, AShownFloatingButtonOverTheEditorIsCutOutOfItUntilItHides)
{
    ASSERT_NO_FATAL_FAILURE(open(LR"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFFFF">
  <Button name="before" float="true" pos="10,10,60,30" text="under"/>
  <RichEdit name="output" height="180" multiline="true"/>
  <Button name="jump" float="true" pos="220,150,280,170" text="jump" visible="false"/>
</VerticalLayout></Window>)"));
    SkinTextWnd &wnd = *wnd_;
    CPaintManagerUI &pm = wnd.paintManager();
    auto *rich = static_cast<CRichEditUI *>(pm.FindControl(L"output"));
    // The points tested below rely on the editor filling 300 by 180 pixels, so the test stops here
    // if the layout differs.
    ASSERT_EQ(rich->GetPos().right, 300);
    ASSERT_EQ(rich->GetPos().bottom, 180);
    QWidget *host = legacy::hostWidget(wnd);
    // The widget the pointer meets at a point of the window.
    auto editorAt = [&](int x, int y) {
        QWidget *w = host->childAt(x, y);
        return w && (w == rich->editor() || rich->editor()->isAncestorOf(w));
    };
    ASSERT_TRUE(editorAt(250, 160));
    EXPECT_TRUE(editorAt(30, 20)) << "a floating control before the editor lies under it";

    pm.FindControl(L"jump")->SetVisible(true);
    duitest::layout(wnd);
    EXPECT_FALSE(editorAt(250, 160)) << "the shown button is seen and clicked";
    // The button covers 220 to 280 across and 150 to 170 down. One pixel inside its corner must be
    // cut out, while one pixel to its left (219) and a point below it (171) still belong to the
    // editor.
    EXPECT_FALSE(editorAt(221, 151));
    EXPECT_TRUE(editorAt(219, 160));
    EXPECT_TRUE(editorAt(250, 171));
    EXPECT_TRUE(editorAt(30, 20));
    duitest::NotificationRecorder recorder(pm);
    // This click goes to the window's handle and does not pass through Qt's choice of widget, so
    // the childAt() checks above are what show that a real pointer gets there.
    duitest::click(wnd, pm, "jump");
    EXPECT_TRUE(recorder.summary().contains("click:jump"));

    pm.FindControl(L"jump")->SetVisible(false);
    duitest::layout(wnd);
    EXPECT_TRUE(editorAt(250, 160));
    // The mask must be removed altogether, not just widened to the full editor.
    EXPECT_TRUE(rich->editor()->mask().isEmpty());
}

namespace {

// The Return keys a window's message filters see, counted.
class ReturnKeyWatch : public IMessageFilterUI
{
public:
    // Returns 0 and leaves the handled flag alone, so counting a key does not stop it on its way
    // to the control.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool &) override
    {
        if (uMsg == WM_KEYDOWN && wParam == VK_RETURN)
            ++keys;
        return 0;
    }
    int keys = 0;
};

using RichEditReturn = SkinTextWindowTest;

} // namespace

// Runs the same typing against a rich edit with wantreturn off and one with the default. In the
// first, Return passes through the window's filters and is reported, and the text stays as it was;
// in the second, the editor keeps the key as a line break and the window sees nothing.
TEST_F(RichEditReturn, WithoutWantReturnReturnReachesTheWindowAndIsReportedElseItBreaksTheLine)
{
    ASSERT_NO_FATAL_FAILURE(open(LR"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFFFF">
  <RichEdit name="chat" height="80" multiline="true" wantreturn="false"/>
  <RichEdit name="notes" height="80" multiline="true"/>
  <Button name="other" height="30" text="other"/>
</VerticalLayout></Window>)"));
    SkinTextWnd &wnd = *wnd_;
    CPaintManagerUI &pm = wnd.paintManager();
    QWidget *window = legacy::hostWidget(wnd)->window();
    window->show();
    QApplication::setActiveWindow(window);
    ReturnKeyWatch watch;
    pm.AddMessageFilter(&watch);
    duitest::NotificationRecorder recorder(pm);
    const struct
    {
        const wchar_t *name;
        bool reported;
    } cases[] = {{L"chat", true}, {L"notes", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
        auto *rich = static_cast<CRichEditUI *>(pm.FindControl(c.name));
        ASSERT_TRUE(rich && rich->editor());
        EXPECT_EQ(rich->IsWantReturn(), !c.reported);
        recorder.entries.clear();
        watch.keys = 0;
        // Typed into the editor the pointer went to, the kit's focus still elsewhere.
        pm.SetFocus(nullptr);
        // Gives only the Qt widget the focus, as a pointer would, so the kit has to take over the
        // focus when the typing starts.
        rich->editor()->setFocus();
        QTest::keyClicks(rich->editor(), "hi");
        // The main Return key and the keypad's Enter must act alike, which is why two reports, two
        // filtered keys or two line breaks are expected.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(rich->editor(), key);
        duitest::settle();
        const QString name = QString::fromWCharArray(c.name);
        const QStringList reports = c.reported ? QStringList{"return:" + name, "return:" + name} : QStringList();
        EXPECT_EQ(recorder.summary().filter("return:"), reports);
        EXPECT_EQ(watch.keys, c.reported ? 2 : 0);
        EXPECT_EQ(rich->GetText().toQString(), c.reported ? QStringLiteral("hi") : QStringLiteral("hi\n\n"));
        if (c.reported)
            EXPECT_EQ(pm.GetFocus(), rich) << "typing in it made it the focused control";
    }
    // A Return sent as a message to the window goes to the focused control the same way.
    recorder.entries.clear();
    pm.SetFocus(pm.FindControl(L"chat"));
    // Sent to the window and not to the editor, with a WM_CHAR after the key-down; neither may add
    // a line break, so the text is still "hi".
    duitest::key(wnd, VK_RETURN, L'\r');
    EXPECT_EQ(recorder.summary().filter("return:"), QStringList("return:chat"));
    EXPECT_EQ(pm.FindControl(L"chat")->GetText().toQString(), QStringLiteral("hi"));
    // Disabled, it cannot take the focus: its Return presses no other focused control.
    recorder.entries.clear();
    // The button gets the focus before the edit is disabled, so a Return wrongly passed on would
    // press it. That is why the check below looks for click as well as return.
    pm.SetFocus(pm.FindControl(L"other"));
    pm.FindControl(L"chat")->SetEnabled(false);
    QTest::keyClick(static_cast<CRichEditUI *>(pm.FindControl(L"chat"))->editor(), Qt::Key_Return);
    duitest::settle();
    EXPECT_TRUE(recorder.summary().filter(QRegularExpression("^(return|click):")).isEmpty()) << recorder.summary().join(' ').toStdString();
    // The manager holds the address of a local object and outlives it, so the filter is taken out
    // before the test ends.
    pm.RemoveMessageFilter(&watch);
}
