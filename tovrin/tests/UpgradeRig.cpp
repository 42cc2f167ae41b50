#include "UpgradeRig.h"

#include "TestSupport.h"
#include "UpdateFixture.h"
#include "win32/sysinfo/FileVersion.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

namespace tovrintest {

namespace {

bool copyExecutable(const QString &from, const QString &to)
{
    QFile::remove(to);
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from) | QFile::ExeOwner);
}

} // namespace

QString md5OfFile(const QString &path)
{
    return qortest::UpdateFixture::md5Of(path);
}

UpgradeRig::UpgradeRig(Layout layout) : UpgradeRig(layout, QStringLiteral("mirovan")) {}

UpgradeRig::UpgradeRig(Layout layout, const QString &productFile) : layout_(layout), productFile_(productFile)
{
    serverName_ = QStringLiteral("tovrintest") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    EXPECT_TRUE(server_.start());
    QDir().mkpath(appDir());
    QDir().mkpath(productDir());
    EXPECT_TRUE(copyExecutable(qortest::binDir() + QStringLiteral("/tovrin-testable"), appDir() + QStringLiteral("/tovrin")));
    qortest::writeFile(root() + QStringLiteral("/sentinel.txt"), "sentinel");
    settings_ = {
        {QStringLiteral("ProductName"), QStringLiteral("mirovan")},
        {QStringLiteral("ProductDesc"), QStringLiteral("classroom client")},
        {QStringLiteral("ProductUrl"), QStringLiteral("https://www.lumivo.cn/download")},
        {QStringLiteral("ProductExe"), layout == Layout::SameFolder ? productFile : QStringLiteral("../prod/") + productFile},
        {QStringLiteral("ProductTn"), QStringLiteral("7")},
        {QStringLiteral("UpdateUrl"), server_.checkUrl()},
        {QStringLiteral("CheckInterval"), QStringLiteral("3600")},
        {QStringLiteral("CheckIntervalAfterUserCancel"), QStringLiteral("86400")},
        {QStringLiteral("ProductReportUrl"), server_.beaconUrl()},
        {QStringLiteral("ProductLogUploadUrl"), server_.logUploadUrl()},
        {QStringLiteral("UpgradeDir"), layout == Layout::SameFolder ? QStringLiteral(".") : QStringLiteral("../prod")},
        {QStringLiteral("LocalServerName"), serverName_},
        {QStringLiteral("TransferTimeout"), QStringLiteral("10")},
    };
    writeIni();
}

QString UpgradeRig::productDir() const
{
    return layout_ == Layout::SameFolder ? appDir() : root() + QStringLiteral("/prod");
}

QString UpgradeRig::dataDir() const
{
    return root() + QStringLiteral("/data/tovrin/") + serverName_;
}

void UpgradeRig::setSetting(const QString &key, const QString &value)
{
    settings_.insert(key, value);
    writeIni();
}

void UpgradeRig::setOtherGroups(const QByteArray &text)
{
    otherGroups_ = text;
    writeIni();
}

void UpgradeRig::writeIni()
{
    QByteArray text = "[product]\n";
    for (auto it = settings_.constBegin(); it != settings_.constEnd(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    text += otherGroups_;
    qortest::writeFile(appDir() + QStringLiteral("/tovrin.ini"), text);
}

void UpgradeRig::installV1()
{
    ASSERT_TRUE(copyExecutable(qortest::binDir() + QStringLiteral("/fake_mirovan_v1"), productPath()));
    if (layout_ == Layout::ProductBeside) {
        // A library of the updater's own whose name the product's folder also holds.
        qortest::writeFile(appDir() + QStringLiteral("/lib/libshared.so.1"), "the updater's copy");
        qortest::writeFile(productDir() + QStringLiteral("/lib/libshared.so.1"), "the product's copy");
    }
    qortest::writeFile(productDir() + QStringLiteral("/data/readme.txt"), "version one");
    qortest::writeFile(productDir() + QStringLiteral("/data/old.txt"), "only in version one");
}

QString UpgradeRig::buildV2Tree()
{
    const QString tree = root() + QStringLiteral("/build/v2");
    EXPECT_TRUE(copyExecutable(qortest::binDir() + QStringLiteral("/fake_mirovan_v2"), tree + QLatin1Char('/') + productFile_));
    qortest::writeFile(tree + QStringLiteral("/data/readme.txt"), "version two");
    qortest::writeFile(tree + QStringLiteral("/lib/libplugin.so"), "plugin of version two");
    return tree;
}

QByteArray UpgradeRig::zipFolder(const QString &folder)
{
    const QString zip = root() + QStringLiteral("/build/") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".zip");
    EXPECT_TRUE(qortest::UpdateFixture::zipTree(folder, zip));
    return qortest::readFile(zip);
}

void UpgradeRig::writeDescription(const QByteArray &json)
{
    qortest::writeFile(dataDir() + QStringLiteral("/update.json"), json);
}

QProcessEnvironment UpgradeRig::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        env.remove(QString::fromLatin1(proxy));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QOR_RUNTIME_DIR"), root() + QStringLiteral("/run"));
    env.insert(QStringLiteral("FAKE_MIROVAN_RECORD"), root() + QStringLiteral("/record.jsonl"));
    env.insert(QStringLiteral("FAKE_MIROVAN_UPDATER"), appDir() + QStringLiteral("/tovrin"));
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() || !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

RunResult UpgradeRig::runProgram(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &extra, int timeoutMs)
{
    QProcessEnvironment env = environment();
    env.insert(extra);
    const QStringList before = QDir(dataDir()).entryList({QStringLiteral("*.log")}, QDir::Files);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    RunResult result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "did not end in time: " << program.toStdString();
        return result;
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    // The run's own log: the newest of those that appeared during it.
    const QFileInfoList logs = QDir(dataDir()).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    for (const QFileInfo &log : logs) {
        if (!before.contains(log.fileName())) {
            result.log = QString::fromUtf8(qortest::readFile(log.absoluteFilePath()));
            break;
        }
    }
    return result;
}

RunResult UpgradeRig::runUpdater(const QStringList &arguments, const QProcessEnvironment &extra, int timeoutMs)
{
    return runProgram(appDir() + QStringLiteral("/tovrin"), arguments, extra, timeoutMs);
}

QStringList UpgradeRig::upgradeArguments(const QString &mode) const
{
    return {QStringLiteral("--mode=%1").arg(mode), QStringLiteral("--action=upgrade"),
            QStringLiteral("--guid=0123456789abcdef0123456789abcdef"), QStringLiteral("--masterpid=1"),
            QStringLiteral("--lang=en"), QStringLiteral("--masterhwnd=1")};
}

QList<QJsonObject> UpgradeRig::records() const
{
    QList<QJsonObject> list;
    for (const QByteArray &line : qortest::readFile(root() + QStringLiteral("/record.jsonl")).split('\n')) {
        if (!line.isEmpty())
            list.append(QJsonDocument::fromJson(line).object());
    }
    return list;
}

QString UpgradeRig::installedVersion() const
{
    return win32::fileVersion(productPath());
}

QStringList UpgradeRig::leftovers() const
{
    QStringList found;
    for (const QString &folder : {appDir(), productDir()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".new")) || path.endsWith(QLatin1String(".old"))
                || path.endsWith(QLatin1String(".protect")) || path.endsWith(QLatin1String(".part")))
                found.append(path);
        }
    }
    found.removeDuplicates();
    return found;
}

bool UpgradeRig::sentinelIntact() const
{
    return qortest::readFile(root() + QStringLiteral("/sentinel.txt")) == "sentinel";
}

QString UpgradeRig::newestLog() const
{
    const QFileInfoList logs = QDir(dataDir()).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    // Two runs in one second are told apart by the name's process id; the newest file wins.
    return logs.isEmpty() ? QString() : logs.first().absoluteFilePath();
}

QString UpgradeRig::history(const QString &key) const
{
    QSettings s(dataDir() + QStringLiteral("/tovrin_history.ini"), QSettings::IniFormat);
    return s.value(QStringLiteral("history/") + key).toString();
}

} // namespace tovrintest
