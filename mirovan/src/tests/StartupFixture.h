#pragma once
// Runs the built client as a separate process in a private environment: its own application
// folder (app.ini), data, configuration and runtime folders, on the offscreen platform.
#include "tests/KeepLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegExp>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

// Keeps the start-up name check on this machine.
inline const QByteArray kLocalDnsCheck = "\"dnsCheckOwnHosts\":\"localhost\",\"dnsCheckProbeHosts\":\"localhost\"";

class StartupFixture : public ::testing::Test
{
protected:
    QTemporaryDir root;

    QString appDir() const { return root.filePath("app"); }
    QString dataDir() const { return root.filePath("data"); }
    QString runtimeDir() const { return root.filePath("run"); }
    QString clientPath() const { return QDir(appDir()).filePath(clientName); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const QString &d : {appDir(), dataDir(), root.filePath("config"), root.filePath("cache"), runtimeDir()})
            QDir().mkpath(d);
        // The client ends other running copies of its own executable name at start-up, and
        // tests run in parallel: each fixture runs the client under a name of its own.
        clientName = QStringLiteral("mirovan%1").arg(QCoreApplication::applicationPid()) +
                     QFileInfo(root.path()).fileName().remove(QRegExp("[^A-Za-z0-9]")).toLower();
        const QByteArray source = QOR_TEST_BIN_DIR "/mirovan";
        if (::link(source.constData(), QFile::encodeName(clientPath()).constData()) != 0)
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(source), clientPath()));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QOR_RUNTIME_DIR", runtimeDir());
        env.insert("XDG_DATA_HOME", dataDir());
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_CACHE_HOME", root.filePath("cache"));
        env.insert("HOME", root.path());
        return env;
    }

    void writeAppIni(const QByteArray &json)
    {
        QFile f(QDir(appDir()).filePath("app.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contexttest::withLocalPosts(json));
    }

    // Settings with a plain-text log, as the demo uses.
    static QByteArray appIni(const QByteArray &startMode, const QByteArray &scheme = {})
    {
        return "{\"appId\":\"demo\",\"startMode\":\"" + startMode + "\",\"scheme\":\"" + scheme +
               "\",\"evniornment\":\"test\",\"filelevel\":\"1\"," + kLocalDnsCheck + "}";
    }
    void writeDefaultAppIni() { writeAppIni(appIni("web")); }

    std::unique_ptr<QProcess> start(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment());
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(clientPath(), args);
        return p;
    }

    // Runs the client to its end and returns its exit code (-1 when it did not end in time).
    int run(const QStringList &args, int timeoutMs = 30000)
    {
        auto p = start(args);
        if (!p->waitForFinished(timeoutMs)) {
            p->kill();
            p->waitForFinished();
            return -1;
        }
        lastOutput = p->readAll();
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2;
    }

    // Text of all log files of the runs so far (plain mode).
    QString logText() const
    {
        QString all;
        const QString logs = QDir(dataDir()).filePath(clientName + "/logs");
        for (const QString &name : QDir(logs).entryList({"nbc_*.txt"}, QDir::Files, QDir::Name)) {
            QFile f(QDir(logs).filePath(name));
            if (f.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(f.readAll());
        }
        return all;
    }

    QByteArray lastOutput;
    QString clientName;
};
