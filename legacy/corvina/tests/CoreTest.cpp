// The launcher's spine: reply preparation, language texts, settings, the local store and the
// course requests against the legacy web peer.
#include "CCorvinaApp.h"
#include "CLocalStore.h"
#include "ClassEntryCommand.h"
#include "CourseRequests.h"
#include "LauncherUtils.h"
#include "TimeText.h"
#include "WebRequest.h"

#include "CorvinaTestSupport.h"
#include "LoopbackPort.h"

#include "common/JsonHelper.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <iterator>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sqlite3.h>

using namespace corvina;
using corvinatest::CorvinaTest;
using qortest::LegacyWebServer;

namespace {

// Expected texts outside ASCII go through QString, so the wide string gets the right code points
// whatever narrow character set the compiler assumes.
std::wstring w(const char *utf8)
{
    return QString::fromUtf8(utf8).toStdWString();
}

} // namespace

// The third case holds both braces in the wrong order. The cut must see that the closing brace
// lies before the opening one and give an empty text, not work out a negative length.
TEST(LauncherUtils, ExtractJsonTextCutsTheObjectAndLeavesEscapesToTheReader)
{
    EXPECT_EQ(extractJsonText("xx{\"a\":1}yy"), "{\"a\":1}");
    EXPECT_EQ(extractJsonText("no braces"), "");
    EXPECT_EQ(extractJsonText("} before {"), "");
    // A quote, a surrogate pair and an escaped backslash before "u" come out of the JSON reader
    // as the service meant them.
    const std::string body = "<p>{\"t\":\"\\u4e2d \\u0022x\\u0022 \\ud83d\\ude00 \\\\u0041\"}</p>";
    const auto json = tessaly::JsonHelper::parse(extractJsonText(body));
    ASSERT_TRUE(json);
    std::wstring text;
    ASSERT_TRUE(readText(*json, "t", text));
    EXPECT_EQ(QString::fromStdWString(text), QString::fromUtf8("中 \"x\" 😀 \\u0041"));
}

TEST(LauncherUtils, DigestFileNameAndFormatChecks)
{
    EXPECT_EQ(md5HexUpper("abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    // No text has no digest, never the digest of nothing.
    EXPECT_EQ(md5HexUpper(""), "");
    // Compares the length alone, 18 characters, so the layout is pinned but not the digits.
    EXPECT_EQ(dumpFileName(0).size(), std::wstring(L"01-01 00-00-00.dmp").size());
    // The arguments are the format, the conversion letters it may use and the most conversions it
    // may hold. This one has exactly five, so it sits on the limit.
    EXPECT_TRUE(formatTakesOnly(L"%d年%02d月%d日 %d:%02d", L"d", 5));
    // "%%" prints a percent sign and takes no argument, so it does not count: one conversion is
    // found and one is allowed.
    EXPECT_TRUE(formatTakesOnly(L"¥%.2f 100%%", L"f", 1));
    EXPECT_FALSE(formatTakesOnly(L"%s", L"d", 5));
    // A printf "%n" writes through a pointer argument, so it must be refused even though the "%d"
    // before it is fine.
    EXPECT_FALSE(formatTakesOnly(L"%d%n", L"d", 5));
    EXPECT_FALSE(formatTakesOnly(L"%d %d", L"d", 1));
    // The star takes its width from an argument of its own, so the call would read one more value
    // than the letters show.
    EXPECT_FALSE(formatTakesOnly(L"%*d", L"d", 5));
    EXPECT_FALSE(formatTakesOnly(L"trailing %", L"d", 5));
}

TEST(TimeText, CompactTimesMoveOnInUtc8AndATextWithoutATimeGivesNone)
{
    struct Case
    {
        const char *text;
        std::uint16_t minutes;
        const char *later;
        const char *shown;
    };
    // Twelve digits carry no seconds: 19:30 plus 300 minutes is 00:30 on the next day. In UTC+8,
    // 07:59:59 on 1 January 1970 is one second before the epoch, a time value of -1. That is also
    // what the C time functions return on failure, so it must still pass as a real time.
    for (const Case &c : {Case{"20240506235500", 10, "20240507000500", "2024-05-06 23:55:00"},
                          Case{"202405061930", 300, "20240507003000", "2024-05-06 19:30:00"},
                          Case{"19700101075959", 0, "19700101075959", "1970-01-01 07:59:59"},
                          Case{"", 90, "", ""}, Case{"abcd05061930", 90, "", ""}}) {
        // The length is passed beside the text, so neither function is told to rely on a
        // terminating zero. Text that is empty or does not start with digits gives an empty
        // result, even when 90 minutes are to be added.
        EXPECT_EQ(formatCompactTime(c.text, std::strlen(c.text), c.minutes), c.later) << c.text;
        EXPECT_EQ(formatTimeText(c.text, std::strlen(c.text)), c.shown) << c.text;
    }
}

TEST(ClassEntryCommand, TheKeyListCarriesTheSessionCookieValueAndItsLogFormDoesNot)
{
    struct Case
    {
        const wchar_t *cookie;
        const wchar_t *tquss;
    };
    for (const Case &c : {Case{L"JSESSIONID=j1;MTQUSS=tq-1;lang=zh;", L"tq-1"}, Case{L"JSESSIONID=j1;MTQUSS=tq-2", L"tq-2"},
                          Case{L"JSESSIONID=j1;lang=zh;", L""}, Case{L"", L""},
                          // The entry named so, not one whose name or value merely holds the text.
                          Case{L"AMTQUSS=other;MTQUSS=tq-3;", L"tq-3"}, Case{L"a=xMTQUSS=v;MTQUSS=tq-4", L"tq-4"},
                          Case{L"OLD_MTQUSS=old;", L""}, Case{L"a=1; MTQUSS=tq-5", L"tq-5"}}) {
        // The cookie is cut into entries at the semicolons and the whole name is compared, after
        // any space that follows a semicolon. A plain search for "MTQUSS=" would find "other" in
        // the AMTQUSS entry and "v" inside the value of "a".
        const std::wstring tquss = tqussFromCookie(c.cookie);
        EXPECT_EQ(tquss, c.tquss) << QString::fromWCharArray(c.cookie).toStdString();
        LiveCourseRecord record;
        record.roomType = 3;
        const std::wstring list = legacyKeyList(record, tquss);
        const std::wstring tail = std::wstring(L"&roomtype=3&tquss=") + c.tquss;
        // Both sizes are unsigned. If the list were shorter than the tail, the subtraction below
        // would wrap to a huge offset and substr would throw, so the test stops here first.
        ASSERT_GE(list.size(), tail.size());
        EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
        const std::wstring logged = legacyKeyList(record, tquss, true);
        // The expected ending is 18 characters long, 11 for "&roomtype=3" and 7 for "&tquss=". The
        // log form therefore keeps the key and ends right after its equals sign.
        EXPECT_EQ(logged.substr(logged.size() - 18), L"&roomtype=3&tquss=");
    }
}

// The first file covers the line rules: spaces around key and value are dropped, a key that is no
// number is stored under 0, and a line without an equals sign is skipped.
TEST_F(CorvinaTest, LanguageTablesAndSettings)
{
    files_.write("Language/KV_SimpleChinese", "  12  =  十二  \nnot a number = zero\nno equals sign\n30=Corvina\n");
    files_.write("Language/KV_English", "30=Corvina (English)\n");
    files_.write("Corvina.ini", "[host]\r\nport=\r\nhost=h.example\r\n[language]\r\ntype=2\r\n");
    CLauncherConfig *config = reloadConfig();
    // A port key that is present but empty gives 80, not 0.
    EXPECT_EQ(config->webPort, 80);
    EXPECT_EQ(config->webHost, L"h.example");
    // Type 2 selects the English table, so the text for 30 differs from the one in the Chinese
    // file.
    EXPECT_EQ(config->text(30), L"Corvina (English)");

    files_.write("Corvina.ini", "[language]\r\ntype=7\r\n");
    // Type 7 names no table, and the simplified Chinese one is used instead. The [host] section is
    // gone from the file too, which must not keep the texts from loading.
    config = reloadConfig();
    EXPECT_EQ(config->text(12), w("十二"));
    EXPECT_EQ(config->text(0), L"zero");
    EXPECT_EQ(config->text(30), L"Corvina");

    // An empty address or a zero port is answered with true, so the result does not tell a caller
    // that anything was written.
    EXPECT_TRUE(config->savePushServer(L"", 9));
    EXPECT_TRUE(config->savePushServer(L"10.0.0.1", 0));
    EXPECT_TRUE(config->saveLiveServer(L"127.0.0.9", 7001));
    EXPECT_TRUE(config->savePushServer(L"127.0.0.8", 7002));
    // Reading the settings again shows that the values reached the file and that saving one server
    // leaves the other's entry alone.
    config = reloadConfig();
    EXPECT_EQ(config->liveServerAddress, L"127.0.0.9");
    EXPECT_EQ(config->liveServerPort, 7001);
    EXPECT_EQ(config->pushServerAddress, L"127.0.0.8");
    EXPECT_EQ(config->pushServerPort, 7002);

    files_.remove("Corvina.ini");
    // With no file to load there is still a configuration object to use. Saving then fails, and
    // the refused address must not show up in the object either.
    config = reloadConfig();
    EXPECT_FALSE(config->saveLiveServer(L"127.0.0.7", 1));
    EXPECT_NE(config->liveServerAddress, L"127.0.0.7");
    EXPECT_TRUE(logText().contains("Error : Load INI file failed. the file did not existed."));
}

// The byte order mark stands in a literal of its own because a hex escape takes every hex digit
// that follows: written together, "\xBF30" would be read as one oversized character.
TEST_F(CorvinaTest, LanguageFileSkipsItsByteOrderMarkAndCutsEveryLineIntoPiecesOf255)
{
    // A line of 1322 characters: its fifth piece of 255 begins with "7=", the first four hold no
    // "=" and are ignored.
    files_.write("Language/KV_SimpleChinese", "\xEF\xBB\xBF" "30=Corvina\n" + QByteArray(1020, 'a') + "7="
                                                  + QByteArray(300, 'b') + "\n12=twelve\n");
    CLauncherConfig *config = reloadConfig();
    // If the mark were kept, it would become part of the first key and 30 would not be found.
    EXPECT_EQ(config->text(30), L"Corvina");
    // The fifth piece spends 2 of its 255 characters on "7=", which leaves 253. The other 47 of
    // the 300 form a sixth piece without "=", so they are ignored and not added to the value.
    EXPECT_EQ(config->text(7), std::wstring(253, L'b'));
    // The next real line starts a piece of its own, so one overlong line does not shift the
    // cutting of those after it.
    EXPECT_EQ(config->text(12), L"twelve");
}

TEST_F(CorvinaTest, AGatewayRefusingTheConnectionIsLoggedWithTheSocketErrorCode)
{
    const std::uint16_t port = qortest::closedPort();
    ASSERT_NE(port, 0);
    std::vector<std::uint8_t> buffer = CCorvinaApp::versionRequest(L"4.0.3.8");
    ASSERT_EQ(buffer.size(), 49u);
    // The same buffer carries the request out and the reply in, so it is grown to the reply's room
    // after the 49 request bytes have been checked.
    buffer.resize(1400);
    // Goes in as the room in the buffer and, when the exchange succeeds, comes back as the size of
    // the reply.
    int length = 1400;
    EXPECT_FALSE(CCorvinaApp::exchangeWithGateway(buffer, length, htonl(INADDR_LOOPBACK), port,
                                                  CCorvinaApp::Transport::Tcp));
    // The code is Winsock's number for a refused connection, not the errno of the system the test
    // runs on. The address is logged as the raw integer in network byte order, so the expected
    // text must be built from the htonl value too.
    EXPECT_TRUE(logText().contains(QStringLiteral("Error : request data connect failed, ip=%1, port=%2, code=10061")
                                       .arg(htonl(INADDR_LOOPBACK))
                                       .arg(port)))
        << logText().toStdString();
}

TEST_F(CorvinaTest, AGatewayThatNeverTakesTheConnectionIsGivenUpAsTheReplyWouldBe)
{
    // A listener whose one-place queue is held by a connection never accepted: the kernel drops
    // every further handshake, so a connect to it never completes by itself.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // The bind asked for port 0, so the kernel picked a free one. This call reads it back, and
    // both the holder and the request need it.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
    // Its connect succeeds although nobody accepts, because the kernel finishes the handshake and
    // queues the connection. It must stay open until the exchange is over, as it is what fills the
    // queue.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(holder, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const std::uint16_t port = ntohs(address.sin_port);

    std::vector<std::uint8_t> buffer = CCorvinaApp::versionRequest(L"4.0.3.8");
    buffer.resize(1400);
    int length = 1400;
    // The connect has to be bounded by a wait of its own. A plain blocking one would sit through
    // all the kernel's handshake retries, which takes minutes with usual Linux settings.
    EXPECT_FALSE(CCorvinaApp::exchangeWithGateway(buffer, length, htonl(INADDR_LOOPBACK), port,
                                                  CCorvinaApp::Transport::Tcp));
    // The time-out has its own Winsock number, one below that of the refusal, so the log tells a
    // silent gateway from a closed port.
    EXPECT_TRUE(logText().contains(QStringLiteral("Error : request data connect failed, ip=%1, port=%2, code=10060")
                                       .arg(htonl(INADDR_LOOPBACK))
                                       .arg(port)))
        << logText().toStdString();
    ::close(holder);
    ::close(listener);
}

// Both members must be there as non-empty strings. A port sent as the number 7001 is refused just
// like a missing one, and an array in place of the object gives the same code, -4.
TEST_F(CorvinaTest, TheGatewayAddressReplyIsStoredOnlyWhenItNamesAServer)
{
    struct Case
    {
        const char *body;
        int result;
        const wchar_t *stored;
        std::uint16_t storedPort;
    };
    // The settings hold 127.0.0.1 and port 1.
    for (const Case &c : {Case{R"({"idcList":"","port":"7001"})", -4, L"127.0.0.1", 1},
                          Case{R"({"idcList":"10.1.1.1","port":7001})", -4, L"127.0.0.1", 1},
                          Case{R"({"idcList":"10.1.1.1"})", -4, L"127.0.0.1", 1},
                          Case{R"({"port":"7001"})", -4, L"127.0.0.1", 1},
                          Case{R"(["10.1.1.1","7001"])", -4, L"127.0.0.1", 1},
                          Case{R"({"idcList":"10.1.1.1","port":"7001"})", 0, L"10.1.1.1", 7001}}) {
        SCOPED_TRACE(c.body);
        files_.write("Corvina.ini", corvinatest::iniFor(web_));
        reloadConfig();
        // The route begins with two slashes because it has to match the request target exactly as
        // the launcher sends it.
        web_.route("//ajax/live/getLiveServer", LegacyWebServer::json(c.body));
        CCorvinaApp app;
        std::wstring address;
        std::uint16_t port = 0;
        EXPECT_EQ(app.getLiveServer(address, port), c.result);
        // Checks the file, not the values in memory: a refused reply must leave the stored server
        // as it was, not blank it.
        CLauncherConfig *config = reloadConfig();
        EXPECT_EQ(config->liveServerAddress, c.stored);
        EXPECT_EQ(config->liveServerPort, c.storedPort);
    }
    EXPECT_TRUE(logText().contains("Error : Request for version server ip, but the reply names no server."))
        << logText().toStdString();
}

namespace {

// A gateway on a loopback UDP port that answers the first request it gets with the given
// datagrams, in order.
class DatagramGateway
{
public:
    // If a socket step fails, the constructor returns with the port still 0 and no thread running,
    // so a test must check port() before using the gateway. The port is set before the thread
    // starts.
    explicit DatagramGateway(std::vector<QByteArray> replies) : replies_(std::move(replies))
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // The thread works on this object through the captured pointer, so the gateway must stay
        // where it is until the destructor has joined it.
        thread_ = std::thread([this] {
            char request[1500];
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            requestSize_ = ::recvfrom(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (requestSize_ <= 0)
                return;
            // The replies go out back to back to the address the request came from. An empty array
            // still sends a datagram, since UDP allows one with no payload.
            for (const QByteArray &reply : replies_)
                ::sendto(fd_, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr *>(&from), fromSize);
        });
    }
    // The order matters: shutdown wakes the thread, join waits for it, and only then is the
    // descriptor closed. Closed earlier, its number could be given to another socket while the
    // thread still used it.
    ~DatagramGateway()
    {
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR); // ends a recvfrom that never got its request
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    ssize_t requestSize() const { return requestSize_; }

private:
    std::vector<QByteArray> replies_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    ssize_t requestSize_ = 0;
};

// Builds a 42-byte header that is zero but for three bytes, with the URL right behind it. 800 is
// 0x0320, so the low byte 0x20 goes first and 0x03 second. The URL's length is put in the single
// byte at offset 40, so the URL must stay below 256 bytes.
QByteArray versionReply(const QByteArray &url)
{
    QByteArray reply(42, '\0');
    reply[0] = char(800 & 0xFF);
    reply[1] = char(800 >> 8);
    reply[40] = char(url.size());
    return reply + url;
}

} // namespace

TEST_F(CorvinaTest, AGatewayDatagramReplyIsGatheredUntilItsHeaderHasCome)
{
    // The URL has 26 characters, so the whole reply is 68 bytes.
    const QByteArray whole = versionReply("http://127.0.0.1/setup.exe");
    struct Case
    {
        const char *name;
        std::vector<QByteArray> datagrams;
        bool answered;
        int length;
        const char *logged;
    };
    // The split reply comes as 20 and 48 bytes. The first piece ends inside the header, so it must
    // be kept and joined with the second to reach 68. After the 10 lone bytes nothing follows: the
    // wait runs out, the call fails, and the log gives the 10 bytes that did come.
    const Case cases[] = {
        // An empty datagram is no reply of its own: the one after it is read.
        {"empty first", {QByteArray(), whole}, true, int(whole.size()), nullptr},
        {"split header", {whole.left(20), whole.mid(20)}, true, int(whole.size()), nullptr},
        {"short alone", {whole.left(10)}, false, 0, "Error: request data too short. gateway, ip = %1, port = %2, received = 10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DatagramGateway gateway(c.datagrams);
        ASSERT_NE(gateway.port(), 0);
        std::vector<std::uint8_t> buffer = CCorvinaApp::versionRequest(L"4.0.3.8");
        buffer.resize(1400);
        int length = 1400;
        EXPECT_EQ(CCorvinaApp::exchangeWithGateway(buffer, length, htonl(INADDR_LOOPBACK), gateway.port(),
                                                   CCorvinaApp::Transport::Udp),
                  c.answered);
        // The buffer holds 1400 bytes by now, but only the 49 of the request may be sent, so the
        // size sent cannot be taken from the buffer.
        EXPECT_EQ(gateway.requestSize(), 49);
        if (c.answered) {
            EXPECT_EQ(length, c.length);
            std::wstring url;
            EXPECT_TRUE(CCorvinaApp::readVersionReply(buffer.data(), length, url));
            EXPECT_EQ(url, L"http://127.0.0.1/setup.exe");
        }
        // A null text means the case expects no particular log line.
        if (c.logged)
            EXPECT_TRUE(logText().contains(QString::fromUtf8(c.logged).arg(htonl(INADDR_LOOPBACK)).arg(gateway.port())))
                << logText().toStdString();
    }
}

TEST_F(CorvinaTest, AnUpdateReplyEndingAtItsHeaderIsLoggedAndMeansNoUpdate)
{
    // The URL's length starts at offset 40, so a reply cut to 40 bytes ends just before it. The
    // reader must compare the size first, or it would take the length from beyond the reply.
    const QByteArray reply = versionReply("").left(40);
    std::wstring url;
    EXPECT_FALSE(CCorvinaApp::readVersionReply(reinterpret_cast<const std::uint8_t *>(reply.constData()), 40, url));
    EXPECT_TRUE(url.empty());
    EXPECT_TRUE(logText().contains("Error : check version, the reply of 40 bytes has no URL length"))
        << logText().toStdString();
}

TEST_F(CorvinaTest, LocalStoreRemembersSealedDigestsAndAgreementDates)
{
    const QString path = data_.path() + "/store.db";
    {
        CLocalStore store(path.toStdWString());
        ASSERT_TRUE(store.isOpen());
        std::vector<UserRecord> users;
        // An empty table counts as no list, so the result is false and not true with zero records.
        EXPECT_FALSE(store.listUsers(users));
        // The apostrophe would end an SQL literal, so the name must be bound or escaped. Saving
        // the same name again replaces the row, which is why three saves leave two users and the
        // second digest.
        EXPECT_TRUE(store.saveUser({L"o'brien", 1, L"90DAD17FCFF9DC007EECF3757E79146E"}));
        EXPECT_TRUE(store.saveUser({L"o'brien", 1, L"0C9A8074F8640985DA6ABE73BA57ACCD"}));
        EXPECT_TRUE(store.saveUser({L"second user", 0, L""}));
        ASSERT_TRUE(store.listUsers(users));
        ASSERT_EQ(users.size(), 2u);
        UserRecord found;
        ASSERT_TRUE(store.findUser(L"o'brien", found));
        EXPECT_EQ(found.passwordDigest, L"0C9A8074F8640985DA6ABE73BA57ACCD");
        EXPECT_EQ(found.rememberPassword, 1);

        std::wstring date;
        EXPECT_FALSE(store.agreementDate(77, date));
        store.saveAgreementDate(77, L"2024- 3- 1");
        // A second date for the same account replaces the first, so the later one is read back.
        store.saveAgreementDate(77, L"2024- 3- 2");
        ASSERT_TRUE(store.agreementDate(77, date));
        EXPECT_EQ(date, L"2024- 3- 2");
    }
    // On disk the digest is sealed; a plain digest of an earlier version and one sealed for
    // another user are read as the rules say.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "select password from users where username = 'o''brien'", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The text is copied into a string at once, because SQLite's pointer is no longer valid after
    // the statement is finalized.
    const std::string stored = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    EXPECT_EQ(stored.find("0CC175B9"), std::string::npos);
    sqlite3_exec(db, "insert into users values('plain', 1, '90DAD17FCFF9DC007EECF3757E79146E')", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "insert into users values('stranger', 1, 'UURQMQAAAAA=')", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    CLocalStore store(path.toStdWString());
    UserRecord plain, stranger;
    ASSERT_TRUE(store.findUser(L"plain", plain));
    EXPECT_EQ(plain.passwordDigest, L"90DAD17FCFF9DC007EECF3757E79146E");
    ASSERT_TRUE(store.findUser(L"stranger", stranger));
    // A stored text that is neither a plain digest nor one this user can unseal does not hide the
    // login. The record is found, but as not remembered and with no digest, although its row says
    // 1.
    EXPECT_EQ(stranger.rememberPassword, 0);
    EXPECT_TRUE(stranger.passwordDigest.empty());
}

TEST_F(CorvinaTest, LocalStoreOnAFreshMachineMakesItsFolderAndBothTables)
{
    const QString folder = QString::fromStdWString(dataFolder()) + "CorvinaDB";
    QDir(folder).removeRecursively();
    // The instance is dropped after the folder has gone, so the next call to instance() has to
    // open the store from nothing.
    CLocalStore::destroyInstance();
    ASSERT_TRUE(CLocalStore::instance()->isOpen());
    CLocalStore::instance()->saveAgreementDate(9, L"2024- 5- 6");
    sqlite3 *db = nullptr;
    // Opened read-only, SQLite does not create a missing file, so this succeeds only if the store
    // has made the folder and the database itself.
    ASSERT_EQ(sqlite3_open_v2((folder + "/corvina_01.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' order by name", -1, &statement, nullptr);
    QStringList tables;
    while (sqlite3_step(statement) == SQLITE_ROW)
        tables << reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_EQ(tables, QStringList({"certificate", "users"}));
    std::wstring date;
    EXPECT_TRUE(CLocalStore::instance()->agreementDate(9, date));
    EXPECT_EQ(date, L"2024- 5- 6");
}

TEST_F(CorvinaTest, LocalStoreTakesOnlyExactly32HexDigitsAsAPlainDigest)
{
    struct Case
    {
        const char *stored;
        int remember;
        std::wstring digest;
    };
    // Upper and lower case digits both pass and are returned as stored. The others miss by one
    // character: a trailing line feed, 31 digits and 33. The line feed matters because a pattern
    // ending in "$" can match just before it.
    const Case cases[] = {
        {"90DAD17FCFF9DC007EECF3757E79146E", 1, L"90DAD17FCFF9DC007EECF3757E79146E"},
        {"900150983cd24fb0d6963f7d28e17f72", 1, L"900150983cd24fb0d6963f7d28e17f72"},
        {"90DAD17FCFF9DC007EECF3757E79146E\n", 0, L""},
        {"900150983CD24FB0D6963F7D28E17F7", 0, L""},
        {"90DAD17FCFF9DC007EECF3757E79146EA", 0, L""},
    };
    const QString path = data_.path() + "/plain.db";
    { CLocalStore created(path.toStdWString()); }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (size_t i = 0; i < std::size(cases); ++i) {
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "insert into users values(?, 1, ?)", -1, &insert, nullptr);
        // The user name is the case's index, by which the row is looked up again below. The string
        // is a temporary that dies with this statement, so SQLite must take its own copy. The
        // literal bound next outlives the insert and needs none.
        sqlite3_bind_text(insert, 1, std::to_string(i).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, cases[i].stored, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    sqlite3_close(db);
    CLocalStore store(path.toStdWString());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored);
        UserRecord found;
        ASSERT_TRUE(store.findUser(std::to_wstring(i), found));
        EXPECT_EQ(found.rememberPassword, cases[i].remember);
        EXPECT_EQ(found.passwordDigest, cases[i].digest);
    }
}

TEST_F(CorvinaTest, LocalStoreCreatesTheMissingTable)
{
    const QString path = data_.path() + "/half.db";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Only one of the two tables exists here, so the store must check each by itself and not take
    // the users table as proof that both are there.
    sqlite3_exec(db, "create table users(username TEXT PRIMARY KEY NOT NULL, rememberpsw INTEGER, password TEXT)", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    CLocalStore store(path.toStdWString());
    store.saveAgreementDate(5, L"2024- 1- 1");
    std::wstring date;
    EXPECT_TRUE(store.agreementDate(5, date));
}

TEST_F(CorvinaTest, LocalStoreTakesAUsersTableOfAnotherShapeAsNoLogins)
{
    const QString path = data_.path() + "/other.db";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // This users table has no rememberpsw column, so the store's queries do not fit it.
    sqlite3_exec(db, "create table users(username TEXT, password TEXT); insert into users values('old', 'x');"
                     "create table certificate(accountId INTEGER PRIMARY KEY NOT NULL, cert_agreet INTEGER, cert_time TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    CLocalStore store(path.toStdWString());
    std::vector<UserRecord> users;
    EXPECT_FALSE(store.listUsers(users));
    EXPECT_TRUE(users.empty());
    UserRecord found;
    EXPECT_FALSE(store.findUser(L"old", found));
    EXPECT_TRUE(found.accountName.empty());
    // An unfit table is treated as one without logins, not as a failed query, so neither error
    // text may be in the log.
    EXPECT_FALSE(logText().contains("Get users failed"));
    EXPECT_FALSE(logText().contains("Query user"));
}

TEST_F(CorvinaTest, LocalStoreKeepsADigestItCannotSealAsNotRemembered)
{
    // The user's key cannot be made under a folder that is a file.
    QFile blocker(data_.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The settings folder now lies below a plain file, so no directory can be made there and
    // creating the key fails.
    qputenv("XDG_CONFIG_HOME", (data_.path() + "/blocker/config").toUtf8());
    const QString path = data_.path() + "/unsealed.db";
    {
        CLocalStore store(path.toStdWString());
        // False here means the digest was not kept, not that the row is missing: the login is
        // stored with the flag turned to 0.
        EXPECT_FALSE(store.saveUser({L"ann", 1, L"90DAD17FCFF9DC007EECF3757E79146E"}));
        UserRecord found;
        ASSERT_TRUE(store.findUser(L"ann", found));
        EXPECT_EQ(found.rememberPassword, 0);
        EXPECT_TRUE(found.passwordDigest.empty());
        // With no digest there is nothing to seal, so the missing key does not matter and the save
        // succeeds.
        EXPECT_TRUE(store.saveUser({L"bob", 0, L""}));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "select password from users where username = 'ann'", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The column must be empty. Falling back to the plain digest would leave on disk exactly what
    // sealing is there to hide.
    EXPECT_EQ(sqlite3_column_bytes(statement, 0), 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(CorvinaTest, CourseListReadsStatesPricesAndRangesAndEncodesTheName)
{
    // The blank and the ampersand test the encoding: they must arrive as "+" and "%26", or the
    // name would end early and "x" would become a parameter of its own.
    reloadConfig()->accountName = L"li lei&x";
    web_.route("/ajax/live/client/myList", LegacyWebServer::json(R"({"success":true,"result":{"list":[
        {"id":1,"title":"free","signupStatus":0,"coursePrice":0},
        {"id":2,"title":"paid","signupStatus":0,"coursePrice":12.5},
        {"id":3,"title":"mine","signupStatus":1,"coursePrice":12.5,"quality":"1"},
        {"id":4,"title":"odd","signupStatus":2},
        {"id":5,"title":"int price","signupStatus":0,"coursePrice":5,"quality":1},
        {"id":6,"roomType":260,"dur":70000,"signupStatus":1},
        7,
        {"id":8,"title":"beyond 64-bit signed","signupStatus":18446744073709551615}]}})"));
    LiveCourseList records;
    ASSERT_TRUE(fetchCourseList(myCoursesUrl(), records));
    // Three of the eight entries are dropped: id 4 for a sign-up status that is neither 0 nor 1,
    // the bare 7 for being no object, and id 8 for a status too large for the field. The rest keep
    // their order, so index 3 is id 5.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].state, kStateSignUp);
    // Status 0 means not signed up, and the price then decides: 0 gives sign-up, 12.5 gives buy.
    // Status 1 gives the "later" state whatever the price.
    EXPECT_EQ(records[1].state, kStateBuy);
    EXPECT_EQ(records[2].state, kStateLater);
    EXPECT_EQ(records[2].quality, 1);
    EXPECT_EQ(records[3].id, 5u);
    EXPECT_EQ(records[3].state, kStateBuy);
    EXPECT_DOUBLE_EQ(records[3].coursePrice, 5.0);
    // Quality is read only from a string. The number 1 is passed over and the value stays 2, while
    // the string "1" above gave 1. The price is less strict: the integer 5 is taken as 5.0.
    EXPECT_EQ(records[3].quality, 2);
    // Out of its field's range is missing, never wrapped.
    EXPECT_EQ(records[4].roomType, 0);
    // Cut to 16 bits, 70000 would turn into 4464, and 260 cut to 8 bits into 4. Both would look
    // like real values, so 0 is kept instead.
    EXPECT_EQ(records[4].dur, 0);
    const auto requests = web_.plain().requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().target, "/ajax/live/client/myList?userName=li+lei%26x&start=0&limit=0");
    // The number in the log is the zero-based place in the list, where the bare 7 stands seventh.
    EXPECT_TRUE(logText().contains("Get Json list item(6) failed"));
}

TEST_F(CorvinaTest, AReplyCutOffMidBodyIsAskedAgainAndOnlyTheWholeReplyIsRead)
{
    const QByteArray whole = R"({"success":true,"result":{"list":[{"id":8,"title":"again","signupStatus":1}]}})";
    int asked = 0;
    web_.route("/ajax/live/client/myList", [&](const qortest::TestHttpServer::Request &) {
        qortest::TestHttpServer::Response r = LegacyWebServer::json(whole);
        if (++asked == 1)
            r.cutAfterBytes = 30; // the head announces it all; the connection closes inside the list
        return r;
    });
    LiveCourseList records;
    ASSERT_TRUE(fetchCourseList(myCoursesUrl(), records));
    // The shortened body must count as a failed transfer and not as bad JSON, so the request goes
    // out once more and stops at the first whole reply.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 8u);
}

TEST_F(CorvinaTest, CourseDetailReadsAccountsAndClassTimes)
{
    web_.route("/ajax/live/client/detail", LegacyWebServer::json(R"({"success":true,"dto":{"id":9,"title":"T",
        "operationState":"signUp","teacherId":100,"userId":101,"sex":"male","roomType":4,
        "accList":{"list":[{"id":100,"screenName":"teacher"},{"id":101,"accountPhotoUrl":"http://p/1.png"}]},
        "children":{"list":[{"classTimeId":11,"subTitle":"one","startTime":"202405061930","operationState":"toBegin"},
                            {"classTimeId":12,"operationState":"overflow"},
                            {"classTimeId":13,"operationState":"strange"},
                            {"classTimeId":14}]}}})"));
    LiveCourseList records;
    ASSERT_TRUE(fetchCourseDetail(courseDetailUrl(9), records));
    // The course itself comes first, then its class times. Of the four, "overflow" and the unknown
    // "strange" are dropped, while the one without any operationState stays.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].state, kStateSignUp);
    EXPECT_EQ(records[0].accList.size(), 2u);
    EXPECT_EQ(records[0].sex, 1);
    EXPECT_EQ(records[1].classTimeId, 11u);
    EXPECT_EQ(records[1].title, L"one");
    // The class time joins its own mark, "toBegin" as soon, with the course's sign-up state. The
    // one without operationState takes neither and has the class-time mark alone.
    EXPECT_EQ(records[1].state, kStateClassTime | kStateSoon | kStateSignUp);
    // The class times have no account list of their own in the reply, so the course's two accounts
    // are handed on to them.
    EXPECT_EQ(records[1].accList.size(), 2u);
    EXPECT_EQ(records[2].classTimeId, 14u);
    EXPECT_EQ(records[2].state, kStateClassTime);

    web_.route("/ajax/live/client/detail", LegacyWebServer::json(R"({"success":true,"dto":{"id":0}})"));
    records.clear();
    // With id 0 and nothing else to read, the reply is refused before a record is added.
    EXPECT_FALSE(fetchCourseDetail(courseDetailUrl(9), records));
    EXPECT_TRUE(records.empty());
    web_.route("/ajax/live/client/detail", LegacyWebServer::json(R"({"success":true,"dto":{"title":"no children"}})"));
    EXPECT_FALSE(fetchCourseDetail(courseDetailUrl(9), records));
    // Here the result is false too, but the course was added before its children were found
    // missing. A caller must go by the result, not by whether the list is empty.
    EXPECT_EQ(records.size(), 1u);
    // An id that is no integer is not read: the course goes on with id 0.
    web_.route("/ajax/live/client/detail",
               LegacyWebServer::json(R"({"success":true,"dto":{"id":"9","agencyLiveCourseId":false,"children":{"list":[]}}})"));
    records.clear();
    // An empty list of children is a success, unlike a missing one.
    EXPECT_TRUE(fetchCourseDetail(courseDetailUrl(9), records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 0u);
}

TEST_F(CorvinaTest, ClassTimeStateAndSignUpCodes)
{
    struct Case
    {
        const char *body;
        bool result;
        int state;
    };
    // A number out of range gives false and sets the state to 0. A state that is missing or a
    // string gives true and leaves the variable alone, so a caller must set it beforehand and
    // cannot take true as proof of a new value.
    for (const Case &c : {Case{R"({"success":true,"state":2})", true, 2}, Case{R"({"success":true,"state":4})", false, 0},
                          Case{R"({"success":true,"state":18446744073709551615})", false, 0},
                          Case{R"({"success":true,"state":-1})", false, 0}, Case{R"({"success":true,"state":"2"})", true, -5},
                          Case{R"({"success":true})", true, -5}, Case{R"({"success":false,"message":"no"})", false, -5}}) {
        web_.route("/qor/getLiveClassTimeState", LegacyWebServer::json(c.body));
        // -5 is not a state the service sends here, so finding it afterwards shows that the
        // variable was not written.
        int state = -5;
        EXPECT_EQ(fetchClassTimeState(3, state), c.result) << c.body;
        EXPECT_EQ(state, c.state) << c.body;
    }

    struct SignUp
    {
        const char *body;
        int code;
    };
    // A refusal is sorted by needPassword first: true gives -7 even with a message, absent gives
    // -6. False gives -9 if there is a message to show and -8 if not. Success without a result is
    // -10, a reply without "success" is -5, and one that is no JSON is -4.
    for (const SignUp &c : {SignUp{R"({"success":false,"needPassword":true,"message":"x"})", -7},
                            SignUp{R"({"success":false})", -6}, SignUp{R"({"success":false,"needPassword":false})", -8},
                            SignUp{R"({"success":false,"needPassword":false,"message":"full"})", -9},
                            SignUp{R"({"success":true})", -10}, SignUp{R"({"nothing":1})", -5}, SignUp{"no json", -4},
                            SignUp{R"({"success":true,"result":{"id":0,"title":"c"}})", 0}}) {
        web_.route("/liveCourse.do", LegacyWebServer::json(c.body));
        std::wstring message;
        LiveCourseList records;
        EXPECT_EQ(signUpForCourse(5, message, records), c.code) << c.body;
    }
    std::wstring message;
    LiveCourseList records;
    // The route still answers with the successful reply of the last case, which would give 0, so
    // -11 comes from the check of the empty password itself.
    EXPECT_EQ(signUpWithPassword(5, message, records, L""), -11);
    web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":false,"needPassword":false,"message":"wrong"})"));
    EXPECT_EQ(signUpWithPassword(5, message, records, L"s3cr&t"), -9);
    EXPECT_EQ(message, L"wrong");
    // Unencoded, the ampersand would end the password at "s3cr" and begin another parameter.
    EXPECT_TRUE(web_.plain().requests().last().target.endsWith("&password=s3cr%26t"));

    // A 500 is not retried; a refused connection is tried three times.
    web_.route("/liveCourse.do", qortest::TestHttpServer::Response{500, {}, "x"});
    const int before = web_.plain().requests().size();
    EXPECT_EQ(signUpForCourse(5, message, records), -2);
    // The server did answer, so the call ends with -2 after exactly one more request.
    EXPECT_EQ(web_.plain().requests().size(), before + 1);
    // The password travels in the request's URL, so a log line that quoted the full URL would show
    // it.
    EXPECT_FALSE(logText().contains("s3cr"));
}
