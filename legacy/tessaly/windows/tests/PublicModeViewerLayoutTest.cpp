// The assistant's and the student's windows after the join: their settings menu and what its
// items open, the assistant's skin menus taking only the items of his window, the document
// area's ground and its tip picture kept in the middle (the classic's too), the assistant's chat
// menu and discussion page, the student's online count, the side-panel options and the chat font
// boxes; and the gift catalogue each of them fetches in the room.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "ChildTestRun.h"
#include "LegacyRewardService.h"
#include "LegacyWebServer.h"
#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTQTipShapeComboUI.h"
#include "protocol/ProtocolRecords.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Window.h"
#include "win32/msg/WindowState.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace tessaly;
using mainwndtest::waitFor;

namespace {

class PublicModeViewerLayoutTest : public mainwndtest::AnyWindowFixture
{
protected:
    QStringList menuItems()
    {
        QStringList names;
        auto *combo = static_cast<CTQMenuComboUI *>(control(L"OptionCombo"));
        for (int i = 0; combo && i < combo->GetCount(); ++i)
            names << combo->GetItemAt(i)->GetName().toQString();
        return names;
    }

    struct Viewer
    {
        const char *name;
        std::function<MainWndBase *(PublicModeViewerLayoutTest &)> join;
        bool assistant;
    };
    static std::vector<Viewer> viewers()
    {
        return {{"assistant", [](PublicModeViewerLayoutTest &t) { return t.joined<CAssistantPublicModeMainWnd>(5); }, true},
                {"student", [](PublicModeViewerLayoutTest &t) { return t.joined<CStudentPublicModeMainWnd>(1); }, false}};
    }
};

// The assistant's window with its menu handler in reach: whether it took a choice.
struct AssistantWindow : CAssistantPublicModeMainWnd
{
    using MainWndBase::onComboItemSelected;
};

} // namespace

TEST_F(PublicModeViewerLayoutTest, TheAssistantsSkinMenusTakeTheChatAndDeviceItemsButNotTheStageItems)
{
    mainwndtest::LanguageFile language(
        {{200, QStringLiteral("允许讨论")}, {201, QStringLiteral("禁止讨论")}, {901, QStringLiteral("最多%d人")}});
    AssistantWindow *window = joined<AssistantWindow>(5);
    CGlobalContext *context = CGlobalContext::instance();
    // The skin has the speaking permission, the speaker maximum and the recording and beauty
    // pages; this window leaves them alone (no flag, no room state, no page, no combo text).
    const struct { const wchar_t *combo; int item; std::uint16_t before; bool taken; std::uint16_t after; } cases[] = {
        {L"PermissionCombo", 0, 0x0, false, 0x0}, // AllowSpeak
        {L"PermissionCombo", 1, 0x1, false, 0x1}, // NoSpeak
        {L"PermissionCombo", 2, 0x0, true, 0x2},  // AllowChat
        {L"PermissionCombo", 3, 0x2, true, 0x0},  // NoChat
        {L"SettingCombo", 0, 0x0, false, 0x0},    // RecordSetting
        {L"SettingCombo", 2, 0x0, false, 0x0},    // BeautySetting
        {L"MaxSpeakerNumCombo", 1, 0x0, false, 0x0},
        {L"SettingCombo", 1, 0x0, true, 0x0},     // DeviceTesting
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.combo).toStdString() + " " + std::to_string(c.item));
        auto *combo = static_cast<CTQMenuComboUI *>(control(c.combo));
        ASSERT_NE(combo, nullptr);
        context->setActFlags(c.before);
        DuiLib::TNotifyUI msg;
        msg.sType = L"itemselect";
        msg.pSender = combo;
        msg.wParam = WPARAM(c.item);
        EXPECT_EQ(window->onComboItemSelected(msg), c.taken);
        EXPECT_EQ(context->actFlags(), c.after);
    }
    EXPECT_EQ(control(L"MaxSpeakerNumCombo")->GetText(), DuiLib::CDuiString(L"5"));
    // The one page taken opens the settings window.
    const auto settingsWindow = [] { return win32::findOwnWindow(QStringLiteral("__tqv3SettingWnd__"), QStringLiteral("SettingWnd")); };
    EXPECT_TRUE(waitFor([&] { return settingsWindow() != 0; }, 3000));
    ::DestroyWindow(settingsWindow());
    duitest::settle();
    close();
}

TEST_F(PublicModeViewerLayoutTest, EachViewerGetsTheOthersSettingsMenuAndItsOwnLayout)
{
    mainwndtest::LanguageFile language({{200, QStringLiteral("允许讨论")}, {201, QStringLiteral("禁止讨论")}});
    const auto settingsWindow = [] { return win32::findOwnWindow(QStringLiteral("__tqv3SettingWnd__"), QStringLiteral("SettingWnd")); };
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        v.join(*this);
        EXPECT_EQ(menuItems(), (QStringList{"DeviceTesting", "TipsSetting", "CaptureSetting", "AboutSetting"}))
            << "the others' items, never the beauty page";
        const SIZE drop = static_cast<CTQMenuComboUI *>(control(L"OptionCombo"))->dropBoxSize();
        EXPECT_EQ(drop.cx, 70);
        EXPECT_EQ(drop.cy, 125);
        DuiLib::CControlUI *area = control(L"DocTabWndContainer");
        EXPECT_EQ(area->GetBkImage(), DuiLib::CDuiString(L"file='StudentTip.png'"));
        EXPECT_EQ(area->GetBkColor(), 0xFFFFFFFFu);
        EXPECT_EQ(control(L"ChatOptionCombo")->IsVisible(), v.assistant);
        if (v.assistant) {
            EXPECT_TRUE(control(L"DisucssPage")->IsVisible()) << "the discussion page comes up";
            EXPECT_FALSE(control(L"AttendancePage")->IsVisible());
        } else {
            EXPECT_EQ(control(L"DisucssOp")->GetText(), DuiLib::CDuiString(L"文字讨论(在线人数0)"));
            EXPECT_EQ(control(L"Extendplaceholder")->GetFixedWidth(), 70);
        }
        // An item opens the one settings window.
        static_cast<CTQMenuComboUI *>(control(L"OptionCombo"))->SelectItem(0, true);
        EXPECT_TRUE(waitFor([&] { return settingsWindow() != 0; }, 3000));
        ::DestroyWindow(settingsWindow());
        duitest::settle();
        close();
    }
}

TEST_F(PublicModeViewerLayoutTest, TheSidePanelOptionsAndTheFontBoxesOfEachViewer)
{
    // Nothing may be stored for the chat font: one another test stored stays in the process's
    // store, so the case runs in a child process over a data folder of its own.
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild();
        return;
    }
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        MainWndBase *window = v.join(*this);
        // The student's member tab asks for the list once; the assistant's was asked with the join.
        EXPECT_EQ((window->flags() & MainWndBase::ManagerRole) != 0, v.assistant);
        option(L"DisucssOp")->Selected(true);
        option(L"AttendanceOp")->Selected(true);
        EXPECT_TRUE(window->flags() & MainWndBase::ManagerRole);
        if (v.assistant) {
            EXPECT_TRUE(control(L"AttendancePage")->IsVisible()) << "the tabbed panel shows the members";
            EXPECT_FALSE(control(L"DisucssPage")->IsVisible());
            // Side by side, both pages at once; the tab options then change no page.
            option(L"ChangeLayout")->Selected(true);
            EXPECT_FALSE(window->flags() & MainWndBase::TabbedPanel);
            EXPECT_TRUE(control(L"AttendancePage")->IsVisible());
            EXPECT_TRUE(control(L"DisucssPage")->IsVisible());
            option(L"DisucssOp")->Selected(true);
            EXPECT_TRUE(control(L"AttendancePage")->IsVisible());
        } else {
            // The student's panel is not tabbed: the tabs change no page, both stay in view.
            EXPECT_TRUE(control(L"AttendancePage")->IsVisible());
            EXPECT_TRUE(control(L"DisucssPage")->IsVisible());
        }
        option(L"FontCheck")->Selected(true);
        EXPECT_TRUE(control(L"FontOptionLayout")->IsVisible());
        // Nothing stored: the join turns the new window's white into black, which the others can
        // read on their white output; a chosen colour reaches the font and the input.
        auto *colour = static_cast<CTQTipShapeComboUI *>(control(L"FontColor"));
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(window->chatFont().colour, 0xFF000000u);
        EXPECT_EQ(static_cast<DuiLib::CComboUI *>(control(L"FontSize"))->GetCount(), 7);
        colour->selectItem(2);
        EXPECT_EQ(window->chatFont().colour, 0xFF33BB44u);
        DuiLib::CHARFORMAT2W format;
        ASSERT_TRUE(static_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"))->GetSelectionCharFormat(format));
        EXPECT_EQ(format.crTextColor, RGB(0x33, 0xBB, 0x44));
        option(L"BoldCheck")->Selected(true);
        option(L"ItalicCheck")->Selected(true);
        EXPECT_EQ(window->chatFont().bold, 1);
        EXPECT_EQ(window->chatFont().italic, 1);
        EXPECT_EQ(window->chatFont().underline, 0);
        option(L"FontCheck")->Selected(false);
        EXPECT_FALSE(control(L"FontOptionLayout")->IsVisible());
        close();
    }
}

TEST_F(PublicModeViewerLayoutTest, TheStudentsDiscussionTabCountsTheOthersOnlineAsTheListChanges)
{
    const UserInfo teacher = mainwndtest::person(2001, 3, L"teacher");
    const UserInfo assistant = mainwndtest::person(2003, 5, L"assistant");
    auto presence = [&](WPARAM kind, const UserInfo &u) {
        auto *r = new PresenceRecord();
        r->user = u;
        send(WM_USER_PRESENCE, kind, LPARAM(r));
        duitest::settle();
    };
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        v.join(*this);
        const CString before = control(L"DisucssOp")->GetText();
        const CString members = control(L"AttendanceOp")->GetText();
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{teacher, assistant}));
        duitest::settle();
        // The list's own count notice renames the assistant's member tab; the student's counts
        // on his discussion tab alone.
        EXPECT_EQ(control(L"AttendanceOp")->GetText(), v.assistant ? DuiLib::CDuiString(L"成员(3)") : DuiLib::CDuiString(members));
        if (!v.assistant) {
            EXPECT_EQ(control(L"DisucssOp")->GetText(), DuiLib::CDuiString(L"文字讨论(在线人数2)"));
            presence(806, assistant);
            EXPECT_EQ(control(L"DisucssOp")->GetText(), DuiLib::CDuiString(L"文字讨论(在线人数1)"));
            presence(805, assistant);
            EXPECT_EQ(control(L"DisucssOp")->GetText(), DuiLib::CDuiString(L"文字讨论(在线人数2)"));
        } else {
            EXPECT_EQ(CString(control(L"DisucssOp")->GetText()), before) << "only the student's tab counts";
        }
        close();
    }
}

TEST_F(PublicModeViewerLayoutTest, EachViewerFetchesTheGiftCatalogueOnceInTheRoom)
{
    qortest::LegacyWebServer web;
    ASSERT_TRUE(web.start());
    win32::setWinHttpTransport(web.transport());
    qortest::LegacyRewardService service(web);
    const QString folder = QString::fromStdWString(getAppDataDir()) + "Gift";
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        // A picture of its own for each, so the stored gift counts as changed.
        const QString picture = v.assistant ? QStringLiteral("rose.png") : QStringLiteral("clap.png");
        service.setGifts({{1, QStringLiteral("鲜花"), 1, picture}});
        CSqliteMgr::instance()->open(1001);
        MainWndBase *window = v.join(*this);
        EXPECT_TRUE(waitFor([&] { return window->gifts().size() == 1 && QFile::exists(folder + "/" + picture); }))
            << mainwndtest::logText().right(800).toStdString();
        close();
    }
    win32::setWinHttpTransport(win32::WinHttpTransport{});
}

TEST_F(PublicModeViewerLayoutTest, TheTipPictureStaysInTheMiddleOfTheDocumentArea)
{
    const struct
    {
        const char *name;
        std::function<MainWndBase *()> join;
        bool tip;
    } windows[] = {
        {"assistant", [&] { return joined<CAssistantPublicModeMainWnd>(5); }, true},
        {"student", [&] { return joined<CStudentPublicModeMainWnd>(1); }, true},
        {"classic student", [&] { return joined<CMainWnd>(1); }, true},
        {"classic teacher", [&] { return joined<CMainWnd>(3); }, false},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        MainWndBase *window = w.join();
        for (const SIZE size : {SIZE{1600, 1000}, SIZE{900, 640}}) {
            win32::MoveWindow(window->GetHWND(), 0, 0, size.cx, size.cy, TRUE);
            duitest::layout(*window);
            duitest::settle();
            DuiLib::CControlUI *area = control(L"DocTabWndContainer");
            const int width = area->GetWidth(), height = area->GetHeight();
            const int x = width > 750 ? (width - 750) / 2 : 0, y = height > 630 ? (height - 630) / 2 : 0;
            if (w.tip)
                EXPECT_EQ(QString::fromWCharArray(area->GetBkImage()), QStringLiteral("file='StudentTip.png' dest='%1,%2,%3,%4'")
                                                               .arg(x).arg(y).arg(x + 750).arg(y + 630));
            else
                EXPECT_EQ(QString::fromWCharArray(area->GetBkImage()), QString()) << "the teacher's area has no tip";
        }
        close();
    }
}
