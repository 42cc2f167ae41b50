/*
 * Crashes a real client with SIGSEGV and checks both ways this can end: the crash is handed to a
 * program at the reporter's path, or the client writes a dump file itself. A peer program stands
 * in for the reporter and leaves key=value lines in a record file, which record() reads back.
 * Whether the peer is put beside the client before startAndCrash() decides which way the crash
 * goes.
 */
#include "tests/StartupFixture.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegExp>
#include <csignal>
#include <signal.h>

namespace {

// The client, started beside or without a bug reporter, runs until the test crashes it.
class CrashHandling : public StartupFixture
{
protected:
    QString recordPath() const { return root.filePath("record.txt"); }
    QString dumpDir() const { return QDir(dataDir()).filePath(clientName + "/dump"); }

    void putReporterBesideTheClient()
    {
        const QByteArray source = QOR_TEST_BIN_DIR "/companion_peer";
        const QString target = QDir(appDir()).filePath("QorBugReport");
        // A hard link avoids copying the binary; it fails across file systems, for example, and
        // then a copy does the same job.
        if (::link(source.constData(), QFile::encodeName(target).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(source), target));
        }
    }

    // Starts the client past its crash handling set-up, then sends it SIGSEGV.
    std::unique_ptr<QProcess> startAndCrash()
    {
        writeDefaultAppIni();
        // Must be set before start(), because a child's environment is fixed when it is started.
        qputenv("QOR_COMPANION_RECORD", recordPath().toUtf8());
        auto client = start({});
        // "scheme=" is logged after the crash handling step.
        EXPECT_TRUE(qortest::waitUntil([&] { return logText().contains("scheme="); }, 20000))
            << client->readAll().constData();
        // Kept now because QProcess reports 0 as the process id once the client has ended, and the
        // tests compare the id afterwards.
        clientPid = client->processId();
        ::kill(pid_t(clientPid), SIGSEGV);
        EXPECT_TRUE(client->waitForFinished(30000));
        return client;
    }

    QHash<QString, QStringList> record() const
    {
        QHash<QString, QStringList> fields;
        for (const QByteArray &line : qortest::readFile(recordPath()).split('\n')) {
            const int eq = line.indexOf('=');
            // Lines without a key are skipped. The split is at the first '=', so "a=b=c" gives key
            // "a" and value "b=c". A repeated key appends in file order, which keeps both "arg"
            // lines.
            if (eq > 0)
                fields[QString::fromUtf8(line.left(eq))].append(QString::fromUtf8(line.mid(eq + 1)));
        }
        return fields;
    }

    void TearDown() override { qunsetenv("QOR_COMPANION_RECORD"); }

    qint64 clientPid = 0;
};

} // namespace

TEST_F(CrashHandling, CrashIsHandedToTheBugReporterBesideTheClient)
{
    putReporterBesideTheClient();
    auto client = startAndCrash();
    const qint64 pid = clientPid;
    EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
    // The handled crash ends the client through an ordinary exit, not through the signal.
    EXPECT_EQ(client->exitCode(), 0);

    const QHash<QString, QStringList> r = record();
    const QStringList args = r.value("arg");
    ASSERT_EQ(args.size(), 2) << qortest::readFile(recordPath()).constData();
    EXPECT_EQ(args.at(0), "bugreport");
    QRegExp bugInfo("/buginfo:[0-9A-F]{8}:00000000:[0-9A-F]{8}:(\\d+)");
    ASSERT_TRUE(bugInfo.exactMatch(args.at(1))) << args.at(1).toStdString();
    EXPECT_EQ(bugInfo.cap(1).toLongLong(), pid);

    // What start-up passed to the guard: (0, application name, "Lumivo", 1, 0).
    EXPECT_EQ(r.value("extra.applicationName"), QStringList{clientName});
    EXPECT_EQ(r.value("extra.productTitle"), QStringList{"Lumivo"});
    EXPECT_EQ(r.value("extra.installModulePath"), QStringList{clientPath()});
    EXPECT_EQ(r.value("extra.moduleFileName"), QStringList{clientPath()});
    EXPECT_EQ(r.value("extra.commandLine"), QStringList{clientPath()});
    EXPECT_EQ(r.value("extra.firstArgument"), QStringList{"0"});
    EXPECT_EQ(r.value("extra.installFlag"), QStringList{"1"});
    EXPECT_EQ(r.value("extra.state"), QStringList{"1"});
    // On Linux the main thread's id equals the process id, so this also shows that the guard was
    // installed from the main thread.
    EXPECT_EQ(r.value("extra.installThreadId"), QStringList{QString::number(pid)});
    EXPECT_EQ(r.value("info.code"), QStringList{QString::number(0xC0000005u)});
    // A crash that was handed over leaves no dump file from the client as well.
    EXPECT_TRUE(QDir(dumpDir()).entryList({"*.dmp"}, QDir::Files).isEmpty());
}

TEST_F(CrashHandling, WithoutReporterTheClientWritesADumpFile)
{
    auto client = startAndCrash();
    EXPECT_EQ(client->exitStatus(), QProcess::NormalExit);
    // SIGSEGV is 11, so the code is 139, the shell's convention for death by a signal; the status
    // is still NormalExit because the client exits by itself.
    EXPECT_EQ(client->exitCode(), 128 + SIGSEGV);
    EXPECT_FALSE(QFile::exists(recordPath()));

    const QStringList dumps = QDir(dumpDir()).entryList({"*.dmp"}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1) << dumpDir().toStdString();
    const QByteArray dump = qortest::readFile(QDir(dumpDir()).filePath(dumps.first()));
    EXPECT_TRUE(dump.startsWith("signal=11 ")) << dump.left(200).constData();
    EXPECT_TRUE(dump.contains("\nregisters:\n"));
    EXPECT_TRUE(dump.contains("\nmaps:\n"));
}
