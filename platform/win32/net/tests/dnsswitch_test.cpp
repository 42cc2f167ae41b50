/*
 * Checks how a DNS command template becomes a program with its arguments, and how running one
 * reports its outcome. The first test compares the split line alone, without starting a process;
 * the second runs real shell commands under a time limit in milliseconds and tells success from
 * failure, timeout and a refused template.
 */
#include "win32/net/DnsSwitch.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace win32;

TEST(DnsSwitch, ValuesAreFilledInAfterTheSplitAndStayOneArgument)
{
    struct Case {
        const char *commandTemplate;
        const char *interfaceName;
        QStringList line;
    };
    // In the third row the interface name holds a quote, spaces and its own %2, yet comes out as
    // one unchanged argument. Unknown markers such as %3 stay as written; a program without an
    // absolute path, or no program, gives an empty line.
    const Case cases[] = {
        {"/usr/bin/nmcli device modify %1 ipv4.dns %2", "eth0",
         {"/usr/bin/nmcli", "device", "modify", "eth0", "ipv4.dns", "192.0.2.53"}},
        {"/sbin/set-dns \"--if=%1\" \"%2\"", "Ethernet 2", {"/sbin/set-dns", "--if=Ethernet 2", "192.0.2.53"}},
        {"/sbin/set-dns %1 %2", "a\" b; rm -rf / %2", {"/sbin/set-dns", "a\" b; rm -rf / %2", "192.0.2.53"}},
        {"/sbin/set-dns 100%% %3 %1", "x", {"/sbin/set-dns", "100%%", "%3", "x"}},
        {"set-dns %1 %2", "eth0", {}},
        {"", "eth0", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commandTemplate);
        EXPECT_EQ(dnsSwitchCommandLine(QString::fromLatin1(c.commandTemplate), QString::fromLatin1(c.interfaceName),
                                       QStringLiteral("192.0.2.53")),
                  c.line);
    }
}

TEST(DnsSwitch, RunsTheCommandToItsEnd)
{
    QTemporaryDir temp;
    const QString done = temp.filePath("done");
    // The shell takes the argument after its script as $0, here the file to touch.
    EXPECT_EQ(runDnsSwitchCommand("/bin/sh -c \"sleep 0.2; touch $0\" " + done, "eth0", "192.0.2.53", 5000),
              ERROR_SUCCESS);
    EXPECT_TRUE(QFile::exists(done)); // ended before the call returned
    EXPECT_NE(runDnsSwitchCommand("/bin/sh -c \"exit 3\"", "eth0", "192.0.2.53", 5000), ERROR_SUCCESS);
    EXPECT_EQ(runDnsSwitchCommand("/bin/sleep 5", "eth0", "192.0.2.53", 200), ERROR_TIMEOUT);
    EXPECT_NE(runDnsSwitchCommand(temp.filePath("missing-program"), "eth0", "192.0.2.53", 1000), ERROR_SUCCESS);
    EXPECT_EQ(runDnsSwitchCommand("sh -c true", "eth0", "192.0.2.53", 1000), ERROR_INVALID_PARAMETER);
}
