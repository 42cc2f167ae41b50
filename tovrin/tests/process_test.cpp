// The updater as a process: command lines, a second start during an upgrade, and packages that
// try to reach outside the installation.
#include "UpgradeRig.h"

#include "TestSupport.h"
#include "UpdateFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

#include "kits/zipkit/ZipKit.h"

#include <functional>

#include <gtest/gtest.h>

using namespace tovrintest;
using qortest::UpdateFixture;

TEST(UpdaterCommandLine, ExitCodesAndLogLines)
{
    UpgradeRig rig;
    rig.installV1();
    const QStringList valid = {"--mode=auto", "--action=upgrade", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=cn"};
    struct Case
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *line;
    };
    const Case cases[] = {
        {"unknown option", {"--mode=auto", "--bogus=1"}, 1, ""},
        {"option without value", {"--mode"}, 1, ""},
        {"no lang", QStringList(valid.mid(0, 5)), 255, "parse commandline error"},
        {"capital mode", {"--mode=Auto", "--action=checkupdate", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=cn"},
         255, "parse commandline error"},
        {"empty guid", {"--mode=auto", "--action=checkupdate", "--guid=", "--masterpid=1", "--masterhwnd=1", "--lang=cn"},
         255, "parse commandline error"},
        {"silent with another action", {"--mode=silent", "--action=upgrade"}, 255, "parse commandline error"},
        {"automatic check asking for a silent update",
         {"--mode=auto", "--action=silentupdate", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=cn"}, 255,
         "parse commandline error"},
        {"task action with a mode of no known word", {"--mode=whenever", "--action=installtask"}, 255,
         "parsed task config key trigger time invalid"},
        {"single dash options, no description yet", {"-mode=auto", "-action=upgrade", "-guid=g", "-masterpid=1", "-masterhwnd=1", "-lang=en"},
         255, "main runner init error, action:upgrade"},
        {"task action alone, without its settings", {"--action=installtask"}, 255,
         "parsed task config key trigger time invalid"},
        {"silent update alone", {"--mode=silent", "--action=silentupdate"}, 255, "silentrunner initialize"},
        {"a repeated option keeps its last value", {"--mode=Auto", "--action=upgrade", "--guid=g", "--masterpid=1",
         "--masterhwnd=1", "--lang=en", "--mode=auto"}, 255, "main runner init error, action:upgrade"},
        {"a word that is no option is ignored and logged as given",
         {"-mode=auto", "stray", "--action=upgrade", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=en"}, 255,
         "parsed commandline:  -mode=auto stray --action=upgrade --guid=g --masterpid=1 --masterhwnd=1 --lang=en"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = rig.runUpdater(c.arguments);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (*c.line)
            EXPECT_TRUE(run.log.contains(QString::fromLatin1(c.line))) << run.log.toStdString();
    }
}

// The rules of group "product": which values make the settings invalid, and how the product's
// path and the upgrade folder are resolved against the updater's folder ("{prod}" in a line
// stands for the product's folder).
TEST(UpdaterSettings, GroupProductRulesAndResolvedFolders)
{
    struct Case
    {
        const char *name;
        Layout layout;
        const char *key;
        const char *value;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"a missing description", Layout::SameFolder, "ProductDesc", "", {"parsed config key invalid", "parse config error"}, {}},
        {"a negative interval reads as 0", Layout::SameFolder, "CheckInterval", "-1",
         {"check_interval:0,", "parsed config key invalid"}, {}},
        {"an interval that is no number", Layout::SameFolder, "CheckIntervalAfterUserCancel", "soon",
         {"parsed config key invalid"}, {}},
        {"a product path ending in a folder", Layout::SameFolder, "ProductExe", "../app/", {"parsed config key invalid"}, {}},
        {"a product folder that does not exist", Layout::SameFolder, "ProductExe", "nowhere/mirovan",
         {"Config key productExe not valid.", "product version is invalid, version:"}, {"parse config error"}},
        {"an upgrade folder that does not exist goes on", Layout::SameFolder, "UpgradeDir", "missing",
         {"Config key UpgradeDir not valid.", "main runner init error, action:upgrade"}, {"parse config error"}},
        {"a path that climbs out and back is the updater's folder", Layout::SameFolder, "ProductExe", "./../app/mirovan",
         {"product exe and tovrin in the same path. ", "main runner init error, action:upgrade"}, {"protect file:"}},
        // The settings file is written raw; a doubled backslash there reads as one.
        {"a backslash in the product path separates no folders", Layout::SameFolder, "ProductExe", ".\\\\mirovan",
         {"product version is invalid, version:"}, {"Config key productExe not valid."}},
        {"nor in the upgrade folder", Layout::SameFolder, "UpgradeDir", ".\\\\.", {"Config key UpgradeDir not valid."}, {}},
        {"the product beside the updater", Layout::ProductBeside, "ProductName", "mirovan",
         {"product exe and tovrin in different path. Init protect files.", "protect file: {prod}/tovrin.ini",
          "protect file: {prod}/lib/libshared.so.1", "upgradeDir : {prod}"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeRig rig(c.layout);
        rig.installV1();
        rig.setSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        const RunResult run = rig.runUpdater(rig.upgradeArguments());
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 255);
        for (QString line : c.present)
            EXPECT_TRUE(run.log.contains(line.replace("{prod}", rig.productDir()))) << line.toStdString() << "\n"
                                                                                  << run.log.toStdString();
        for (const QString &line : c.absent)
            EXPECT_FALSE(run.log.contains(line)) << line.toStdString();
    }
}

// The updater's tree may hold a link back up and files whose names merely contain ".so".
TEST(UpdaterSettings, ProtectedFilesAreTheLibrariesAndSettingsOfAFiniteWalk)
{
    UpgradeRig rig(Layout::ProductBeside);
    rig.installV1();
    ASSERT_TRUE(QFile::link(rig.appDir(), rig.appDir() + "/lib/up"));
    qortest::writeFile(rig.appDir() + "/lib/notes.sound", "not a library");
    const RunResult run = rig.runUpdater(rig.upgradeArguments());
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 255);
    const QString prod = rig.productDir();
    EXPECT_EQ(run.log.count("protect file: " + prod + "/lib/libshared.so.1"), 1) << run.log.toStdString();
    EXPECT_EQ(run.log.count("protect file: " + prod + "/tovrin.ini"), 1);
    EXPECT_TRUE(run.log.contains("protect files: folder link loop skipped: " + rig.appDir() + "/lib/up"));
    EXPECT_FALSE(run.log.contains("notes.sound"));
}

TEST(UpdaterInstances, AStartDuringAnUpgradeRaisesItAndQuitsWithZero)
{
    UpgradeRig rig;
    rig.installV1();
    const QString tree = rig.buildV2Tree();
    const QByteArray full = rig.zipFolder(tree);
    rig.server().addPackage("full.zip", full, qortest::UpdateServer::Delivery::Hang);
    rig.writeDescription(UpdateFixture::description(
        "2.0.0.0", UpdateFixture::package(rig.server().packageUrl("full.zip"), UpdateFixture::md5OfBytes(full),
                                          UpdateFixture::fileGroup(tree))));
    QProcess upgrade;
    QProcessEnvironment env = rig.environment();
    env.insert("QOR_TEST_RESULT_PRESS", "close");
    upgrade.setProcessEnvironment(env);
    upgrade.start(rig.appDir() + "/tovrin", rig.upgradeArguments());
    ASSERT_TRUE(qortest::waitUntil([&] { return rig.server().packageRequests("full.zip") > 0; }, 20000));

    // Any start now, even with a broken command line, and the product's path (the updater's
    // copy standing in for it) end with 0; the running upgrade is asked to show its window.
    for (const QString &program : {rig.appDir() + "/tovrin", rig.productPath()}) {
        SCOPED_TRACE(program.toStdString());
        const RunResult second = rig.runProgram(program, {"--nonsense"});
        EXPECT_FALSE(second.crashed);
        EXPECT_EQ(second.exitCode, 0);
    }
    // The upgrade still runs, its product still stood in for; cancel it through its window.
    upgrade.kill();
    upgrade.waitForFinished();
    const RunResult start = rig.runProgram(rig.productPath(), {"--after"});
    EXPECT_EQ(start.exitCode, 0);
    EXPECT_EQ(rig.records().last().value("version").toString(), "1.0.0.1");
    EXPECT_EQ(rig.leftovers(), QStringList());
}

// A killed upgrade leaves its server's name behind; the next upgrade takes the name over, so a
// start during that one still finds it.
TEST(UpdaterInstances, AnUpgradeAfterAKilledOneStillHoldsOffLaterStarts)
{
    UpgradeRig rig;
    rig.installV1();
    const QString tree = rig.buildV2Tree();
    const QByteArray full = rig.zipFolder(tree);
    rig.server().addPackage("full.zip", full, qortest::UpdateServer::Delivery::Hang);
    rig.writeDescription(UpdateFixture::description(
        "2.0.0.0", UpdateFixture::package(rig.server().packageUrl("full.zip"), UpdateFixture::md5OfBytes(full),
                                          UpdateFixture::fileGroup(tree))));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QProcess upgrade;
        upgrade.setProcessEnvironment(rig.environment());
        upgrade.start(rig.appDir() + "/tovrin", rig.upgradeArguments());
        ASSERT_TRUE(qortest::waitUntil([&] { return rig.server().packageRequests("full.zip") >= run; }, 20000));
        const RunResult second = rig.runProgram(rig.appDir() + "/tovrin", {"--nonsense"});
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_TRUE(second.log.contains("upgrade server already exists")) << second.log.toStdString();
        upgrade.kill();
        upgrade.waitForFinished();
    }
    const RunResult start = rig.runProgram(rig.productPath(), {"--after"});
    EXPECT_EQ(start.exitCode, 0);
    EXPECT_EQ(rig.installedVersion(), "1.0.0.1");
    EXPECT_EQ(rig.leftovers(), QStringList());
}

TEST(UpdaterSafety, PackagesThatReachOutsideAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(QJsonArray &, const QString &tree)> change;
        bool zipEscape;
        const char *result;
        const char *upgradeDir = ".";
    };
    const Case cases[] = {
        {"destination above the product folder",
         [](QJsonArray &g, const QString &) {
             QJsonObject item = g.at(0).toObject();
             item.insert("dest", "${product_dir}/../..");
             g.replace(0, item);
         },
         false, "2"},
        {"source outside the package folder",
         [](QJsonArray &g, const QString &) {
             QJsonObject item = g.at(0).toObject();
             item.insert("name", "../../../sentinel.txt");
             g.replace(0, item);
         },
         false, "2"},
        {"two items with one target",
         [](QJsonArray &g, const QString &) { g.append(g.at(0)); }, false, "2"},
        {"no product folder variable",
         [](QJsonArray &g, const QString &) {
             QJsonObject item = g.at(0).toObject();
             item.insert("dest", "/tmp");
             g.replace(0, item);
         },
         false, "2"},
        {"an archive entry that climbs out", [](QJsonArray &, const QString &) {}, true, "6"},
        {"an upgrade folder that does not exist", [](QJsonArray &, const QString &) {}, false, "2", "missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeRig rig;
        rig.installV1();
        rig.setSetting("UpgradeDir", QString::fromLatin1(c.upgradeDir));
        const QString tree = rig.buildV2Tree();
        QJsonArray group = UpdateFixture::fileGroup(tree);
        c.change(group, tree);
        QByteArray full = rig.zipFolder(tree);
        if (c.zipEscape) {
            qortest::writeFile(rig.root() + "/build/evil/x", "overwritten");
            const QString zip = rig.root() + "/build/evil.zip";
            zipkit::HZIP hz = zipkit::CreateZip(zip);
            zipkit::ZipAdd(hz, "mirovan", tree + "/mirovan");
            zipkit::ZipAdd(hz, "../../../../sentinel.txt", rig.root() + "/build/evil/x");
            zipkit::CloseZip(hz);
            full = qortest::readFile(zip);
        }
        rig.server().addPackage("full.zip", full);
        rig.writeDescription(UpdateFixture::description(
            "2.0.0.0", UpdateFixture::package(rig.server().packageUrl("full.zip"), UpdateFixture::md5OfBytes(full), group)));
        const RunResult run = rig.runUpdater(rig.upgradeArguments());
        EXPECT_EQ(rig.history("LastUpgradeStatus"), QString::fromLatin1(c.result)) << run.log.right(2000).toStdString();
        EXPECT_TRUE(rig.sentinelIntact());
        EXPECT_EQ(rig.installedVersion(), "1.0.0.1");
        EXPECT_EQ(rig.leftovers(), QStringList());
    }
}

TEST(UpdaterLog, RecordsAndTheTenNewestLogsKept)
{
    UpgradeRig rig;
    rig.installV1();
    QDir().mkpath(rig.dataDir());
    for (int i = 0; i < 12; ++i)
        qortest::writeFile(rig.dataDir() + QStringLiteral("/old_%1.log").arg(i), "old");
    const RunResult run = rig.runUpdater({"--mode=auto", "--action=upgrade", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=en"});
    EXPECT_EQ(run.exitCode, 255); // no description saved: the runner cannot start
    EXPECT_TRUE(run.log.startsWith("Info: \"mainapplication initialize\" (:0, ) ")) << run.log.left(200).toStdString();
    EXPECT_TRUE(run.log.contains("Critical: \"main runner init error, action:upgrade\" (:0, ) "));
    for (const QString &record : run.log.split("\r\n\n", Qt::SkipEmptyParts))
        EXPECT_FALSE(record.contains('\n')) << record.toStdString();
    EXPECT_EQ(QDir(rig.dataDir()).entryList({"*.log"}, QDir::Files).size(), 10);
    EXPECT_TRUE(QFile::exists(rig.newestLog()));
}

TEST(UpdaterLog, BeyondTheTenNewestLogsTheOldestByTimeGoWhateverTheirNames)
{
    struct Case
    {
        int earlier;            // logs of earlier runs, the first the newest, each an hour older
        QStringList removed;    // of those, the ones gone after the run
    } cases[] = {
        {11, {"x_9.log", "tovrin_10.log"}},
        {9, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.earlier);
        UpgradeRig rig;
        rig.installV1();
        QDir().mkpath(rig.dataDir());
        const QDateTime now = QDateTime::currentDateTime();
        QStringList earlier;
        // Names sort otherwise than times: only the times may choose.
        const auto age = [&](const QString &name, int hours) {
            QFile file(rig.dataDir() + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("old"), 3);
            ASSERT_TRUE(file.flush());
            ASSERT_TRUE(file.setFileTime(now.addSecs(-3600 * (hours + 1)), QFileDevice::FileModificationTime));
        };
        for (int i = 0; i < c.earlier; ++i) {
            earlier << QStringLiteral("%1_%2.log").arg(i % 2 ? "x" : "tovrin").arg(i);
            age(earlier.last(), i);
        }
        age("oldest.txt", 100); // not a log: neither counted nor removed
        const RunResult run = rig.runUpdater(
            {"--mode=auto", "--action=upgrade", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=en"});
        ASSERT_FALSE(run.log.isEmpty()); // the run's own log, the newest, is kept
        QStringList gone;
        for (const QString &name : earlier) {
            if (!QFile::exists(rig.dataDir() + QLatin1Char('/') + name))
                gone << name;
        }
        EXPECT_EQ(gone, c.removed);
        EXPECT_TRUE(QFile::exists(rig.dataDir() + "/oldest.txt"));
    }
}

TEST(UpdaterInstances, ASecondCheckQuitsButAnUpgradeGoesAhead)
{
    UpgradeRig rig;
    rig.installV1();
    rig.server().http().route("/update/check", qortest::TestHttpServer::Response::hanging());
    const QStringList check = {"--mode=auto", "--action=checkupdate", "--guid=g", "--masterpid=1", "--masterhwnd=1", "--lang=en"};
    QProcess first;
    first.setProcessEnvironment(rig.environment());
    first.start(rig.appDir() + "/tovrin", check);
    ASSERT_TRUE(qortest::waitUntil([&] { return !rig.server().checkBodies().isEmpty(); }, 20000));

    const RunResult second = rig.runUpdater(check);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.log.contains("checkupdate server already exists"));
    EXPECT_TRUE(second.log.contains("multi instance running, quit now"));
    const RunResult upgrade = rig.runUpdater(rig.upgradeArguments());
    EXPECT_EQ(upgrade.exitCode, 255); // past the instance checks: it stops only for want of a description
    EXPECT_TRUE(upgrade.log.contains("parse updateinfo config error")) << upgrade.log.toStdString();
    first.kill();
    first.waitForFinished();
}

TEST(UpdaterLog, ALogInAFolderNamedWithDotLogIsStillSent)
{
    UpgradeRig rig;
    rig.installV1();
    QProcessEnvironment extra;
    extra.insert("XDG_DATA_HOME", rig.root() + "/home/j.logan/data");
    const RunResult run = rig.runUpdater({"--mode=auto", "--action=upgrade", "--guid=g", "--masterpid=1", "--masterhwnd=1",
                                          "--lang=en"}, extra);
    EXPECT_EQ(run.exitCode, 255);
    const QList<qortest::UpdateServer::Upload> uploads = rig.server().uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().fields.value("description"), "upgradelog");
    EXPECT_TRUE(uploads.first().fileName.startsWith("tovrin_") && uploads.first().fileName.endsWith(".zip"))
        << uploads.first().fileName.toStdString();
    EXPECT_FALSE(uploads.first().fileBytes.isEmpty());
    const QString dataDir = rig.root() + "/home/j.logan/data/tovrin/" + rig.serverName();
    EXPECT_EQ(QDir(dataDir).entryList({"*.zip"}, QDir::Files), QStringList());
}

TEST(UpdaterLog, AnUploadThatNeverAnswersIsGivenUpAndItsArchiveRemoved)
{
    UpgradeRig rig;
    rig.installV1();
    rig.server().http().route("/tool/clientdebugfile", qortest::TestHttpServer::Response::hanging());
    const RunResult run = rig.runUpdater({"--mode=auto", "--action=upgrade", "--guid=g", "--masterpid=1", "--masterhwnd=1",
                                          "--lang=en"}, QProcessEnvironment(), 90000);
    EXPECT_EQ(run.exitCode, 255); // it ended, after its 30 s of waiting
    EXPECT_EQ(rig.server().http().requestCount("/tool/clientdebugfile"), 1);
    EXPECT_EQ(QDir(rig.dataDir()).entryList({"*.zip"}, QDir::Files), QStringList());
}
