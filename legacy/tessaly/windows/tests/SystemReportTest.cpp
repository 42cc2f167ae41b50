// The system report's table and adapter choice, and the classic window's start and page reports
// against the web peer.
#include "windows/CMainWnd.h"
#include "windows/SystemReport.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"

#include "LegacyWebServer.h"
#include "MainWndTestSupport.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tessaly;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

// The classic window's fixture with both kinds of report answered. prepare sets the routes and the
// signed-in user, a test sends a join reply to window_, and reports and pages read back what
// reached web_. The requests arrive some time after the join message has been handled, so the
// tests poll with waitFor before they take an element out of a list.
class CMainWndReportsTest : public mainwndtest::ClassicWindowTest
{
protected:
    void prepare(CGlobalContext &context) override
    {
        // An empty JSON object is answer enough: the tests look at the requests the client sends,
        // not at what it makes of the replies.
        web_.route("/appStatistic.do", LegacyWebServer::json("{}"));
        web_.route("/page.as", LegacyWebServer::json("{}"));
        context.userInfo().userId = 1001;
        context.userInfo().userName = L"li.wang";
        context.setUserRole(1);
    }
    // Gathers the requests for one path from both of the peer's servers, so a test need not know
    // which of the two a report went to. The secure server's requests stand first, so the order is
    // that of arrival only within one server.
    QList<TestHttpServer::Request> reports(const QByteArray &path)
    {
        QList<TestHttpServer::Request> found;
        for (const TestHttpServer::Request &r : web_.secure().requests() + web_.plain().requests())
            if (r.path == path)
                found.append(r);
        return found;
    }
    // The page names of the page view reports, in the order they came.
    QStringList pages()
    {
        // A report without a page item adds an empty string, so the list is as long as
        // reports("/page.as").
        QStringList names;
        for (const TestHttpServer::Request &r : reports("/page.as"))
            names << QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("page");
        return names;
    }
};

} // namespace

TEST(SystemReportTest, EditionNamesFollowTheVersionTable)
{
    using win32::OsVersionInfo;
    // The three 5.2 rows get three different names, so type, is64 and r2 have to be looked at as
    // well as the numbers. 5.1 is XP even with type 3, and 10.0 has no name of its own and falls
    // to the unknown text.
    const struct { DWORD major, minor; std::uint8_t type; bool is64, r2; const wchar_t *name; } cases[] = {
        {5, 0, 1, false, false, L"Windows2000"},
        {5, 1, 3, false, false, L"WindowsXP"},
        {5, 2, 1, true, false, L"WindowsXPProfessionalx64Edition"},
        {5, 2, 1, false, false, L"WindowsServer2003"},
        {5, 2, 3, false, true, L"WindowsServer2003R2"},
        {6, 1, 1, true, false, L"Windows7"},
        {6, 3, 3, true, false, L"WindowsServer2012R2"},
        {10, 0, 1, true, false, L"unknown windows OS"},
    };
    for (const auto &c : cases) {
        // The third member is 0 in each row, so a name rests on the two numbers, the type and the
        // two flags.
        const OsVersionInfo v{c.major, c.minor, 0, c.type};
        EXPECT_EQ(windowsEditionName(&v, c.is64, c.r2), CString(c.name)) << c.major << "." << c.minor;
    }
    EXPECT_EQ(windowsEditionName(nullptr, true, false), CString(L"unknown windows OS")) << "a failed query";
}

TEST(SystemReportTest, TheFirstAdapterWithAnAddressGivesTheMac)
{
    // dummy0 comes before eth1 by ifindex (2 before 3) and by name, but its address file holds
    // just a newline. The search has to pass over it, or the MAC would come out empty.
    QTemporaryDir sysfs;
    const std::pair<const char *, QByteArray> files[] = {
        {"class/net/dummy0/type", "1\n"}, {"class/net/dummy0/ifindex", "2\n"}, {"class/net/dummy0/address", "\n"},
        {"class/net/eth1/type", "1\n"},   {"class/net/eth1/ifindex", "3\n"},   {"class/net/eth1/address", "00:1a:2b:3c:4d:5e\n"}};
    for (const auto &[file, text] : files)
        ASSERT_TRUE(qortest::writeFile(sysfs.filePath(file), text)) << file;
    // Must be set before the first collectSystemInfo. Only EXPECTs follow, so a mismatch still
    // reaches the two calls at the end that take the overrides back.
    qputenv("QOR_SYSFS_ROOT", sysfs.path().toUtf8());
    const win32::OsVersionInfo xp{5, 1, 0, 1};
    win32::setVersionForTesting(&xp);
    SystemInfo info;
    EXPECT_TRUE(collectSystemInfo(info));
    EXPECT_EQ(info.macAddress, CString(L"00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(info.osName, CString(L"WindowsXP"));
    // Null is a test value too, the failed query: the collection still succeeds and names the
    // system as unknown. Ending the override takes the separate reset below.
    win32::setVersionForTesting(nullptr);
    EXPECT_TRUE(collectSystemInfo(info));
    EXPECT_EQ(info.osName, CString(L"unknown windows OS"));
    win32::resetVersionForTesting();
    qunsetenv("QOR_SYSFS_ROOT");
}

TEST_F(CMainWndReportsTest, TheFirstJoinReportsTheStartAndTheChatPageAndTabsReportTheirPages)
{
    ::SendMessageW(window_->GetHWND(), WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(1, 0, 0x02));
    // The two reports are separate requests and may come in either order. Both are awaited,
    // because the [0] below would reach into an empty list otherwise.
    ASSERT_TRUE(mainwndtest::waitFor([&] { return !reports("/appStatistic.do").isEmpty() && !reports("/page.as").isEmpty(); }));
    const QUrlQuery start(QUrl(QString::fromUtf8(reports("/appStatistic.do")[0].target)).query());
    EXPECT_EQ(start.queryItemValue("action"), "appLoginStatistic");
    EXPECT_EQ(start.queryItemValue("appName"), "Tessaly");
    EXPECT_EQ(start.queryItemValue("osVersion", QUrl::FullyDecoded), "unknown windows OS");
    EXPECT_TRUE(start.hasQueryItem("macAddress"));
    EXPECT_TRUE(start.hasQueryItem("appVersion"));
    const QUrlQuery page(QUrl(QString::fromUtf8(reports("/page.as")[0].target)).query());
    EXPECT_EQ(page.queryItemValue("source"), "tessaly");
    EXPECT_EQ(page.queryItemValue("page"), "ChatView");

    static_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(L"DisucssOp"))->Selected(true);
    static_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(L"AttendanceOp"))->Selected(true);
    EXPECT_TRUE(mainwndtest::waitFor([&] { return pages().contains("UserList"); })) << pages().join(',').toStdString();
}

TEST_F(CMainWndReportsTest, ReportsAndExtensionsShareTheWindowsTaskAndEachRunAfterTheFirstIsSentToo)
{
    // A pinned role's extensions go to the web service like the reports: each one after the task
    // has run its queue empty needs the next task.
    CGlobalContext::instance()->setUserRole(128);
    ::SendMessageW(window_->GetHWND(), WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(128));
    ASSERT_TRUE(mainwndtest::waitFor([&] { return !reports("/appStatistic.do").isEmpty() && !reports("/page.as").isEmpty(); }));
    // The countdown travels as a pointer to a heap value that the test does not free, while the
    // extension below puts its seconds straight into LPARAM. Mixing the two forms up would have a
    // number read as an address.
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(600)));
    int extensions = 0;
    for (const std::uint32_t left : {660u, 780u, 900u}) {
        SCOPED_TRACE(left);
        send(WM_USER_EXTEND_TIME, 0, LPARAM(left));
        ++extensions;
        // Waiting for the exact count holds the next extension back until this one has arrived.
        // Sent together, the three could go out in a single run of the queue, and the start of a
        // later task would not be tested.
        ASSERT_TRUE(mainwndtest::waitFor([&] { return reports("/ajax/live/resetEndTime").size() == extensions; }));
    }
    static_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(L"AttendanceOp"))->Selected(true);
    // The chat tab it leaves tells its change too and reports once more, so the member tab's
    // report is looked for by its name, not by the count.
    EXPECT_TRUE(mainwndtest::waitFor([&] { return pages().contains("UserList"); })) << pages().join(',').toStdString();
}
