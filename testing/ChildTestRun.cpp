/*
 * Reruns the current GoogleTest test in a new process of the same program, if asked inside
 * namespaces of its own made by unshare. runCurrentTestInChild builds the command line and sets a
 * marker variable; runOneTestProgram starts the process, waits and judges it by exit and output.
 * The test body must branch on runningAsTestChild, or the child would start a child in turn.
 */
#include "ChildTestRun.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <net/if.h>

namespace qortest {

namespace {

const char kChildVariable[] = "QOR_TEST_CHILD";

// Run in the new namespaces before the test program: $0 is the resolver configuration, the rest
// the program's command line. ip lives in sbin, which a user's PATH may lack.
const char kPrivateNetworkScript[] = "PATH=\"$PATH:/usr/sbin:/sbin\"; ip link set lo up && "
                                     "mount --bind \"$0\" /etc/nsswitch.conf && exec \"$@\"";

} // namespace

bool runningAsTestChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

bool hasPrivateNetwork()
{
    QStringList interfaces;
    if (struct if_nameindex *list = ::if_nameindex()) {
        for (const struct if_nameindex *entry = list; entry->if_index != 0; ++entry)
            interfaces.append(QString::fromLocal8Bit(entry->if_name));
        ::if_freenameindex(list);
    }
    // The list must be exactly "lo"; a second interface, or no list at all, gives false.
    if (interfaces != QStringList{QStringLiteral("lo")})
        return false;
    for (const QByteArray &line : readFile(QStringLiteral("/etc/nsswitch.conf")).split('\n')) {
        // The first hosts line decides: "hosts:   files" is accepted, "hosts: files dns" is not.
        if (line.startsWith("hosts:"))
            return line.mid(6).simplified() == "files";
    }
    return false;
}

bool runCurrentTestInChild(ChildNetwork network)
{
    const QString filter = currentTestFilter();
    QString program = QCoreApplication::applicationFilePath();
    QStringList arguments{filter};
    // Its destructor deletes the resolver file, so it has to live until the child has ended.
    QTemporaryDir dir;
    if (network == ChildNetwork::Private) {
        const QString resolverConfig = dir.filePath(QStringLiteral("nsswitch.conf"));
        if (!dir.isValid() || !writeFile(resolverConfig, "hosts: files\n")) {
            ADD_FAILURE() << "no resolver configuration for the child";
            return false;
        }
        // Being mapped to root inside the new namespaces is what permits the script to raise lo
        // and to mount.
        arguments = QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                                QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral("/bin/sh"),
                                QStringLiteral("-c"), QString::fromLatin1(kPrivateNetworkScript), resolverConfig,
                                program, filter};
        // Replaced only now, since the test program's own path had to go into the arguments first.
        // Without unshare it is empty, the start fails and the test fails with it.
        program = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    return runOneTestProgram(program, arguments, env);
}

QString currentTestFilter()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // current_test_info is null outside a running test, so this may be called only from within
    // one.
    return QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
}

bool runOneTestProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments);
    if (!child.waitForFinished(60000)) {
        child.kill();
        // Collects the killed process; its exit then counts as a crash, so a timeout cannot pass.
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // The exit code is not enough: a filter that matches nothing, or a skipped test, also exits
    // with 0 but reports 0 tests passed.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        output.contains("[  PASSED  ] 1 test.");
    // Only the last 4000 bytes are shown, where GoogleTest prints its summary.
    EXPECT_TRUE(passed) << program.toStdString() << ": " << child.errorString().toStdString() << "\n"
                        << output.right(4000).constData();
    return passed;
}

} // namespace qortest
