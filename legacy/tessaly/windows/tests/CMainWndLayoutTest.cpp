// The classic window's role layout, its settings menu, the check boxes and side-panel options,
// and the permission menus.
#include "ChildTestRun.h"
#include "MainWndTestSupport.h"

#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"

#include "controls/CTQMenuComboUI.h"

#include "duilib/UIContainer.h"
#include "duilib/UIRichEdit.h"
#include "win/Window.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>

using namespace tessaly;
using namespace mainwndtest;

namespace {

// Joins the classic main window under different roles, checks which bars, menus, pages and
// pictures come up, then works its menus and options as a user would. The helpers look controls up
// by name on every call, so they stay right after a case has torn one window down and built the
// next. Table-driven cases call TearDown() and SetUp() for each row, because the framework has
// already built a window before the body starts. The role, room data and permission flags live in
// the CGlobalContext singleton, which the window and the checks share, so values a join depends on
// must be set before join().
class CMainWndLayoutTest : public MainWndFixture
{
protected:
    // Collects the element names in menu order rather than the shown texts, so the role checks
    // don't depend on the language in use. The cast is unchecked: OptionCombo must exist and be of
    // this class.
    QStringList menuItems()
    {
        QStringList names;
        auto *combo = static_cast<CTQMenuComboUI *>(control(L"OptionCombo"));
        for (int i = 0; i < combo->GetCount(); ++i)
            names << combo->GetItemAt(i)->GetName().toQString();
        return names;
    }
    // Index of the selected function bar: the role table below expects 0 with
    // LecTeacherFunctionBar and 1 with LecstudentFunctionBar.
    int functionPage() { return static_cast<DuiLib::CTabLayoutUI *>(control(L"FunctionTabBar"))->GetCurSel(); }
    // Picks a menu element as the user's click does.
    void choose(const wchar_t *combo, int index)
    {
        // The permission test calls SelectItem() with false instead when it only needs to move the
        // current element without acting on it.
        static_cast<CTQMenuComboUI *>(control(combo))->SelectItem(index, true);
    }
};

} // namespace

TEST_F(CMainWndLayoutTest, EachRoleGetsItsControlsAndSettingsMenu)
{
    // The placeholder's width goes with the right to extend the class, not with the box being
    // visible: role 129 has 40 although extendCheck is false, while roles 3 and 1 have 70.
    const struct {
        int role;
        // Varied for role 1 only, where 1 instead of 0 hides the own microphone box and shortens
        // the menu from five items to four.
        std::uint8_t publishMode;
        int page;
        bool extendCheck;
        int placeholder;
        bool leftBorder;
        bool hostSpeak;
        int items;
        bool ownMic; // the microphone box of the own role's bar is shown
    } cases[] = {
        {3, 0, 0, false, 70, true, false, 7, true},   // a teacher of role 3 may not extend the class
        {128, 0, 0, true, 40, true, false, 7, true},
        {5, 0, 0, true, 40, true, false, 7, true},
        {1, 0, 1, false, 70, false, false, 5, true},  // beauty outside publish mode
        {1, 1, 1, false, 70, false, false, 4, false},
        {129, 0, 1, false, 40, false, true, 5, true}, // may extend, but the box is on the teachers' bar
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        // Each row needs a fresh window, since a join changes the layout and the next row must not
        // start from it.
        TearDown();
        SetUp();
        // Has to stand between SetUp() and join(): the join lays the window out by it.
        CGlobalContext::instance()->roomInfo().publishMode = c.publishMode;
        join(c.role);
        EXPECT_EQ(functionPage(), c.page);
        EXPECT_EQ(control(L"ExtendTimeCheck")->IsVisible(), c.extendCheck);
        EXPECT_EQ(control(L"Extendplaceholder")->GetFixedWidth(), c.placeholder);
        EXPECT_EQ(control(L"LeftBorder")->IsVisible(), c.leftBorder);
        EXPECT_EQ(control(L"HostSpeakCheck")->IsVisible(), c.hostSpeak);
        // Both bars hold a control named MicCheck, so the search is limited to the role's own bar;
        // a lookup over the whole window could return the box of the other one.
        DuiLib::CControlUI *bar = control(c.page == 0 ? L"LecTeacherFunctionBar" : L"LecstudentFunctionBar");
        EXPECT_EQ(window_->paintManager().FindSubControlByName(bar, L"MicCheck")->IsVisible(), c.ownMic);
        // The two class boxes are compared for the teachers' bar alone: roles 3 and 128 see
        // ClassStateCheck, role 5 sees AssistantStateCheck, and never both at once.
        if (c.page == 0) {
            EXPECT_EQ(control(L"ClassStateCheck")->IsVisible(), c.role != 5);
            EXPECT_EQ(control(L"AssistantStateCheck")->IsVisible(), c.role == 5) << "the assistant's own class box";
        }
        const QStringList items = menuItems();
        EXPECT_EQ(items.size(), c.items) << items.join(',').toStdString();
        EXPECT_EQ(items.first(), "DeviceTesting");
        EXPECT_EQ(items.last(), "AboutSetting");
        // The sign-in item belongs to the seven-item menu, so the item count doubles as the test
        // for it.
        EXPECT_EQ(items.contains("SigninSetting"), c.items == 7);
        const SIZE drop = static_cast<CTQMenuComboUI *>(control(L"OptionCombo"))->dropBoxSize();
        EXPECT_EQ(drop.cx, 70);
        // Seven items at 25 each give 175 and five give 125. The four-item menu also expects 125,
        // so the height is not simply the count times 25.
        EXPECT_EQ(drop.cy, c.items == 7 ? 175 : 125);
        const bool student = c.page == 1;
        // The students' tip picture (placed in the area's middle once the area has its size).
        const QString ground = QString::fromWCharArray(control(L"DocTabWndContainer")->GetBkImage());
        // Only the start is compared, because the rest of the string can carry a position.
        // Comparing with student also proves that the other roles don't get the picture.
        EXPECT_EQ(ground.startsWith("file='StudentTip.png'"), student) << ground.toStdString();
    }
}

// The tab window exists before any join; what the join decides is whether the document area hosts
// it and which of its tool bars show.
TEST_F(CMainWndLayoutTest, TheTabWindowFollowsTeachersAssistantAndStudentsOnly)
{
    const struct { int role; bool shown; } cases[] = {{3, true}, {5, true}, {1, false}, {4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        TearDown();
        SetUp();
        CTabWnd *tabs = window_->tabWindow();
        ASSERT_NE(tabs, nullptr);
        // Packs the visibility of three bars into one string in the order of the list: 110 means
        // TabBar and PenToolBar are shown and StudentLeftSide is hidden.
        auto toolBars = [&] {
            QString shown;
            for (const wchar_t *name : {L"TabBar", L"PenToolBar", L"StudentLeftSide"})
                shown += tabs->paintManager().FindControl(name)->IsVisible() ? '1' : '0';
            return shown;
        };
        // Taken before the join, so that role 4 can be held against the state the window was made
        // with.
        const QString made = toolBars();
        join(c.role, 1);
        auto *area = dynamic_cast<CWinContainerUI *>(control(L"DocTabWndContainer"));
        ASSERT_NE(area, nullptr);
        // Compares two truth values, so the rows with shown false fail if the area does host the
        // tab window.
        EXPECT_EQ(area->window() == tabs->GetHWND(), c.shown);
        // Role 4 must keep what it had, roles 3 and 5 get 110, and role 1 gets 001.
        const QString expected = c.role == 4 ? made : c.shown ? QStringLiteral("110") : QStringLiteral("001");
        EXPECT_EQ(toolBars(), expected) << "another role's tab window keeps its tool bars";
    }
}

TEST_F(CMainWndLayoutTest, TheMembersTabIsRenamedOnlyWhenItCarriesACount)
{
    // The table has to outlive the join that reads it. Entry 47 replaces the word in front of the
    // bracket for role 1 and the number stays, so 成员(3) becomes Classmates(3).
    LanguageFile language({{46, "Members"}, {47, "Classmates"}});
    control(L"AttendanceOp")->SetText(L"成员(3)");
    join(1);
    EXPECT_EQ(control(L"AttendanceOp")->GetText(), DuiLib::CDuiString(L"Classmates(3)"));
    TearDown();
    SetUp();
    LanguageFile again({{46, "Members"}, {47, "Classmates"}});
    // Without a bracketed count the text must come through the join untouched.
    control(L"AttendanceOp")->SetText(L"Members");
    join(3);
    EXPECT_EQ(control(L"AttendanceOp")->GetText(), DuiLib::CDuiString(L"Members"));
}

TEST_F(CMainWndLayoutTest, SidePanelOptionsFollowTheLayoutAndAskForMembersOnce)
{
    join(1);
    EXPECT_TRUE(control(L"DisucssPage")->IsVisible()) << "the layout shows the discussion page";
    // The bit is clear until the members tab is first opened and set afterwards; the test reads it
    // as the mark that the list has been requested.
    EXPECT_FALSE(window_->flags() & CMainWnd::ManagerRole);
    window_->paintManager().SendNotify(control(L"AttendanceOp"), L"selectchanged");
    EXPECT_TRUE(control(L"AttendancePage")->IsVisible());
    EXPECT_FALSE(control(L"DisucssPage")->IsVisible());
    EXPECT_TRUE(window_->flags() & CMainWnd::ManagerRole) << "the member list is asked for once";

    // Side by side: both pages show and the options change none.
    option(L"ChangeLayout")->Selected(true);
    // Ticking ChangeLayout clears the tabbed flag, and from then on the pages no longer exclude
    // each other.
    EXPECT_FALSE(window_->flags() & CMainWnd::TabbedPanel);
    EXPECT_TRUE(control(L"AttendancePage")->IsVisible());
    EXPECT_TRUE(control(L"DisucssPage")->IsVisible());
    EXPECT_TRUE(control(L"DisucssOpVer")->IsVisible());
    // The same notification that switched pages above is sent for all three options; now it must
    // hide neither page.
    for (const wchar_t *name : {L"DisucssOp", L"AttendanceOp", L"SearchOp"})
        window_->paintManager().SendNotify(control(name), L"selectchanged");
    EXPECT_TRUE(control(L"AttendancePage")->IsVisible());
    EXPECT_TRUE(control(L"DisucssPage")->IsVisible());
}

TEST_F(CMainWndLayoutTest, FontBoxesChangeTheChatFont)
{
    // The boxes start from the default font: a chat font another test stored stays in the
    // process's store, so the case runs in a child process over a data folder of its own.
    if (!qortest::runningAsTestChild()) {
        // The parent only starts the child and leaves. The checks below run in the child, where
        // runningAsTestChild() is true.
        qortest::runCurrentTestInChild();
        return;
    }
    join(1);
    option(L"FontCheck")->Selected(true);
    EXPECT_TRUE(control(L"FontOptionLayout")->IsVisible());
    option(L"BoldCheck")->Selected(true);
    option(L"UnderlineCheck")->Selected(true);
    EXPECT_EQ(window_->chatFont().bold, 1);
    EXPECT_EQ(window_->chatFont().underline, 1);
    // Italic was never ticked, so this shows that each box changes its own attribute alone.
    EXPECT_EQ(window_->chatFont().italic, 0);
    option(L"BoldCheck")->Selected(false);
    EXPECT_EQ(window_->chatFont().bold, 0);
    option(L"FontCheck")->Selected(false);
    EXPECT_FALSE(control(L"FontOptionLayout")->IsVisible());
}

TEST_F(CMainWndLayoutTest, PermissionMenusChangeTheRoomWordAndTheChatInput)
{
    CGlobalContext *context = CGlobalContext::instance();
    // Without a language table nothing reacts.
    {
        // The empty table is in force to the end of this block. The join starts the room with
        // flags 0x0002, the chat bit, and choosing NoChat must leave it set.
        LanguageFile none({});
        join(1, 2, 0x0002);
        choose(L"ChatOptionCombo", 1);
        EXPECT_EQ(context->actFlags(), 0x0002u);
    }

    LanguageFile language({{200, "chat allowed"}, {201, "chat forbidden"}, {901, "up to %d"}});
    // The block above left element 1 current. Going back to 0 without acting on it makes the next
    // choice a real change.
    static_cast<CTQMenuComboUI *>(control(L"ChatOptionCombo"))->SelectItem(0, false);
    choose(L"ChatOptionCombo", 1); // NoChat, as a student
    EXPECT_EQ(context->actFlags(), 0u);
    EXPECT_FALSE(control(L"InputEdit")->IsEnabled());
    EXPECT_TRUE(logText().contains("Infor : system line: chat forbidden"));
    {
        // Shown as a bold system notice under its header.
        auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
        // Guards the cast and the editor together, as both are dereferenced below.
        ASSERT_TRUE(output && output->editor());
        const QString shown = output->editor()->toPlainText();
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("★System Msg  \\d\\d:\\d\\d:\\d\\d\\n   chat forbidden"))))
            << shown.toStdString();
        bool bold = false;
        // Plain text carries no weight, so the bold check walks the fragments of each block and
        // reads the character format of the one holding the notice.
        for (QTextBlock b = output->editor()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().contains(QStringLiteral("chat forbidden")))
                    bold = it.fragment().charFormat().fontWeight() == int(QFont::Bold);
        EXPECT_TRUE(bold);
    }
    choose(L"ChatOptionCombo", 0); // AllowChat
    EXPECT_EQ(context->actFlags(), 0x0002u);
    EXPECT_TRUE(control(L"InputEdit")->IsEnabled());
    // Already allowed: the word stays, the input and the notice come again.
    control(L"InputEdit")->SetEnabled(false);
    // Moves the current element to NoChat silently, so that choosing AllowChat is a change for the
    // menu while the chat bit is already set.
    static_cast<CTQMenuComboUI *>(control(L"ChatOptionCombo"))->SelectItem(1, false);
    choose(L"ChatOptionCombo", 0);
    EXPECT_TRUE(control(L"InputEdit")->IsEnabled());
    // One notice comes from the choice that set the bit, the second from the repeat that found it
    // set.
    EXPECT_EQ(newLog().count("Infor : system line: chat allowed"), 2);

    // A teacher forbidding chat keeps his own input.
    context->setUserRole(3);
    // Only the role in the shared context was switched, without a new join; the window still has
    // its student layout.
    choose(L"ChatOptionCombo", 1);
    EXPECT_TRUE(control(L"InputEdit")->IsEnabled());

    choose(L"SpeakOptionCombo", 1); // NoSpeak
    EXPECT_FALSE(option(L"ApplySpeakCheck")->IsEnabled());
    EXPECT_EQ(option(L"ApplySpeakCheck")->GetToolTip(), DuiLib::CDuiString(L"老师已禁止发言"));
    EXPECT_FALSE(context->actFlags() & 0x0001);
    choose(L"SpeakOptionCombo", 0); // AllowSpeak
    EXPECT_TRUE(option(L"ApplySpeakCheck")->IsEnabled());
    // Speaking has its own bit, 0x0001, beside the chat bit 0x0002, so it is masked out instead of
    // comparing the whole word.
    EXPECT_TRUE(context->actFlags() & 0x0001);

    choose(L"MaxSpeakerNumCombo", 1);
    // The limit is not the index: element 1 stands for 3 speakers, and the 3 fills the %d of
    // language entry 901.
    EXPECT_EQ(window_->maxSpeakers(), 3);
    EXPECT_EQ(control(L"MaxSpeakerNumCombo")->GetText(), DuiLib::CDuiString(L"up to 3"));
    choose(L"AutoAnswerCombo", 2);
    EXPECT_EQ(window_->speakMode(), 2);
    EXPECT_EQ(control(L"AutoAnswerCombo")->GetText(), DuiLib::CDuiString(L"视频"));

    // A settings item opens the one settings window on its page; the recording button's page
    // comes up in the same window.
    const auto settingsWindow = [] { return win32::findOwnWindow(QStringLiteral("__tqv3SettingWnd__"), QStringLiteral("SettingWnd")); };
    const auto pageShown = [&](const wchar_t *button) {
        // The window's user data holds its object. With no window the value is 0, so the lambda
        // answers false and can be polled before the window is up.
        auto *settings = reinterpret_cast<DuiLib::WindowImplBase *>(::GetWindowLongPtrW(settingsWindow(), GWLP_USERDATA));
        auto *page = settings ? dynamic_cast<DuiLib::COptionUI *>(settings->paintManager().FindControl(button)) : nullptr;
        return page && page->IsSelected();
    };
    send(2027, 0, 9);
    duitest::settle();
    EXPECT_FALSE(settingsWindow()) << "only wParam 1 opens it";
    choose(L"OptionCombo", 0);
    EXPECT_TRUE(waitFor([&] { return settingsWindow() && pageShown(L"DeviceTestingBtn"); }, 3000));
    const HWND opened = settingsWindow();
    ::PostMessageW(window_->GetHWND(), 2027, 1, 4);
    // The message was posted, not sent, so the page changes later and has to be waited for.
    EXPECT_TRUE(waitFor([&] { return pageShown(L"RecordSettingBtn"); }, 3000));
    // An unchanged handle proves that the page was switched in the open window and no second one
    // was made.
    EXPECT_EQ(settingsWindow(), opened);
    ::DestroyWindow(opened);
    duitest::settle();

    // The answer menu sets the speak mode, then its element goes on by name as any menu's does.
    auto *answers = static_cast<CTQMenuComboUI *>(control(L"AutoAnswerCombo"));
    auto *about = new CTQTextMenuElementUI; // the combo owns it
    about->SetName(L"AboutSetting");
    about->SetText(L"询问");
    ASSERT_TRUE(answers->Add(about));
    // The added element is the last one, so its index is the count less one.
    choose(L"AutoAnswerCombo", answers->GetCount() - 1);
    // Element 2 was chosen earlier, so this one lies at 3 or beyond, yet the mode is 0: it does
    // not come from the position.
    EXPECT_EQ(window_->speakMode(), 0);
    EXPECT_TRUE(waitFor([&] { return settingsWindow() && pageShown(L"AboutSettingBtn"); }, 3000));
    ::DestroyWindow(settingsWindow());
    duitest::settle();
}

TEST_F(CMainWndLayoutTest, TheTeachersAndTheStudentsLayoutsPaintTheirGrounds)
{
    const struct { int role; const char *shot; bool border; } cases[] = {
        {3, "tessaly-classic-teacher.png", true},
        {1, "tessaly-classic-student.png", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        TearDown();
        SetUp();
        join(c.role);
        // Positions must be final before the picture is taken, because the pixels below are
        // addressed through GetPos().
        duitest::layout(*window_);
        const QImage shot = duitest::grab(window_->GetHWND());
        const QString folder = QStringLiteral(QOR_TEST_BIN_DIR "/../artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + "/" + c.shot));
        const RECT doc = control(L"DocTabWndContainer")->GetPos();
        // Makes sure the area has a real size, so the corner and the middle sampled below are
        // distinct points.
        ASSERT_GT(doc.right - doc.left, 100);
        // Inside the container, clear of the picture's board: the ground alone.
        const QColor ground = shot.pixelColor(doc.left + 3, doc.top + 3);
        if (c.border) {
            // The teacher's area shows the document tab window over its dark ground.
            ASSERT_NE(window_->tabWindow(), nullptr);
            const QImage tabs = duitest::grab(window_->tabWindow()->GetHWND());
            // The corner sampled 3 pixels inside the container is compared with the same corner of
            // the tab window's own picture; they agree when the tab window fills the area.
            EXPECT_EQ(ground, tabs.pixelColor(3, 3)) << "the document tab window lies over the teacher's area";
            EXPECT_NE(ground, QColor(0x1E, 0x22, 0x26));
            const RECT border = control(L"LeftBorder")->GetPos();
            EXPECT_EQ(shot.pixelColor((border.left + border.right) / 2, (border.top + border.bottom) / 2),
                      QColor(0x38, 0x94, 0xE5));
        } else {
            EXPECT_EQ(ground, QColor(Qt::white)) << "the students' ground is white with the tip picture";
            const QColor middle = shot.pixelColor((doc.left + doc.right) / 2, (doc.top + doc.bottom) / 2);
            EXPECT_NE(middle, QColor(Qt::white)) << "the picture's board is drawn";
        }
    }
}

TEST_F(CMainWndLayoutTest, TheVolumeSliderLivesWhileThePointerIsOverATickedSoundBox)
{
    join(3);
    auto *bar = control(L"LecTeacherFunctionBar");
    ASSERT_NE(bar, nullptr);
    // Looks on the teachers' bar only, as the students' bar has boxes of the same names.
    auto box = [&](const wchar_t *name) {
        return dynamic_cast<DuiLib::COptionUI *>(window_->paintManager().FindSubControlByName(bar, name));
    };
    auto hover = [&](DuiLib::CControlUI *c) {
        const RECT b = c->GetPos();
        duitest::hoverAt(window_->GetHWND(), POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    };
    const RECT away = control(L"OutputEdit")->GetPos();
    for (const wchar_t *name : {L"MicCheck", L"SpeakerCheck"}) {
        SCOPED_TRACE(QString::fromWCharArray(name).toStdString());
        DuiLib::COptionUI *check = box(name);
        ASSERT_NE(check, nullptr);
        // The second argument keeps the change from being announced, so only the tick differs
        // between the two hovers.
        check->Selected(false, false);
        duitest::layout(*window_);
        hover(check);
        EXPECT_EQ(window_->volumeSlider(), HWND(0)) << "an unticked box has none";
        // The pointer has to leave first, so that the next hover enters the box again.
        duitest::hoverAt(window_->GetHWND(), POINT{(away.left + away.right) / 2, (away.top + away.bottom) / 2});
        check->Selected(true, false);
        hover(check);
        // The handle is kept so that the end of the loop can tell a destroyed slider from one that
        // is merely hidden.
        const HWND slider = window_->volumeSlider();
        ASSERT_NE(slider, HWND(0));
        EXPECT_TRUE(::IsWindowVisible(slider));
        duitest::hoverAt(window_->GetHWND(), POINT{(away.left + away.right) / 2, (away.top + away.bottom) / 2});
        EXPECT_EQ(window_->volumeSlider(), HWND(0));
        EXPECT_FALSE(::IsWindow(slider));
    }
}
