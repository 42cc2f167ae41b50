#include "utils/windows/dnsrescue/DNSRescue.h"

#include "ClientContext.h"

#include "ChildTestRun.h"
#include "TestDnsServer.h"
#include "TestSupport.h"
#include "win32/net/Winsock.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>

using qortest::TestDnsServer;

namespace {

std::atomic<int> g_systemCalls{0};

// The system resolver as the tests need it, without any network: "localhost" and "known.test"
// resolve (through /etc/hosts and a numeric address), "busy.test" fails for now, every other
// name does not exist.
int fakeSystemResolver(const char *node, const char *service, const addrinfo *hints, addrinfo **result)
{
    ++g_systemCalls;
    if (node && qstrcmp(node, "localhost") == 0)
        return ::getaddrinfo(node, service, hints, result);
    if (node && qstrcmp(node, "known.test") == 0)
        return ::getaddrinfo("127.0.0.9", service, hints, result);
    if (node && qstrcmp(node, "busy.test") == 0)
        return EAI_AGAIN;
    return EAI_NONAME;
}

QStringList addressesOf(const addrinfo *list)
{
    QStringList texts;
    for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            texts.append(win32::ipv4Text(reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr.s_addr));
        else
            texts.append(QStringLiteral("family %1").arg(entry->ai_family));
    }
    return texts;
}

quint32 ip(const char *text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

class DnsRescueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dns.start());
        rescue.InitDNSServerIPList(dns.serverText());
    }

    // Resolves through the fallback's getaddrinfo; the addresses found, or the error code.
    int lookUp(const char *name, QStringList *addresses, const addrinfo *hints = nullptr, const char *service = nullptr)
    {
        addrinfo *result = nullptr;
        const int code = rescue.getaddrinfoHook(name, service, hints, &result);
        *addresses = addressesOf(result);
        if (result)
            ::freeaddrinfo(result);
        return code;
    }

    TestDnsServer dns;
    DNSRescue rescue{fakeSystemResolver};
};

addrinfo streamHints()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    return hints;
}

} // namespace

TEST_F(DnsRescueTest, NameTheSystemKnowsIsNeverSentToTheServers)
{
    QStringList addresses;
    const addrinfo hints = streamHints();
    EXPECT_EQ(lookUp("known.test", &addresses, &hints), 0);
    EXPECT_EQ(addresses, QStringList({"127.0.0.9"}));
    EXPECT_TRUE(dns.queriedNames().isEmpty());
}

TEST_F(DnsRescueTest, NameOnlyThePublicResolversKnowIsAskedOnceThenCached)
{
    dns.addA("public.test", "198.51.100.7");
    const addrinfo hints = streamHints();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        addrinfo *result = nullptr;
        ASSERT_EQ(rescue.getaddrinfoHook("public.test", "8080", &hints, &result), 0);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(addressesOf(result), QStringList({"198.51.100.7"}));
        // The entry is of the kind asked for: a stream socket to the service's port.
        EXPECT_EQ(result->ai_socktype, SOCK_STREAM);
        EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in *>(result->ai_addr)->sin_port), 8080);
        EXPECT_EQ(result->ai_canonname, nullptr);
        ::freeaddrinfo(result);
    }
    EXPECT_EQ(dns.queryCount("public.test"), 1);
}

TEST_F(DnsRescueTest, CnameChainYieldsTheAddressesOfItsEnd)
{
    dns.addCname("www.alias.test", "edge.cdn.test");
    dns.addCname("edge.cdn.test", "node7.cdn.test");
    dns.addA("node7.cdn.test", "203.0.113.5");
    dns.addA("node7.cdn.test", "203.0.113.6");
    quint32 found[3] = {1, 1, 1};
    ASSERT_TRUE(rescue.queryServers("www.alias.test", found, 3));
    EXPECT_EQ(found[0], ip("203.0.113.5"));
    EXPECT_EQ(found[1], ip("203.0.113.6"));
    EXPECT_EQ(found[2], 0u);
}

TEST_F(DnsRescueTest, EntriesTakeTheTwoAddressesInTurn)
{
    dns.addA("pair.test", "192.0.2.1");
    dns.addA("pair.test", "192.0.2.2");
    dns.addA("single.test", "192.0.2.3");
    addrinfo hints{}; // every socket type: one entry each
    QStringList addresses;
    ASSERT_EQ(lookUp("pair.test", &addresses, &hints), 0);
    ASSERT_GE(addresses.size(), 2);
    for (int i = 0; i < addresses.size(); ++i)
        EXPECT_EQ(addresses.at(i), i % 2 == 0 ? "192.0.2.1" : "192.0.2.2");
    ASSERT_EQ(lookUp("single.test", &addresses, &hints), 0);
    ASSERT_FALSE(addresses.isEmpty());
    EXPECT_EQ(addresses.count("192.0.2.3"), addresses.size());
}

TEST_F(DnsRescueTest, WhenTheFallbackFailsTooTheSystemsResultStandsAndNothingIsCached)
{
    QStringList addresses;
    EXPECT_EQ(lookUp("nowhere.test", &addresses), EAI_NONAME);
    EXPECT_TRUE(addresses.isEmpty());
    EXPECT_EQ(lookUp("nowhere.test", &addresses), EAI_NONAME);
    EXPECT_EQ(dns.queryCount("nowhere.test"), 2);
}

TEST_F(DnsRescueTest, TheThreadsSocketErrorTellsHowTheLookupEnded)
{
    dns.addA("public.test", "198.51.100.7");
    struct Case {
        const char *name;
        int code;
        int socketError;
    };
    const Case cases[] = {
        {"public.test", 0, 0},                                 // rescued: the system's failure is cleared
        {"nowhere.test", EAI_NONAME, win32::WSAHOST_NOT_FOUND}, // nobody knows the name
        {"busy.test", EAI_AGAIN, 11002},                       // not a missing name: no fallback
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        win32::WSASetLastError(win32::WSAETIMEDOUT);
        QStringList addresses;
        EXPECT_EQ(lookUp(c.name, &addresses), c.code);
        EXPECT_EQ(win32::WSAGetLastError(), c.socketError);
    }
    EXPECT_EQ(dns.queryCount("busy.test"), 0);
}

TEST_F(DnsRescueTest, CallersThatCannotTakeAnIpv4AnswerOrAskedForNoLookupGetTheSystemsAnswer)
{
    dns.addA("public.test", "198.51.100.7");
    addrinfo v6only{};
    v6only.ai_family = AF_INET6;
    addrinfo numeric{};
    numeric.ai_flags = AI_NUMERICHOST;
    QStringList addresses;
    EXPECT_EQ(lookUp("public.test", &addresses, &v6only), EAI_NONAME);
    EXPECT_EQ(lookUp("public.test", &addresses, &numeric), EAI_NONAME);
    EXPECT_EQ(dns.queryCount("public.test"), 1); // the IPv6 caller's query filled the cache only
}

TEST_F(DnsRescueTest, BrokenAnswersAreNoAddresses)
{
    const QByteArray brokenAfterId[] = {
        QByteArray("\x81"),                                                  // cut in the header
        QByteArray::fromHex("8180000100010000000000"),                       // cut question
        QByteArray::fromHex("81800000000100000000c00c000100010000000000047f000001"), // pointer to itself
        QByteArray::fromHex("81800000000100000000"
                            "0161000001000100000000ffff"),                   // data beyond the end
        QByteArray::fromHex("81800000000100000000"
                            "01610000010001000000000005c633640700"),         // A of five bytes
    };
    for (const QByteArray &bytes : brokenAfterId) {
        SCOPED_TRACE(bytes.toHex().constData());
        dns.setRawReply(bytes);
        quint32 found[2];
        EXPECT_FALSE(rescue.queryServers("a", found, 2));
    }
}

TEST(DnsRescue, StoreCacheRefusesTwoZeroAddressesAndFillsInASingleOne)
{
    DNSRescue rescue(fakeSystemResolver);
    DNSRescue::AddressPair none{0, 0};
    EXPECT_FALSE(rescue.storeCache("a", none));
    DNSRescue::AddressPair pair{0, ip("192.0.2.1")};
    EXPECT_TRUE(rescue.storeCache("a", pair));
    DNSRescue::AddressPair stored;
    ASSERT_TRUE(rescue.lookupCache("a", stored));
    EXPECT_EQ(stored, DNSRescue::AddressPair(ip("192.0.2.1"), ip("192.0.2.1")));
    EXPECT_FALSE(rescue.lookupCache("A", stored)); // names are exact
}

TEST(DnsRescue, SlowAnswersRotateTheServerList)
{
    struct Case {
        qint64 elapsedMs;
        int servers;
        int places;
    };
    const Case cases[] = {{2960, 6, 3}, {940, 6, 0}, {949, 6, 0}, {950, 6, 1}, {5950, 6, 0}, {1200, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        EXPECT_EQ(DNSRescue::rotationFor(c.elapsedMs, c.servers), c.places);
    }

    // A server that stays silent costs about a second and goes to the end.
    TestDnsServer silent;
    TestDnsServer live;
    ASSERT_TRUE(silent.start());
    ASSERT_TRUE(live.start());
    silent.setSilent(true);
    live.addA("public.test", "198.51.100.7");
    DNSRescue rescue(fakeSystemResolver);
    rescue.InitDNSServerIPList(silent.serverText() + "," + live.serverText());
    quint32 found[2];
    ASSERT_TRUE(rescue.queryServers("public.test", found, 2));
    const QVector<win32::DnsServerAddress> order = rescue.serverList();
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order.at(0).port, live.port());
    EXPECT_EQ(order.at(1).port, silent.port());
}

TEST(DnsRescue, ServerListComesFromTheSettingOrTheBuiltInResolvers)
{
    QTemporaryDir temp;
    qputenv("QOR_APP_DIR", temp.filePath("app").toUtf8());
    qputenv("XDG_DATA_HOME", temp.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", temp.filePath("config").toUtf8());
    const QJsonObject ini{{"appId", "demo"}, {"dnsRescueServers", "192.0.2.53, bogus;192.0.2.54:5353"}};
    ASSERT_TRUE(qortest::writeFile(temp.filePath("app/app.ini"), QJsonDocument(ini).toJson()));
    ASSERT_TRUE(ClientContext::initialize());

    DNSRescue configured(fakeSystemResolver);
    qortest::LogCapture log;
    configured.InitDNSServerIPList();
    const QVector<win32::DnsServerAddress> list = configured.serverList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(win32::dnsServerText(list.at(0)), QStringLiteral("192.0.2.53"));
    EXPECT_EQ(win32::dnsServerText(list.at(1)), QStringLiteral("192.0.2.54:5353"));
    EXPECT_TRUE(log.messages().contains("DNS Address:192.0.2.53"));
    configured.InitDNSServerIPList("192.0.2.99"); // built once
    EXPECT_EQ(configured.serverList(), list);

    ClientContext::instance()->setConfigValue("dnsRescueServers", QString());
    DNSRescue builtIn(fakeSystemResolver);
    builtIn.InitDNSServerIPList();
    EXPECT_EQ(builtIn.serverList().size(), 6);

    QStringList many;
    for (int i = 1; i <= 25; ++i)
        many.append(QStringLiteral("192.0.2.%1").arg(i));
    DNSRescue crowded(fakeSystemResolver);
    crowded.InitDNSServerIPList(many.join(','));
    EXPECT_EQ(crowded.serverList().size(), DNSRescue::kMaxServers);
    ClientContext::uninitialize();
}

// Installing lasts for the process, so the case runs in a child of its own. The child has a network
// of its own as well, with loopback alone and a system resolver that reads only the hosts file:
// the system's lookup of a name it does not know is then "no such name" at once (on the machine's
// network it would ask the machine's name server, off the machine), and the fallback asks only the
// test server on 127.0.0.1.
TEST(DnsRescueInstall, EveryLookupOfTheProcessFallsBackOnceInstalledAndASecondInstallStacksNothing)
{
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild(qortest::ChildNetwork::Private);
        return;
    }
    ASSERT_TRUE(qortest::hasPrivateNetwork());
    TestDnsServer dns;
    ASSERT_TRUE(dns.start());
    dns.addA("rescued.invalid", "198.51.100.23");
    dns.addA("qt.rescued.invalid", "198.51.100.24");
    QTemporaryDir temp;
    qputenv("QOR_APP_DIR", temp.filePath("app").toUtf8());
    qputenv("XDG_DATA_HOME", temp.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", temp.filePath("config").toUtf8());
    const QJsonObject ini{{"appId", "demo"}, {"dnsRescueServers", dns.serverText()}};
    ASSERT_TRUE(qortest::writeFile(temp.filePath("app/app.ini"), QJsonDocument(ini).toJson()));
    ASSERT_TRUE(ClientContext::initialize());

    const addrinfo hints = streamHints();
    auto lookUp = [&hints](const char *name, QStringList *addresses) {
        addrinfo *result = nullptr;
        const int code = ::getaddrinfo(name, "443", &hints, &result);
        *addresses = addressesOf(result);
        if (result)
            ::freeaddrinfo(result);
        return code;
    };
    QStringList addresses;
    EXPECT_EQ(lookUp("rescued.invalid", &addresses), EAI_NONAME);
    EXPECT_EQ(QHostInfo::fromName("qt.rescued.invalid").error(), QHostInfo::HostNotFound);
    EXPECT_TRUE(dns.queriedNames().isEmpty());

    EXPECT_EQ(DNSRescue::install(), 0);
    EXPECT_NE(DNSRescue::install(), 0);
    EXPECT_EQ(DNSRescue::instance().serverList().size(), 1); // the setting's server

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(lookUp("rescued.invalid", &addresses), 0);
        EXPECT_EQ(addresses, QStringList({"198.51.100.23"}));
    }
    const QHostInfo info = QHostInfo::fromName("qt.rescued.invalid");
    EXPECT_EQ(info.error(), QHostInfo::NoError) << info.errorString().toStdString();
    EXPECT_EQ(info.addresses(), QList<QHostAddress>({QHostAddress("198.51.100.24")}));
    // A name the system knows stays the system's; one nobody knows is asked of the server once:
    // a second replacement stacked over the first would ask again after the first gave up.
    EXPECT_EQ(lookUp("localhost", &addresses), 0);
    EXPECT_TRUE(addresses.contains("127.0.0.1")) << addresses.join(' ').toStdString();
    EXPECT_EQ(lookUp("nowhere.invalid", &addresses), EAI_NONAME);
    EXPECT_EQ(dns.queriedNames(), QStringList({"rescued.invalid", "qt.rescued.invalid", "nowhere.invalid"}));
    ClientContext::uninitialize();
}
