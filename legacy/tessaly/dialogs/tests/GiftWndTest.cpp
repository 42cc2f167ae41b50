// The gift window on the legacy web peer: the ticket login (cookie, refusal, non-200, empty and bad
// replies), the balance and its replies, the gift grid and pictures, counts kept within 1..999
// and the send or the too-expensive notice to the main window, the top-up page and its order
// query, hiding on the lost focus; no log line holds the ticket.
#include "dialogs/CGiftWnd.h"

#include "app/CGlobalContext.h"
#include "common/TextHelpers.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "store/CSqliteMgr.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "duilib/testing/SkinHarness.h"

#include "../../http/tests/PostedMessages.h"
#include "LegacyWebServer.h"
#include "Win32TestSupport.h"
#include "win32/shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;
using namespace tessaly;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

// Holds `+`, `/` and `=`, which must be percent-encoded in a query, so the login address shows
// whether the encoding was done. The log checks search for the same text.
constexpr char kTicket[] = "T+K/1=";

// Plays the main window and records the messages 2024 to 2070 with their `wParam`, in order of
// arrival. The gift requests that come with 2052 are kept as copies.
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
                // The record posted with 2052 belongs to the receiver: it is copied into
                // `requests` and deleted at the end of this block.
                std::unique_ptr<GiftRequestRecord> r(reinterpret_cast<GiftRequestRecord *>(lParam));
                requests.push_back(*r);
            }
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

// Points the per-user data folder at a temporary one. The static locals do this once, at the first
// call, and keep the folder until the program ends. The fixture and the plain picture test both
// call it first, so either may run alone or before the other.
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
        // Comes before the database is opened and the log path is asked for, so that the data
        // folder is already set by then.
        dataFolder();
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        ASSERT_TRUE(web_.start());
        // Takes the window's web requests to the local server, whatever host their addresses name.
        win32::setWinHttpTransport(web_.transport());
        CGlobalContext *ctx = CGlobalContext::instance();
        startFrom(QStringLiteral("tquss"));
        ASSERT_TRUE(main_.Create(0, L"MainWnd", 0x90000000, 0));
        ctx->setMainWindow(main_.GetHWND());
        CSqliteMgr::instance()->open(4242);
        // Five gifts give one full row of four and a second row with one. Gift 2 costs 2.5 and the
        // others 1.0. They go both into the database and into the list the window is opened with.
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
            ++balanceReads_;
            return LegacyWebServer::json(balanceBody_);
        });
        // The log may already hold lines of earlier tests; `logSince()` reads from this point on.
        logStart_ = QFile(QString::fromStdWString(CLogger::instance().logPath())).size();
    }
    void TearDown() override
    {
        if (wnd_ && ::IsWindow(wnd_->GetHWND()))
            wnd_->Close(0);
        duitest::settle();
        // The server goes with the fixture, so later tests must not be left with its transport.
        win32::setWinHttpTransport(win32::WinHttpTransport{});
        win32::setShellRunnerForTesting(nullptr);
        // The stand-in main window goes with the fixture: later tests must not own windows by it.
        CGlobalContext::instance()->setMainWindow(0);
    }

    // The ticket under the launcher's key, or under the web page's upper-case one.
    void startFrom(const QString &ticketKey)
    {
        CGlobalContext *ctx = CGlobalContext::instance();
        const std::wstring line =
            QStringLiteral("roomid=1&roletype=2&userid=4242&username=Li Wang&%1=%2").arg(ticketKey, kTicket).toStdWString();
        // The launch parameters follow the scheme as Base64 of UTF-8 text. Parsing the line again
        // replaces the session, which is how a test switches to the web page's key after `SetUp`.
        ctx->setCommandLine(CString((QString("\"C:/x/tessaly\" rodaduri://") +
                                     QString::fromStdWString(encodeBase64Utf8(line))).toStdWString().c_str()));
        ASSERT_EQ(ctx->parseCommandLine(), 0);
    }
    // Sets the reply to the ticket login and keeps the request's target. The two session cookies
    // go with every reply given here, a refused or failed one too, so those cases show that
    // cookies alone do not bring a balance. Call it before `open()`, since the window logs in
    // while it opens.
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
    // Changes the reply for the balance reads that follow; the lock is needed because the server's
    // thread reads the same text.
    void answerBalance(const QByteArray &body)
    {
        QMutexLocker lock(&mutex_);
        balanceBody_ = body;
    }
    int balanceReads()
    {
        QMutexLocker lock(&mutex_);
        return balanceReads_;
    }
    QString text(const wchar_t *name) { return wnd_->paintManager().FindControl(name)->GetText().toQString(); }
    // What was written to the log since `logStart_`, so that a line from an earlier test or case
    // cannot satisfy a check.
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
    int balanceReads_ = 0;
    // The USD entry stands first on purpose: a window that took the first entry whatever its
    // currency would show 3.50 instead of 12.00.
    QByteArray balanceBody_ = "{\"message\":\"ok\",\"result\":{\"list\":[{\"currency\":\"USD\",\"balance\":3.5},"
                              "{\"currency\":\"RMB\",\"balance\":12}]}}";
    QList<QByteArray> orderTargets_;
    QByteArray orderStatus_ = "pending";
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
        // Both cookies of the login reply must come back with the balance request.
        EXPECT_TRUE(balanceCookies_.contains("LRTQUSS=sess1")) << balanceCookies_.toStdString();
        EXPECT_TRUE(balanceCookies_.contains("JSESSIONID=j2"));
    }
    EXPECT_EQ(text(L"money"), "12.00");
    auto *list = static_cast<CContainerUI *>(w->paintManager().FindControl(L"GiftVerLayout"));
    ASSERT_EQ(list->GetCount(), 2);
    ASSERT_NE(list->GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(list->GetVerticalScrollBar()->GetFixedWidth(), 10) << "the popups' thin bar";
    // Five gifts, four to a row: 4 and 1.
    EXPECT_EQ(static_cast<CContainerUI *>(list->GetItemAt(0))->GetCount(), 4);
    EXPECT_EQ(static_cast<CContainerUI *>(list->GetItemAt(1))->GetCount(), 1);
    RECT rc;
    ::GetClientRect(*w, &rc);
    EXPECT_EQ(rc.right - rc.left, 320);
    EXPECT_EQ(rc.bottom - rc.top, 268);
    EXPECT_FALSE(logSince().contains(kTicket));
}

// A ticket login whose first reply breaks off is tried again on a fresh request: the cookie the
// broken reply set is no part of the session.
TEST_F(GiftWndTest, ABrokenLoginReplyLeavesNoCookieInTheSessionOfTheNextAttempt)
{
    web_.route("/ticketLogin.do", [this](const TestHttpServer::Request &r) {
        QMutexLocker lock(&mutex_);
        loginTargets_.append(r.target);
        // The target is added before the count is read, so the first request sees 1 and gets the
        // broken reply. That one promises 100 bytes and ends after a few, when its cookie header
        // has already arrived. The second request gets a whole reply with another cookie.
        if (loginTargets_.size() == 1)
            return TestHttpServer::Response::rawBytes(
                "HTTP/1.1 200 OK\r\nSet-Cookie: STALE=1; Path=/\r\nContent-Length: 100\r\n\r\n{\"succ");
        TestHttpServer::Response response = LegacyWebServer::json("{\"success\":true}");
        response.headers.append(TestHttpServer::Header("Set-Cookie", "LRTQUSS=sess1; Path=/"));
        return response;
    });
    open();
    QMutexLocker lock(&mutex_);
    // One repeat and no more; the balance request then carries the second reply's cookie alone.
    EXPECT_EQ(loginTargets_.size(), 2);
    EXPECT_TRUE(balanceCookies_.contains("LRTQUSS=sess1")) << balanceCookies_.toStdString();
    EXPECT_FALSE(balanceCookies_.contains("STALE")) << balanceCookies_.toStdString();
}

TEST_F(GiftWndTest, AGiftNameThatLooksLikeMarkupShowsAsTyped)
{
    // Changed before `open()`, because the grid is built from this list.
    gifts_[0].gift_name = CString(L"{b}<n>rose{/c}");
    CGiftWnd *w = open();
    CControlUI *item = w->paintManager().FindControl(L"type1");
    ASSERT_NE(item, nullptr);
    QString shown;
    for (const TextRun &run : CRenderEngine::parseMarkup(item->GetText().toQString())) {
        EXPECT_FALSE(run.bold);
        // Line breaks become "|", so the one between name and price can be told from text in the
        // name. An unescaped `{b}` would show up as a bold run.
        shown += run.lineBreak ? QStringLiteral("|") : run.text;
    }
    EXPECT_EQ(shown, "{b}<n>rose{/c}|1.00");
}

TEST_F(GiftWndTest, ARoomEnteredFromTheWebLogsInWithTheWebSource)
{
    startFrom(QStringLiteral("TQUSS"));
    open();
    {
        QMutexLocker lock(&mutex_);
        ASSERT_EQ(loginTargets_.size(), 1);
        // The upper-case key changes only the source, `www` instead of `livelist`; ticket and name
        // are sent as before.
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
    // Without a chosen gift the button leaves the count at 1.
    duitest::click(*w, pm, "AddBtn"); // no gift chosen yet
    EXPECT_EQ(text(L"NumberEdit"), "1");
    duitest::click(*w, pm, "type2");
    EXPECT_EQ(w->selectedGift(), 2);
    EXPECT_TRUE(pm.FindControl(L"SendBtn")->IsEnabled());
    // The lower bound: one less than 1 stays 1. The two additions after it give 3.
    duitest::click(*w, pm, "SubtracteBtn");
    EXPECT_EQ(text(L"NumberEdit"), "1");
    duitest::click(*w, pm, "AddBtn");
    duitest::click(*w, pm, "AddBtn");
    EXPECT_EQ(text(L"NumberEdit"), "3");

    // Three of gift 2 cost 3 x 2.5 = 7.5. With 7.0 the click posts the notice 2037 (22), with 7.5
    // the request 2052, and the list checked below must hold just these two in this order.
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
    // Far more than even 999 x 2.5 = 2497.5, so the balance cannot be what stops the clicks below.
    w->setMoneyText(100000.0);
    // Zero, a negative number, letters, one above the limit and an empty field: each click must
    // post neither a request nor the too-expensive notice.
    for (const wchar_t *typed : {L"0", L"-1", L"abc", L"1000", L""}) {
        edit->SetText(typed);
        duitest::click(*w, pm, "SendBtn");
    }
    // The upper bound: one more than 999 stays 999.
    edit->SetText(L"999");
    duitest::click(*w, pm, "AddBtn");
    EXPECT_EQ(text(L"NumberEdit"), "999");
    duitest::settle();
    EXPECT_TRUE(main_.posted.isEmpty());
}

// A balance that pays exactly for the gifts sends them, though the product of the doubles may lie
// a hair above it; a cent short is still too expensive.
TEST_F(GiftWndTest, ABalanceThatPaysExactlySendsTheGifts)
{
    // One price, count and balance, and the message the click on send must post: 2052 when the
    // balance pays, 2037 when it does not.
    struct Case {
        double price;
        const wchar_t *count;
        double balance;
        UINT message;
    };
    const Case cases[] = {
        {0.10, L"3", 0.30, 2052}, // 0.30000000000000004
        {0.07, L"10", 0.70, 2052}, // 0.7000000000000001
        {0.10, L"3", 0.29, 2037},
        {2.50, L"3", 7.00, 2037},
        {2.50, L"3", 7.50, 2052},
    };
    GiftInfo cheap;
    cheap.gift_id = 6;
    cheap.gift_name = CString(L"gift6");
    cheap.gift_type = CString(L"type6");
    cheap.gift_url = CString(L"http://127.0.0.1/pics/g6.gif");
    // Added before `open()` so that the grid has a `type6` control to click.
    gifts_.push_back(cheap);
    CGiftWnd *w = open();
    CPaintManagerUI &pm = w->paintManager();
    duitest::click(*w, pm, "type6");
    ASSERT_EQ(w->selectedGift(), 6);
    for (const Case &c : cases) {
        cheap.gift_dbPrice = c.price;
        // The price changes only in the database while the window stays open, so each case also
        // shows that sending goes by the stored price and not by the one in the window's list.
        ASSERT_TRUE(CSqliteMgr::instance()->SaveGiftInfo(cheap));
        main_.posted.clear();
        pm.FindControl(L"NumberEdit")->SetText(c.count);
        w->setMoneyText(c.balance);
        duitest::click(*w, pm, "SendBtn");
        duitest::settle();
        // One message a click: a request and a notice together would be wrong as well.
        ASSERT_EQ(main_.posted.size(), 1) << c.price << " x " << QString::fromWCharArray(c.count).toStdString();
        EXPECT_EQ(main_.posted[0].first, c.message) << c.price << " for " << c.balance;
    }
}

TEST_F(GiftWndTest, RefusedNon200EmptyAndBadLoginRepliesLeaveTheBalanceAndOnlyTheRefusalIsReported)
{
    // `reported` tells whether the main window must hear of the failed login, as 2037 with 24. Of
    // the four replies only the refusal, a readable answer with a code and a message, does that;
    // the other three leave the balance at 0.00 without a notice.
    const struct
    {
        const char *name;
        TestHttpServer::Response reply;
        bool reported;
    } cases[] = {{"refused", LegacyWebServer::json("{\"success\":false,\"code\":3,\"message\":\"bad ticket\"}"), true},
                 {"500", TestHttpServer::Response::ok("{}", "application/json"), false},
                 {"empty", LegacyWebServer::json(""), false},
                 {"bad json", LegacyWebServer::json("{not json"), false}};
    // Taken by value, because the 500 case changes its reply's status below while the table is
    // const.
    for (auto c : cases) {
        if (QByteArray(c.name) == "500")
            c.reply.status = 500;
        login(c.reply);
        main_.posted.clear();
        // Each round opens a new window, and with it makes a new login.
        CGiftWnd *w = open();
        duitest::settle();
        EXPECT_EQ(text(L"money"), "0.00") << c.name;
        EXPECT_EQ(main_.posted.contains({2037, 24}), c.reported) << c.name;
        w->Close(0);
        duitest::settle();
        // `TearDown` looks at `wnd_`, so it must not keep the window this round has closed.
        wnd_ = nullptr;
    }
    // Covers all four rounds. The address is logged with an empty ticket, and neither the plain
    // ticket nor the start of its encoded form may appear.
    const QString log = logSince();
    EXPECT_TRUE(log.contains("Error : Request for QueryCookie, but the http status = 500, url = "
                             "http://passport.rodaduri.com:80/ticketLogin.do?ticket=&username=Li%20Wang&src=livelist"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Error : Request for Cookid, code = 3"));
    EXPECT_FALSE(log.contains(kTicket));
    EXPECT_FALSE(log.contains("T%2BK"));
}

TEST_F(GiftWndTest, TopUpOpensThePaymentPageAndOnlyAFinishedOrderReadsTheBalanceAgain)
{
    QStringList opened;
    int shellStatus = 0;
    // Stands in for starting the browser: it keeps the last argument, the address, and returns
    // `shellStatus`, where anything but 0 counts as a failed start.
    win32::setShellRunnerForTesting([&](const QString &, const QStringList &args, bool) {
        opened.append(args.value(args.size() - 1));
        return shellStatus;
    });
    web_.route("/paymentOrderManage.do", [this](const TestHttpServer::Request &r) {
        QMutexLocker lock(&mutex_);
        orderTargets_.append(r.target);
        return LegacyWebServer::json("{\"status\":\"" + orderStatus_ + "\"}");
    });
    CGiftWnd *w = open();
    CPaintManagerUI &pm = w->paintManager();
    auto *tabs = static_cast<CTabLayoutUI *>(pm.FindControl(L"FunctionTabBar"));
    ASSERT_NE(tabs, nullptr);

    shellStatus = 1; // the browser could not be started
    ASSERT_TRUE(duitest::click(*w, pm, "RechargeBtn"));
    // The payment page is shown even though the browser did not start.
    EXPECT_EQ(tabs->GetCurSel(), 1);
    const QString log = logSince();
    EXPECT_TRUE(log.contains("Error : Go to Web page failed!")) << log.toStdString();
    EXPECT_FALSE(log.contains("sess1")) << "the session ticket stays out of the log";

    // Back to the gift page and laid out again, since the top-up button is clicked a second time.
    tabs->SelectItem(0);
    duitest::layout(*w);
    shellStatus = 0;
    ASSERT_TRUE(duitest::click(*w, pm, "RechargeBtn"));
    // The failed start was recorded too, so the good address is the last of two.
    ASSERT_EQ(opened.size(), 2);
    const QString address = opened.last();
    // The browser is logged in with `sess1`, the value of the session cookie, and not with the
    // launcher's ticket.
    const QString head = "http://passport.rodaduri.com:80/ticketLogin.do?ticket=sess1&username=Li%20Wang&src=liveroom"
                         "&redirectUrl=";
    ASSERT_TRUE(address.startsWith(head)) << address.toStdString();
    const QString encoded = address.mid(head.size());
    // Form-encoded whole: none of its separators may end the login address's query.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9%+]+$").match(encoded).hasMatch()) << encoded.toStdString();
    CGlobalContext *ctx = CGlobalContext::instance();
    const QString site = QString("http://%1:%2/").arg(ctx->webHost().toQString()).arg(ctx->webPort());
    // Decoded, the redirect is the payment page's address, and its `ts` at the end is the Base64
    // of the user id 4242 followed by digits. The order query further down must send the same
    // stamp, which ties it to the payment page opened here.
    const QString payment = QString::fromLatin1(QByteArray::fromPercentEncoding(encoded.toLatin1()));
    const QString paymentHead = site + "paymentRedirect.do?action=addFundsToAccountDomainRedirect&ref=" + site +
                                "&from=live&ts=";
    ASSERT_TRUE(payment.startsWith(paymentHead)) << payment.toStdString();
    const QString stamp = payment.mid(paymentHead.size());
    const QByteArray order = QByteArray::fromBase64(stamp.toLatin1());
    EXPECT_TRUE(QRegularExpression("^4242[0-9]+$").match(QString::fromLatin1(order)).hasMatch()) << order.toStdString();

    // An order still pending changes nothing.
    const int reads = balanceReads();
    ::PostMessage(*w, CGiftWnd::kOrderQueryMessage, 0, 0);
    duitest::settle();
    {
        QMutexLocker lock(&mutex_);
        ASSERT_EQ(orderTargets_.size(), 1);
        EXPECT_EQ(QString::fromLatin1(orderTargets_.first()), "/paymentOrderManage.do?action=orderQuery&ts=" + stamp);
        // Set only after the pending order has been answered, so the next query is the first to
        // see it finished.
        orderStatus_ = "done";
    }
    // The pending order caused no balance request at all, not merely the same amount again.
    EXPECT_EQ(balanceReads(), reads);

    answerBalance("{\"result\":{\"list\":[{\"currency\":\"RMB\",\"balance\":20.5}]}}");
    ::PostMessage(*w, CGiftWnd::kOrderQueryMessage, 0, 0);
    duitest::settle();
    // A finished order refreshes the balance but does not leave the payment page; that takes the
    // click on `RechargeFls` below.
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(balanceReads(), reads + 1);
    EXPECT_EQ(text(L"money"), "20.50");

    // Back from the payment page: the gift page with the balance read again.
    duitest::layout(*w);
    answerBalance("{\"result\":{\"list\":[{\"currency\":\"RMB\",\"balance\":30}]}}");
    ASSERT_TRUE(duitest::click(*w, pm, "RechargeFls"));
    duitest::settle();
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(text(L"money"), "30.00");
    {
        QMutexLocker lock(&mutex_);
        EXPECT_TRUE(balanceCookies_.contains("LRTQUSS=sess1"));
    }
}

TEST_F(GiftWndTest, BalanceRepliesShowTheFirstRmbEntryAndOtherwiseKeepTheShownBalance)
{
    CGiftWnd *w = open();
    EXPECT_EQ(text(L"money"), "12.00");
    // The cases share one window and build on each other: 20.50 from the first has to survive the
    // next six, so their order matters. Of two RMB entries the first counts. If its balance is
    // missing or no number, the search ends there and a later RMB entry is not used. A list item
    // that is no object is logged and passed over, so the entry after it still gives 3.00.
    const struct
    {
        const char *body;
        const char *shown;
        const char *logged;
    } cases[] = {
        {R"({"result":{"list":[{"currency":"USD","balance":3},{"currency":"RMB","balance":20.5},)"
         R"({"currency":"RMB","balance":1}]}})",
         "20.50", nullptr},
        {R"({"result":{"list":[{"currency":"USD","balance":3}]}})", "20.50", nullptr},
        {R"({"message":"not logged in"})", "20.50", "not logged in"},
        {R"({"list":[{"currency":"RMB","balance":2}]})", "20.50",
         "Error : Request for Balance, parse Json item 'result' failed, url=http://"},
        {R"({"result":{}})", "20.50", "Error : Request for Balance, parse Json item 'list' failed, url=http://"},
        {R"({"result":{"list":[{"currency":"RMB","balance":"lots"},{"currency":"RMB","balance":4}]}})", "20.50",
         "Error : Request for Balance, parse Json item 'balance' failed, url=http://"},
        {R"({"result":{"list":[{"currency":"RMB"}]}})", "20.50",
         "Error : Request for Balance, parse Json item 'balance' failed, url=http://"},
        {R"({"result":{"list":[5,{"currency":"RMB","balance":3}]}})", "3.00",
         "Error : Request for Balance, Get Json list item(0) failed, url=http://"},
        {R"({"result":{"list":[{"currency":"RMB","balance":7}]}})", "7.00", nullptr},
    };
    for (const auto &c : cases) {
        // Moved on for each case, since several of them expect the same log text.
        logStart_ = QFile(QString::fromStdWString(CLogger::instance().logPath())).size();
        answerBalance(c.body);
        ::PostMessage(*w, CGiftWnd::kBalanceMessage, 0, 0);
        duitest::settle();
        EXPECT_EQ(text(L"money"), c.shown) << c.body;
        // The tooltip must follow the shown amount, also when a bad reply leaves it as it was.
        EXPECT_EQ(w->paintManager().FindControl(L"money")->GetToolTip().toQString(), c.shown) << c.body;
        if (c.logged)
            EXPECT_TRUE(logSince().contains(c.logged)) << c.body;
    }
}

TEST_F(GiftWndTest, LosingTheFocusToAnotherWindowHidesItAndTellsTheMainWindow)
{
    // The first message names the gift window itself as the one that gets the focus, which does
    // not count as leaving. Only the real change to the main window hides it and posts 2024 with
    // 4.
    CGiftWnd *w = open();
    ::SendMessage(*w, WM_KILLFOCUS, WPARAM(w->GetHWND()), 0);
    duitest::settle();
    EXPECT_TRUE(::IsWindowVisible(*w));
    EXPECT_FALSE(main_.posted.contains({2024, 4}));
    ::SetFocus(*w);
    ::SetFocus(main_.GetHWND());
    duitest::settle();
    EXPECT_FALSE(::IsWindowVisible(*w));
    EXPECT_TRUE(main_.posted.contains({2024, 4}));
}

TEST(GiftPicture, AUrlNamesOneSafeFileInThePerUserFolderElseTheDefault)
{
    dataFolder();
    const QString folder = QString::fromStdWString(getAppDataDir()) + "Gift";
    // The picture has to go where the window looks for it, and in this test without a fixture the
    // folder may not exist yet.
    QDir().mkpath(folder);
    QFile rose(folder + "/rose.png");
    ASSERT_TRUE(rose.open(QIODevice::WriteOnly));
    // Three letters are enough: the attribute depends on the file being there, not on a picture
    // that can be read.
    rose.write("png");
    rose.close();
    // Saved without the query, so found without it too.
    for (const char *url : {"http://127.0.0.1/pics/rose.png", "http://127.0.0.1/pics/rose.png?v=2"})
        EXPECT_EQ(CGiftWnd::pictureAttribute(url), QString("file='%1/rose.png' dest='13,11,61,59'").arg(folder)) << url;
    // A file that does not exist, a name that would lead out of the folder, and no name at all:
    // each gives the default picture.
    for (const char *url : {"http://127.0.0.1/pics/missing.png", "http://127.0.0.1/pics/..", "http://127.0.0.1/pics/"})
        EXPECT_EQ(CGiftWnd::pictureAttribute(url), "file='Gift//default.png' dest='13,11,61,59'") << url;
    // Spaces around a count are ignored. A number above 999 gives 0, which is itself outside
    // 1..999 and so sends nothing.
    EXPECT_EQ(CGiftWnd::parseCount(" 12 "), 12);
    EXPECT_EQ(CGiftWnd::parseCount("65535"), 0);
}

} // namespace

// Typing a count keeps the window: the count's editor is part of it, not another window.
TEST_F(GiftWndTest, EditingTheCountKeepsTheWindowOpen)
{
    CGiftWnd *w = open();
    ::SetFocus(*w);
    duitest::settle();
    // Moves the focus from the window to its count field; the window must neither hide nor post
    // 2024.
    w->paintManager().FindControl(L"NumberEdit")->SetFocus();
    duitest::settle();
    EXPECT_TRUE(::IsWindowVisible(*w));
    EXPECT_FALSE(main_.posted.contains({2024, 4}));
    // Leaving from the field still hides it.
    ::SetFocus(main_.GetHWND());
    // This time the focus leaves from the count field and not from the window itself, and the
    // outcome must be the same.
    duitest::settle();
    EXPECT_FALSE(::IsWindowVisible(*w));
    EXPECT_TRUE(main_.posted.contains({2024, 4}));
}
