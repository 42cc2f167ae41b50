// The document tab strip: selection in a group, the close and drop-down buttons by mouse, the
// operation entries, and a tab removed inside its own close click.
#include "SkinWindow.h"

#include "controls/CTQComboWnd.h"
#include "controls/CTQEditWnd.h"

#include "duilib/UIManager.h"
#include "win/Monitor.h"

#include <QImage>
#include <QLineEdit>
#include <QScopeGuard>
#include <QEvent>
#include <QRect>
#include <QWidget>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace DuiLib;
using namespace tessaly;

namespace {

const char kSkin[] = R"(<Window size="600,300"><Font name="DejaVu Sans" size="17" bold="true"/><VerticalLayout bkcolor="#FFFFFFFF">
  <TQDocTabHorLayout name="strip" height="30">
    <TQDocTab name="doc" width="150" text="A &amp; B" font="0" group="tabs" flagimage="file='Icons_new.png' source='454,3,474,26'" dropboxsize="120,200" selected="true"/>
    <TQDocTab name="board" width="60" text="Board" group="tabs" selectminwidth="120" flagimage="file='Icons_new.png' source='454,3,474,26'"/>
    <TQDocTab name="plain" width="100" text="plain"/>
    <Control/>
  </TQDocTabHorLayout>
  <Control/>
</VerticalLayout></Window>)";

class PaintCounter : public QObject
{
public:
    PaintCounter(QWidget *widget, int *count) : m_count(count) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        return false;
    }

private:
    int *m_count;
};

// Removes a tab when it asks to be closed, as the document tab window does.
class Closer : public INotifyUI
{
public:
    explicit Closer(CPaintManagerUI &pm) : m_pm(pm) { pm.AddNotifier(this); }
    ~Closer() override { m_pm.RemoveNotifier(this); }
    void Notify(TNotifyUI &msg) override
    {
        if (msg.sType == L"closedoc") {
            ++closed;
            static_cast<CContainerUI *>(msg.pSender->GetParent())->Remove(msg.pSender);
        }
    }
    int closed = 0;

private:
    CPaintManagerUI &m_pm;
};

class DocTabStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        legacy::setWorkAreaForTesting(QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080));
        ASSERT_NE(wnd.open(), 0u);
        doc = wnd.find<CTQDocTabUI>("doc");
        ASSERT_NE(doc, nullptr);
        // A tab answers no container name, so the skin cannot give it entries: the window adds them.
        for (const wchar_t *attributes : {L"name=\"op0\" text=\"rename\" height=\"25\"",
                                          L"name=\"op1\" text=\"save\" height=\"25\" enabled=\"false\"",
                                          L"name=\"op2\" text=\"close\" height=\"25\""}) {
            auto *op = new CTQTabOpItemUI;
            op->ApplyAttributeList(attributes);
            ASSERT_TRUE(doc->Add(op));
        }
        CControlUI other;
        EXPECT_FALSE(doc->Add(&other)) << "only operation entries";
        duitest::layout(wnd);
        duitest::grab(wnd); // the buttons' rectangles come from painting
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
        legacy::setWorkAreaForTesting(QRect(), QRect());
    }
    POINT centre(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    SkinWindow wnd{QString::fromUtf8(kSkin)};
    CTQDocTabUI *doc = nullptr;
};

TEST_F(DocTabStripTest, TabsOfAGroupSelectExclusivelyAndGrowToTheirSelectedWidth)
{
    auto *board = wnd.find<CTQDocTabUI>("board");
    EXPECT_TRUE(doc->IsSelected());
    duitest::NotificationRecorder rec(wnd.paintManager());
    duitest::clickAt(wnd, POINT{board->GetPos().left + 25, 15});
    duitest::layout(wnd);
    EXPECT_TRUE(board->IsSelected());
    EXPECT_FALSE(doc->IsSelected());
    EXPECT_EQ(rec.summary().filter("selectchanged").join(','), "selectchanged:board");
    EXPECT_EQ(board->GetWidth(), 120);
    EXPECT_EQ(doc->GetInterface(L"Container"), nullptr);
    // Deselected, the squeezed tab goes back to a share of the strip, as the first tab did when it
    // was deselected: both and the last item share what "plain" leaves, (600 - 100) / 3.
    doc->Select(true);
    duitest::layout(wnd);
    EXPECT_FALSE(board->IsSelected());
    EXPECT_EQ(board->GetFixedWidth(), 0);
    EXPECT_EQ(board->GetWidth(), 166);
}

// Without a flag picture a tab has no buttons: its name reaches to where the close button would
// start, shows, and a click on it works the tab.
TEST_F(DocTabStripTest, ATabWithoutAFlagPictureShowsItsNameAndTakesClicks)
{
    auto *plain = wnd.find<CTQDocTabUI>("plain");
    const RECT tab = plain->GetPos();
    EXPECT_EQ(plain->nameRect().left, tab.left);
    EXPECT_EQ(plain->nameRect().right, tab.right - 5);
    const QImage shown = duitest::grab(wnd);
    bool inked = false;
    for (int x = tab.left; x < tab.right && !inked; ++x)
        for (int y = tab.top + 2; y < tab.bottom - 2 && !inked; ++y)
            inked = QColor(shown.pixel(x, y)).lightness() < 160;
    EXPECT_TRUE(inked) << "the name is drawn";
    duitest::NotificationRecorder rec(wnd.paintManager());
    duitest::clickAt(wnd, POINT{tab.left + 20, 15});
    EXPECT_TRUE(plain->IsSelected()) << "a tab of no group toggles";
    EXPECT_EQ(rec.summary().filter("selectchanged"), QStringList{"selectchanged:plain"});
}

TEST_F(DocTabStripTest, TabBackgroundsArePaintedAdjusted)
{
    const struct
    {
        const char *tab;
        const wchar_t *attribute;
    } cases[] = {{"plain", L"bkcolor"}, {"doc", L"selectedbkcolor"}};
    const auto restore = qScopeGuard([] { CPaintManagerUI::SetHSL(false, 180, 100, 100); });
    CPaintManagerUI::SetHSL(true, 180, 100, 50); // half the lightness
    for (const auto &c : cases) {
        auto *tab = wnd.find<CTQDocTabUI>(c.tab);
        tab->SetAttribute(c.attribute, L"#FF00FF00");
        tab->SetAttribute(L"colorhsl", L"true");
        const RECT r = tab->GetPos();
        const QColor shown(duitest::grab(wnd).pixel(r.left + 25, r.top + 1));
        EXPECT_NEAR(shown.green(), 0x80, 2) << c.tab;
    }
}

TEST_F(DocTabStripTest, PressingCloseAndReleasingOnTheNameSendsNothing)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    const POINT close = centre(doc->closeRect());
    mouse(wnd, WM_MOUSEMOVE, close.x, close.y);
    mouse(wnd, WM_LBUTTONDOWN, close.x, close.y, MK_LBUTTON);
    const POINT name = centre(doc->nameRect());
    mouse(wnd, WM_MOUSEMOVE, name.x, name.y, MK_LBUTTON);
    mouse(wnd, WM_LBUTTONUP, name.x, name.y);
    EXPECT_TRUE(rec.summary().filter("closedoc").isEmpty());
    EXPECT_EQ(doc->state() & (CTQDocTabUI::kCloseHot | CTQDocTabUI::kClosePushed | CTQDocTabUI::kCloseCaptured), 0u);
}

TEST_F(DocTabStripTest, ATabRemovedInItsOwnCloseClickIsNotTouchedAfter)
{
    Closer closer(wnd.paintManager());
    auto *strip = wnd.find<CContainerUI>("strip");
    const int before = strip->GetCount();
    duitest::clickAt(wnd, centre(doc->closeRect()));
    duitest::settle();
    EXPECT_EQ(closer.closed, 1);
    EXPECT_EQ(strip->GetCount(), before - 1);
    // a tab without a flag picture has neither button
    auto *plain = wnd.find<CTQDocTabUI>("plain");
    duitest::clickAt(wnd, POINT{plain->GetPos().right - 8, 10});
    EXPECT_EQ(closer.closed, 1);
}

TEST_F(DocTabStripTest, RenamingSendsTheNewNameAndThenTextChanged)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    const POINT name = centre(doc->nameRect());
    ::SendMessageW(wnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(name.x, name.y));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(name.x, name.y));
    duitest::settle();
    ASSERT_NE(doc->editor(), nullptr);
    HWND edit = doc->editor()->GetHWND();
    EXPECT_EQ(::SendMessageW(edit, EM_GETMARGINS, 0, 0), 0) << "both margins 0";
    EXPECT_EQ(::SendMessageW(edit, WM_GETFONT, 0, 0), LRESULT(wnd.paintManager().GetFontHandle(0))) << "the tab's font";
    QWidget *field = legacy::hostWidget(edit);
    EXPECT_EQ(field->findChild<QLineEdit *>()->font().pixelSize(), 17);
    // An update reflected from the tab window repaints the field; other commands do not.
    int paints = 0;
    PaintCounter counter(field, &paints);
    duitest::settle();
    for (const WORD code : {WORD(EN_CHANGE), WORD(EN_UPDATE)}) {
        paints = 0;
        ::SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(0, code), LPARAM(edit));
        duitest::settle();
        EXPECT_EQ(paints > 0, code == EN_UPDATE) << code;
    }
    ::SendMessageW(edit, WM_KEYDOWN, VK_BACK, 0); // the selected name goes
    for (wchar_t c : std::wstring(L"Maths"))
        ::SendMessageW(edit, WM_CHAR, WPARAM(c), 1);
    ::SetFocus(wnd); // the editor loses the focus
    duitest::settle();
    duitest::settle();
    EXPECT_EQ(doc->editor(), nullptr);
    QString renamed;
    for (const auto &e : rec.entries)
        if (e.type == "return") {
            auto *text = reinterpret_cast<wchar_t *>(e.lParam);
            renamed = QString::fromWCharArray(text);
            EXPECT_EQ(e.wParam, WPARAM(renamed.size() + 1));
            delete[] text;
        }
    EXPECT_EQ(renamed, "Maths");
    const QStringList s = rec.summary().filter(QRegularExpression("^(return|textchanged):"));
    EXPECT_EQ(s, (QStringList{"return:doc", "textchanged:doc"}));

    // Unchanged: only "textchanged".
    rec.entries.clear();
    doc->BeginEdit();
    ASSERT_NE(doc->editor(), nullptr);
    ::SetFocus(wnd);
    duitest::settle();
    duitest::settle();
    EXPECT_EQ(rec.summary().filter(QRegularExpression("^(return|textchanged):")), QStringList{"textchanged:doc"});

    // Enter ends the edit as losing the focus does.
    rec.entries.clear();
    doc->BeginEdit();
    ASSERT_NE(doc->editor(), nullptr);
    edit = doc->editor()->GetHWND();
    ::SendMessageW(edit, WM_KEYDOWN, VK_BACK, 0);
    for (wchar_t c : std::wstring(L"Art"))
        ::SendMessageW(edit, WM_CHAR, WPARAM(c), 1);
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    duitest::settle();
    duitest::settle();
    EXPECT_EQ(doc->editor(), nullptr);
    renamed.clear();
    for (const auto &e : rec.entries)
        if (e.type == "return") {
            auto *text = reinterpret_cast<wchar_t *>(e.lParam);
            renamed = QString::fromWCharArray(text);
            delete[] text;
        }
    EXPECT_EQ(renamed, "Art");
    EXPECT_EQ(rec.summary().filter(QRegularExpression("^(return|textchanged):")),
              (QStringList{"return:doc", "textchanged:doc"}));

    // At most 50 characters go in.
    rec.entries.clear();
    doc->BeginEdit();
    ASSERT_NE(doc->editor(), nullptr);
    edit = doc->editor()->GetHWND();
    for (int i = 0; i < 60; ++i)
        ::SendMessageW(edit, WM_CHAR, WPARAM(L'x'), 1);
    ::SetFocus(wnd);
    duitest::settle();
    for (const auto &e : rec.entries)
        if (e.type == "return") {
            auto *text = reinterpret_cast<wchar_t *>(e.lParam);
            EXPECT_LE(QString::fromWCharArray(text).size(), 50);
            delete[] text;
        }
}

// A rename asked for by the window (its drop-down entry) moves the kit's focus onto the tab, so
// that the control focused before lets go and the tab's own focus loss ends the edit.
TEST_F(DocTabStripTest, ARenameAskedForByTheWindowFocusesTheTab)
{
    auto *board = wnd.find<CTQDocTabUI>("board");
    wnd.paintManager().SetFocus(board);
    ASSERT_EQ(wnd.paintManager().GetFocus(), board);
    doc->BeginEdit();
    duitest::settle();
    EXPECT_EQ(wnd.paintManager().GetFocus(), doc);
    EXPECT_FALSE(board->IsFocused());
    ASSERT_NE(doc->editor(), nullptr) << "the editor outlives the focus move";
    wnd.paintManager().SetFocus(board);
    duitest::settle();
    duitest::settle();
    EXPECT_EQ(doc->editor(), nullptr);
}

TEST_F(DocTabStripTest, AContextMenuIsToldOnlyWhenTheTabUsesOne)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    const auto contextMenu = [&] {
        TEventUI e;
        e.Type = UIEVENT_CONTEXTMENU;
        e.pSender = doc;
        e.wParam = 7;
        e.lParam = 9;
        doc->Event(e);
    };
    contextMenu();
    EXPECT_TRUE(rec.summary().filter("menu").isEmpty());
    doc->SetAttribute(L"menu", L"true");
    contextMenu();
    ASSERT_EQ(rec.summary().filter("menu"), QStringList{"menu:doc"});
    EXPECT_EQ(rec.entries.last().wParam, 7u);
    EXPECT_EQ(rec.entries.last().lParam, 9);
}

TEST_F(DocTabStripTest, TheDropDownListsTheOperationsAndReportsEnabledOnes)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    ASSERT_EQ(doc->GetCount(), 3);
    duitest::clickAt(wnd, centre(doc->dropRect()));
    duitest::settle();
    ASSERT_NE(doc->dropDown(), nullptr);
    const HWND drop = doc->dropDown()->GetHWND();
    RECT r;
    ::GetWindowRect(drop, &r);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 3 * 25 + 2);
    duitest::layout(drop);
    duitest::clickAt(drop, POINT{60, 1 + 25 + 12}); // the disabled entry
    duitest::settle();
    EXPECT_TRUE(rec.summary().filter("itemselect").isEmpty());
    if (!doc->dropDown()) {
        duitest::clickAt(wnd, centre(doc->dropRect()));
        duitest::settle();
    }
    ASSERT_NE(doc->dropDown(), nullptr);
    const HWND again = doc->dropDown()->GetHWND();
    duitest::layout(again);
    duitest::clickAt(again, POINT{60, 1 + 50 + 12});
    duitest::settle();
    duitest::settle();
    ASSERT_EQ(rec.summary().filter("itemselect").size(), 1);
    for (const auto &e : rec.entries)
        if (e.type == "itemselect") {
            EXPECT_EQ(e.wParam, 2u);
            EXPECT_EQ(e.lParam, reinterpret_cast<LPARAM>(doc->GetItemAt(2)));
        }
    EXPECT_EQ(doc->dropDown(), nullptr);

    // Escape closes the tab's list.
    duitest::clickAt(wnd, centre(doc->dropRect()));
    duitest::settle();
    ASSERT_NE(doc->dropDown(), nullptr);
    const HWND third = doc->dropDown()->GetHWND();
    ::SendMessageW(third, WM_KEYDOWN, 'A', 0);
    duitest::settle();
    EXPECT_TRUE(::IsWindow(third));
    ::SendMessageW(third, WM_KEYDOWN, VK_ESCAPE, 0);
    duitest::settle();
    EXPECT_FALSE(::IsWindow(third));
    EXPECT_EQ(doc->dropDown(), nullptr);
}

// The list hangs from the drop-down button: as wide as the tab names (or from the tab's left edge),
// as tall as its entries up to the tab's limit, and above the button where it would leave the
// work area.
TEST_F(DocTabStripTest, TheDropDownIsPlacedByTheButtonItsSizeAndTheWorkArea)
{
    POINT origin{0, 0};
    ::ClientToScreen(wnd, &origin);
    const RECT button = doc->dropRect();
    const int buttonTop = origin.y + button.top;
    const int buttonBottom = origin.y + button.bottom;
    const int buttonRight = origin.x + button.right;
    const int tabLeft = origin.x + doc->GetPos().left;
    const int entries = 3 * 25 + 2;
    const struct
    {
        const wchar_t *size;
        int workBottom; // 0: the whole screen
        QRect expected;
    } cases[] = {
        {L"120,200", 0, QRect(QPoint(buttonRight - 120, buttonBottom), QPoint(buttonRight - 1, buttonBottom + entries - 1))},
        {L"0,200", 0, QRect(QPoint(tabLeft, buttonBottom), QPoint(buttonRight - 1, buttonBottom + entries - 1))},
        {L"120,40", 0, QRect(QPoint(buttonRight - 120, buttonBottom), QPoint(buttonRight - 1, buttonBottom + 39))},
        {L"120,0", 0, QRect(buttonRight - 120, buttonBottom, 120, 0)},
        {L"120,200", buttonBottom + 20, QRect(QPoint(buttonRight - 120, buttonTop - entries), QPoint(buttonRight - 1, buttonTop - 1))},
    };
    for (const auto &c : cases) {
        const QString label = QString::fromWCharArray(c.size) + QStringLiteral(" / %1").arg(c.workBottom);
        legacy::setWorkAreaForTesting(c.workBottom ? QRect(0, 0, 1920, c.workBottom) : QRect(0, 0, 1920, 1040),
                                      QRect(0, 0, 1920, 1080));
        doc->SetAttribute(L"dropboxsize", c.size);
        duitest::clickAt(wnd, centre(doc->dropRect()));
        duitest::settle();
        ASSERT_NE(doc->dropDown(), nullptr) << label.toStdString();
        const HWND drop = doc->dropDown()->GetHWND();
        RECT r;
        ::GetWindowRect(drop, &r);
        EXPECT_EQ(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), c.expected) << label.toStdString();
        ::SendMessageW(drop, WM_KEYDOWN, VK_ESCAPE, 0);
        duitest::settle();
        ASSERT_EQ(doc->dropDown(), nullptr) << label.toStdString();
    }
}

// Tabs held to their greatest width leave the rest to the strip's last item of open width, and an
// item of fixed height lies at the strip's top with its padding counted into its rectangle.
TEST(DocTabStripLayoutTest, TheLastOpenItemTakesWhatTheOthersLeave)
{
    SkinWindow wnd{QStringLiteral(R"(<Window size="600,300"><VerticalLayout>
  <TQDocTabHorLayout name="strip" height="30" inset="10,2,10,0" childpadding="4">
    <TQDocTab name="a" maxwidth="150" text="a"/>
    <TQDocTab name="b" maxwidth="150" text="b"/>
    <Control name="low" width="40" height="20" padding="3,0,2,0"/>
    <Control name="tail"/>
  </TQDocTabHorLayout>
  <Control/>
</VerticalLayout></Window>)")};
    ASSERT_NE(wnd.open(), 0u);
    const auto pos = [&](const char *name) {
        const RECT r = wnd.find<CControlUI>(name)->GetPos();
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    };
    // 580 inside the inset: 40 + 5 of padding and 3 x 4 between are fixed, a share is 174.
    EXPECT_EQ(pos("a"), QRect(10, 2, 150, 28));
    EXPECT_EQ(pos("b"), QRect(164, 2, 150, 28));
    EXPECT_EQ(pos("low"), QRect(321, 2, 42, 20));
    EXPECT_EQ(pos("tail"), QRect(367, 2, 218, 28));
}

// A tab forgets its drop-down or editor when Init fails, so a window that cannot be made must not
// outlive the failure.
TEST(DocTabWindowsTest, AWindowThatCannotBeMadeIsDeleted)
{
    struct Drop : CTQComboWnd
    {
        explicit Drop(bool *gone) : CTQComboWnd([] {}), m_gone(gone) {}
        ~Drop() override { *m_gone = true; }
        bool *m_gone;
    };
    struct Editor : CTQEditWnd
    {
        explicit Editor(bool *gone) : m_gone(gone) {}
        ~Editor() override { *m_gone = true; }
        bool *m_gone;
    };
    CTQDocTabUI tab; // in no window
    const struct
    {
        const char *window;
        std::function<bool(bool *)> init;
    } cases[] = {
        {"drop-down", [&](bool *gone) { return (new Drop(gone))->Init(&tab); }},
        {"editor", [&](bool *gone) { return (new Editor(gone))->Init(&tab); }},
    };
    for (const auto &c : cases) {
        bool gone = false;
        EXPECT_FALSE(c.init(&gone)) << c.window;
        EXPECT_TRUE(gone) << c.window;
    }
}

} // namespace
