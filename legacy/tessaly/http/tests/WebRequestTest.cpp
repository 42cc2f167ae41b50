// The web client against the legacy web peer: TLS for production hosts and plain HTTP for "beta"
// hosts on their default ports, the fixed headers, cookies, and the request task's queue.
#include "http/CHttpRequest.h"
#include "http/CHttpRequestTask.h"
#include "common/CLogger.h"

#include "LegacyWebServer.h"
#include "PostedMessages.h"
#include "ProgramLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tessaly;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;
using tessalytest::Recorder;
using tessalytest::waitFor;

namespace {

constexpr UINT kDone = 2040;
constexpr UINT kSent = 3001;

class WebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        httptest::useProgramDataFolder();
        log_ = std::make_unique<httptest::LogTail>();
        ASSERT_TRUE(web_.start());
        win32::setWinHttpTransport(web_.transport());
    }
    void TearDown() override { win32::setWinHttpTransport(win32::WinHttpTransport{}); }

    QString logText() const { return log_->text(); }

    std::unique_ptr<httptest::LogTail> log_;
    LegacyWebServer web_;
};

} // namespace

TEST_F(WebRequestTest, ProductionHostsGoOverTlsAndBetaHostsOverPlainHttpWhateverTheUrlSays)
{
    web_.route("/ajax/live/studentList", LegacyWebServer::json("{\"success\":true}"));
    for (const auto &c : {std::make_pair(L"http://www.rodaduri.com:8080/ajax/live/studentList?liveCourseId=5", true),
                          std::make_pair(L"https://beta.rodaduri.com:8443/ajax/live/studentList?liveCourseId=5", false)}) {
        CHttpRequest request;
        ASSERT_TRUE(request.get(c.first, L"")) << request.errorText().toQString().toStdString();
        EXPECT_EQ(request.statusCode(), 200);
        EXPECT_EQ(request.responseBody(), "{\"success\":true}");
        TestHttpServer &server = c.second ? web_.secure() : web_.plain();
        ASSERT_EQ(server.requestCount("/ajax/live/studentList"), 1);
        EXPECT_EQ(server.requests().last().target, "/ajax/live/studentList?liveCourseId=5");
    }
}

TEST_F(WebRequestTest, SendsTheFixedHeadersAndTheCookieText)
{
    web_.route("/h", LegacyWebServer::json("{}"));
    CHttpRequest request;
    ASSERT_TRUE(request.get(L"http://beta.rodaduri.com/h", L"A=1;B=2;"));
    const TestHttpServer::Request sent = web_.plain().requests().last();
    EXPECT_EQ(sent.header("User-Agent"), "Tessaly(mirovanapp)");
    EXPECT_EQ(sent.header("TQ-Agent"), "Tessaly(mirovanapp)");
    EXPECT_EQ(sent.header("Pragma"), "no-cache");
    EXPECT_EQ(sent.header("Cache-Control"), "no-cache");
    EXPECT_EQ(sent.header("Cookie"), "A=1;B=2;");
    EXPECT_EQ(sent.header("Referer"), "http://beta.rodaduri.com/index.do");
    ASSERT_TRUE(request.get(L"http://www.rodaduri.com/h", L""));
    EXPECT_EQ(web_.secure().requests().last().header("Referer"), "http://www.rodaduri.com/index.do");
    EXPECT_TRUE(web_.secure().requests().last().header("Cookie").isEmpty());
}

TEST_F(WebRequestTest, CookiesAreKeptByNameAndTheLaterValueWins)
{
    int n = 0;
    web_.route("/login", [&n](const TestHttpServer::Request &) {
        TestHttpServer::Response response = LegacyWebServer::json("{}");
        ++n;
        response.headers.append(TestHttpServer::Header("Set-Cookie", "A=" + QByteArray::number(n) + "; Path=/"));
        response.headers.append(TestHttpServer::Header("Set-Cookie", "LRTQUSS=x=y; HttpOnly"));
        response.headers.append(TestHttpServer::Header("Set-Cookie", "novalue; Path=/"));
        return response;
    });
    CHttpRequest request;
    ASSERT_TRUE(request.get(L"https://www.rodaduri.com/login", L""));
    ASSERT_TRUE(request.get(L"https://www.rodaduri.com/login", L""));
    EXPECT_EQ(request.cookie(L"A"), CString(L"2"));
    EXPECT_EQ(request.cookie(L"LRTQUSS"), CString(L"x=y"));
    EXPECT_EQ(request.cookie(L""), CString(L"A=2;LRTQUSS=x=y;"));
    EXPECT_EQ(request.cookie(L"unknown"), CString(L""));
    EXPECT_EQ(request.cookie(L""), CString(L"A=2;LRTQUSS=x=y;unknown=;"));
    // The body is appended to across requests of one object.
    EXPECT_EQ(request.responseBody(), "{}{}");
}

TEST_F(WebRequestTest, ACookieWithNoAttributesEndsAtItsLineAndIsSentBackAlone)
{
    web_.route("/login", [](const TestHttpServer::Request &) {
        TestHttpServer::Response response = LegacyWebServer::json("{}");
        response.headers.append(TestHttpServer::Header("Set-Cookie", "A=1"));
        response.headers.append(TestHttpServer::Header("Set-Cookie", "B=2; Path=/"));
        response.headers.append(TestHttpServer::Header("Set-Cookie", "C=3"));
        return response;
    });
    web_.route("/h", LegacyWebServer::json("{}"));
    CHttpRequest request;
    ASSERT_TRUE(request.get(L"http://beta.rodaduri.com/login", L""));
    EXPECT_EQ(request.cookie(L""), CString(L"A=1;B=2;C=3;"));
    ASSERT_TRUE(request.get(L"http://beta.rodaduri.com/h", request.cookie(L"")));
    const TestHttpServer::Request sent = web_.plain().requests().last();
    EXPECT_EQ(sent.header("Cookie"), "A=1;B=2;C=3;");
    EXPECT_TRUE(sent.header("Set-Cookie").isEmpty());
}

TEST_F(WebRequestTest, AnErrorStatusIsAReplyAndFailuresNameTheirStep)
{
    CHttpRequest request;
    EXPECT_TRUE(request.get(L"http://www.rodaduri.com/missing", L""));
    EXPECT_EQ(request.statusCode(), 404);

    CHttpRequest invalid;
    EXPECT_FALSE(invalid.get(L"no url", L""));
    EXPECT_EQ(invalid.errorText(), CString(L"The request URL is invalid!!"));

    // A production host whose certificate the client does not trust.
    win32::WinHttpTransport untrusted = web_.transport();
    untrusted.caFile.clear();
    win32::setWinHttpTransport(untrusted);
    CHttpRequest refused;
    EXPECT_FALSE(refused.get(L"http://www.rodaduri.com/x", L""));
    EXPECT_EQ(refused.errorText(), CString(L"Error : WinHttpReceiveResponse failed, error code = 12175"));
}

TEST_F(WebRequestTest, AReplyCutShortFailsAndLeavesTheBodyForTheNextTry)
{
    int n = 0;
    web_.route("/list", [&n](const TestHttpServer::Request &) {
        const QByteArray body = "{\"success\":true,\"list\":[1,2,3]}";
        return ++n == 1 ? TestHttpServer::Response::cut(body, 12) : LegacyWebServer::json(body);
    });
    CHttpRequest request;
    EXPECT_FALSE(request.get(L"http://beta.rodaduri.com/list", L""));
    EXPECT_TRUE(request.errorText().toQString().startsWith("Error : WinHttpQueryDataAvailable failed"));
    EXPECT_EQ(request.responseBody(), "");
    ASSERT_TRUE(request.get(L"http://beta.rodaduri.com/list", L""));
    EXPECT_EQ(request.responseBody(), "{\"success\":true,\"list\":[1,2,3]}");
}

TEST_F(WebRequestTest, TaskSendsItsQueueOncePerUrlAndPostsDoneWithItsValue)
{
    web_.route("/stat", LegacyWebServer::json("{}"));
    Recorder owner;
    auto task = std::make_unique<CHttpRequestTask>(L"http://beta.rodaduri.com/stat?a=1");
    task->addRequest(L"http://beta.rodaduri.com/stat?b=2", owner.window.hwnd(), kSent, 0);
    task->addRequest(L"http://beta.rodaduri.com/missing", owner.window.hwnd(), kSent, 0);
    task->addRequest(L"http://beta.rodaduri.com/stat?B=2", owner.window.hwnd(), kSent, 0);
    task->addRequest(L"http://beta.rodaduri.com/stat?c=3", owner.window.hwnd(), kSent, 1);
    task->setTarget(owner.window.hwnd(), kDone, 1);
    ASSERT_TRUE(task->start());
    ASSERT_TRUE(waitFor([&] { return owner.count(kDone) == 1; }));
    QStringList targets;
    for (const auto &r : web_.plain().requests())
        targets << QString::fromUtf8(r.target);
    EXPECT_EQ(targets, QStringList({"/stat?a=1", "/missing", "/stat?B=2", "/stat?c=3"}));
    EXPECT_EQ(logText().count("Infor : the same url[http://beta.rodaduri.com/stat?b=2]"), 1);
    EXPECT_EQ(logText().count("but the http status = 404, url = http://beta.rodaduri.com/missing"), 1);
    // Only the 200 reply of an entry with parameter 0 and a window is announced.
    EXPECT_EQ(owner.count(kSent), 1);
    EXPECT_EQ(owner.messages.back().wParam, 1u);
    EXPECT_EQ(CHttpRequestTask::finish(std::move(task)), nullptr);
}

TEST_F(WebRequestTest, AFailedRequestIsNeitherAnnouncedNorJudgedByTheStatusOfTheReplyBeforeIt)
{
    web_.route("/stat", LegacyWebServer::json("{}"));
    Recorder owner;
    auto task = std::make_unique<CHttpRequestTask>(L"http://beta.rodaduri.com/stat?a=1");
    task->addRequest(L"no url", owner.window.hwnd(), kSent, 0);
    task->addRequest(L"http://beta.rodaduri.com/missing", 0, 0, 0);
    task->addRequest(L"not a url either", owner.window.hwnd(), kSent, 0);
    task->setTarget(owner.window.hwnd(), kDone, 1);
    ASSERT_TRUE(task->start());
    ASSERT_TRUE(waitFor([&] { return owner.count(kDone) == 1; }));
    EXPECT_EQ(owner.count(kSent), 0);
    EXPECT_EQ(logText().count("Failed, Error = 0, url = no url"), 1);
    EXPECT_EQ(logText().count("Failed, Error = 0, url = not a url either"), 1);
    EXPECT_EQ(logText().count("but the http status = 404, url = http://beta.rodaduri.com/missing"), 1);
    EXPECT_EQ(logText().count("but the http status = 404, url = not a url either"), 0);
    EXPECT_EQ(logText().count("but the http status = 0, url = not a url either"), 1);
    EXPECT_EQ(CHttpRequestTask::finish(std::move(task)), nullptr);
}

TEST_F(WebRequestTest, UrlsQueuedAfterTheRunFoundItsQueueEmptyGoToAFreshTask)
{
    web_.route("/stat", LegacyWebServer::json("{}"));
    Recorder owner;
    auto task = std::make_unique<CHttpRequestTask>(L"http://beta.rodaduri.com/stat?first");
    task->setTarget(owner.window.hwnd(), kDone, 1);
    ASSERT_TRUE(task->start());
    ASSERT_TRUE(waitFor([&] { return owner.count(kDone) == 1; }));
    EXPECT_FALSE(task->addRequest(L"http://beta.rodaduri.com/stat?late", 0, 0, 0));
    std::unique_ptr<CHttpRequestTask> next = CHttpRequestTask::finish(std::move(task));
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(waitFor([&] { return owner.count(kDone) == 2; }));
    EXPECT_EQ(web_.plain().requestCount("/stat"), 2);
    EXPECT_EQ(web_.plain().requests().last().target, "/stat?late");
    EXPECT_EQ(CHttpRequestTask::finish(std::move(next)), nullptr);
}

TEST_F(WebRequestTest, DeletingASendingTaskWaitsForTheRequestInProgressOnly)
{
    web_.route("/slow", TestHttpServer::Response::slow("{}", 1, 300));
    auto task = std::make_unique<CHttpRequestTask>(L"http://beta.rodaduri.com/slow?1");
    for (int i = 2; i <= 5; ++i)
        task->addRequest(CString(QString("http://beta.rodaduri.com/slow?%1").arg(i)), 0, 0, 0);
    ASSERT_TRUE(task->start());
    ASSERT_TRUE(waitFor([&] { return web_.plain().requestCount("/slow") == 1; }));
    task.reset();
    EXPECT_EQ(web_.plain().requestCount("/slow"), 1);
}

TEST_F(WebRequestTest, ATaskMadeWithAnEmptyUrlSendsNothingAndPostsDone)
{
    Recorder owner;
    auto task = std::make_unique<CHttpRequestTask>(L"");
    task->setTarget(owner.window.hwnd(), kDone, 1);
    ASSERT_TRUE(task->start());
    ASSERT_TRUE(waitFor([&] { return owner.count(kDone) == 1; }));
    EXPECT_EQ(owner.messages.back().wParam, 1u);
    EXPECT_TRUE(web_.plain().requests().isEmpty());
    EXPECT_TRUE(web_.secure().requests().isEmpty());
    EXPECT_EQ(CHttpRequestTask::finish(std::move(task)), nullptr);
}
