#include "model/zDnsSaviour.h"

#include "ClientContext.h"
#include "utils/uisettings/UISettings.h"

#include "TestDnsServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <list>
#include <memory>

using qortest::TestDnsServer;

namespace {

struct Box
{
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

zDnsSaviour::InterfaceFacts interfaceFacts(const QString &name, QNetworkInterface::InterfaceFlags flags,
                                           const QString &broadcast = QStringLiteral("192.0.2.255"))
{
    zDnsSaviour::InterfaceFacts facts;
    facts.humanReadableName = name;
    facts.name = name;
    facts.valid = true;
    facts.flags = flags;
    facts.addresses.append({broadcast, QStringLiteral("255.255.255.0"), QStringLiteral("192.0.2.10")});
    return facts;
}

const QNetworkInterface::InterfaceFlags kUsable = QNetworkInterface::IsUp | QNetworkInterface::IsRunning
                                                  | QNetworkInterface::CanBroadcast
                                                  | QNetworkInterface::CanMulticast;

// A client context whose settings point the check at a loopback name server, and a check whose
// warning boxes are recorded and answered by the test.
class DnsCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        folders.emplace_back("QOR_APP_DIR", temp.filePath("app").toUtf8());
        folders.emplace_back("XDG_DATA_HOME", temp.filePath("data").toUtf8());
        folders.emplace_back("XDG_CONFIG_HOME", temp.filePath("config").toUtf8());
        const QJsonObject ini{{"appId", "demo"},
                              {"evniornment", "test"},
                              {"filelevel", "1"},
                              {"dnsCheckOwnHosts", "api.own.test, wb.own.test"},
                              {"dnsCheckProbeHosts", "probe1.test;probe2.test"}};
        ASSERT_TRUE(qortest::writeFile(temp.filePath("app/app.ini"), QJsonDocument(ini).toJson()));
        ASSERT_TRUE(ClientContext::initialize());
        useNewServer();
        saviour.setWarningBox([this](const QString &text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) {
            boxes.append({text, buttons, defaultButton});
            return answer;
        });
        saviour.setInterfaceLister([this] { return interfaces; });
    }

    void TearDown() override { ClientContext::uninitialize(); }

    void setSetting(const char *key, const QString &value)
    {
        ClientContext::instance()->setConfigValue(QString::fromLatin1(key), value);
    }

    TestDnsServer &useNewServer()
    {
        dns = std::make_unique<TestDnsServer>();
        EXPECT_TRUE(dns->start());
        setSetting("dnsCheckServers", dns->serverText());
        return *dns;
    }

    // A switch command that records its arguments, takes a moment, and marks that it is done.
    QString writeSwitchScript()
    {
        const QString script = temp.filePath("switch.sh");
        qortest::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nsleep 0.5\ntouch \"$0.done\"\n");
        setSetting("dnsSwitchCommand", "/bin/sh \"" + script + "\" --interface %1 --server=%2");
        return script;
    }

    QTemporaryDir temp;
    std::list<qortest::ScopedEnvironment> folders;
    std::unique_ptr<TestDnsServer> dns;
    zDnsSaviour saviour;
    QList<Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QList<zDnsSaviour::InterfaceFacts> interfaces;
};

} // namespace

TEST_F(DnsCheckTest, OwnNamesThatResolveShowNoBoxAndAreCheckedOnce)
{
    dns->addA("api.own.test", "10.1.0.1");
    dns->addA("api.own.test", "10.1.0.2");
    dns->addA("wb.own.test", "10.2.0.1");
    dns->addA("probe1.test", "10.9.0.1");
    qortest::LogCapture log;
    EXPECT_TRUE(saviour.checkAndRescue());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(log.messages().contains("address 10.1.0.1 of api.own.test\n"));
    EXPECT_TRUE(log.messages().contains("address 10.1.0.2 of api.own.test\n"));
    EXPECT_TRUE(log.messages().contains("address 10.2.0.1 of wb.own.test\n"));
    // The probe names are asked even then; the first that resolves ends the round.
    EXPECT_EQ(dns->queriedNames(), QStringList({"api.own.test", "wb.own.test", "probe1.test"}));

    EXPECT_TRUE(saviour.checkAndRescue());
    EXPECT_EQ(dns->queriedNames().size(), 3);
}

TEST_F(DnsCheckTest, TheFirstFailingOwnNameEndsTheRoundAndTheProbesDecide)
{
    struct Case {
        const char *name;
        QStringList resolvable;
        zDnsSaviour::CHECK_HOST_RET result;
        QStringList asked;
    };
    const Case cases[] = {
        {"all resolve", {"api.own.test", "wb.own.test", "probe1.test"}, zDnsSaviour::CHECK_HOST_OK,
         {"api.own.test", "wb.own.test", "probe1.test"}},
        {"first own fails, first probe resolves", {"wb.own.test", "probe1.test", "probe2.test"},
         zDnsSaviour::CHECK_HOST_OWN_FAILED, {"api.own.test", "probe1.test"}},
        {"second own fails, second probe resolves", {"api.own.test", "probe2.test"},
         zDnsSaviour::CHECK_HOST_OWN_FAILED, {"api.own.test", "wb.own.test", "probe1.test", "probe2.test"}},
        {"nothing resolves", {}, zDnsSaviour::CHECK_HOST_NO_NETWORK, {"api.own.test", "probe1.test", "probe2.test"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDnsServer &server = useNewServer();
        for (const QString &name : c.resolvable)
            server.addA(name, "10.0.0.7");
        EXPECT_EQ(saviour._checkHosts(), c.result);
        EXPECT_EQ(server.queriedNames(), c.asked);
    }
}

TEST_F(DnsCheckTest, NoNetworkShowsTheNetworkBoxAndChecksAgainNextTime)
{
    UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
    UISettings::instance()->setLanguage("en");
    EXPECT_FALSE(saviour.checkAndRescue());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).text, UISettings::instance()->getString("checkIpOfBaiduFailed"));
    EXPECT_FALSE(boxes.at(0).text.isEmpty());
    EXPECT_EQ(boxes.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(boxes.at(0).defaultButton, QMessageBox::NoButton);

    const int asked = dns->queriedNames().size();
    EXPECT_FALSE(saviour.checkAndRescue());
    EXPECT_GT(dns->queriedNames().size(), asked);
}

TEST_F(DnsCheckTest, AnswerNoChangesNothing)
{
    dns->addA("probe1.test", "10.9.0.1");
    const QString script = writeSwitchScript();
    interfaces = {interfaceFacts("eth0", kUsable)};
    UISettings::instance()->setLanguage("ch"); // no Chinese table loaded here
    EXPECT_FALSE(saviour.checkAndRescue());
    ASSERT_EQ(boxes.size(), 1);
    // A text missing from the current language's table is an empty message.
    EXPECT_EQ(boxes.at(0).text, QString());
    EXPECT_EQ(boxes.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(boxes.at(0).defaultButton, QMessageBox::Yes);
    EXPECT_FALSE(QFile::exists(script + ".args"));
}

TEST_F(DnsCheckTest, AnswerYesRunsTheSwitchAndChecksAgainOnceItHasEnded)
{
    const QString script = writeSwitchScript();
    setSetting("dnsSwitchServer", "192.0.2.53");
    // The own names resolve only once the switch command has done its work.
    dns->setGate([done = script + ".done"](const QString &name) {
        return name.startsWith("probe") || QFile::exists(done);
    });
    dns->addA("api.own.test", "10.1.0.1");
    dns->addA("wb.own.test", "10.2.0.1");
    dns->addA("probe1.test", "10.9.0.1");
    const QString awkwardName = QStringLiteral("Ethernet 2 \"lab\"; -x %2");
    interfaces = {interfaceFacts("lo", kUsable | QNetworkInterface::IsLoopBack), interfaceFacts(awkwardName, kUsable)};
    answer = QMessageBox::Yes;

    EXPECT_TRUE(saviour.checkAndRescue());
    ASSERT_EQ(boxes.size(), 1);
    const QStringList args = QString::fromUtf8(qortest::readFile(script + ".args")).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(args, QStringList({"--interface", awkwardName, "--server=192.0.2.53"}));
    EXPECT_TRUE(saviour.checkAndRescue());
    EXPECT_EQ(boxes.size(), 1);
}

// The switch command's own outcome is not what decides: the check made after it does.
TEST_F(DnsCheckTest, TheCheckAfterTheSwitchDecidesWhateverTheCommandEndedWith)
{
    struct Case {
        const char *name;
        const char *exit;
        bool ownNamesResolveAfterwards;
    };
    const Case cases[] = {
        {"the command fails, yet the names resolve afterwards", "exit 1", true},
        {"the command succeeds, yet the names still fail", "exit 0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDnsServer &server = useNewServer();
        const QString script = temp.filePath("outcome.sh");
        const QString ran = script + ".ran";
        QFile::remove(ran);
        qortest::writeFile(script, QByteArray("#!/bin/sh\ntouch \"$0.ran\"\n") + c.exit + "\n");
        setSetting("dnsSwitchCommand", "/bin/sh \"" + script + "\" %1 %2");
        const bool resolveAfterwards = c.ownNamesResolveAfterwards;
        server.setGate([ran, resolveAfterwards](const QString &name) {
            return name.startsWith("probe") || (resolveAfterwards && QFile::exists(ran));
        });
        server.addA("api.own.test", "10.1.0.1");
        server.addA("wb.own.test", "10.2.0.1");
        server.addA("probe1.test", "10.9.0.1");
        interfaces = {interfaceFacts("eth0", kUsable)};
        answer = QMessageBox::Yes;
        zDnsSaviour check;
        check.setWarningBox([this](const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            return answer;
        });
        check.setInterfaceLister([this] { return interfaces; });

        EXPECT_EQ(check.checkAndRescue(), c.ownNamesResolveAfterwards);
        EXPECT_TRUE(QFile::exists(ran));
        // Only a check that found the names spares the next one its lookups.
        const int asked = server.queriedNames().size();
        EXPECT_EQ(check.checkAndRescue(), c.ownNamesResolveAfterwards);
        EXPECT_EQ(server.queriedNames().size() > asked, !c.ownNamesResolveAfterwards);
    }
}

TEST_F(DnsCheckTest, WithoutASwitchCommandOrInterfaceTheClientOnlyReports)
{
    dns->addA("probe1.test", "10.9.0.1");
    answer = QMessageBox::Yes;
    interfaces = {interfaceFacts("eth0", kUsable)};
    {
        qortest::LogCapture log;
        EXPECT_FALSE(saviour.checkAndRescue());
        EXPECT_TRUE(log.contains("no name-server switch command is configured"));
    }
    const QString script = writeSwitchScript();
    interfaces = {interfaceFacts("lo", kUsable | QNetworkInterface::IsLoopBack)};
    zDnsSaviour fresh;
    fresh.setWarningBox([](const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        return QMessageBox::Yes;
    });
    fresh.setInterfaceLister([this] { return interfaces; });
    qortest::LogCapture log;
    EXPECT_FALSE(fresh.checkAndRescue());
    EXPECT_TRUE(log.contains("to get valid network interface name failed."));
    EXPECT_FALSE(QFile::exists(script + ".args"));
}

TEST_F(DnsCheckTest, SwitchCommandNeedsAProgramByAbsolutePath)
{
    dns->addA("probe1.test", "10.9.0.1");
    answer = QMessageBox::Yes;
    interfaces = {interfaceFacts("eth0", kUsable)};
    const QString marker = temp.filePath("ran");
    setSetting("dnsSwitchCommand", "sh -c 'touch " + marker + "' %1");
    EXPECT_EQ(saviour._setStaticDnsServer(), 1);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(DnsCheckTest, ChoosesTheFirstUpBroadcastingInterfaceThatIsNoLoopback)
{
    zDnsSaviour::InterfaceFacts invalid = interfaceFacts("invalid", kUsable);
    invalid.valid = false;
    zDnsSaviour::InterfaceFacts noAddress = interfaceFacts("bare", kUsable);
    noAddress.addresses.clear();
    interfaces = {
        interfaceFacts("lo", kUsable | QNetworkInterface::IsLoopBack),
        interfaceFacts("down", kUsable & ~QNetworkInterface::IsUp),
        interfaceFacts("not-running", kUsable & ~QNetworkInterface::IsRunning),
        interfaceFacts("no-multicast", kUsable & ~QNetworkInterface::CanMulticast),
        interfaceFacts("v6-only", kUsable, QString()),
        invalid,
        noAddress,
        interfaceFacts("wlan0", kUsable),
        interfaceFacts("eth1", kUsable),
    };
    EXPECT_EQ(saviour._getCurrentNetworkInterfaceName(), QStringLiteral("wlan0"));
    interfaces.clear();
    EXPECT_EQ(saviour._getCurrentNetworkInterfaceName(), QStringLiteral("wlan0")); // kept once found
}

TEST_F(DnsCheckTest, SystemResolverIsUsedWhenNoServersAreConfigured)
{
    setSetting("dnsCheckServers", QString());
    setSetting("dnsCheckOwnHosts", "localhost");
    setSetting("dnsCheckProbeHosts", "localhost");
    EXPECT_EQ(saviour._checkHosts(), zDnsSaviour::CHECK_HOST_OK);
}

TEST_F(DnsCheckTest, HeadlessRunsShowNoModalBox)
{
    dns->addA("probe1.test", "10.9.0.1");
    zDnsSaviour headless; // the standard box: nobody can answer on the offscreen platform
    qortest::LogCapture log;
    EXPECT_FALSE(headless.checkAndRescue());
    EXPECT_TRUE(log.contains("no one to answer a warning box"));
}
