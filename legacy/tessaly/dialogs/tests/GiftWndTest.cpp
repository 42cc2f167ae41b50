// The gift window on the legacy web peer: the ticket login (cookie, refusal, non-200, empty and bad
// replies), the balance, the gift grid and pictures, counts kept within 1..999 and the send or
// the too-expensive notice to the main window; no log line holds the ticket.
#include "dialogs/CGiftWnd.h"

#include "app/CGlobalContext.h"
#include "common/TextHelpers.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "store/CSqliteMgr.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

#include "../../http/tests/PostedMessages.h"
#include "LegacyWebServer.h"
#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;
using namespace tessaly;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

constexpr char kTicket[] = "T+K/1=";

class MainWindowStandIn : public CWindowWnd
{
public:
    QList<std::pair<UINT, WPARAM>> posted;
    std::vector<GiftRequestRecord> requests;

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg >= 2024 && uMsg <= 2070) {
            posted.append({uMsg, wParam});
            if (uMsg == 2052) {
                std::unique_ptr<GiftRequestRecord> r(reinterpret_cast<GiftRequestRecord *>(lParam));
                requests.push_back(*r);
            }
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

QTemporaryDir &dataFolder()
{
    static QTemporaryDir folder;
    static const bool set = qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    (void)set;
    return folder;
}

class GiftWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataFolder();
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        ASSERT_TRUE(web_.start());
        win32::setWinHttpTransport(web_.transport());
        CGlobalContext *ctx = CGlobalContext::instance();
        startFrom(QStringLiteral("tquss"));
        ASSERT_TRUE(main_.Create(0, L"MainWnd", 0x90000000, 0));
        ctx->setMainWindow(main_.GetHWND());
        CSqliteMgr::instance()->open(4242);
        for (int i = 1; i <= 5; ++i) {
            GiftInfo g;
            g.gift_id = std::uint16_t(i);
            g.gift_name = CString(QString("gift%1").arg(i).toStdWString().c_str());
            g.gift_type = CString(QString("type%1").arg(i).toStdWString().c_str());
            g.gift_dbPrice = i == 2 ? 2.5 : 1.0;
            g.gift_url = CString(QString("http://127.0.0.1/pics/g%1.gif").arg(i).toStdWString().c_str());
            ASSERT_TRUE(CSqliteMgr::instance()->SaveGiftInfo(g));
            gifts_.push_back(g);
        }
        login(LegacyWebServer::json("{\"success\":true}"));
        web_.route("/ajax/account/detail/balance", [this](const TestHttpServer::Request &r) {
            QMutexLocker lock(&mutex_);
            balanceCookies_ = r.header("Cookie");
            return LegacyWebServer::json(
                "{\"message\":\"ok\",\"result\":{\"list\":[{\"currency\":\"USD\",\"balance\":3.5},"
                "{\"currency\":\"RMB\",\"balance\":12}]}}");
        });
        logStart_ = QFile(QString::fromStdWString(CLogger::instance().logPath())).size();
    }
    void TearDown() override
    {
        if (wnd_ && ::IsWindow(wnd_->GetHWND()))
            wnd_->Close(0);
        duitest::settle();
        win32::setWinHttpTransport(win32::WinHttpTransport{});
        // The stand-in main window goes with the fixture: later tests must not own windows by it.
        CGlobalContext::instance()->setMainWindow(0);
    }

    // The ticket under the launcher's key, or under the web page's upper-case one.
    void startFrom(const QString &ticketKey)
    {
        CGlobalContext *ctx = CGlobalContext::instance();
        const std::wstring line =
            QStringLiteral("roomid=1&roletype=2&userid=4242&username=Li Wang&%1=%2").arg(ticketKey, kTicket).toStdWString();
        ctx->setCommandLine(CString((QString("\"C:/x/tessaly\" rodaduri://") +
                                     QString::fromStdWString(encodeBase64Utf8(line))).toStdWString().c_str()));
        ASSERT_EQ(ctx->parseCommandLine(), 0);
    }
    void login(TestHttpServer::Response response)
    {
        response.headers.append(TestHttpServer::Header("Set-Cookie", "LRTQUSS=sess1; Path=/"));
        response.headers.append(TestHttpServer::Header("Set-Cookie", "JSESSIONID=j2; Path=/"));
        web_.route("/ticketLogin.do", [this, response](const TestHttpServer::Request &r) {
            QMutexLocker lock(&mutex_);
            loginTargets_.append(r.target);
            return response;
        });
    }

    CGiftWnd *open()
    {
        wnd_ = new CGiftWnd(gifts_);
        EXPECT_TRUE(wnd_->Create(main_.GetHWND(), L"GiftWnd", 0x90000000, 0));
        duitest::layout(*wnd_);
        duitest::settle();
        return wnd_;
    }
    QString text(const wchar_t *name) { return wnd_->paintManager().FindControl(name)->GetText().toQString(); }
    QString logSince() const
    {
        QFile f(QString::fromStdWString(CLogger::instance().logPath()));
        f.open(QIODevice::ReadOnly);
        f.seek(logStart_);
        return QString::fromUtf8(f.readAll());
    }

    // Before the server: its thread runs the routes that fill them until the server is gone.
    QMutex mutex_;
    QList<QByteArray> loginTargets_;
    QByteArray balanceCookies_;
    LegacyWebServer web_;
    MainWindowStandIn main_;
    std::vector<GiftInfo> gifts_;
    CGiftWnd *wnd_ = nullptr;
    qint64 logStart_ = 0;
};

TEST_F(GiftWndTest, TicketLoginGivesTheCookieAndTheBalanceAndTheGridHoldsFiveGiftsInTwoRows)
{
    CGiftWnd *w = open();
    {
        QMutexLocker lock(&mutex_);
        ASSERT_EQ(loginTargets_.size(), 1);
        // Ticket and name percent-encoded in the query.
        EXPECT_EQ(loginTargets_.first(), "/ticketLogin.do?ticket=T%2BK%2F1%3D&username=Li%20Wang&src=livelist");
        EXPECT_TRUE(balanceCookies_.contains("LRTQUSS=sess1")) << balanceCookies_.toStdString();
        EXPECT_TRUE(balanceCookies_.contains("JSESSIONID=j2"));
    }
    EXPECT_EQ(text(L"money"), "12.00");
    auto *list = static_cast<CContainerUI *>(w->paintManager().FindControl(L"GiftVerLayout"));
    ASSERT_EQ(list->GetCount(), 2);
    ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(list->GetVerticalScrollBar()->GetFixedWidth(), 10) << "the popups' thin bar";
    EXPECT_EQ(static_cast<CContainerUI *>(list->GetItemAt(0))->GetCount(), 4);
    EXPECT_EQ(static_cast<CContainerUI *>(list->GetItemAt(1))->GetCount(), 1);
    RECT rc;
    ::GetClientRect(*w, &rc);
    EXPECT_EQ(rc.right - rc.left, 320);
    EXPECT_EQ(rc.bottom - rc.top, 268);
    EXPECT_FALSE(logSince().contains(kTicket));
}

TEST_F(GiftWndTest, ARoomEnteredFromTheWebLogsInWithTheWebSource)
{
    startFrom(QStringLiteral("TQUSS"));
    open();
    {
        QMutexLocker lock(&mutex_);
        ASSERT_EQ(loginTargets_.size(), 1);
        EXPECT_EQ(loginTargets_.first(), "/ticketLogin.do?ticket=T%2BK%2F1%3D&username=Li%20Wang&src=www");
    }
    EXPECT_TRUE(logSince().contains("Is Web Join Room!!!!!!!"));
    EXPECT_EQ(text(L"money"), "12.00");
}

TEST_F(GiftWndTest, CountsStayWithinOneTo999AndSendingChecksTheBalance)
{
    CGiftWnd *w = open();
    CPaintManagerUI &pm = w->paintManager();
    CControlUI *edit = pm.FindControl(L"NumberEdit");
    duitest::click(*w, pm, "AddBtn"); // no gift chosen yet
    EXPECT_EQ(text(L"NumberEdit"), "1");
    duitest::click(*w, pm, "type2");
    EXPECT_EQ(w->selectedGift(), 2);
    EXPECT_TRUE(pm.FindControl(L"SendBtn")->IsEnabled());
    duitest::click(*w, pm, "SubtracteBtn");
    EXPECT_EQ(text(L"NumberEdit"), "1");
    duitest::click(*w, pm, "AddBtn");
    duitest::click(*w, pm, "AddBtn");
    EXPECT_EQ(text(L"NumberEdit"), "3");

    w->setMoneyText(7.0);
    duitest::click(*w, pm, "SendBtn");
    w->setMoneyText(7.5);
    duitest::click(*w, pm, "SendBtn");
    duitest::settle();
    EXPECT_EQ(main_.posted, (QList<std::pair<UINT, WPARAM>>{{2037, 22}, {2052, 0}}));
    ASSERT_EQ(main_.requests.size(), 1u);
    EXPECT_EQ(main_.requests[0].giftId, 2);
    EXPECT_EQ(main_.requests[0].count, 3);
    EXPECT_EQ(main_.requests[0].user.userId, 4242u);

    // Typed counts outside 1..999 send nothing (-1 would have become 65535 gifts).
    main_.posted.clear();
    w->setMoneyText(100000.0);
    for (const wchar_t *typed : {L"0", L"-1", L"abc", L"1000", L""}) {
        edit->SetText(typed);
        duitest::click(*w, pm, "SendBtn");
    }
    edit->SetText(L"999");
    duitest::click(*w, pm, "AddBtn");
    EXPECT_EQ(text(L"NumberEdit"), "999");
    duitest::settle();
    EXPECT_TRUE(main_.posted.isEmpty());
}

TEST_F(GiftWndTest, RefusedNon200EmptyAndBadLoginRepliesLeaveTheBalanceAndOnlyTheRefusalIsReported)
{
    const struct
    {
        const char *name;
        TestHttpServer::Response reply;
        bool reported;
    } cases[] = {{"refused", LegacyWebServer::json("{\"success\":false,\"code\":3,\"message\":\"bad ticket\"}"), true},
                 {"500", TestHttpServer::Response::ok("{}", "application/json"), false},
                 {"empty", LegacyWebServer::json(""), false},
                 {"bad json", LegacyWebServer::json("{not json"), false}};
    for (auto c : cases) {
        if (QByteArray(c.name) == "500")
            c.reply.status = 500;
        login(c.reply);
        main_.posted.clear();
        CGiftWnd *w = open();
        duitest::settle();
        EXPECT_EQ(text(L"money"), "0.00") << c.name;
        EXPECT_EQ(main_.posted.contains({2037, 24}), c.reported) << c.name;
        w->Close(0);
        duitest::settle();
        wnd_ = nullptr;
    }
    const QString log = logSince();
    EXPECT_TRUE(log.contains("Error : Request for QueryCookie, but the http status = 500, url = "
                             "http://passport.rodaduri.com:80/ticketLogin.do?ticket=&username=Li%20Wang&src=livelist"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Error : Request for Cookid, code = 3"));
    EXPECT_FALSE(log.contains(kTicket));
    EXPECT_FALSE(log.contains("T%2BK"));
}

TEST(GiftPicture, AUrlNamesOneSafeFileInThePerUserFolderElseTheDefault)
{
    dataFolder();
    const QString folder = QString::fromStdWString(getAppDataDir()) + "Gift";
    QDir().mkpath(folder);
    QFile rose(folder + "/rose.png");
    ASSERT_TRUE(rose.open(QIODevice::WriteOnly));
    rose.write("png");
    rose.close();
    // Saved without the query, so found without it too.
    for (const char *url : {"http://127.0.0.1/pics/rose.png", "http://127.0.0.1/pics/rose.png?v=2"})
        EXPECT_EQ(CGiftWnd::pictureAttribute(url), QString("file='%1/rose.png' dest='13,11,61,59'").arg(folder)) << url;
    for (const char *url : {"http://127.0.0.1/pics/missing.png", "http://127.0.0.1/pics/..", "http://127.0.0.1/pics/"})
        EXPECT_EQ(CGiftWnd::pictureAttribute(url), "file='Gift//default.png' dest='13,11,61,59'") << url;
    EXPECT_EQ(CGiftWnd::parseCount(" 12 "), 12);
    EXPECT_EQ(CGiftWnd::parseCount("65535"), 0);
}

} // namespace
