// The live-server request against the legacy web peer, and the hand-over to the updater when the
// gateway offers a newer version (the stand-in "update" records how it was started).
#include "MainWndTestSupport.h"

#include "windows/LiveServer.h"
#include "windows/UpdaterStart.h"
#include "windows/WebJson.h"

#include "LegacyWebServer.h"
#include "LoopbackPort.h"
#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace tessaly;
using namespace mainwndtest;

namespace {

QString userIni() { return QString::fromStdWString(getAppDataDir()) + "Tessaly.ini"; }

// The real updater may be deployed beside the tests: these run beside a stand-in instead.
qortest::ProgramFolderContents updaterFolder()
{
    return {{"update"}, {"Skin", "SkinClass", "Language"}, {"Images.png"}};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CMainWndUpdateTest : public MainWndFixture
{
protected:
    void SetUp() override
    {
        dataFolder();
        QFile ini(userIni());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[liveserver]\r\nip=1.1.1.1\r\nport=7000\r\n");
        ini.close();
        CGlobalContext::destroyInstance();
        MainWndFixture::SetUp();
    }
    void TearDown() override
    {
        MainWndFixture::TearDown();
        QFile::remove(userIni());
    }
    void answer(int status, const QByteArray &body)
    {
        web_.route("/ajax/live/getLiveServer", [=](const qortest::TestHttpServer::Request &) {
            qortest::TestHttpServer::Response r;
            r.status = status;
            r.body = body;
            return r;
        });
    }
};

} // namespace

TEST_F(CMainWndUpdateTest, ANewLiveServerIsStoredOnceAndAMissingMemberKeepsTheCallersValue)
{
    CGlobalContext *context = CGlobalContext::instance();
    answer(200, R"({"port":"9100","idcList":"10.1.2.3"})");
    CString host = L"caller";
    std::uint16_t port = 1;
    ASSERT_EQ(queryLiveServer(host, port), 0);
    EXPECT_EQ(host, CString(L"10.1.2.3"));
    EXPECT_EQ(port, 9100);
    EXPECT_EQ(context->liveServerHost(), CString(L"10.1.2.3"));
    EXPECT_TRUE(readAll(userIni()).contains("ip=10.1.2.3"));
    EXPECT_TRUE(readAll(userIni()).contains("port=9100"));

    // The same answer again writes nothing: the file keeps a time set well in the past.
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile ini(userIni());
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        ASSERT_TRUE(ini.setFileTime(past, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(queryLiveServer(host, port), 0);
    EXPECT_EQ(QFileInfo(userIni()).lastModified(), past);

    answer(200, R"({"port":"9200"})");
    host = L"caller";
    ASSERT_EQ(queryLiveServer(host, port), 0);
    EXPECT_EQ(host, CString(L"caller"));
    EXPECT_EQ(port, 9200);

    // A port no socket takes keeps the caller's, and so does a port that is not text.
    for (const QByteArray &body : {QByteArray(R"({"port":"70000","idcList":"10.1.2.3"})"),
                                   QByteArray(R"({"port":9300,"idcList":"10.1.2.3"})")}) {
        answer(200, body);
        ASSERT_EQ(queryLiveServer(host, port), 0) << body.constData();
        EXPECT_EQ(port, 9200) << body.constData();
    }
}

TEST_F(CMainWndUpdateTest, AnEmptyHostInTheReplyKeepsTheCallersAndTheStoredAddress)
{
    const struct { QByteArray body; std::uint16_t port; } cases[] = {
        {R"({"port":"7000","idcList":""})", 7000},
        {R"({"port":"9100","idcList":""})", 9100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.constData());
        answer(200, c.body);
        const int logFrom = newLog().size();
        CString host = L"1.1.1.1";
        std::uint16_t port = 7000;
        ASSERT_EQ(queryLiveServer(host, port), 0);
        EXPECT_EQ(host, CString(L"1.1.1.1"));
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(CGlobalContext::instance()->liveServerHost(), CString(L"1.1.1.1"));
        EXPECT_TRUE(readAll(userIni()).contains("ip=1.1.1.1")) << readAll(userIni()).constData();
        EXPECT_TRUE(newLog().mid(logFrom).contains("Error : Request for version server ip, empty host in the reply"))
            << newLog().mid(logFrom).toStdString();
    }
}

TEST_F(CMainWndUpdateTest, BadAnswersGiveTheirResultsAndLogLines)
{
    const struct { int status; QByteArray body; int result; const char *log; } cases[] = {
        {500, "{}", -2, "Error : Request for version server ip, but the http status = 500"},
        {200, "", -3, "Error : Request for version server ip, but the http body is empty."},
        {200, "[1,2]", -4, "Error : Request for version server ip, but the http body is not JSON."},
        {200, "<html>busy</html>", -4, "Error : Request for version server ip, but the http body is not JSON."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.constData());
        answer(c.status, c.body);
        const int logFrom = newLog().size();
        CString host = L"h";
        std::uint16_t port = 5;
        EXPECT_EQ(queryLiveServer(host, port), c.result);
        EXPECT_EQ(host, CString(L"h"));
        EXPECT_EQ(port, 5);
        EXPECT_TRUE(newLog().mid(logFrom).contains(c.log)) << newLog().mid(logFrom).toStdString();
    }
    // Nobody answers: three attempts, then -1.
    win32::WinHttpTransport closed = web_.transport();
    closed.httpPort = closed.httpsPort = qortest::closedPort();
    ASSERT_NE(closed.httpPort, 0);
    win32::setWinHttpTransport(closed);
    CString host;
    std::uint16_t port = 0;
    EXPECT_EQ(queryLiveServer(host, port), -1);
    EXPECT_TRUE(newLog().contains("Error : Request for version server ip Failed. Error = "));
}

// The window's own file-server request, reached from outside.
struct DocServerCall : CMainWnd
{
    using CMainWnd::m_fileServers;
    using CMainWnd::requestDocServer;
};

TEST_F(CMainWndUpdateTest, RefusedFileServerRepliesGiveTheirResultsAndLogLines)
{
    const struct { int status; QByteArray body; int result; const char *log; } cases[] = {
        {500, "{}", -2, "Error : Request for HTTP file server, but the http status = 500"},
        {200, "", -3, "Error : Request for HTTP file server, but the http body is empty."},
        {200, "[1,2]", -4, "Error : Request for HTTP file server, but the http body is no JSON object."},
        {200, R"({"success":"yes","address":{"list":[]}})", -4, "Error : Request for HTTP file server, response failed."},
        {200, R"({"success":false,"address":[]})", -4, "get subnode \"address\" failed."},
        {200, R"({"success":false,"address":{"list":{}}})", -4, "Error : Request for HTTP file server, get list failed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.constData());
        web_.route("/ajax/live/getDocServer", [=](const qortest::TestHttpServer::Request &) {
            qortest::TestHttpServer::Response r;
            r.status = c.status;
            r.body = c.body;
            return r;
        });
        EXPECT_EQ((window_.get()->*&DocServerCall::requestDocServer)(), c.result);
        EXPECT_TRUE((window_.get()->*&DocServerCall::m_fileServers).empty());
        EXPECT_TRUE(newLog().contains(c.log)) << newLog().toStdString();
    }
}

TEST_F(CMainWndUpdateTest, FileServerItemsTakeTheirPortOr80AndIncompleteItemsAreSkipped)
{
    const struct
    {
        const char *item;
        int port; // 0: the item is skipped
    } cases[] = {
        {R"({"port":"9500","ip":"10.0.0.1","domain":"a.test"})", 9500},
        {R"({"port":"0","ip":"10.0.0.1","domain":"a.test"})", 80},
        {R"({"port":"","ip":"10.0.0.1","domain":"a.test"})", 80},
        {R"({"port":"70000","ip":"10.0.0.1","domain":"a.test"})", 80},
        {R"({"port":"-5","ip":"10.0.0.1","domain":"a.test"})", 80},
        {R"({"ip":"10.0.0.1","domain":"a.test"})", 0},
        {R"({"port":"9500","domain":"a.test"})", 0},
        {R"({"port":"9500","ip":"10.0.0.1"})", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        web_.route("/ajax/live/getDocServer",
                   qortest::LegacyWebServer::json(QByteArray(R"({"success":true,"address":{"list":[)") + c.item + "]}}"));
        ASSERT_EQ((window_.get()->*&DocServerCall::requestDocServer)(), 0) << newLog().toStdString();
        const auto &servers = window_.get()->*&DocServerCall::m_fileServers;
        if (!c.port) {
            EXPECT_TRUE(servers.empty());
            continue;
        }
        ASSERT_EQ(servers.size(), 1u);
        EXPECT_EQ(servers[0].port, c.port);
        EXPECT_EQ(servers[0].address, CString(L"10.0.0.1"));
        EXPECT_EQ(servers[0].hostText, CString(L"a.test"));
    }
}

TEST_F(CMainWndUpdateTest, ARetriedRequestReadsEachAttemptAfresh)
{
    // The first reply of each breaks off mid-body; the attempt after it must be read on its own.
    CString host = L"caller";
    std::uint16_t port = 1;
    const struct
    {
        const char *path;
        QByteArray body;
        std::function<bool()> answered;
    } cases[] = {
        {"/ajax/live/getLiveServer", R"({"port":"9400","idcList":"10.4.4.4"})",
         [&] { return queryLiveServer(host, port) == 0 && host == CString(L"10.4.4.4") && port == 9400; }},
        {"/ajax/live/getGift", R"({"success":true,"list":[]})",
         [] { return fetchJson(CString(L"http://127.0.0.1/ajax/live/getGift"), CString(), L"Gift") != nullptr; }},
        {"/ajax/live/getDocServer", R"({"success":true,"address":{"list":[{"port":"9500","ip":"127.0.0.1"}]}})",
         [&] { return (window_.get()->*&DocServerCall::requestDocServer)() == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        int calls = 0;
        web_.route(c.path, [&](const qortest::TestHttpServer::Request &) {
            return ++calls == 1 ? qortest::TestHttpServer::Response::cut(c.body, 12)
                                : qortest::TestHttpServer::Response::ok(c.body, "application/json");
        });
        EXPECT_TRUE(c.answered()) << newLog().toStdString();
        EXPECT_EQ(calls, 2);
    }
}

TEST_F(CMainWndUpdateTest, AVersionOfferStartsTheUpdaterWithTheStartUpLineAndABadAddressDoesNot)
{
    // The stand-in updater beside this program, recording its arguments.
    if (!qortest::runInProgramFolder(updaterFolder()))
        return;
    QTemporaryDir records;
    const QString argsFile = records.filePath("args");
    qputenv("QOR_TOVRIN_STUB_ARGS", argsFile.toUtf8());
    const CString startUp = L"Rodaduri://" + CString(QString(600, 'x').toStdWString().c_str());
    CGlobalContext::instance()->setCommandLine(startUp);

    LanguageFile none({});
    window_->openLoginWindow();
    for (const char *bad : {"file:///tmp/setup.exe", "http://a/setup.exe;evil;x", "ftp://a/b", ""}) {
        SCOPED_TRACE(bad);
        auto *text = new char[64]();
        std::strcpy(text, bad);
        send(WM_USER_VERSION_RESULT, 1, LPARAM(text));
    }
    duitest::settle();
    EXPECT_TRUE(::IsWindow(window_->GetHWND())) << "the client stays";
    EXPECT_EQ(newLog().count("Infor : login window: Star Update Process Failed!"), 4);
    ASSERT_TRUE(window_->loginWindow()) << "the client stays at the login window";

    const char good[] = "https://127.0.0.1/setup.exe";
    auto *text = new char[sizeof good];
    std::memcpy(text, good, sizeof good);
    send(WM_USER_VERSION_RESULT, 1, LPARAM(text));
    EXPECT_TRUE(waitFor([&] { return !::IsWindow(window_->GetHWND()); }, 3000)) << "the client closes";
    EXPECT_TRUE(waitFor([&] { return QFile::exists(argsFile) && !readAll(argsFile).isEmpty(); }, 10000));
    const QJsonArray line = QJsonDocument::fromJson(readAll(argsFile).split('\n').first()).array();
    qunsetenv("QOR_TOVRIN_STUB_ARGS");
    ASSERT_EQ(line.size(), 2) << "one argument";
    EXPECT_EQ(line[0].toString(), "update");
    const QString expected = QStringLiteral(" https://127.0.0.1/setup.exe;Tessaly直播;%1;%2")
                                 .arg(QCoreApplication::applicationFilePath(), startUp.toQString());
    EXPECT_EQ(line[1].toString(), expected);
}

TEST(UpdaterCommandLineTest, AnAddressNeedsAHostAfterItsSchemeHoweverShort)
{
    const struct { const char *address; bool taken; } cases[] = {
        {"http://", false}, {"https://", false}, {"HTTPS://", false}, {"http://a", true}, {"https://a", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const CString line = updaterCommandLine(c.address);
        EXPECT_EQ(!line.IsEmpty(), c.taken);
        if (c.taken)
            EXPECT_TRUE(line.toQString().startsWith(QStringLiteral(" %1;Tessaly直播;").arg(c.address)));
    }
}

TEST_F(CMainWndUpdateTest, AFailedUpdaterStartWithoutALoginWindowIsLoggedAndTheClientClosesAnyway)
{
    ASSERT_FALSE(window_->loginWindow());
    const char bad[] = "ftp://a/setup.exe"; // refused before any process is started
    auto *text = new char[sizeof bad];
    std::memcpy(text, bad, sizeof bad);
    send(WM_USER_VERSION_RESULT, 1, LPARAM(text));
    EXPECT_TRUE(waitFor([&] { return !::IsWindow(window_->GetHWND()); }, 3000)) << "the client closes";
    const QString log = newLog();
    EXPECT_TRUE(log.contains("Error : Star Update Process Failed! But no login window to show error message! App Close."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Error : Update APP, but cannot find login window to close it")) << log.toStdString();
}

TEST_F(CMainWndRoomTest, TheGatewaysVersionOfferHandsOverToTheUpdater)
{
    if (!qortest::runInProgramFolder(updaterFolder()))
        return;
    QTemporaryDir records;
    const QString argsFile = records.filePath("args");
    qputenv("QOR_TOVRIN_STUB_ARGS", argsFile.toUtf8());
    ASSERT_TRUE(server_.control({{"action", "version"}, {"udp", "update"}, {"tcp", "update"},
                                 {"url", "http://127.0.0.1/setup.exe"}})
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(start(1005, 1));
    const bool closed = waitFor([&] { return !::IsWindow(window_->GetHWND()); });
    const bool recorded = waitFor([&] { return !readAll(argsFile).isEmpty(); }, 10000);
    qunsetenv("QOR_TOVRIN_STUB_ARGS");
    EXPECT_TRUE(closed) << "the client closes for the update";
    ASSERT_TRUE(recorded);
    const QJsonArray line = QJsonDocument::fromJson(readAll(argsFile).split('\n').first()).array();
    ASSERT_EQ(line.size(), 2);
    EXPECT_TRUE(line[1].toString().startsWith(" http://127.0.0.1/setup.exe;Tessaly直播;"));
    EXPECT_TRUE(line[1].toString().endsWith(";" + CGlobalContext::instance()->commandLine().toQString()))
        << "the start-up line unchanged";
}
