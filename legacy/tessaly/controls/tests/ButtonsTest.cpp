// The state-coloured button, check box, tip and hint options, the mouse reporter and the option
// helpers, on a small skin driven by window messages.
#include "SkinWindow.h"

#include "controls/ControlHelpers.h"

#include "TestSupport.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "win/Window.h"

#include <QColor>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScopeGuard>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The rows with a fixed height end at y = 180. The plain control below them takes the rest, so the
// tests use y = 200 and the point (390, 290) as places where the pointer is over none of the named
// controls. The list is 40 high but holds three rows of 30: row2 is cut off after 10 pixels and
// row3 lies wholly outside.
const char kSkin[] = R"(<Window size="400,300"><VerticalLayout bkcolor="#FFFFFFFF">
  <HorizontalLayout height="40">
    <TQBkColorBtn name="btn" width="80" bkcolor="#FF00FF00" hotbkcolor="#FFFF0000" pushedbkcolor="#FF0000FF" text="go"/>
    <TQBkColorBtn name="off" width="80" bkcolor="#FF00FF00" enabled="false" text="off"/>
    <TQCheckBox name="check" width="80" text="c"/>
    <TQMouseMoveCtrl name="mover" width="80"/>
  </HorizontalLayout>
  <HorizontalLayout height="40">
    <TQTipOption name="free" width="40" bkcolor="#FFFF0000" selectedbkcolor="#FF0000FF" bordersize="2" bordercolor="#FF000000" selectedbordercolor="#FF00FF00"/>
    <TQTipOption name="pen" width="40" group="tools" selectedbkcolor="#FF0000FF" selected="true"/>
    <TQTipOption name="eraser" width="40" group="tools" selectedbkcolor="#FF0000FF"/>
    <Option name="optA" width="40" group="g"/>
    <Option name="optB" width="40" group="g"/>
    <Option name="lone" width="40"/>
  </HorizontalLayout>
  <HorizontalLayout height="60">
    <TQHintOption name="hint" width="120" text="Chat" hinttext="3" hinttextcolor="#FFFF0000" selectedtextcolor="#FF0000FF"/>
    <TQHintOption name="empty" width="120" hinttext="3"/>
  </HorizontalLayout>
  <VerticalLayout name="list" height="40" inset="0,0,0,0">
    <Control name="row1" height="30"/>
    <Control name="row2" height="30"/>
    <Control name="row3" height="30"/>
  </VerticalLayout>
  <Control/>
</VerticalLayout></Window>)";

// The regions the window is asked to repaint.
class PaintRegions : public QObject
{
public:
    // Watches the widget from outside through an event filter. Qt drops the filter when this
    // object is destroyed, so it can live on a test's stack.
    explicit PaintRegions(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Regions are joined over all paint events, so one repaint delivered in several pieces
            // still compares as a whole.
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        // False passes the event on, so the widget still paints as usual.
        return false;
    }
};

QRect qrect(const RECT &r)
{
    // RECT leaves out its right and bottom edges, while QRect's corner constructor includes them,
    // hence the - 1: RECT{0, 0, 10, 5} becomes a rectangle of 10 by 5.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

class ButtonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        // If this fails, gtest does not run the test body, so the lookups by name there can count
        // on an open window.
        ASSERT_NE(wnd.open(), 0u);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    CPaintManagerUI &pm() { return wnd.paintManager(); }
    POINT centre(const char *name) { return duitest::centreOf(pm(), name); }
    // Takes a new picture of the window at each call, so it shows the state at that moment. Tests
    // that read many pixels take one picture with grab instead.
    QRgb pixelAt(int x, int y) { return duitest::grab(wnd).pixel(x, y) & 0xFFFFFF; }

    SkinWindow wnd{QString::fromUtf8(kSkin)};
};

// A skin's colour or padding that cannot be read is logged once with its text and reads as 0
// (a padding keeps its readable parts, and may have fewer than four); readable ones log nothing.
TEST(SkinValues, UnreadableColoursAndPaddingsOfTheControlsAreLoggedAndReadAsZero)
{
    // Each text goes through both colour readers and the padding reader. colourLogs is the sum for
    // the two colour readers: "1,2,3,4" gives 1 because parseHexColor logs it and returns 0 while
    // parseActColor takes the leading 1 silently, and "#zz" gives 2 because both refuse it. For
    // paddings, too few parts are silent, but a fifth part or an unreadable one is logged once.
    struct Case
    {
        const char *text;
        DWORD colour, actColour;
        QList<int> padding;
        int colourLogs, paddingLogs;
    };
    const Case cases[] = {
        {"#FF102030", 0xFF102030u, 0xFF102030u, {0, 0, 0, 0}, 0, 1},
        {"1,2,3,4", 0, 1, {1, 2, 3, 4}, 1, 0},
        {"1,2,x,4", 0, 1, {1, 2, 0, 4}, 1, 1},
        {"1,2", 0, 1, {1, 2, 0, 0}, 1, 0},
        {"1,2,3,4,5", 0, 1, {1, 2, 3, 4}, 1, 1},
        {"", 0, 0, {0, 0, 0, 0}, 2, 1},
        {"#zz", 0, 0, {0, 0, 0, 0}, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // A new capture for each case, so the counts belong to one text only.
        qortest::LogCapture log;
        EXPECT_EQ(parseHexColor(text), c.colour);
        EXPECT_EQ(parseActColor(text), c.actColour);
        EXPECT_EQ(log.messagesWith("unreadable colour").size(), c.colourLogs);
        const RECT r = parsePadding(text);
        // The casts are needed because RECT holds LONG values, which a braced list of int does not
        // accept without them.
        EXPECT_EQ(QList<int>({int(r.left), int(r.top), int(r.right), int(r.bottom)}), c.padding);
        EXPECT_EQ(log.messagesWith("unreadable padding").size(), c.paddingLogs);
    }
}

TEST_F(ButtonsTest, ColourButtonClicksOnlyWhenReleasedInsideAndShowsItsStates)
{
    duitest::NotificationRecorder rec(pm());
    const POINT c = centre("btn");
    // The probes lie 2 pixels in from the corner, away from the button's text in the middle.
    const RECT pos = wnd.find<CControlUI>("btn")->GetPos();
    mouse(wnd, WM_MOUSEMOVE, c.x, c.y);
    EXPECT_EQ(pixelAt(pos.left + 2, pos.top + 2), 0xFF0000u); // hot
    mouse(wnd, WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
    EXPECT_EQ(pixelAt(pos.left + 2, pos.top + 2), 0x0000FFu); // pushed
    // The pointer leaves with the button held and is released outside, so the press must not
    // become a click.
    mouse(wnd, WM_MOUSEMOVE, c.x, 200, MK_LBUTTON);
    mouse(wnd, WM_LBUTTONUP, c.x, 200);
    // Lets queued notifications arrive first; otherwise a missing click could just be a late one.
    duitest::settle();
    EXPECT_FALSE(rec.summary().contains("click:btn"));

    mouse(wnd, WM_MOUSEMOVE, c.x, c.y);
    mouse(wnd, WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
    // Leaving and coming back with the button held does not cancel the press: the release inside
    // gives exactly one click.
    mouse(wnd, WM_MOUSEMOVE, c.x, 200, MK_LBUTTON);
    mouse(wnd, WM_MOUSEMOVE, c.x, c.y, MK_LBUTTON);
    mouse(wnd, WM_LBUTTONUP, c.x, c.y);
    duitest::settle();
    EXPECT_EQ(rec.summary().count("click:btn"), 1);
}

TEST_F(ButtonsTest, DisabledColourButtonWithoutDisabledColourPaintsNoBackground)
{
    const RECT pos = wnd.find<CControlUI>("off")->GetPos();
    // The skin loads this button disabled. The white is the layout behind it, and the button's own
    // green appears only once it is enabled.
    EXPECT_EQ(pixelAt(pos.left + 2, pos.top + 2), 0xFFFFFFu);
    auto *off = wnd.find<CTQBkColorBtnUI>("off");
    off->SetEnabled(true);
    EXPECT_EQ(pixelAt(pos.left + 2, pos.top + 2), 0x00FF00u);
    // Created after the pixel checks, so it covers only the click on the button once it is
    // disabled again.
    duitest::NotificationRecorder rec(pm());
    off->SetEnabled(false);
    duitest::click(wnd, pm(), "off");
    EXPECT_FALSE(rec.summary().contains("click:off"));
}

TEST_F(ButtonsTest, ColourButtonAndTipOptionPaintTheirColoursAdjusted)
{
    auto *btn = wnd.find<CControlUI>("btn");
    auto *tip = wnd.find<CTQTipOptionUI>("free");
    btn->SetAttribute(L"colorhsl", L"true");
    tip->SetAttribute(L"colorhsl", L"true");
    // An option that is neither hot nor selected paints nothing, so it has to be selected for its
    // colours to be seen.
    tip->Select(true);
    // SetHSL is static and affects later windows too, so the neutral values are put back when the
    // test ends.
    const auto restore = qScopeGuard([] { CPaintManagerUI::SetHSL(false, 180, 100, 100); });
    CPaintManagerUI::SetHSL(true, 180, 100, 50); // half the lightness
    const RECT b = btn->GetPos();
    const RECT t = tip->GetPos();
    const QImage shot = duitest::grab(wnd);
    const QColor background(shot.pixel(b.left + 2, b.top + 2));
    const QColor selected(shot.pixel((t.left + t.right) / 2, (t.top + t.bottom) / 2));
    // The border is 2 pixels wide, so the leftmost column of pixels lies in it and shows the
    // selected border colour.
    const QColor border(shot.pixel(t.left, (t.top + t.bottom) / 2));
    // Half the lightness takes a pure colour's channel from 0xFF to about 0x80.
    EXPECT_NEAR(background.green(), 0x80, 2);
    EXPECT_NEAR(selected.blue(), 0x80, 2);
    EXPECT_NEAR(border.green(), 0x80, 2);
}

TEST_F(ButtonsTest, CheckBoxAnswersOnlyItsOwnNameAndReportsThePointer)
{
    auto *check = wnd.find<CControlUI>("check");
    EXPECT_EQ(check->GetInterface(L"TQCheckBox"), check);
    // A lookup by the name of an ordinary control type gives null, so code that searches for those
    // types does not pick up this control.
    for (const wchar_t *other : {L"CheckBox", L"Option", L"Button", L"Label"})
        EXPECT_EQ(check->GetInterface(other), nullptr) << QString::fromWCharArray(other).toStdString();
    EXPECT_STREQ(check->GetClass(), L"TQCheckBoxUI");

    duitest::NotificationRecorder rec(pm());
    // The pointer goes from the check box to the reporter and then to an empty place, so each of
    // the two controls is both entered and left.
    duitest::hoverAt(wnd, centre("check"));
    duitest::hoverAt(wnd, centre("mover"));
    duitest::hoverAt(wnd, POINT{390, 290});
    duitest::settle();
    const QStringList s = rec.summary();
    EXPECT_TRUE(s.contains("mouseenter:check"));
    EXPECT_TRUE(s.contains("mouseleave:check"));
    // indexOf gives -1 for a missing entry, and the leave was found above, so this proves both
    // that the reporter was entered and that it came after the check box was left.
    EXPECT_TRUE(s.indexOf("mouseenter:mover") > s.indexOf("mouseleave:check"));
    EXPECT_TRUE(s.contains("mouseleave:mover"));
}

TEST_F(ButtonsTest, MouseReporterSendsButtonDownWithTheEventsParametersAndNoClick)
{
    duitest::NotificationRecorder rec(pm());
    duitest::click(wnd, pm(), "mover");
    duitest::settle();
    const QStringList s = rec.summary();
    EXPECT_TRUE(s.contains("buttondown:mover"));
    EXPECT_FALSE(s.contains("click:mover"));
    auto *mover = wnd.find<CControlUI>("mover");
    EXPECT_EQ(mover->GetInterface(L"Button"), nullptr); // the plain control's answer, not the button's
    EXPECT_EQ(mover->GetInterface(L"TQMouseMoveCtrl"), mover);
    // The cast is static because the lookup by the button's name gives null. The control keeps the
    // button's state but does not set its hot bit, even after a click over it.
    EXPECT_EQ(static_cast<CButtonUI *>(mover)->GetButtonState() & UISTATE_HOT, 0u);
}

// A control whose mouse is switched off leaves the pointer to its parent: it turns neither hot
// nor pressed, reports nothing and is not clicked or selected by a press and release over it.
TEST_F(ButtonsTest, EveryControlWithItsMouseOffLeavesMouseEventsToItsParent)
{
    // The colour button and the tip option have their own state(). The other names in the loop are
    // read through CButtonUI, so a name added there must fit one of the three branches.
    auto stateOf = [](CControlUI *c) -> UINT {
        if (auto *b = dynamic_cast<CTQBkColorBtnUI *>(c))
            return b->state();
        if (auto *t = dynamic_cast<CTQTipOptionUI *>(c))
            return t->state();
        return static_cast<CButtonUI *>(c)->GetButtonState();
    };
    for (const char *name : {"btn", "check", "mover", "free", "hint"}) {
        SCOPED_TRACE(name);
        auto *c = wnd.find<CControlUI>(name);
        c->SetMouseEnabled(false);
        duitest::NotificationRecorder rec(pm());
        // The events go straight to DoEvent, so it is the control's own handling that is tested,
        // whatever the window would do when it looks for the control under the pointer.
        for (int type : {UIEVENT_MOUSEENTER, UIEVENT_BUTTONDOWN, UIEVENT_BUTTONUP}) {
            TEventUI event;
            event.Type = type;
            event.pSender = c;
            event.ptMouse = centre(name);
            c->DoEvent(event);
        }
        duitest::settle();
        // One mask covers hot, pushed and captured, so a single leftover bit fails the check.
        EXPECT_EQ(stateOf(c) & (UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED), 0u);
        EXPECT_TRUE(rec.entries.isEmpty()) << rec.summary().join(',').toStdString();
        if (auto *option = dynamic_cast<COptionUI *>(c))
            EXPECT_FALSE(option->IsSelected());
        if (auto *tip = dynamic_cast<CTQTipOptionUI *>(c))
            EXPECT_FALSE(tip->IsSelected());
    }
}

TEST_F(ButtonsTest, TipOptionTogglesAloneSelectsInItsGroupAndPaintsOnlyWhenHotOrSelected)
{
    auto *free = wnd.find<CTQTipOptionUI>("free");
    auto *pen = wnd.find<CTQTipOptionUI>("pen");
    auto *eraser = wnd.find<CTQTipOptionUI>("eraser");
    const RECT fp = free->GetPos();
    // Moves the pointer to the empty corner first, as a hot option would paint its background.
    duitest::hoverAt(wnd, POINT{390, 290});
    EXPECT_EQ(pixelAt(fp.left + 5, fp.top + 5), 0xFFFFFFu); // normal: nothing painted

    duitest::NotificationRecorder rec(pm());
    duitest::click(wnd, pm(), "free");
    EXPECT_TRUE(free->IsSelected());
    // The pointer is still over the option after the click, so this also shows that the selected
    // colours win over the hot ones.
    EXPECT_EQ(pixelAt(fp.left + 5, fp.top + 5), 0x0000FFu);
    EXPECT_EQ(pixelAt(fp.left, fp.top + 5), 0x00FF00u); // selected border
    duitest::click(wnd, pm(), "free");
    EXPECT_FALSE(free->IsSelected());
    EXPECT_EQ(pixelAt(fp.left + 5, fp.top + 5), 0xFF0000u); // hot: the ordinary background
    EXPECT_EQ(pixelAt(fp.left, fp.top + 5), 0x000000u);

    // Drops the notifications from the option above, leaving only those of the group to be
    // checked.
    rec.entries.clear();
    duitest::click(wnd, pm(), "pen"); // already selected in its group
    duitest::settle();
    EXPECT_TRUE(pen->IsSelected());
    EXPECT_FALSE(rec.summary().contains("selectchanged:pen"));
    duitest::click(wnd, pm(), "eraser");
    duitest::settle();
    EXPECT_TRUE(eraser->IsSelected());
    EXPECT_FALSE(pen->IsSelected());
    // Comparing the whole joined list proves that pen, which loses its selection here, sends no
    // selectchanged of its own.
    EXPECT_EQ(rec.summary().filter("selectchanged").join(','), "selectchanged:eraser");
    EXPECT_TRUE(rec.summary().contains("mouseenter:eraser"));
}

TEST_F(ButtonsTest, TipOptionLeavesItsGroupWhenDestroyed)
{
    auto *eraser = wnd.find<CTQTipOptionUI>("eraser");
    auto *parent = static_cast<CContainerUI *>(eraser->GetParent());
    parent->Remove(eraser);
    // Lets pending work finish after the removal, before the group is read.
    duitest::settle();
    const auto *group = pm().GetOptionGroup(L"tools");
    ASSERT_NE(group, nullptr);
    // Only pen is left in the group.
    EXPECT_EQ(group->size(), 1u);
    // The skin starts pen as selected, and selecting it again would change nothing. Deselecting it
    // first makes the next call a real change.
    wnd.find<CTQTipOptionUI>("pen")->Select(false);
    wnd.find<CTQTipOptionUI>("pen")->Select(true); // walks the group: no freed member
}

TEST_F(ButtonsTest, HintOptionDrawsItsBadgeFromTheSpriteAndNothingWithoutText)
{
    auto *hint = wnd.find<CTQHintOptionUI>("hint");
    const QImage shot = duitest::grab(wnd);
    // Only the part up to dest is compared, because the destination depends on the layout. The
    // source rectangle is 28 by 28 pixels.
    EXPECT_TRUE(hint->hintImage().toQString().startsWith("file='Icons_new.png' source='390,60,418,88' dest='"));
    // The badge's inner colour is the sprite's for that rectangle (index 1 in the art script).
    const QImage sprite(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/Icons_new.png"));
    // Loads the sprite separately, so the badge colour comes from the art itself and a redrawn
    // sprite needs no new constant here.
    ASSERT_FALSE(sprite.isNull());
    const QRgb badge = sprite.pixel(392, 62) & 0xFFFFFF;
    bool found = false;
    const RECT hp = hint->GetPos();
    // The test on found in both loops ends the search at the first matching pixel.
    for (int y = hp.top; y < hp.bottom && !found; ++y)
        for (int x = hp.left; x < hp.right && !found; ++x)
            found = (shot.pixel(x, y) & 0xFFFFFF) == badge;
    EXPECT_TRUE(found);

    auto *empty = wnd.find<CTQHintOptionUI>("empty");
    // Turns the dot on as well: with no text of its own the option must still draw neither dot nor
    // badge.
    empty->SetShowDot(true);
    const QImage after = duitest::grab(wnd);
    const RECT ep = empty->GetPos();
    // The check inside is an ASSERT, so the test stops at the first coloured pixel instead of
    // reporting thousands of them.
    for (int y = ep.top; y < ep.bottom - 2; ++y)
        for (int x = ep.left; x < ep.right; ++x)
            ASSERT_EQ(after.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    EXPECT_TRUE(empty->hintImage().IsEmpty());
}

TEST_F(ButtonsTest, HintOptionDrawsItsBadgeTextInTheOpaqueColourGiven)
{
    auto *hint = wnd.find<CTQHintOptionUI>("hint");
    const RECT hp = hint->GetPos();
    // The glyphs' edges are smoothed into the badge: their cores carry the colour.
    auto count = [&](QRgb colour) {
        const QImage shot = duitest::grab(wnd);
        int n = 0;
        for (int y = hp.top; y < hp.bottom; ++y)
            for (int x = hp.left; x < hp.right; ++x) {
                const QRgb p = shot.pixel(x, y);
                // Each channel may differ by up to 47, which takes in pixels slightly blended with
                // the badge but not those of another strong colour.
                n += std::abs(qRed(p) - qRed(colour)) < 48 && std::abs(qGreen(p) - qGreen(colour)) < 48
                     && std::abs(qBlue(p) - qBlue(colour)) < 48;
            }
        return n;
    };
    // The second text has no leading # and must be read as well. Red comes last, so it is the
    // colour in force when the check after the loop looks for it.
    for (const auto &[attribute, colour] :
         {std::pair{L"#FF00FF00", qRgb(0, 0xFF, 0)}, std::pair{L"FFFF0000", qRgb(0xFF, 0, 0)}}) {
        hint->SetAttribute(L"hinttextcolor", attribute);
        hint->Invalidate();
        EXPECT_GT(count(colour), 0) << QString::fromWCharArray(attribute).toStdString();
    }
    // The same search for red found pixels a moment ago; with an empty hint text it must find
    // none.
    hint->SetHintText(L"");
    EXPECT_EQ(count(qRgb(0xFF, 0, 0)), 0) << "no badge, no badge text";
}

TEST_F(ButtonsTest, HintOptionDrawsTheRedDotAndTheSelectedBottomLine)
{
    auto *hint = wnd.find<CTQHintOptionUI>("hint");
    // The hint text is red in the skin, so it is removed to keep its pixels out of the red count
    // below.
    hint->SetHintText(L"");
    hint->Selected(true, false);
    const RECT hp = hint->GetPos();
    QImage shot = duitest::grab(wnd);
    // Row bottom - 1 is the option's last one; the line there has the selected text colour, blue.
    EXPECT_EQ(shot.pixel(hp.left + 3, hp.bottom - 1) & 0xFFFFFF, 0x0000FFu);
    auto countRed = [&](const QImage &img) {
        int n = 0;
        for (int y = hp.top; y < hp.bottom; ++y)
            for (int x = hp.left; x < hp.right; ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
        return n;
    };
    // Counted before the dot is switched on, so the last check measures the dot alone. It asks for
    // more than five new pixels, so a few stray ones do not pass.
    const int before = countRed(shot);
    hint->SetShowDot(true);
    EXPECT_GT(countRed(duitest::grab(wnd)), before + 5);
}

TEST_F(ButtonsTest, OptionHelpersFollowTheSelectionRule)
{
    auto *a = wnd.find<COptionUI>("optA");
    auto *b = wnd.find<COptionUI>("optB");
    auto *lone = wnd.find<COptionUI>("lone");
    duitest::NotificationRecorder rec(pm());

    // With false as the last argument the notification is there as soon as the call returns, so it
    // is read without settling.
    setOptionSelected(a, true, false);
    EXPECT_EQ(rec.summary().join(','), "selectchanged:optA");
    rec.entries.clear();
    setOptionSelected(a, true, false); // unchanged
    EXPECT_TRUE(rec.entries.isEmpty());
    // Selecting b deselects a, yet only b reports a change.
    setOptionSelected(b, true, false);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(rec.summary().join(','), "selectchanged:optB");
    rec.entries.clear();
    setOptionSelected(b, false, false); // a deselected group member sends nothing
    EXPECT_TRUE(rec.entries.isEmpty());

    // With true the notification is posted: nothing is recorded until settle has run.
    setOptionSelected(lone, true, true); // queued
    EXPECT_TRUE(rec.entries.isEmpty());
    duitest::settle();
    EXPECT_EQ(rec.summary().join(','), "selectchanged:lone");
    rec.entries.clear();

    // Selects a again so that the quiet call has a selection to take away, then clears what this
    // step recorded.
    setOptionSelected(a, true, false);
    rec.entries.clear();
    selectOptionInGroupQuietly(b, true);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    // This helper changes just the one option, so a and b end up selected together although they
    // share a group.
    setCheckBoxState(a, true); // group untouched
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    // Needed before checking for silence, since a posted notification would show up only now.
    duitest::settle();
    EXPECT_TRUE(rec.summary().filter("selectchanged").isEmpty());

    // The ampersand is stored as written, neither doubled nor removed.
    setControlTextIfChanged(lone, "A & B");
    EXPECT_EQ(lone->GetText().toQString(), "A & B");
}

TEST_F(ButtonsTest, VisiblePartRepaintIsClippedToTheListAndSkipsEntriesOutsideIt)
{
    auto *list = wnd.find<CControlUI>("list");
    auto *row2 = wnd.find<CControlUI>("row2");
    auto *row3 = wnd.find<CControlUI>("row3");
    const RECT lp = list->GetPos();
    // These two guard the layout the test depends on: row2 spans 30 to 60 of a list 40 high and
    // row3 starts at 60. If the skin changes, the test stops here rather than passing for the
    // wrong reason.
    ASSERT_GT(row2->GetPos().bottom, lp.bottom) << "row2 reaches past the list";
    ASSERT_GE(row3->GetPos().top, lp.bottom) << "row3 lies wholly outside the list";
    // Brings the painting up to date before the filter is installed, so that no earlier repaint is
    // counted.
    duitest::grab(wnd);
    duitest::settle();

    PaintRegions regions(legacy::hostWidget(wnd));
    invalidateVisiblePart(row3);
    duitest::settle();
    EXPECT_EQ(regions.paints, 0) << "an entry outside its list asks for no repaint";

    invalidateVisiblePart(row2);
    duitest::settle();
    ASSERT_GT(regions.paints, 0);
    const RECT r2 = row2->GetPos();
    // The visible part of row2 is cut at the list's bottom edge: 10 of its 30 rows. That part must
    // be repainted in full, and the 20 rows below it not at all.
    const QRect shown = qrect(RECT{r2.left, r2.top, r2.right, lp.bottom});
    EXPECT_TRUE(regions.painted.contains(shown));
    EXPECT_FALSE(regions.painted.intersects(qrect(RECT{r2.left, lp.bottom, r2.right, r2.bottom})))
        << "the part below the list is not repainted";

    // In a hidden list, nothing is repainted.
    list->SetVisible(false);
    // Hiding the list may cause a repaint of its own, so that is let through before the counters
    // are reset.
    duitest::settle();
    regions.painted = QRegion();
    regions.paints = 0;
    invalidateVisiblePart(row2);
    // A null control is accepted and also asks for no repaint.
    invalidateVisiblePart(nullptr);
    duitest::settle();
    EXPECT_EQ(regions.paints, 0);
}

} // namespace
