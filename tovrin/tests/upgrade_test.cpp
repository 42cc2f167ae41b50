#include "UpgradeRig.h"

#include "TestSupport.h"
#include "UpdateFixture.h"
#include "win32/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace tovrintest;
using qortest::UpdateFixture;
using Delivery = qortest::UpdateServer::Delivery;

namespace {

const QString kV1 = QStringLiteral("1.0.0.1");
const QString kV2 = QStringLiteral("2.0.0.0");

// The version 2 of the installation as packages: the full package (the whole v2 tree) and an
// upgrade package from v1 that replaces the program and the readme, adds the plugin and deletes
// the file v2 no longer has.
class UpgradeTest : public ::testing::TestWithParam<Layout>
{
public:
    void SetUp() override
    {
        rig = std::make_unique<UpgradeRig>(GetParam());
        rig->installV1();
        tree = rig->buildV2Tree();
        full = rig->zipFolder(tree);
        upgrade = rig->zipFolder(tree);
        thirdpartyTree = rig->root() + "/build/thirdparty";
        qortest::writeFile(thirdpartyTree + "/plugins/extra.so", "third party plugin");
        thirdparty = rig->zipFolder(thirdpartyTree);
    }

    QJsonObject thirdpartyPackage(const QString &versionRequired) const
    {
        return UpdateFixture::package(rig->server().packageUrl(QStringLiteral("tp.zip")), UpdateFixture::md5OfBytes(thirdparty),
                                      UpdateFixture::fileGroup(thirdpartyTree), versionRequired);
    }

    QJsonObject fullPackage(const QString &md5 = QString(), QJsonArray group = QJsonArray()) const
    {
        if (group.isEmpty())
            group = UpdateFixture::fileGroup(tree);
        return UpdateFixture::package(rig->server().packageUrl(QStringLiteral("full.zip")),
                                      md5.isNull() ? UpdateFixture::md5OfBytes(full) : md5, group);
    }

    QJsonArray upgradeGroup() const
    {
        QJsonArray group;
        for (const QJsonValue &v : UpdateFixture::fileGroup(tree)) {
            QJsonObject item = v.toObject();
            item.insert(QStringLiteral("operation"), item.value(QStringLiteral("name")).toString().startsWith(QLatin1String("lib/"))
                                                         ? QStringLiteral("add")
                                                         : QStringLiteral("replace"));
            item.insert(QStringLiteral("base"), QString());
            group.append(item);
        }
        QJsonObject remove;
        remove.insert(QStringLiteral("name"), QStringLiteral("data/old.txt"));
        remove.insert(QStringLiteral("md5"), QString());
        remove.insert(QStringLiteral("operation"), QStringLiteral("delete"));
        remove.insert(QStringLiteral("base"), QString());
        remove.insert(QStringLiteral("dest"), QStringLiteral("${product_dir}/data"));
        group.append(remove);
        return group;
    }

    QJsonObject upgradePackage(const QString &md5 = QString(), const QJsonArray &group = QJsonArray(),
                               const QString &versionRequired = kV1) const
    {
        return UpdateFixture::package(rig->server().packageUrl(QStringLiteral("upgrade.zip")),
                                      md5.isNull() ? UpdateFixture::md5OfBytes(upgrade) : md5,
                                      group.isEmpty() ? upgradeGroup() : group, versionRequired);
    }

    void serve(Delivery fullDelivery = Delivery::Whole)
    {
        rig->server().addPackage(QStringLiteral("full.zip"), full, fullDelivery);
        rig->server().addPackage(QStringLiteral("upgrade.zip"), upgrade);
        rig->server().addPackage(QStringLiteral("tp.zip"), thirdparty);
    }

    // In the layout with the product beside, the updater's own settings stood in for the
    // product's while the upgrade ran and are gone again.
    void expectNoStandIns()
    {
        if (GetParam() != Layout::ProductBeside)
            return;
        EXPECT_FALSE(QFile::exists(rig->productDir() + "/tovrin.ini"));
        EXPECT_EQ(qortest::readFile(rig->productDir() + "/lib/libshared.so.1"), "the product's copy");
    }

    void expectV1Intact()
    {
        expectNoStandIns();
        EXPECT_EQ(rig->installedVersion(), kV1);
        EXPECT_EQ(qortest::readFile(rig->productDir() + "/data/readme.txt"), "version one");
        EXPECT_EQ(qortest::readFile(rig->productDir() + "/data/old.txt"), "only in version one");
        EXPECT_FALSE(QFile::exists(rig->productDir() + "/lib/libplugin.so"));
    }

    void expectV2()
    {
        expectNoStandIns();
        EXPECT_EQ(rig->installedVersion(), kV2);
        EXPECT_EQ(qortest::readFile(rig->productDir() + "/data/readme.txt"), "version two");
        EXPECT_EQ(qortest::readFile(rig->productDir() + "/lib/libplugin.so"), "plugin of version two");
    }

    QString resultOf(const RunResult &run) const
    {
        const int at = run.log.lastIndexOf(QStringLiteral("upgrade runner doloop complete, result:"));
        return at < 0 ? QString() : run.log.mid(at + 39).section(QLatin1Char('"'), 0, 0);
    }

    std::unique_ptr<UpgradeRig> rig;
    QString tree;
    QByteArray full;
    QByteArray upgrade;
    QString thirdpartyTree;
    QByteArray thirdparty;
};

QProcessEnvironment env(std::initializer_list<std::pair<const char *, QString>> values)
{
    QProcessEnvironment e;
    for (const auto &v : values)
        e.insert(QString::fromLatin1(v.first), v.second);
    return e;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Layouts, UpgradeTest, ::testing::Values(Layout::SameFolder, Layout::ProductBeside));

TEST_P(UpgradeTest, CheckNoticeUpgradeAndOpenClientStartsVersionTwo)
{
    serve();
    rig->server().setCheckReply(qortest::UpdateServer::CheckReply::Description,
                                UpdateFixture::description(kV2, fullPackage(), upgradePackage()));
    const RunResult client = rig->runProgram(rig->productPath(), {QStringLiteral("--check=auto")});
    EXPECT_EQ(client.exitCode, 0);
    // The client ends after starting the upgrade; the upgrade presses "Open Client Program",
    // which starts version 2.
    ASSERT_TRUE(qortest::waitUntil([&] {
        const QList<QJsonObject> r = rig->records();
        return !r.isEmpty() && r.last().value("event") == "start" && r.last().value("version") == kV2;
    }, 60000));
    const QList<QJsonObject> records = rig->records();
    ASSERT_GE(records.size(), 3);
    EXPECT_EQ(records.at(0).value("version").toString(), kV1);
    EXPECT_EQ(records.at(1).value("event").toString(), "notice");
    EXPECT_EQ(records.at(1).value("dwData").toInt(), 0);
    EXPECT_EQ(records.at(1).value("text").toString(),
              QString::fromUtf8(R"({"isForceUpdate":false,"isManual":false,"isSilent":false,"needUpdate":true,)"
                                R"("targetVersion":"2.0.0.0","updateInfoContent":"新版本 2.0.0.0"})"));
    ASSERT_TRUE(qortest::waitUntil([&] { return rig->history("LastUpgradeStatus") == "0"; }, 30000));
    expectV2();
    EXPECT_FALSE(QFile::exists(rig->productDir() + "/data/old.txt"));
    QString displayVersion;
    qputenv("XDG_CONFIG_HOME", (rig->root() + "/config").toUtf8());
    EXPECT_TRUE(win32::RegQueryValue("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\mirovan",
                                     "DisplayVersion", displayVersion));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(displayVersion, kV2);
    EXPECT_EQ(rig->leftovers(), QStringList());
    EXPECT_TRUE(rig->sentinelIntact());
}

TEST_P(UpgradeTest, ResultsOfFailuresAndFallbacks)
{
    using Describe = std::function<QByteArray(UpgradeTest &)>;
    struct Case
    {
        const char *name;
        Describe description;
        Delivery delivery;
        QProcessEnvironment extra;
        const char *result;
        bool upgraded;
        const char *report; // the key event sent for the run: event, error code, description
        const char *logged = nullptr; // a line of the run's log
    };
    const QString badMd5 = QStringLiteral("ffffffffffffffffffffffffffffffff");
    const auto withWrongDigest = [](QJsonArray group, int index) {
        QJsonObject item = group.at(index).toObject();
        item.insert(QStringLiteral("md5"), QStringLiteral("00000000000000000000000000000000"));
        group.replace(index, item);
        return group;
    };
    const Case cases[] = {
        {"bad upgrade digest falls back to full",
         [&](UpgradeTest &t) { return UpdateFixture::description(kV2, t.fullPackage(), t.upgradePackage(badMd5)); },
         Delivery::Whole, {}, "0", true, "1:0:upgrade success"},
        {"failing upgrade command is undone, then full",
         [&](UpgradeTest &t) {
             return UpdateFixture::description(kV2, t.fullPackage(),
                                               t.upgradePackage(QString(), withWrongDigest(t.upgradeGroup(), 0)));
         },
         Delivery::Whole, {}, "0", true, "1:0:upgrade success"},
        {"two kinds with one download name",
         [&](UpgradeTest &t) {
             QJsonObject upgrade = t.upgradePackage(UpdateFixture::md5OfBytes(t.full), withWrongDigest(t.upgradeGroup(), 0));
             upgrade.insert("download_url", t.rig->server().packageUrl(QStringLiteral("full.zip")));
             return UpdateFixture::description(kV2, t.fullPackage(), upgrade);
         },
         Delivery::Whole, {}, "0", true, "1:0:upgrade success"},
        {"an upgrade package for the installed version spelt otherwise is passed over",
         [&](UpgradeTest &t) {
             return UpdateFixture::description(kV2, t.fullPackage(), t.upgradePackage(QString(), QJsonArray(), "1.0.0.01"));
         },
         Delivery::Whole, {}, "0", true, "1:0:upgrade success", "upgrade runner upgrade package version not match"},
        {"bad full digest", [&](UpgradeTest &t) { return UpdateFixture::description(kV2, t.fullPackage(badMd5)); },
         Delivery::Whole, {}, "5", false, "1:5:check package validity error", "upgrade runner start, next_state:3"},
        {"failing full commands are undone",
         [&](UpgradeTest &t) {
             const QJsonArray group = UpdateFixture::fileGroup(t.tree);
             return UpdateFixture::description(kV2, t.fullPackage(QString(), withWrongDigest(group, group.size() - 1)));
         },
         Delivery::Whole, {}, "7", false, "1:7:upgrade operation failed"},
        {"cut full download", [&](UpgradeTest &t) { return UpdateFixture::description(kV2, t.fullPackage()); },
         Delivery::Cut, {}, "4", false, "1:4:network error"},
        {"cancel during the download", [&](UpgradeTest &t) { return UpdateFixture::description(kV2, t.fullPackage()); },
         Delivery::Throttled, env({{"QOR_TEST_CANCEL_AT_STATE", "3"}}), "3", false, "1:3:user cancelled"},
        {"cancel while the commands run lets them end, then undoes them",
         [&](UpgradeTest &t) { return UpdateFixture::description(kV2, t.fullPackage()); }, Delivery::Whole,
         env({{"QOR_TEST_CANCEL_AT_STATE", "13"}}), "3", false, "1:3:user cancelled",
         "upgrade runner cancel, current_state:13, next_state:14"},
        {"a thirdparty package follows the main one",
         [&](UpgradeTest &t) {
             return UpdateFixture::description(kV2, t.fullPackage(), t.upgradePackage(), t.thirdpartyPackage(kV1));
         },
         Delivery::Whole, {}, "0", true, "1:0:upgrade success"},
        {"a thirdparty package for a newer installation undoes the main one",
         [&](UpgradeTest &t) {
             return UpdateFixture::description(kV2, t.fullPackage(), t.upgradePackage(), t.thirdpartyPackage("9.0.0.0"));
         },
         Delivery::Whole, {}, "7", false, "1:7:upgrade operation failed"},
        {"installed version is the target",
         [&](UpgradeTest &t) { return UpdateFixture::description(kV1, t.fullPackage()); }, Delivery::Whole, {}, "2", false,
         "1:2:inner init error"},
        {"a description without a full package ends before any window",
         [&](UpgradeTest &t) {
             QJsonObject d = QJsonDocument::fromJson(UpdateFixture::description(kV2, t.fullPackage(), t.upgradePackage())).object();
             QJsonObject config = d.value("config").toObject();
             QJsonObject packages = config.value("package").toObject();
             packages.remove("full_package");
             config.insert("package", packages);
             d.insert("config", config);
             return QJsonDocument(d).toJson();
         },
         Delivery::Whole, {}, "", false, "1:2:inner init error"},
        {"closing the window cancels and quits",
         [&](UpgradeTest &t) { return UpdateFixture::description(kV2, t.fullPackage()); }, Delivery::Throttled,
         env({{"QOR_TEST_CANCEL_AT_STATE", "3"}, {"QOR_TEST_CLOSE_INSTEAD", "1"}}), "11", false, "1:11:user closed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        serve(c.delivery);
        rig->writeDescription(c.description(*this));
        const RunResult run = rig->runUpdater(rig->upgradeArguments(), c.extra);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(resultOf(run), QString::fromLatin1(c.result)) << run.log.right(3000).toStdString();
        EXPECT_EQ(rig->history("LastUpgradeStatus"), QString::fromLatin1(c.result));
        QStringList reports;
        for (const QUrlQuery &q : rig->server().beacons())
            reports.append(q.queryItemValue("event") + ":" + q.queryItemValue("errcode") + ":" +
                           q.queryItemValue("description", QUrl::FullyDecoded));
        EXPECT_EQ(reports, QStringList{QString::fromLatin1(c.report)});
        EXPECT_EQ(run.log.contains("upgrade runner showUpgradeProgress"), *c.result != '\0');
        if (c.logged)
            EXPECT_TRUE(run.log.contains(QString::fromLatin1(c.logged))) << c.logged;
        if (c.upgraded)
            expectV2();
        else
            expectV1Intact();
        const bool withThirdparty = QString::fromLatin1(c.name).startsWith("a thirdparty package follows");
        EXPECT_EQ(QFile::exists(rig->productDir() + "/plugins/extra.so"), withThirdparty);
        EXPECT_EQ(rig->leftovers(), QStringList());
        EXPECT_TRUE(rig->sentinelIntact());
    }
}

// Killed after any journal record, in any state or in its recovery, the installation is version 1
// or version 2 as a whole, and the product's path starts it.
TEST_P(UpgradeTest, KilledAnywhereTheProductStartsWholeVersionOneOrTwo)
{
    struct Kill
    {
        QString variable;
        int at;
    };
    QList<Kill> kills;
    for (int n = 1; n <= 40; ++n)
        kills.append({QStringLiteral("QOR_TEST_KILL_AT"), n});
    for (int state : {2, 4, 8, 10, 12})
        kills.append({QStringLiteral("QOR_TEST_KILL_IN_STATE"), state});
    bool ranToEnd = false;
    QSet<QString> seen;
    for (const Kill &kill : kills) {
        SCOPED_TRACE((kill.variable + QLatin1Char('=') + QString::number(kill.at)).toStdString());
        if (kill.variable == QLatin1String("QOR_TEST_KILL_AT") && ranToEnd)
            continue; // past the last record of a run
        SetUp();
        serve();
        rig->writeDescription(UpdateFixture::description(kV2, fullPackage(), upgradePackage()));
        const RunResult run = rig->runUpdater(rig->upgradeArguments(),
                                              env({{kill.variable.toLatin1().constData(), QString::number(kill.at)},
                                                   {"QOR_TEST_RESULT_PRESS", "close"}}));
        if (!run.crashed) {
            ranToEnd = true;
            EXPECT_EQ(rig->history("LastUpgradeStatus"), "0");
        }
        // The first start may be killed inside its recovery; the next one finishes it.
        const int before = rig->records().size();
        rig->runProgram(rig->productPath(), {QStringLiteral("--from-test")}, env({{"QOR_TEST_KILL_RECOVERY_AT", "1"}}));
        const RunResult start = rig->runProgram(rig->productPath(), {QStringLiteral("--from-test")});
        EXPECT_FALSE(start.crashed);
        EXPECT_EQ(start.exitCode, 0);
        const QList<QJsonObject> records = rig->records();
        ASSERT_GT(records.size(), before);
        const QJsonObject last = records.last();
        EXPECT_EQ(last.value("argv").toArray().first().toString(), "--from-test");
        const QString version = last.value("version").toString();
        seen.insert(version);
        if (version == kV2) {
            expectV2();
        } else {
            EXPECT_EQ(version, kV1);
            expectV1Intact();
        }
        EXPECT_EQ(rig->leftovers(), QStringList());
        // A journal the product's own start did not need is settled by the next updater run,
        // whatever it was asked, and changes nothing more.
        EXPECT_EQ(rig->runUpdater({}).exitCode, 255);
        EXPECT_EQ(QDir(rig->root() + "/data/tovrin/journal").entryList(QDir::Files), QStringList());
        EXPECT_EQ(rig->installedVersion(), version);
        EXPECT_EQ(rig->leftovers(), QStringList());
    }
    EXPECT_TRUE(ranToEnd);
    EXPECT_EQ(seen, (QSet<QString>{kV1, kV2})); // kills fell before and after the commit
}

TEST_P(UpgradeTest, KilledDuringTheDownloadTheProductStartsVersionOne)
{
    serve(Delivery::Hang);
    rig->writeDescription(UpdateFixture::description(kV2, fullPackage()));
    QProcess upgrade;
    upgrade.setProcessEnvironment(rig->environment());
    upgrade.start(rig->appDir() + "/tovrin", rig->upgradeArguments());
    ASSERT_TRUE(qortest::waitUntil([&] { return rig->server().packageRequests(QStringLiteral("full.zip")) > 0; }, 20000));
    upgrade.kill(); // SIGKILL, mid-transfer
    ASSERT_TRUE(upgrade.waitForFinished(10000));
    const RunResult start = rig->runProgram(rig->productPath(), {QStringLiteral("--after-kill")});
    EXPECT_EQ(start.exitCode, 0);
    EXPECT_EQ(rig->records().last().value("version").toString(), kV1);
    EXPECT_EQ(rig->records().last().value("argv").toArray().first().toString(), "--after-kill");
    expectV1Intact();
    EXPECT_EQ(rig->leftovers(), QStringList());
}

TEST_P(UpgradeTest, ALeftoverProtectedCopyIsNotWhereTheUpgradeGoes)
{
    serve();
    qortest::writeFile(rig->productPath() + ".protect", "a stray copy");
    rig->writeDescription(UpdateFixture::description(kV2, fullPackage()));
    rig->runUpdater(rig->upgradeArguments(), env({{"QOR_TEST_RESULT_PRESS", "close"}}));
    EXPECT_EQ(rig->history("LastUpgradeStatus"), "0");
    expectV2();
    EXPECT_EQ(rig->leftovers(), QStringList());
}

TEST_P(UpgradeTest, WithoutAJournalFileTheRunStillPutsTheProductBack)
{
    serve();
    // A file where the journal folder belongs: the run cannot keep its journal on disk.
    qortest::writeFile(rig->root() + "/data/tovrin/journal", "not a folder");
    rig->writeDescription(UpdateFixture::description(kV2, fullPackage()));
    const RunResult run = rig->runUpdater(rig->upgradeArguments(), env({{"QOR_TEST_RESULT_PRESS", "close"}}));
    EXPECT_TRUE(run.log.contains("journal cannot be created")) << run.log.right(3000).toStdString();
    EXPECT_EQ(rig->history("LastUpgradeStatus"), "0");
    expectV2();
    EXPECT_EQ(rig->leftovers(), QStringList());
}

// An item the upgrader cannot take makes the upgrade package fail before any command runs, with
// the line that names what is wrong with it; the full package then goes in.
TEST_P(UpgradeTest, AnUpgradeItemThatCannotBeTakenIsNamedAndTheFullPackageGoesIn)
{
    struct Case
    {
        const char *operation;
        const char *dest;
        const char *line;
    };
    const Case cases[] = {
        {"move", "plugins", "upgrader package file group has invalid item, operation not support"},
        {"move", "${product_dir}/plugins", "upgrader package file group has invalid item, operation not support"},
        {"add", "plugins", "upgrader package file group has invalid item, dest:plugins"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " into " + c.dest);
        SetUp();
        serve();
        QJsonArray group = upgradeGroup();
        QJsonObject item = group.at(0).toObject();
        item.insert(QStringLiteral("operation"), QString::fromLatin1(c.operation));
        item.insert(QStringLiteral("dest"), QString::fromLatin1(c.dest));
        group.replace(0, item);
        rig->writeDescription(UpdateFixture::description(kV2, fullPackage(), upgradePackage(QString(), group)));
        const RunResult run = rig->runUpdater(rig->upgradeArguments(), env({{"QOR_TEST_RESULT_PRESS", "close"}}));
        EXPECT_EQ(run.log.count(QStringLiteral("upgrader package file group has invalid item")), 1)
            << run.log.right(3000).toStdString();
        EXPECT_TRUE(run.log.contains(QString::fromLatin1(c.line)));
        EXPECT_EQ(resultOf(run), "0");
        expectV2();
        EXPECT_EQ(rig->leftovers(), QStringList());
    }
}
