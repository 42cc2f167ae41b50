// The assistant's and the student's chat panel after the join: the emoticon picker and its
// choice in the input, and the page views of the side panel's tabs reported to the web peer.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "LegacyWebServer.h"
#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "mfc/Bstr.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QUrl>
#include <QUrlQuery>

#include <functional>

using namespace tessaly;
using mainwndtest::waitFor;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

class PublicModeViewerPanelTest : public mainwndtest::AnyWindowFixture
{
protected:
    void SetUp() override
    {
        AnyWindowFixture::SetUp();
        ASSERT_TRUE(web_.start());
        win32::setWinHttpTransport(web_.transport());
        web_.route("/page.as", LegacyWebServer::json("{}"));
    }
    void TearDown() override
    {
        AnyWindowFixture::TearDown();
        win32::setWinHttpTransport(win32::WinHttpTransport{});
    }
    // A window of a publish-mode room after its first join (room state 2).
    template <typename W>
    W *joined(int role)
    {
        W *made = open<W>(role);
        CGlobalContext::instance()->roomInfo().publishMode = 1;
        auto *reply = new std::uint8_t[66]();
        reply[22] = 2;
        const std::uint32_t classTime = 1800;
        std::memcpy(reply + 60, &classTime, 4);
        reply[64] = std::uint8_t(role);
        send(WM_USER_JOINROOM_RESULT, 1, LPARAM(reply));
        duitest::layout(*made);
        return made;
    }
    DuiLib::COptionUI *option(const wchar_t *name) { return dynamic_cast<DuiLib::COptionUI *>(control(name)); }
    QStringList pages()
    {
        QStringList names;
        for (const TestHttpServer::Request &r : web_.secure().requests() + web_.plain().requests())
            if (r.path == "/page.as")
                names << QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("page");
        return names;
    }

    LegacyWebServer web_;
};

} // namespace

TEST_F(PublicModeViewerPanelTest, EachViewersEmoticonGoesIntoTheInputAndUnticksTheBox)
{
    const std::pair<const char *, std::function<MainWndBase *()>> viewers[] = {
        {"assistant", [&] { return joined<CAssistantPublicModeMainWnd>(5); }},
        {"student", [&] { return joined<CStudentPublicModeMainWnd>(1); }},
    };
    for (const auto &[name, join] : viewers) {
        SCOPED_TRACE(name);
        MainWndBase *window = join();
        win32::ShowWindow(window->GetHWND(), SW_SHOW);
        duitest::layout(*window);
        auto *face = option(L"FaceCheck");
        ASSERT_NE(face, nullptr);
        face->Selected(true);
        const HWND picker = win32::FindWindow(QString(), QStringLiteral("EmotionWnd"));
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
    EXPECT_TRUE(waitFor([&] { return pages().size() >= 2; }, 10000)) << pages().join(',').toStdString();
    duitest::settle();
    QStringList reported = pages();
    reported.sort();
    EXPECT_EQ(reported, (QStringList{"ChatView", "UserList"})) << "one report each";
}
