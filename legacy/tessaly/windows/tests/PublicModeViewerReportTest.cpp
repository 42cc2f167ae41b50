// The assistant's and student's publish windows report the application start to the statistics
// host after their first join, as the classic and teacher windows do.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "LegacyWebServer.h"
#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"

#include "duilib/UICommonControls.h"

#include <QUrl>
#include <QUrlQuery>

using namespace tessaly;
using qortest::LegacyWebServer;

namespace {

// Plays a local web server to the viewer windows and reads back what they request. SetUp routes
// the process's WinHTTP transport to that server, join hands the window a successful join result,
// and pageViews and reports pick the recorded requests out by path. The requests pile up over a
// whole test, so the tests that loop over both windows compare with a count taken before each
// pass. Requests arrive some time after the action that causes them, hence the waits.
class PublicModeViewerReportTest : public mainwndtest::AnyWindowFixture
{
protected:
    void SetUp() override
    {
        AnyWindowFixture::SetUp();
        ASSERT_TRUE(web_.start());
        win32::setWinHttpTransport(web_.transport());
        web_.route("/appStatistic.do", LegacyWebServer::json("{}"));
    }
    void TearDown() override
    {
        // The base is torn down while the transport is still in place; the transport is cleared
        // afterwards because it is global and would outlast web_.
        AnyWindowFixture::TearDown();
        win32::setWinHttpTransport(win32::WinHttpTransport{});
    }
    void join(int role)
    {
        // Set before the result is sent, so that the join is handled as one of a publish-mode
        // room.
        CGlobalContext::instance()->roomInfo().publishMode = 1;
        window_->openLoginWindow();
        send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(role, 1));
    }
    QStringList pageViews()
    {
        QStringList pages;
        // Joins both listeners' requests, the secure ones first, so the list is fit for counting
        // but is not in order of arrival.
        for (const auto &r : web_.secure().requests() + web_.plain().requests())
            if (r.target.startsWith("/page.as"))
                pages << QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("page");
        return pages;
    }
    QList<QUrlQuery> reports()
    {
        QList<QUrlQuery> found;
        for (const auto &r : web_.secure().requests() + web_.plain().requests())
            if (r.target.startsWith("/appStatistic.do"))
                found << QUrlQuery(QUrl(QString::fromUtf8(r.target)).query());
        return found;
    }

    LegacyWebServer web_;
};

} // namespace

TEST_F(PublicModeViewerReportTest, EachViewerReportsTheApplicationStartOnceAfterItsFirstJoin)
{
    for (const bool assistant : {true, false}) {
        SCOPED_TRACE(assistant ? "assistant" : "student");
        // The student's pass starts with the assistant's report still recorded, so it waits for
        // one more than that.
        const int before = reports().size();
        if (assistant)
            open<CAssistantPublicModeMainWnd>(5);
        else
            open<CStudentPublicModeMainWnd>(1);
        join(assistant ? 5 : 1);
        ASSERT_TRUE(mainwndtest::waitFor([&] { return reports().size() == before + 1; }, 10000));
        EXPECT_EQ(reports().last().queryItemValue("action"), "appLoginStatistic");
        EXPECT_FALSE(reports().last().queryItemValue("osVersion").isEmpty());
    }
}

TEST_F(PublicModeViewerReportTest, TheAssistantsSidePanelReportsItsPagesAndItsChatTabClearsTheUnreadCount)
{
    open<CAssistantPublicModeMainWnd>(5);
    join(5);
    duitest::layout(*window_);
    auto views = [&] { return pageViews(); };
    auto choose = [&](const wchar_t *tab) {
        auto *option = static_cast<DuiLib::COptionUI *>(control(tab));
        // Unticked without a notification first, so that the tick below is a change and notifies
        // even when the tab was already chosen.
        option->Selected(false, false);
        option->Selected(true);
    };
    choose(L"AttendanceOp");
    auto *r = new ChatRecord();
    r->kind = 1;
    r->sender = mainwndtest::person(3001, 3, L"teacher");
    r->text = L"while away";
    send(WM_USER_CHAT_MESSAGE, 0, LPARAM(r));
    EXPECT_EQ(window_->unreadCount(), 1u) << "the member list covers the chat";
    choose(L"DisucssOp");
    EXPECT_EQ(window_->unreadCount(), 0u);
    // The two tabs'; the join's chat page too, unless the tab's same address replaced it in the
    // task's queue.
    ASSERT_TRUE(mainwndtest::waitFor([&] { return views().contains("UserList") && views().contains("ChatView"); }, 10000))
        << views().join(",").toStdString();
    const QStringList seen = views();
    EXPECT_EQ(seen.count("UserList"), 1);
    // One or two: the join's own report may have been merged with the tab's.
    EXPECT_LE(seen.count("ChatView"), 2);
}

TEST_F(PublicModeViewerReportTest, EachViewerReportsTheChatPageAfterEveryJoin)
{
    web_.route("/page.as", LegacyWebServer::json("{}"));
    for (const bool assistant : {true, false}) {
        SCOPED_TRACE(assistant ? "assistant" : "student");
        const int before = pageViews().count("ChatView");
        if (assistant)
            open<CAssistantPublicModeMainWnd>(5);
        else
            open<CStudentPublicModeMainWnd>(1);
        join(assistant ? 5 : 1);
        // The first report has to arrive before the second join; two queued requests for the same
        // address could become one, and the count would stay at before + 1.
        ASSERT_TRUE(mainwndtest::waitFor([&] { return pageViews().count("ChatView") == before + 1; }, 10000));
        // A join after a lost link reports it again.
        join(assistant ? 5 : 1);
        EXPECT_TRUE(mainwndtest::waitFor([&] { return pageViews().count("ChatView") == before + 2; }, 10000))
            << pageViews().join(",").toStdString();
    }
}
