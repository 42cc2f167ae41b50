// The unattended update: the check phase's decisions, the upgrade with the silent codes and
// report event, the window a second start shows, kills mid-run, the log clean-up and the
// device id the check sends.
#include "UpgradeRig.h"

#include "TestSupport.h"
#include "UpdateFixture.h"
#include "win32/deviceid/CSeqIDGen.h"
#include "win32/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

using namespace tovrintest;
using qortest::UpdateFixture;
using CheckReply = qortest::UpdateServer::CheckReply;
using Delivery = qortest::UpdateServer::Delivery;

namespace {

const QString kV1 = QStringLiteral("1.0.0.1");
const QString kV2 = QStringLiteral("2.0.0.0");
const QStringList kSilent = {QStringLiteral("--mode=silent"), QStringLiteral("--action=silentupdate")};

QProcessEnvironment env(std::initializer_list<std::pair<const char *, QString>> values)
{
    QProcessEnvironment e;
    for (const auto &v : values)
        e.insert(QString::fromLatin1(v.first), v.second);
    return e;
}

// A description with its silent flag set, or with a package left out.
QByteArray edited(const QByteArray &description, const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject top = QJsonDocument::fromJson(description).object();
    edit(top);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

QByteArray silently(const QByteArray &description, bool silent = true)
{
    return edited(description, [silent](QJsonObject &top) {
        QJsonObject strategy = top.value("strategy").toObject();
        strategy.insert("silent", silent);
        top.insert("strategy", strategy);
    });
}

class SilentTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        rig = std::make_unique<UpgradeRig>(Layout::SameFolder,
                                           QStringLiteral("mirovan") + QUuid::createUuid().toString(QUuid::Id128).left(10));
        // A machine of its own for the device id, so that the guid is known.
        sysfs = rig->root() + "/sys";
        qortest::writeFile(sysfs + "/class/net/eth0/address", "02:00:00:aa:bb:cc\n");
        qortest::writeFile(sysfs + "/class/net/eth0/ifindex", "2\n");
        qortest::writeFile(sysfs + "/class/net/eth0/type", "1\n");
        QDir().mkpath(sysfs + "/block");
        QDir().mkpath(rig->root() + "/udev");
        rig->installV1();
        tree = rig->buildV2Tree();
        full = rig->zipFolder(tree);
        thirdpartyTree = rig->root() + "/build/thirdparty";
        qortest::writeFile(thirdpartyTree + "/plugins/extra.so", "third party plugin");
        thirdparty = rig->zipFolder(thirdpartyTree);
    }

    QProcessEnvironment machine(QProcessEnvironment extra = QProcessEnvironment()) const
    {
        extra.insert("QOR_SYSFS_ROOT", sysfs);
        extra.insert("QOR_UDEV_DATA_DIR", rig->root() + "/udev");
        return extra;
    }

    QJsonObject fullPackage(const QString &md5 = QString(), QJsonArray group = QJsonArray()) const
    {
        if (group.isEmpty())
            group = UpdateFixture::fileGroup(tree);
        return UpdateFixture::package(rig->server().packageUrl(QStringLiteral("full.zip")),
                                      md5.isNull() ? UpdateFixture::md5OfBytes(full) : md5, group);
    }

    QJsonObject thirdpartyPackage(const QString &versionRequired) const
    {
        return UpdateFixture::package(rig->server().packageUrl(QStringLiteral("tp.zip")), UpdateFixture::md5OfBytes(thirdparty),
                                      UpdateFixture::fileGroup(thirdpartyTree), versionRequired);
    }

    void offer(const QByteArray &description, Delivery delivery = Delivery::Whole)
    {
        rig->server().addPackage(QStringLiteral("full.zip"), full, delivery);
        rig->server().addPackage(QStringLiteral("tp.zip"), thirdparty);
        rig->server().setCheckReply(CheckReply::Description, description);
    }

    RunResult runSilent(const QProcessEnvironment &extra = QProcessEnvironment())
    {
        return rig->runUpdater(kSilent, machine(extra));
    }

    QStringList beacons() const
    {
        QStringList got;
        for (const QUrlQuery &q : rig->server().beacons())
            got.append(q.queryItemValue("event") + ":" + q.queryItemValue("errcode") + ":" +
                       q.queryItemValue("description", QUrl::FullyDecoded));
        return got;
    }

    static QString resultOf(const RunResult &run)
    {
        const QString marker = QStringLiteral("silent runner doloop complete, result:");
        const int at = run.log.lastIndexOf(marker);
        return at < 0 ? QString() : run.log.mid(at + marker.size()).section(QLatin1Char('"'), 0, 0);
    }

    // The log of the run that got as far as the silent runner; the other starts wrote their own.
    QString silentRunLog() const
    {
        for (const QFileInfo &log : QDir(rig->dataDir()).entryInfoList({"*.log"}, QDir::Files)) {
            const QString text = QString::fromUtf8(qortest::readFile(log.absoluteFilePath()));
            if (text.contains("silentrunner initialize"))
                return text;
        }
        return QString();
    }

    QString displayVersion() const
    {
        QString value;
        qputenv("XDG_CONFIG_HOME", (rig->root() + "/config").toUtf8());
        win32::RegQueryValue("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\mirovan",
                             "DisplayVersion", value);
        qunsetenv("XDG_CONFIG_HOME");
        return value;
    }

    void expectV1Intact()
    {
        EXPECT_EQ(rig->installedVersion(), kV1);
        EXPECT_EQ(qortest::readFile(rig->productDir() + "/data/readme.txt"), "version one");
        EXPECT_EQ(rig->leftovers(), QStringList());
    }

    std::unique_ptr<UpgradeRig> rig;
    QString sysfs;
    QString tree;
    QByteArray full;
    QString thirdpartyTree;
    QByteArray thirdparty;
};

} // namespace

TEST_F(SilentTest, UpgradesWithoutAskingAndNeverStartsTheProduct)
{
    offer(silently(UpdateFixture::description(kV2, fullPackage())));
    const RunResult run = runSilent();
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(resultOf(run), "0") << run.log.right(3000).toStdString();
    EXPECT_EQ(beacons(), QStringList{"2:0:upgrade success"});
    EXPECT_EQ(rig->history("LastUpgradeStatus"), "0");
    EXPECT_EQ(rig->history("DestVesion"), kV2);
    EXPECT_EQ(rig->history("PreVersion"), kV1);
    EXPECT_EQ(displayVersion(), kV2);
    EXPECT_EQ(rig->installedVersion(), kV2);
    EXPECT_EQ(qortest::readFile(rig->productDir() + "/data/readme.txt"), "version two");
    EXPECT_EQ(rig->leftovers(), QStringList());
    EXPECT_TRUE(rig->records().isEmpty()); // the product never started
    EXPECT_TRUE(rig->sentinelIntact());
    ASSERT_EQ(rig->server().uploads().size(), 1);
    EXPECT_EQ(rig->server().uploads().first().fields.value("description"), "silentupdatelog");
    // The silent protection's and the machine's own words.
    EXPECT_TRUE(run.log.contains("before silent upgrade.")) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains("silent runner doloop, state:4, result:0"));
    EXPECT_TRUE(run.log.contains("after silent upgrade."));
}

TEST_F(SilentTest, TheCheckRequestCarriesTheDeviceIdOfThisMachine)
{
    offer(silently(UpdateFixture::description(kV1, fullPackage())));
    runSilent();
    qputenv("QOR_SYSFS_ROOT", sysfs.toUtf8());
    qputenv("QOR_UDEV_DATA_DIR", (rig->root() + "/udev").toUtf8());
    base::guid::CSeqIDGen generator;
    unsigned char digest[16];
    generator.generate(digest);
    qunsetenv("QOR_SYSFS_ROOT");
    qunsetenv("QOR_UDEV_DATA_DIR");
    const QString guid = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 16).toHex());
    ASSERT_EQ(rig->server().checkBodies().size(), 1);
    const QUrlQuery form(QString::fromUtf8(rig->server().checkBodies().first()));
    EXPECT_EQ(form.queryItemValue("guid"), guid);
    EXPECT_EQ(form.queryItemValue("tp"), "manual");
}

TEST_F(SilentTest, CheckPhaseDecisions)
{
    struct Case
    {
        const char *name;
        CheckReply reply;
        std::function<QByteArray(SilentTest &)> description;
        bool productRunning;
        QStringList beacons;
    };
    const Case cases[] = {
        {"nothing to offer", CheckReply::EmptyString, nullptr, false, {"0:3:updateinfo parse error"}},
        {"not a silent update", CheckReply::Description,
         [](SilentTest &t) { return silently(UpdateFixture::description(kV2, t.fullPackage()), false); }, false, {}},
        {"the installed version is the target", CheckReply::Description,
         [](SilentTest &t) { return silently(UpdateFixture::description(kV1, t.fullPackage())); }, false, {}},
        {"the product runs", CheckReply::Description,
         [](SilentTest &t) { return silently(UpdateFixture::description(kV2, t.fullPackage())); }, true,
         {"0:5:no need notify to master"}},
        {"no full package", CheckReply::Description,
         [](SilentTest &t) {
             return edited(silently(UpdateFixture::description(kV2, t.fullPackage())), [](QJsonObject &top) {
                 QJsonObject config = top.value("config").toObject();
                 QJsonObject packages = config.value("package").toObject();
                 packages.remove("full_package");
                 config.insert("package", packages);
                 top.insert("config", config);
             });
         },
         false, {"2:8:inner init error", "0:3:updateinfo parse error"}},
        {"the check request fails", CheckReply::NotFound, nullptr, false, {"0:4:updateinfo download error"}},
        {"a target version of three parts", CheckReply::Description,
         [](SilentTest &t) { return silently(UpdateFixture::description("2.0.0", t.fullPackage())); }, false,
         {"2:8:inner init error", "0:3:updateinfo parse error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        rig->server().addPackage(QStringLiteral("full.zip"), full);
        rig->server().setCheckReply(c.reply, c.description ? c.description(*this) : QByteArray());
        // The product running under its own name, in another letter case than the setting, in
        // the rig's session (its runtime folder), where the updater looks for it.
        QProcess running;
        running.setProcessEnvironment(rig->environment());
        if (c.productRunning) {
            const QString other = rig->root() + "/elsewhere/" + rig->productFile().toUpper();
            QDir().mkpath(QFileInfo(other).absolutePath());
            ASSERT_TRUE(QFile::copy("/bin/sleep", other));
            QFile::setPermissions(other, QFile::permissions("/bin/sleep"));
            running.start(other, {"120"});
            ASSERT_TRUE(running.waitForStarted());
        }
        const RunResult run = runSilent();
        if (c.productRunning) {
            running.kill();
            running.waitForFinished();
        }
        // The run has ended, its reports waited for: nothing more is on its way.
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(beacons(), c.beacons) << run.log.right(2000).toStdString();
        EXPECT_EQ(resultOf(run), QString());
        EXPECT_TRUE(rig->records().isEmpty());
        expectV1Intact();
    }
}

TEST_F(SilentTest, ResultsOfTheUpgrade)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray(SilentTest &)> description;
        Delivery delivery;
        QProcessEnvironment extra;
        const char *result;
        const char *beacon;
        const char *cancelled; // the history's flag afterwards
        const char *logged = nullptr; // a line of the run's log
    };
    const auto lastDigestWrong = [](SilentTest &t) {
        QJsonArray group = UpdateFixture::fileGroup(t.tree);
        QJsonObject item = group.last().toObject();
        item.insert("md5", QStringLiteral("00000000000000000000000000000000"));
        group.replace(group.size() - 1, item);
        return silently(UpdateFixture::description(kV2, t.fullPackage(QString(), group)));
    };
    const auto plain = [](SilentTest &t) { return silently(UpdateFixture::description(kV2, t.fullPackage())); };
    const Case cases[] = {
        {"bad full digest",
         [](SilentTest &t) { return silently(UpdateFixture::description(kV2, t.fullPackage("ffffffffffffffffffffffffffffffff"))); },
         Delivery::Whole, {}, "11", "2:11:check package validity error", "0"},
        {"failing commands are undone", lastDigestWrong, Delivery::Whole, {}, "13", "2:13:upgrade operation failed", "0"},
        {"a cut download", plain, Delivery::Cut, {}, "10", "2:10:network error", "0"},
        {"cancel in the window", plain, Delivery::Throttled, env({{"QOR_TEST_CANCEL_AT_STATE", "4"}}), "9",
         "2:9:user cancelled", "1", "silent runner cancel, current_state:4, next_state:5"},
        {"cancel while the commands run lets them end, then undoes them", plain, Delivery::Whole,
         env({{"QOR_TEST_CANCEL_AT_STATE", "14"}}), "9", "2:9:user cancelled", "1",
         "silent runner cancel, current_state:14, next_state:15"},
        {"a thirdparty package for a newer installation undoes the main one",
         [](SilentTest &t) {
             return silently(UpdateFixture::description(kV2, t.fullPackage(), QJsonObject(), t.thirdpartyPackage("9.0.0.0")));
         },
         Delivery::Whole, {}, "13", "2:13:upgrade operation failed", "0",
         "silent runner download thirdparty package version not match"},
        {"closing the window during the run", plain, Delivery::Throttled,
         env({{"QOR_TEST_CANCEL_AT_STATE", "4"}, {"QOR_TEST_CLOSE_INSTEAD", "1"}}), "17", "2:17:user closed", "0"},
        {"closing the window twice still ends the run in order", plain, Delivery::Throttled,
         env({{"QOR_TEST_CANCEL_AT_STATE", "4"}, {"QOR_TEST_CLOSE_INSTEAD", "1"}, {"QOR_TEST_CLOSE_TWICE", "1"}}), "17",
         "2:17:user closed", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        offer(c.description(*this), c.delivery);
        const RunResult run = runSilent(c.extra);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(resultOf(run), QString::fromLatin1(c.result)) << run.log.right(3000).toStdString();
        EXPECT_EQ(beacons(), QStringList{QString::fromLatin1(c.beacon)});
        EXPECT_EQ(rig->history("LastUpgradeStatus"), QString::fromLatin1(c.result));
        EXPECT_EQ(rig->history("Cancelled"), QString::fromLatin1(c.cancelled));
        if (c.logged)
            EXPECT_TRUE(run.log.contains(QString::fromLatin1(c.logged))) << c.logged;
        EXPECT_FALSE(QFile::exists(rig->productDir() + "/plugins/extra.so"));
        EXPECT_EQ(displayVersion(), QString());
        expectV1Intact();
        EXPECT_TRUE(rig->records().isEmpty());
    }
}

// A start of the product during the upgrade starts the updater's copy, which makes the window
// appear once; later starts change nothing more.
TEST_F(SilentTest, StartsDuringTheUpgradeShowTheWindowOnce)
{
    offer(silently(UpdateFixture::description(kV2, fullPackage())), Delivery::Hang);
    QProcess silent;
    QProcessEnvironment e = rig->environment();
    e.insert(machine());
    e.insert("QT_QPA_PLATFORM", "offscreen"); // a task run without a display
    silent.setProcessEnvironment(e);
    silent.start(rig->appDir() + "/tovrin", kSilent);
    ASSERT_TRUE(qortest::waitUntil([&] { return rig->server().packageRequests(QStringLiteral("full.zip")) > 0; }, 30000));
    for (int i = 0; i < 2; ++i) {
        const RunResult second = rig->runProgram(rig->productPath(), {});
        EXPECT_EQ(second.exitCode, 0);
    }
    // The hanging download ends by the transfer time-out; the run then ends by itself.
    ASSERT_TRUE(silent.waitForFinished(60000));
    const QString runLog = silentRunLog();
    EXPECT_EQ(runLog.count("silent runner show dialog"), 1) << runLog.toStdString();
    EXPECT_TRUE(runLog.contains("silent runner doloop complete, result:10"));
    expectV1Intact();
    EXPECT_TRUE(rig->records().isEmpty());
}

// Each download of a run has the same stall bound: an upgrade package that stalls halfway gives
// way to the full package, which stalls too; the run then ends with the network error and the
// product back in its place.
TEST_F(SilentTest, AStalledUpgradePackageThenAStalledFullPackageEndTheRunWithTheProductRestored)
{
    rig->setSetting("TransferTimeout", "2");
    QJsonArray replaceAll;
    for (const QJsonValue &v : UpdateFixture::fileGroup(tree)) {
        QJsonObject item = v.toObject();
        item.insert("operation", "replace");
        item.insert("base", QString());
        replaceAll.append(item);
    }
    rig->server().addPackage(QStringLiteral("upgrade.zip"), full, Delivery::Stall);
    offer(silently(UpdateFixture::description(
              kV2, fullPackage(),
              UpdateFixture::package(rig->server().packageUrl(QStringLiteral("upgrade.zip")),
                                     UpdateFixture::md5OfBytes(full), replaceAll, kV1))),
          Delivery::Stall);
    const RunResult run = runSilent();
    EXPECT_FALSE(run.crashed);
    const QString log = silentRunLog();
    EXPECT_EQ(resultOf(run), QStringLiteral("10")) << run.log.right(3000).toStdString();
    EXPECT_EQ(log.count("package downloader finished, errorcode:5"), 2);
    EXPECT_LT(log.indexOf("silent runner try full package"), log.lastIndexOf("package downloader finished"));
    EXPECT_LT(log.indexOf("silent delete all protect file success."), log.indexOf("silent runner doloop complete"));
    EXPECT_EQ(beacons(), QStringList{"2:10:network error"});
    EXPECT_EQ(rig->server().packageRequests(QStringLiteral("full.zip")), 1);
    expectV1Intact();
}

TEST_F(SilentTest, AStartDuringTheCheckChangesNothing)
{
    rig->server().setCheckReply(CheckReply::Hang);
    QProcess silent;
    QProcessEnvironment e = rig->environment();
    e.insert(machine());
    e.insert("QT_QPA_PLATFORM", "offscreen");
    silent.setProcessEnvironment(e);
    silent.start(rig->appDir() + "/tovrin", kSilent);
    ASSERT_TRUE(qortest::waitUntil([&] { return rig->server().checkBodies().size() == 1; }, 30000));
    EXPECT_EQ(rig->runUpdater(kSilent, machine()).exitCode, 0);
    // The unanswered check ends by the transfer time-out, and the run with it.
    ASSERT_TRUE(silent.waitForFinished(60000));
    const QString runLog = silentRunLog();
    EXPECT_TRUE(runLog.contains("silentrunner download failed")) << runLog.toStdString();
    EXPECT_FALSE(runLog.contains("show dialog"));
    EXPECT_EQ(beacons(), QStringList{"0:4:updateinfo download error"});
    EXPECT_EQ(rig->server().checkBodies().size(), 1);
    expectV1Intact();
}

TEST_F(SilentTest, KilledAtJournalRecordsTheProductStartsAndTheNextRunFinishes)
{
    for (int record : {1, 2, 4, 8, 16}) {
        SCOPED_TRACE(record);
        SetUp();
        offer(silently(UpdateFixture::description(kV2, fullPackage())));
        runSilent(env({{"QOR_TEST_KILL_AT", QString::number(record)}}));
        const RunResult start = rig->runProgram(rig->productPath(), {QStringLiteral("--after-kill")});
        EXPECT_EQ(start.exitCode, 0);
        ASSERT_FALSE(rig->records().isEmpty());
        const QJsonObject last = rig->records().last();
        EXPECT_EQ(last.value("argv").toArray().first().toString(), "--after-kill");
        const QString version = last.value("version").toString();
        EXPECT_TRUE(version == kV1 || version == kV2) << version.toStdString();
        EXPECT_EQ(rig->installedVersion(), version);
        EXPECT_EQ(rig->leftovers(), QStringList());
        // Undone to version 1, the next scheduled run upgrades; finished as version 2, it finds
        // nothing to do.
        const RunResult next = runSilent();
        EXPECT_EQ(resultOf(next), version == kV1 ? QStringLiteral("0") : QString()) << next.log.right(2000).toStdString();
        EXPECT_EQ(rig->installedVersion(), kV2);
        EXPECT_EQ(rig->leftovers(), QStringList());
    }
}

TEST_F(SilentTest, LogsOlderThanTwoDaysAreRemoved)
{
    const QDateTime now = QDateTime::currentDateTime();
    const struct { const char *name; int daysAgo; bool kept; } logs[] = {
        {"tovrin_1_1.log", 3, false}, {"tovrin_2_2.log", 1, true}, {"tovrin_3_3.log", 0, true}};
    for (const auto &l : logs) {
        const QString path = rig->dataDir() + "/" + l.name;
        qortest::writeFile(path, "an earlier run");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(now.addDays(-l.daysAgo).addSecs(-60), QFileDevice::FileModificationTime));
    }
    qortest::writeFile(rig->dataDir() + "/notes.txt", "not a log");
    QFile notes(rig->dataDir() + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::ReadWrite));
    notes.setFileTime(now.addDays(-5), QFileDevice::FileModificationTime);
    rig->server().setCheckReply(CheckReply::NotFound);
    const RunResult run = runSilent();
    for (const auto &l : logs)
        EXPECT_EQ(QFile::exists(rig->dataDir() + "/" + l.name), l.kept) << l.name;
    EXPECT_TRUE(QFile::exists(rig->dataDir() + "/notes.txt"));
    EXPECT_TRUE(run.log.contains("Clean up the log two days ago."));
}

// Package file names follow the same rules as in an asked-for upgrade, with the silent codes.
TEST_F(SilentTest, DownloadNamesOfThePackages)
{
    struct Case
    {
        const char *name;
        QString upgradeUrl;
        QString fullUrl;
        const char *result;
        bool upgraded;
    };
    const Case cases[] = {
        {"upgrade and full package under one name", "full.zip", "full.zip", "0", true},
        {"a full package named by a parent folder", QString(), "..", "8", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QJsonObject fullPackage = this->fullPackage();
        fullPackage.insert("download_url", rig->server().packageUrl(c.fullUrl));
        QJsonObject upgrade;
        if (!c.upgradeUrl.isEmpty()) {
            // The upgrade package's own digest fits the file, its commands do not: it falls back.
            QJsonArray group;
            for (const QJsonValue &v : UpdateFixture::fileGroup(tree)) {
                QJsonObject item = v.toObject();
                item.insert("operation", item.value("name").toString().startsWith("lib/") ? "add" : "replace");
                item.insert("base", QString());
                group.append(item);
            }
            QJsonObject item = group.first().toObject();
            item.insert("md5", QStringLiteral("00000000000000000000000000000000"));
            group.replace(0, item);
            upgrade = UpdateFixture::package(rig->server().packageUrl(c.upgradeUrl), UpdateFixture::md5OfBytes(full),
                                             group, kV1);
        }
        offer(silently(UpdateFixture::description(kV2, fullPackage, upgrade)));
        const RunResult run = runSilent();
        EXPECT_EQ(resultOf(run), QString::fromLatin1(c.result)) << run.log.right(3000).toStdString();
        EXPECT_EQ(rig->installedVersion(), c.upgraded ? kV2 : kV1);
        EXPECT_EQ(rig->leftovers(), QStringList());
        EXPECT_TRUE(rig->sentinelIntact());
    }
}
