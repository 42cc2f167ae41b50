// The assistant's and the student's chat panel after the join: the discussion in view with its
// send button where a click reaches it, the emoticon picker and its choice in the input, and the
// page views of the side panel's tabs reported to the web peer.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "mfc/Bstr.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QTextEdit>

#include <functional>

using namespace tessaly;
using mainwndtest::waitFor;

namespace {

class PublicModeViewerPanelTest : public mainwndtest::PageViewFixture
{
};

} // namespace

TEST_F(PublicModeViewerPanelTest, EachViewerSendsFromTheJoinWithAClickOnTheSendButtonWhereItShows)
{
    const std::pair<const char *, std::function<MainWndBase *()>> viewers[] = {
        {"assistant", [&] { return placed(joined<CAssistantPublicModeMainWnd>(5, 0x0002)); }},
        {"student", [&] { return placed(joined<CStudentPublicModeMainWnd>(1, 0x0002)); }},
    };
    for (const auto &[name, join] : viewers) {
        SCOPED_TRACE(name);
        MainWndBase *window = join();
        // No tab needs choosing first: the discussion is laid out in view as the class opens.
        for (const wchar_t *part : {L"OutputEdit", L"InputEdit", L"SendTextBtn"}) {
            DuiLib::CControlUI *c = control(part);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->IsVisible()) << CString(part).toQString().toStdString();
            EXPECT_GT(c->GetPos().right - c->GetPos().left, 0) << CString(part).toQString().toStdString();
        }
        auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
        auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
        ASSERT_TRUE(input && output && output->editor());
        EXPECT_TRUE(input->IsEnabled() && control(L"SendTextBtn")->IsEnabled()) << "the room allows chat";
        input->SetText(L"a question from the back");
        ASSERT_TRUE(duitest::click(window->GetHWND(), window->paintManager(), QStringLiteral("SendTextBtn")));
        EXPECT_TRUE(output->editor()->toPlainText().contains("a question from the back"))
            << output->editor()->toPlainText().toStdString();
        EXPECT_TRUE(CString(input->GetText()).IsEmpty());
        close();
    }
}

TEST_F(PublicModeViewerPanelTest, EachViewersEmoticonGoesIntoTheInputAndUnticksTheBox)
{
    const std::pair<const char *, std::function<MainWndBase *()>> viewers[] = {
        {"assistant", [&] { return placed(joined<CAssistantPublicModeMainWnd>(5)); }},
        {"student", [&] { return placed(joined<CStudentPublicModeMainWnd>(1)); }},
    };
    for (const auto &[name, join] : viewers) {
        SCOPED_TRACE(name);
        join();
        auto *face = option(L"FaceCheck");
        ASSERT_NE(face, nullptr);
        face->Selected(true);
        const HWND picker = win32::findOwnWindow(QString(), QStringLiteral("EmotionWnd"));
        EXPECT_NE(picker, HWND(0)) << "the picker opens";
        auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit"));
        ASSERT_NE(input, nullptr);
        input->SetEnabled(true);
        CGlobalContext::instance()->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
        const CString flower = CGlobalContext::instance()->lookupText(CString(L"[/flower]"));
        ASSERT_FALSE(flower.IsEmpty());
        ASSERT_TRUE(input->IsEnabled());
        send(2036, 0, LPARAM(::SysAllocString(flower.GetString())));
        EXPECT_FALSE(face->IsSelected());
        EXPECT_EQ(CString(input->GetTextWithCodes()).toQString(), QStringLiteral("[/flower]"));
        close();
    }
}

TEST_F(PublicModeViewerPanelTest, TheAssistantsTabsReportTheirPagesOnceTheyAreTabs)
{
    joined<CAssistantPublicModeMainWnd>(5);
    // Side by side, the tabs report nothing.
    option(L"ChangeLayout")->Selected(true);
    option(L"AttendanceOp")->Selected(true);
    option(L"DisucssOp")->Selected(true);
    // As tabs, each choice reports its page.
    option(L"ChangeLayout")->Selected(false);
    ASSERT_TRUE(option(L"DisucssOp")->IsSelected());
    option(L"AttendanceOp")->Selected(true);
    option(L"DisucssOp")->Selected(true);
    // One report for each tab; the join's chat page too, unless the tab's same address replaced
    // it in the task's queue.
    EXPECT_TRUE(waitFor([&] { return pages().contains("UserList") && pages().contains("ChatView"); }, 10000))
        << pages().join(',').toStdString();
    duitest::settle();
    const QStringList reported = pages();
    EXPECT_EQ(reported.count("UserList"), 1) << reported.join(',').toStdString();
    EXPECT_LE(reported.count("ChatView"), 2) << reported.join(',').toStdString();
    EXPECT_EQ(reported.size(), reported.count("UserList") + reported.count("ChatView"));
}
