// The updater's parts that need no running updater: versions, the update description, the
// history, digests, package unzip and the window.
#include "TestSupport.h"
#include "UpgradeRig.h"
#include "app/MainApplication.h"
#include "common/FileDigest.h"
#include "common/PackageUnzip.h"
#include "common/UpdateHistory.h"
#include "common/UpdateInfoManager.h"
#include "common/UpdaterLog.h"
#include "common/WinHelpers.h"
#include "kits/zipkit/ZipKit.h"
#include "runner/UpgradeJournal.h"
#include "ui/UpgradeDialog.h"
#include "win32/msg/MessageWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QDir>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QUuid>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(CompareVersion, NumbersOfFourPartsOnly)
{
    struct Case { const char *a, *b; int expected; } cases[] = {
        {"1.10.0.0", "1.9.0.0", 1}, {"1.9.0.0", "1.10.0.0", -1}, {"2.0.0.0", "2.0.0.0", 0},
        {"1.2.3", "1.2.3.4", 0},    {"1.0.0.x", "1.0.0.0", 0},   {"", "1.0.0.0", 0},
        {"1.0.0.1", "1.0.0.2", -1}, {"3.0.0.0", "2.9.9.9", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersion(c.a, c.b), c.expected);
    }
}

namespace {

QByteArray withPackages(const char *packages, const char *strategy = R"({"force":true})")
{
    return QByteArray(R"({"strategy":)") + strategy +
           R"(,"config":{"name":"m","version":"2.0.0.0","title":"t","content":{"cn":"c","en":"e"},"package":)" +
           packages + "}}";
}

// A member without surrounding braces, so that a row can place other packages before or after it.
// The digests are in capitals to show that parsing lowers them.
const char kFull[] = R"("full_package":{"download_url":"https://h/f.zip","md5":"ABCDEF","file_group":[{"name":"a","md5":"AA","dest":"${product_dir}"}]})";

} // namespace

// Each refused description is paired with the log line that names the reason, so a refusal on
// other grounds fails the row too. The second half reads the values of an accepted description.
TEST(UpdateInfoManager, ParsesAndRefusesDescriptions)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        bool ok;
        const char *line;
    };
    // The row without "en" also has an empty package object and still has to log the content line.
    // Apart from the JSON text itself, the rows differ in which member is absent; members of a
    // wrong type are treated in the next test.
    const Case cases[] = {
        {"only a full package", withPackages((QByteArray("{") + kFull + "}").constData()), true, ""},
        {"bare empty string", "\"\"", false, "parse json config failed, error:"},
        {"top-level array", "[1,2]", false, "config is not json object, content:"},
        {"strategy without force", withPackages((QByteArray("{") + kFull + "}").constData(), R"({"silent":true})"), false,
         "strategy is invalid, content:"},
        {"no full package", withPackages("{}"), false, "config doesn't have fullpackage, content:"},
        {"upgrade item without base",
         withPackages((QByteArray(R"({"upgrade_package":{"download_url":"u","md5":"m","version_required":"1.0.0.1","file_group":[{"name":"a","md5":"b","operation":"add","dest":"d"}]},)") + kFull + "}").constData()),
         false, "config upgradepackage file group is invalid, content:"},
        {"content without en", R"({"strategy":{"force":false},"config":{"name":"m","version":"2","title":"t","content":{"cn":"c"},"package":{}}})",
         false, "display content is invalid, content:"},
        {"upgrade package without its required version",
         withPackages((QByteArray(R"({"upgrade_package":{"download_url":"u","md5":"m","file_group":[]},)") + kFull + "}").constData()),
         false, "config upgradepackage is invalid, content:"},
        {"thirdparty package without its required version",
         withPackages((QByteArray("{") + kFull + R"(,"thirdparty_package":{"download_url":"u","md5":"m","file_group":[]}})").constData()),
         false, "config thirdparty package is invalid, content:"},
        {"thirdparty item without dest",
         withPackages((QByteArray("{") + kFull + R"(,"thirdparty_package":{"download_url":"u","md5":"m","version_required":"1.0.0.0","file_group":[{"name":"a","md5":"b"}]}})").constData()),
         false, "config thirdparty file group is invalid, content:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("update.json");
        ASSERT_TRUE(qortest::writeFile(path, c.text));
        // A new manager for each row, since a later parse keeps values that an earlier one read.
        UpdateInfoManager manager;
        qortest::LogCapture log;
        EXPECT_EQ(manager.parse(path), c.ok);
        // The text is available after a refusal too, so content() says nothing about whether the
        // description was accepted.
        EXPECT_EQ(manager.content(), QString::fromUtf8(c.text));
        if (!c.ok)
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.line))) << log.text().toStdString();
    }

    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("u.json"), withPackages((QByteArray("{") + kFull + "}").constData())));
    UpdateInfoManager manager;
    ASSERT_TRUE(manager.parse(dir.filePath("u.json")));
    EXPECT_TRUE(manager.isForce());
    EXPECT_FALSE(manager.isSilent());
    EXPECT_EQ(manager.version(), "2.0.0.0");
    EXPECT_EQ(manager.displayContent("en"), "e");
    // The language is matched by exact case: "en" finds its text, "EN" gives an empty one.
    EXPECT_EQ(manager.displayContent("EN"), QString());
    ASSERT_NE(manager.fullPackage(), nullptr);
    // "ABCDEF" became "abcdef" and the item's "AA" became "aa". Digests computed by fileMd5 are
    // lower case, so the two can be compared directly.
    EXPECT_EQ(manager.fullPackage()->md5, "abcdef");
    EXPECT_EQ(manager.fullPackage()->fileGroup.value(0).md5, "aa");
    // A package the description lacks is a null pointer here, so callers have to test it before
    // use.
    EXPECT_EQ(manager.upgradePackage(), nullptr);
    EXPECT_FALSE(manager.parse(dir.filePath("missing.json")));
}

// Presence is checked but type is not: a member of the wrong type passes the parse and reads as
// Qt's default. Force given as the text "true" is therefore false, and a numeric version is empty.
TEST(UpdateInfoManager, ValuesOfAnotherTypeReadAsEmptyOrFalse)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        bool force;
        const char *version;
        int fullItems;
    };
    // The file group is an object instead of an array, which yields a package with no items rather
    // than a refusal.
    const QByteArray emptyFull = R"("full_package":{"download_url":"u","md5":"m","file_group":{"name":"a"}})";
    const Case cases[] = {
        {"force given as text", withPackages((QByteArray("{") + kFull + "}").constData(), R"({"force":"true"})"), false,
         "2.0.0.0", 1},
        {"version given as a number",
         QByteArray(withPackages((QByteArray("{") + kFull + "}").constData())).replace(R"("version":"2.0.0.0")", R"("version":2)"),
         true, "", 1},
        {"file group that is no array", withPackages((QByteArray("{") + emptyFull + "}").constData()), true, "2.0.0.0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(qortest::writeFile(dir.filePath("update.json"), c.text));
        UpdateInfoManager manager;
        ASSERT_TRUE(manager.parse(dir.filePath("update.json")));
        EXPECT_EQ(manager.isForce(), c.force);
        EXPECT_EQ(manager.version(), QString::fromLatin1(c.version));
        ASSERT_NE(manager.fullPackage(), nullptr);
        EXPECT_EQ(manager.fullPackage()->fileGroup.size(), c.fullItems);
    }
}

// Parses three files with one manager to show that its state is merged, not reset. Whoever reuses
// a manager has to expect values from earlier files.
TEST(UpdateInfoManager, ALaterParseKeepsWhatItsFileLacks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("update.json");
    // An empty "base" is accepted here, whereas the table above shows that a missing one is
    // refused.
    const QByteArray upgrade =
        R"("upgrade_package":{"download_url":"u","md5":"M","version_required":"1.0.0.1","file_group":[{"name":"a","md5":"b","operation":"add","base":"","dest":"d"}]})";
    QByteArray first = withPackages((QByteArray("{") + upgrade + "," + kFull + "}").constData());
    // Only the first file carries a product address, so finding it after the second parse proves
    // that it was kept.
    first.replace(R"("name":"m")", R"("name":"m","product_url":"https://p")");
    ASSERT_TRUE(qortest::writeFile(path, first));
    UpdateInfoManager manager;
    ASSERT_TRUE(manager.parse(path));
    // Kept to compare addresses later: a parse of a file without an upgrade package has to leave
    // this very object in place, so that pointers handed out before stay valid.
    const PackageInfo *earlierUpgrade = manager.upgradePackage();
    ASSERT_NE(earlierUpgrade, nullptr);

    QByteArray second = withPackages((QByteArray("{") + kFull + "}").constData());
    second.replace("2.0.0.0", "3.0.0.0");
    ASSERT_TRUE(qortest::writeFile(path, second));
    ASSERT_TRUE(manager.parse(path));
    EXPECT_EQ(manager.version(), "3.0.0.0");
    EXPECT_EQ(manager.productUrl(), "https://p");
    EXPECT_EQ(manager.upgradePackage(), earlierUpgrade);

    // Without a full package the file is refused, and the upgrade package read before stays.
    const QByteArray third = withPackages((QByteArray("{") + QByteArray(upgrade).replace("1.0.0.1", "1.0.0.2") + "}").constData());
    ASSERT_TRUE(qortest::writeFile(path, third));
    EXPECT_FALSE(manager.parse(path));
    ASSERT_NE(manager.upgradePackage(), nullptr);
    EXPECT_EQ(manager.upgradePackage()->versionRequired, "1.0.0.2");
    EXPECT_EQ(manager.upgradePackage()->md5, "m");
    // One item, not two: the new file group replaced the old one instead of being appended to it.
    EXPECT_EQ(manager.upgradePackage()->fileGroup.size(), 1);

    // A missing file leaves the text of the last one read.
    EXPECT_FALSE(manager.parse(dir.filePath("missing.json")));
    EXPECT_EQ(manager.content(), QString::fromUtf8(third));
}

// A long or odd reply must not flood or garble the log, while content() still returns it whole.
TEST(UpdateInfoManager, LogsTheReplyAndTheLanguageCutAndEscaped)
{
    // A refused reply far above the whole-text bound, with a control character at its start.
    const QByteArray padding(3 * 10240, 'x');
    const QByteArray reply = "{\"strategy\":{\"force\":true},\"pad\":\"\x01" + padding + "\"}";
    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("update.json"), reply));
    UpdateInfoManager manager;
    qortest::LogCapture log;
    EXPECT_FALSE(manager.parse(dir.filePath("update.json")));
    EXPECT_EQ(manager.content(), QString::fromUtf8(reply));
    // The log states the length before cutting. The reply has 34 characters before the control
    // character, that character, 30720 of padding and 2 at the end, so the mark reads "[cut: 30757
    // characters]".
    const QString cut = QStringLiteral("[cut: %1 characters]").arg(reply.size());
    for (const char *line : {"updateinfo config, content:", "doc is invalid, content:"}) {
        SCOPED_TRACE(line);
        const QStringList lines = log.messagesWith(QString::fromLatin1(line));
        // The text is logged twice, once on arrival and once with the reason for the refusal. Both
        // lines have to be cut, and each is expected once.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.front().contains(cut)) << lines.front().left(200).toStdString();
        EXPECT_LT(lines.front().size(), 2 * 1024);
        // The control character stands near the start, inside the part that survives the cut, so
        // its absence shows that it was escaped and not merely cut off.
        EXPECT_FALSE(lines.front().contains(QChar(1)));
    }

    // Drops the lines of the parse so that the count below covers the language lookup alone.
    log.clear();
    EXPECT_EQ(manager.displayContent(QString(20000, QLatin1Char('z'))), QString());
    const QStringList lines = log.messagesWith(QStringLiteral("display content language is invalid, language:"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains(QStringLiteral("[cut: 20000 characters]")));
}

// Feeds hand-written files to the history and checks how loosely typed values read. Flags follow
// QVariant's rule for text, under which "false" in any case, "0" and empty text are false and
// anything else is true, so "2" counts as cancelled.
TEST(UpdateHistory, StoredTextsReadByTheSettingsRules)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        bool cancelled;
        qint64 notifySecs;
        const char *preVersion;
    };
    // A time that is no number reads as 0, the start of the epoch, which is also the value of a
    // missing one. Keys of the same name in another group are not picked up.
    const Case cases[] = {
        {"group without keys", "[history]\n", false, 0, ""},
        {"cancelled as the word true", "[history]\nCancelled=true\nLastNotifyTime=1700000000\n", true, 1700000000, ""},
        {"cancelled as the digit 2", "[history]\nCancelled=2\n", true, 0, ""},
        {"cancelled as FALSE in capitals", "[history]\nCancelled=FALSE\n", false, 0, ""},
        {"a time written as letters", "[history]\nCancelled=1\nLastNotifyTime=soon\n", true, 0, ""},
        {"each version under its own key",
         "[history]\nDestVesion=2.0.0.0\nPreVersion=1.0.0.1\nLastUpgradeTime=1700000500\n", false, 0, "1.0.0.1"},
        {"versions of another group", "[other]\nPreVersion=1.0.0.1\nLastNotifyTime=1700000000\n", false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("tovrin_history.ini");
        ASSERT_TRUE(qortest::writeFile(path, c.text));
        UpdateHistory history;
        history.load(path);
        // Existence is about the file, not its contents: a group without keys, or another group
        // alone, still counts as an existing history.
        EXPECT_TRUE(history.exists());
        EXPECT_EQ(history.isCancelled(), c.cancelled);
        EXPECT_EQ(history.lastNotifyTime().toSecsSinceEpoch(), c.notifySecs);
        EXPECT_EQ(history.preVersion(), QString::fromLatin1(c.preVersion));
    }
}

// Follows one file from its absence through its first save to a second reader, changing it from
// outside in between to see what a save preserves.
TEST(UpdateHistory, DefaultsSavesAndReadsItsKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tovrin_history.ini");
    UpdateHistory fresh;
    fresh.load(path);
    EXPECT_FALSE(fresh.exists());
    EXPECT_FALSE(fresh.isCancelled());
    EXPECT_EQ(fresh.lastNotifyTime().toSecsSinceEpoch(), 0);
    // The first setter creates the file. The checks that follow find the untouched fields in it as
    // well, with 0 for the time and the status.
    fresh.setNotified(true);
    {
        // The braces matter: the QSettings object writes its pending changes when it is destroyed,
        // so the foreign key is on disk before the history saves again.
        QSettings s(path, QSettings::IniFormat);
        EXPECT_EQ(s.value("history/Notified").toString(), "1");
        EXPECT_EQ(s.value("history/LastNotifyTime").toString(), "0");
        EXPECT_EQ(s.value("history/LastUpgradeStatus").toString(), "0");
        EXPECT_TRUE(s.contains("history/DestVesion"));
        s.setValue("other/Keep", "yes");
    }
    // Times are stored in whole seconds, so 1700000000123 ms comes back as 1700000000 and the 123
    // ms are lost.
    fresh.setLastNotifyTime(QDateTime::fromMSecsSinceEpoch(1700000000123));
    fresh.setCancelled(true);
    {
        QSettings s(path, QSettings::IniFormat);
        EXPECT_EQ(s.value("other/Keep").toString(), "yes");
        // Written from outside as a word, to be read as false by the next object. That object's
        // saves then turn it into "0", which the check further down expects.
        s.setValue("history/Notified", "FALSE");
    }
    UpdateHistory again;
    again.load(path);
    EXPECT_TRUE(again.exists());
    EXPECT_TRUE(again.isCancelled());
    EXPECT_EQ(again.lastNotifyTime().toSecsSinceEpoch(), 1700000000);

    // Every setter writes the whole record, the keys the runs only record included.
    again.setDestVersion("2.0.0.0");
    again.setPreVersion("1.0.0.1");
    again.setLastUpgradeTime(QDateTime::fromSecsSinceEpoch(1700000500));
    again.setLastUpgradeStatus(7);
    // Opened after the last setter, so it sees the finished record. Values set through the first
    // object, such as the notify time, have to be there beside the new ones.
    QSettings s(path, QSettings::IniFormat);
    EXPECT_EQ(s.value("history/DestVesion").toString(), "2.0.0.0");
    EXPECT_EQ(s.value("history/PreVersion").toString(), "1.0.0.1");
    EXPECT_EQ(s.value("history/LastNotifyTime").toString(), "1700000000");
    EXPECT_EQ(s.value("history/LastUpgradeTime").toString(), "1700000500");
    EXPECT_EQ(s.value("history/Notified").toString(), "0");
    EXPECT_EQ(s.value("history/Cancelled").toString(), "1");
    EXPECT_EQ(s.value("history/LastUpgradeStatus").toString(), "7");
    EXPECT_EQ(s.value("other/Keep").toString(), "yes");
}

namespace {

// The log file is one per process, opened once; each test reads the records it wrote past the
// file's end at its start. The file goes when the tests end.
QString sharedTestLog()
{
    // A static local runs the setup once, on the first call, and later calls return the same path.
    static const QString path = [] {
        // Test mode has to be on before the log is opened, so that the file goes to Qt's test
        // location and not to the user's data folder.
        QStandardPaths::setTestModeEnabled(true);
        initUpdaterLog();
        // The file's name is fixed now; later tests of this program point the data and config
        // folders elsewhere through the environment, which test mode would override.
        QStandardPaths::setTestModeEnabled(false);
        // Back to Qt's default handler. The tests call logMessageHandler directly, and stray Qt
        // messages must not add records between theirs.
        qInstallMessageHandler(nullptr);
        std::atexit([] { QFile::remove(updaterLogPath()); });
        return updaterLogPath();
    }();
    return path;
}

// Takes the bytes past the offset and splits them at the record end, "\r\n\n". The empty piece
// after the last record is skipped, so two messages give two strings.
QStringList recordsSince(const QString &path, qint64 offset)
{
    return QString::fromLocal8Bit(qortest::readFile(path).mid(int(offset))).split("\r\n\n", Qt::SkipEmptyParts);
}

} // namespace

// Guards against building the record by chained placeholder replacement, where "%1" or "%3" inside
// a message would itself be filled with the source or the time.
TEST(UpdaterLog, AMessageIsWrittenAsItStandsWhateverPercentSignsItHolds)
{
    const QString path = sharedTestLog();
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const qint64 offset = QFileInfo(path).size();
    const QStringList messages = {"url:https://h/a%2Fb%3Ac", "%1 then %3", "100%"};
    for (const QString &message : messages)
        logMessageHandler(QtInfoMsg, QMessageLogContext(), message);
    const QStringList records = recordsSince(path, offset);
    ASSERT_EQ(records.size(), messages.size());
    // After the fixed head a record holds date, time and one more word without spaces, and nothing
    // further.
    const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\S+$");
    for (int i = 0; i < messages.size(); ++i) {
        // The expected head is joined with plus signs, so percent signs in the message pass
        // through the test untouched as well.
        const QString head = "Info: " + messages.at(i) + " (:0, ) ";
        ASSERT_TRUE(records.at(i).startsWith(head)) << records.at(i).toStdString();
        EXPECT_TRUE(time.match(records.at(i).mid(head.size())).hasMatch()) << records.at(i).toStdString();
    }
}

// Calls the handler with each Qt message type and a full source context, and with one value that
// is no type.
TEST(UpdaterLog, EachTypeHasItsLevelWordAndAnUnknownTypeWritesNothing)
{
    const QString path = sharedTestLog();
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    struct Case
    {
        QtMsgType type;
        const char *head; // null: nothing is written
    };
    // QtInfoMsg has the highest number among Qt's message types, so the value after it names none.
    // QtFatalMsg can be tested because the abort is done by Qt after its handler returns, not by a
    // direct call of the handler.
    const Case cases[] = {
        {QtDebugMsg, "Debug: m (src/a.cpp:12, void f()) "},
        {QtInfoMsg, "Info: m (src/a.cpp:12, void f()) "},
        {QtWarningMsg, "Warning: m (src/a.cpp:12, void f()) "},
        {QtCriticalMsg, "Critical: m (src/a.cpp:12, void f()) "},
        {QtFatalMsg, "Fatal: m (src/a.cpp:12, void f()) "},
        {static_cast<QtMsgType>(QtInfoMsg + 1), nullptr},
    };
    const QMessageLogContext context("src/a.cpp", 12, "void f()", nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        const qint64 offset = QFileInfo(path).size();
        logMessageHandler(c.type, context, QStringLiteral("m"));
        const QStringList records = recordsSince(path, offset);
        // The unchanged size shows that not even an empty record or a separator was written.
        if (!c.head) {
            EXPECT_EQ(QFileInfo(path).size(), offset);
            continue;
        }
        ASSERT_EQ(records.size(), 1);
        EXPECT_TRUE(records.first().startsWith(QString::fromLatin1(c.head))) << records.first().toStdString();
        EXPECT_TRUE(qortest::readFile(path).endsWith("\r\n\n"));
    }
}

// An existing empty file has the well-known MD5 of no input, while a missing file gives an empty
// string. A caller can thus tell the two apart by the result.
TEST(FileDigest, EmptyMissingAndLowerCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("empty"), ""));
    EXPECT_EQ(fileMd5(dir.filePath("empty")), "d41d8cd98f00b204e9800998ecf8427e");
    qortest::LogCapture log;
    EXPECT_EQ(fileMd5(dir.filePath("none")), QString());
    EXPECT_TRUE(log.contains("file not exist, file_name:"));
}

// A folder exists but cannot be opened as a file, so it gets past the test for existence and
// reaches the failure to open. The two causes have separate log lines.
TEST(FileDigest, AFileThatCannotBeOpenedGivesAnEmptyDigestAndItsLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder")));
    qortest::LogCapture log;
    EXPECT_EQ(fileMd5(dir.filePath("folder")), QString());
    EXPECT_TRUE(log.contains("open file failed, file_name:" + dir.filePath("folder")));
    EXPECT_FALSE(log.contains("file not exist"));
}

TEST(FileDigest, AReadErrorIsLoggedAndTheDigestOfWhatWasReadReturned)
{
    // A sysfs attribute that claims 4096 bytes and fails when it is read.
    const QString path = QStringLiteral("/sys/class/net/lo/speed");
    QFile probe(path);
    char byte = 0;
    // QFile::read returns -1 on an error. A result of 0 or more means that this machine's
    // attribute can be read, and the case cannot be produced here.
    if (!probe.open(QIODevice::ReadOnly) || probe.read(&byte, 1) >= 0)
        GTEST_SKIP() << "no attribute here that fails to read";
    probe.close();
    qortest::LogCapture log;
    // Nothing was read before the error, so this equals the digest of an empty file. A result that
    // is not empty therefore does not prove a complete read; the log line tells the difference.
    EXPECT_EQ(fileMd5(path), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(log.contains("add data error, file_name:" + path));
}

// Sets up three records, two of which cannot be undone, and checks that settling reports both and
// still handles the third.
TEST(UpgradeJournal, SettlingNamesEveryRecordThatCouldNotBePutBackAndHowItFailed)
{
    QTemporaryDir dir;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    // The journal is kept below the data folder, so pointing this variable into the temporary
    // folder keeps the test away from the user's own. It has to be set before begin().
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    const QString product = dir.filePath("product/mirovan");
    const QString kept = dir.filePath("product/a.ini");
    const QString added = dir.filePath("product/b.ini");
    ASSERT_TRUE(qortest::writeFile(product, "v1"));
    ASSERT_TRUE(qortest::writeFile(kept, "ini v1"));
    UpgradeJournal journal;
    ASSERT_TRUE(journal.begin(product));
    using Kind = UpgradeJournal::Kind;
    // The program moved aside, and a folder in its place that nothing renames over.
    int record = journal.intent(Kind::Protect, product, product + ".protect", true);
    ASSERT_TRUE(QFile::rename(product, product + ".protect"));
    // Writing below the program's path turns that path into a folder with a file in it. A file
    // cannot be renamed over such a folder, so moving the program back fails.
    ASSERT_TRUE(qortest::writeFile(product + "/busy", "x"));
    journal.done(record);
    // A file that goes back.
    record = journal.intent(Kind::Protect, kept, kept + ".protect", true);
    ASSERT_TRUE(QFile::rename(kept, kept + ".protect"));
    ASSERT_TRUE(qortest::writeFile(kept, "the updater's"));
    journal.done(record);
    // A file that was not there before, whose stand-in cannot be removed.
    record = journal.intent(Kind::Protect, added, added + ".protect", false);
    // The target had no file before, so undoing means removing it. A folder that is not empty
    // resists the removal, which gives the second kind of failure.
    ASSERT_TRUE(qortest::writeFile(added + "/busy", "x"));
    journal.done(record);

    QList<UpgradeJournal::Failure> failures;
    EXPECT_FALSE(journal.settle(&failures));
    qputenv("XDG_DATA_HOME", savedData);
    // Three records, two failures. They are listed with the last record first, so undoing runs
    // backwards: the added file comes before the program.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures.at(0).target, added);
    EXPECT_FALSE(failures.at(0).movingBack) << "the removal failed";
    EXPECT_EQ(failures.at(1).target, product);
    // The failure names the backup as well, since the old program still lies there and its path is
    // needed to restore it by hand.
    EXPECT_EQ(failures.at(1).backup, product + ".protect");
    EXPECT_TRUE(failures.at(1).movingBack);
    EXPECT_EQ(qortest::readFile(kept), "ini v1") << "the others are still put back";
    EXPECT_FALSE(QFileInfo::exists(kept + ".protect"));
}

// A file the upgrade added had no old file: settling, undone or finished, leaves whatever lies at
// its backup name (left by an earlier run) where it is.
TEST(UpgradeJournal, SettlingANewFileLeavesAFileAtItsBackupNameAlone)
{
    // Both outcomes have to spare the stale file: undoing must not move it into place as the old
    // version, and finishing must not delete it as a used backup.
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "finished" : "undone");
        QTemporaryDir dir;
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        const QString product = dir.filePath("product/mirovan");
        const QString added = dir.filePath("product/plugin.so");
        ASSERT_TRUE(qortest::writeFile(product, "v1"));
        ASSERT_TRUE(qortest::writeFile(added + ".old", "stale"));
        UpgradeJournal journal;
        ASSERT_TRUE(journal.begin(product));
        // The final false says that no old file existed. That flag, and not the presence of a file
        // at the backup name, has to decide what settling does with the backup.
        const int record = journal.intent(UpgradeJournal::Kind::Replace, added, added + ".old", false);
        ASSERT_TRUE(qortest::writeFile(added, "v2"));
        journal.done(record);
        if (committed)
            journal.commit();
        EXPECT_TRUE(journal.settle());
        qputenv("XDG_DATA_HOME", savedData);
        // Undone, the added file goes again; committed, it stays.
        EXPECT_EQ(QFileInfo::exists(added), committed);
        EXPECT_EQ(qortest::readFile(added + ".old"), "stale");
    }
}

// The journal on disk serves a later run. Within the same run the records have to work without it,
// so a failed begin() must not cost the user the old files.
TEST(UpgradeJournal, ARunWhoseJournalCannotBeWrittenStillPutsBackWhatItMoved)
{
    QTemporaryDir dir;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    // A file where the journal folder belongs: no journal file can be made.
    ASSERT_TRUE(qortest::writeFile(dir.filePath("data/tovrin/journal"), "not a folder"));
    const QString product = dir.filePath("product/mirovan");
    const QString added = dir.filePath("product/b.ini");
    ASSERT_TRUE(qortest::writeFile(product, "v1"));
    UpgradeJournal journal;
    // False reports that the journal could not be written. The calls below go on regardless and
    // rely on the records held by the object.
    EXPECT_FALSE(journal.begin(product));
    using Kind = UpgradeJournal::Kind;
    int record = journal.intent(Kind::Protect, product, product + ".protect", true);
    ASSERT_TRUE(QFile::rename(product, product + ".protect"));
    ASSERT_TRUE(qortest::writeFile(product, "the updater's"));
    journal.done(record);
    record = journal.intent(Kind::Protect, added, added + ".protect", false);
    ASSERT_TRUE(qortest::writeFile(added, "the updater's"));
    journal.done(record);

    EXPECT_TRUE(journal.settle());
    qputenv("XDG_DATA_HOME", savedData);
    // The old program replaced the file written in its place, and the added file, which had no
    // predecessor, was removed.
    EXPECT_EQ(qortest::readFile(product), "v1");
    EXPECT_FALSE(QFileInfo::exists(product + ".protect"));
    EXPECT_FALSE(QFileInfo::exists(added));
}

// Three destinations in turn: a missing archive, a folder that cannot be made, and a nested folder
// that can. The first two have to fail without leaving anything behind.
TEST(PackageUnzip, AMissingArchiveAndAFolderThatCannotBeMadeEndBeforeAnythingIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("src/a"), "A"));
    zipkit::HZIP hz = zipkit::CreateZip(dir.filePath("p.zip"));
    ASSERT_EQ(zipkit::ZipAdd(hz, "a", dir.filePath("src/a")), zipkit::ZR_OK);
    // Closing completes the archive, so this has to come before the first unzip.
    zipkit::CloseZip(hz);
    {
        qortest::LogCapture log;
        EXPECT_FALSE(unzipFile(dir.filePath("none.zip"), dir.filePath("out")));
        EXPECT_TRUE(log.contains("zip_file not exist! zip_file:" + dir.filePath("none.zip")));
        // The archive is tested before the destination, so a missing one leaves no empty folder.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    }
    {
        // A file where a folder of the destination should be: no one can make it.
        qortest::LogCapture log;
        const QString dest = dir.filePath("src/a/out");
        EXPECT_FALSE(unzipFile(dir.filePath("p.zip"), dest));
        EXPECT_TRUE(log.contains("dest_dir not exist, make it! dest_dir:" + dest));
        EXPECT_TRUE(log.contains("make dest_dir error! dest_dir:" + dest));
        // No entry was tried once the folder could not be made.
        EXPECT_FALSE(log.contains("extract file :"));
    }
    {
        qortest::LogCapture log;
        // Both missing levels, "made" and "below", are created for the extraction.
        EXPECT_TRUE(unzipFile(dir.filePath("p.zip"), dir.filePath("made/below")));
        EXPECT_TRUE(log.contains("dest_dir not exist, make it! dest_dir:" + dir.filePath("made/below")));
        EXPECT_EQ(qortest::readFile(dir.filePath("made/below/a")), "A");
    }
}

// An entry name may lead to a folder below the destination but not above it. What was extracted
// before the bad entry stays, so false does not mean that nothing was written.
TEST(PackageUnzip, ExtractsBelowTheFolderAndStopsAtAnEscapingEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(qortest::writeFile(dir.filePath("src/a"), "A"));
    ASSERT_TRUE(qortest::writeFile(dir.filePath("src/b"), "B"));
    zipkit::HZIP hz = zipkit::CreateZip(dir.filePath("p.zip"));
    // The order is part of the test: the good entry has index 0 and is extracted first, the
    // escaping one has index 1 and stops the run, as the log line below confirms.
    ASSERT_EQ(zipkit::ZipAdd(hz, "bin/plugins/a.so", dir.filePath("src/a")), zipkit::ZR_OK);
    ASSERT_EQ(zipkit::ZipAdd(hz, "../../escaped", dir.filePath("src/b")), zipkit::ZR_OK);
    zipkit::CloseZip(hz);
    qortest::LogCapture log;
    EXPECT_FALSE(unzipFile(dir.filePath("p.zip"), dir.filePath("out/pkg")));
    EXPECT_EQ(qortest::readFile(dir.filePath("out/pkg/bin/plugins/a.so")), "A");
    // From out/pkg, "../../escaped" leads to the temporary folder itself. The next line also rules
    // out a file one level lower, in case part of the path had been removed.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escaped")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out/escaped")));
    EXPECT_TRUE(log.contains("UnzipItem failed. index:1"));

    hz = zipkit::CreateZip(dir.filePath("empty.zip"));
    zipkit::CloseZip(hz);
    // An archive without entries is a failure, not a successful extraction of nothing, and so is
    // an empty archive path.
    EXPECT_FALSE(unzipFile(dir.filePath("empty.zip"), dir.filePath("out/empty")));
    EXPECT_FALSE(unzipFile(QString(), dir.filePath("out/x")));
    EXPECT_TRUE(zipFiles({dir.filePath("src/a"), dir.filePath("src/b")}, dir.filePath("two.zip")));
    hz = zipkit::OpenZip(dir.filePath("two.zip"));
    zipkit::ZIPENTRY ze;
    // Index 1 is the second file given. It is stored under its bare name "b" without the folder it
    // came from.
    zipkit::GetZipItem(hz, 1, &ze);
    EXPECT_EQ(ze.name, "b");
    zipkit::CloseZip(hz);
    EXPECT_FALSE(zipFiles({}, dir.filePath("none.zip")));
}

// Takes one window through progress, cancel request, refused closes and result, counting the
// signals at each stage. While an upgrade runs the window may ask for a cancel but must stay open,
// because its result is still to be shown.
TEST(UpgradeDialog, RunsToItsResultWithoutEndingEarly)
{
    ui::UpgradeDialog dialog;
    QSignalSpy cancel(&dialog, &ui::UpgradeDialog::cancelUpgrade);
    QSignalSpy closed(&dialog, &ui::UpgradeDialog::dialogClosed);
    QSignalSpy finished(&dialog, &QDialog::finished);
    QSignalSpy open(&dialog, &ui::UpgradeDialog::openMaster);
    dialog.show();
    dialog.setProgress(30);
    // Progress does not go back: a 20 after the 30 is ignored.
    dialog.setProgress(20);
    EXPECT_EQ(dialog.progress(), 30);
    dialog.buttonPressed();
    // The second press finds the request already made and adds no second signal.
    dialog.buttonPressed();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(dialog.labelText(), "Canceling");
    // Close, Escape, close again: the first asks to cancel, none ends the window.
    EXPECT_FALSE(dialog.close());
    // QDialog treats Escape as a rejection, which would hide the window and emit finished, so it
    // needs handling apart from the close button.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.count(), 0);

    dialog.showCancelResult(true);
    EXPECT_EQ(dialog.labelText(), "Cancel Success");
    EXPECT_EQ(dialog.buttonText(), "Open Client Program");
    EXPECT_EQ(dialog.size(), QSize(310, 180));
    // The same button has a new task once a result is shown, and opens the client instead of
    // asking for a cancel.
    dialog.buttonPressed();
    EXPECT_EQ(open.count(), 1);
    // With the result on display the close is accepted. finished comes now, while dialogClosed
    // stays at 1, since there is nothing left to cancel.
    EXPECT_TRUE(dialog.close());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(closed.count(), 1);
}

// Covers the four results. Whether it was an update or a cancel, success leads back to the client
// and failure to a manual upgrade; the labels and button texts differ.
TEST(UpgradeDialog, EachResultNamesItsButtonAndAPressAsksForItsFollowUp)
{
    enum class Follow { OpenMaster, ManualUpgrade };
    struct Case
    {
        bool cancelResult, success;
        const char *label, *button;
        Follow follow;
    } cases[] = {
        {false, true, "Update Success", "Open Client Program", Follow::OpenMaster},
        {false, false, "Update Failed", "Manual Update", Follow::ManualUpgrade},
        {true, true, "Cancel Success", "Open Client Program", Follow::OpenMaster},
        {true, false, "Cancel Failed", "Reinstall", Follow::ManualUpgrade},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ui::UpgradeDialog dialog;
        QSignalSpy cancel(&dialog, &ui::UpgradeDialog::cancelUpgrade);
        QSignalSpy open(&dialog, &ui::UpgradeDialog::openMaster);
        QSignalSpy manual(&dialog, &ui::UpgradeDialog::manualUpgrade);
        QSignalSpy closed(&dialog, &ui::UpgradeDialog::dialogClosed);
        dialog.show();
        if (c.cancelResult)
            dialog.showCancelResult(c.success);
        else
            dialog.showUpgradeResult(c.success);
        EXPECT_EQ(dialog.labelText(), c.label);
        EXPECT_EQ(dialog.buttonText(), c.button);
        EXPECT_EQ(dialog.size(), QSize(310, 180));
        // isHidden() reports that the bar itself was hidden, which does not depend on the window
        // around it being visible.
        EXPECT_TRUE(dialog.findChild<QProgressBar *>()->isHidden());
        QPushButton *button = dialog.findChild<QPushButton *>();
        EXPECT_EQ(button->size(), QSize(270, 40));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(open.count(), c.follow == Follow::OpenMaster ? 1 : 0);
        EXPECT_EQ(manual.count(), c.follow == Follow::ManualUpgrade ? 1 : 0);
        EXPECT_TRUE(dialog.close());
        EXPECT_EQ(cancel.count(), 0);
        // Closing after a result emits no dialogClosed, so nobody takes it for a cancel request.
        EXPECT_EQ(closed.count(), 0);
    }
}

// The action hangs on the press. If it hung on the click, moving the pointer off the button before
// releasing would lose the request.
TEST(UpgradeDialog, TheButtonActsWhenPressedAndAReleaseOutsideItUndoesNothing)
{
    ui::UpgradeDialog dialog;
    QSignalSpy cancel(&dialog, &ui::UpgradeDialog::cancelUpgrade);
    dialog.show();
    QPushButton *button = dialog.findChild<QPushButton *>();
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(dialog.labelText(), "Canceling");
    // The point is relative to the button, so (-20, -20) lies outside it to the upper left.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(dialog.state(), ui::UpgradeDialog::UpgradeDialogState::CancelRequested);
}

// The close request goes out as dialogClosed, not as cancelUpgrade, so a listener has to connect
// both. Once it is made the button does nothing. The reverse differs: in the first dialog test a
// close after the button still emitted dialogClosed once.
TEST(UpgradeDialog, AFirstCloseWhileItRunsAsksToCancelAndLeavesTheButtonIdle)
{
    ui::UpgradeDialog dialog;
    QSignalSpy cancel(&dialog, &ui::UpgradeDialog::cancelUpgrade);
    QSignalSpy closed(&dialog, &ui::UpgradeDialog::dialogClosed);
    dialog.show();
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.labelText(), "Canceling");
    EXPECT_EQ(closed.count(), 1);
    QTest::mouseClick(dialog.findChild<QPushButton *>(), Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 0);
    EXPECT_EQ(closed.count(), 1);
}

// Sends the mouse events by hand with chosen screen positions, so that the expected window
// positions can be calculated.
TEST(UpgradeDialog, ALeftButtonDragMovesTheWindowByWhatThePointerMoved)
{
    ui::UpgradeDialog dialog;
    dialog.move(100, 100);
    dialog.show();
    // The figures below hold only if the platform put the window exactly at (100, 100), so this is
    // settled first.
    ASSERT_EQ(dialog.frameGeometry().topLeft(), QPoint(100, 100));
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        // The local position is worked out at each call, because the window may have moved since
        // the previous event.
        QMouseEvent event(type, dialog.mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    // Another button does not take hold of the window.
    send(QEvent::MouseButtonPress, {150, 120}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {160, 130}, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    send(QEvent::MouseButtonRelease, {160, 130}, Qt::RightButton, Qt::NoButton);

    send(QEvent::MouseButtonPress, {150, 120}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {300, 400}, Qt::NoButton, Qt::LeftButton);
    // The pointer went from (150, 120) to (300, 400), which is 150 across and 280 down. Added to
    // (100, 100) this gives (250, 380).
    EXPECT_EQ(dialog.pos(), QPoint(250, 380));
    send(QEvent::MouseButtonRelease, {300, 400}, Qt::LeftButton, Qt::NoButton);
    // The event claims that the left button is still held, yet the window stays. The release ended
    // the drag, so the held buttons alone do not move it.
    send(QEvent::MouseMove, {320, 420}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), QPoint(250, 380));
}

// Pins the class's meta-object: adding, renaming or reordering a signal or slot fails here. Qt's
// moc lists signals before slots, hence the order.
TEST(UpgradeDialog, ItsOwnMethodsAreTheFourSignalsThenButtonPressed)
{
    const QMetaObject &meta = ui::UpgradeDialog::staticMetaObject;
    EXPECT_STREQ(meta.className(), "ui::UpgradeDialog");
    EXPECT_EQ(meta.superClass(), &QDialog::staticMetaObject);
    QStringList methods;
    // Starting at methodOffset() leaves out the methods inherited from QDialog and its bases.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    EXPECT_EQ(methods, (QStringList{"cancelUpgrade()", "openMaster()", "manualUpgrade()", "dialogClosed()",
                                    "buttonPressed()"}));
}

// The texts in the other tests are the source strings, which differ from the English translation:
// "Update Failed" there is "Sorry, fail to update" here.
TEST(UpgradeDialog, TextsInBothLanguages)
{
    struct Case { const char *file; const char *updating, *failed, *manual; } cases[] = {
        {":/translations/tovrin_cn.qm", "正在更新", "非常遗憾，更新失败", "手动更新"},
        {":/translations/tovrin_en.qm", "Updating", "Sorry, fail to update", "Update manually"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString::fromLatin1(c.file)));
        // Installed before the window is made, since the label already has its first text after
        // construction.
        QCoreApplication::installTranslator(&translator);
        ui::UpgradeDialog dialog;
        EXPECT_EQ(dialog.labelText(), QString::fromUtf8(c.updating));
        dialog.showUpgradeResult(false);
        EXPECT_EQ(dialog.labelText(), QString::fromUtf8(c.failed));
        EXPECT_EQ(dialog.buttonText(), QString::fromUtf8(c.manual));
        // Without the removal the next window would show translated texts, and the tests that
        // expect the source strings would depend on their order.
        QCoreApplication::removeTranslator(&translator);
    }
}

namespace {

// A window of this process that keeps what WM_COPYDATA brought and answers `reply`.
struct CopyDataReceiver
{
    // The handler writes into this object's members through the captured pointer, so the receiver
    // has to stay where it was constructed for as long as its window exists.
    explicit CopyDataReceiver(LRESULT reply)
        : window(QStringLiteral("LMVWindow"), QStringLiteral("mirovan"), [this, reply](MSG *msg, LRESULT *result) {
              // Returning false leaves other messages to the window's normal handling.
              if (msg->message != WM_COPYDATA)
                  return false;
              const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
              kind = data->dwData;
              size = data->cbData;
              // The sender's memory is valid only while the message is being handled, so the bytes
              // are copied. The length comes from cbData, and a terminating zero would show up as
              // an extra byte.
              bytes = QByteArray(static_cast<const char *>(data->lpData), int(data->cbData));
              *result = reply;
              return true;
          })
    {
    }
    // sendCopyData takes the handle as decimal text.
    QString handle() const { return QString::number(qulonglong(window.hwnd())); }

    win32::MessageWindow window;
    ULONG_PTR kind = 0;
    DWORD size = 0;
    QByteArray bytes;
};

// Sets the local 8-bit code page for the life of the object.
struct LocalCodePage
{
    // The codec is a setting of the whole process. The destructor puts the old one back even when
    // an assertion leaves the test early.
    explicit LocalCodePage(const char *name) : saved(QTextCodec::codecForLocale())
    {
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(name));
    }
    ~LocalCodePage() { QTextCodec::setCodecForLocale(saved); }
    QTextCodec *saved;
};

} // namespace

TEST(WinHelpers, TheNoticeCrossesInTheLocalCodePageWithoutATerminatingZero)
{
    // The seven Chinese characters take 14 bytes in GBK, and "Größe" takes 5 in ISO-8859-1. The
    // literal "\xdf" "e" is split because the compiler would otherwise read the e as another hex
    // digit of the escape.
    struct Case
    {
        const char *codePage;
        QString text;
        QByteArray expected;
    } cases[] = {
        {"GBK", QStringLiteral("更新内容：修复"), QByteArray("\xb8\xfc\xd0\xc2\xc4\xda\xc8\xdd\xa3\xba\xd0\xde\xb8\xb4")},
        {"ISO-8859-1", QStringLiteral("Größe"), QByteArray("Gr\xf6\xdf" "e")},
        {"UTF-8", QStringLiteral("12345"), QByteArray("12345")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        LocalCodePage codePage(c.codePage);
        // The receiver answers 0, the lowest reply that counts as delivered.
        CopyDataReceiver receiver(0);
        EXPECT_TRUE(sendCopyData(receiver.handle(), 7, c.text));
        EXPECT_EQ(receiver.kind, 7u);
        EXPECT_EQ(receiver.bytes, c.expected);
        // The length equals that of the encoded text, 5 for "12345", so the receiver must not
        // expect a zero at the end.
        EXPECT_EQ(receiver.size, DWORD(c.expected.size()));
        EXPECT_EQ(QString::fromLocal8Bit(receiver.bytes), c.text);
    }
}

// Delivery is judged by the answer, not by arrival: the negative window did get the text, as its
// bytes show, and the call still returns false.
TEST(WinHelpers, ANoticeIsDeliveredOnlyToAWindowThatAnswersZeroOrMore)
{
    CopyDataReceiver positive(1), negative(-1);
    EXPECT_TRUE(sendCopyData(positive.handle(), 0, QStringLiteral("x")));
    EXPECT_FALSE(sendCopyData(negative.handle(), 0, QStringLiteral("x")));
    EXPECT_EQ(negative.bytes, "x");
    // Text that is no number names handle 0, which no window has.
    EXPECT_FALSE(sendCopyData(QStringLiteral("window"), 0, QStringLiteral("x")));
}

// Looks up a real child process by name, then reads versions from one of the project's programs,
// from a plain file and from a damaged copy of the program.
TEST(WinHelpers, ProcessByNameInAnyCaseAndVersionsOfFiles)
{
    QTemporaryDir dir;
    // Six random hex digits keep the name apart from other copies of the product that run at the
    // same time and would be found instead.
    const QString name = QStringLiteral("mirovan") + QUuid::createUuid().toString(QUuid::Id128).left(6);
    // A process is known by the file it was started from, so a copy of sleep under the wanted name
    // is enough. Its 30 seconds bound its life should the test end early.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), dir.filePath(name)));
    QProcess child;
    child.start(dir.filePath(name), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    // Case is ignored and a trailing ".exe" is accepted, so names written in the Windows manner
    // find the Linux process.
    EXPECT_EQ(findProcessIdByName(name.toUpper()), child.processId());
    EXPECT_EQ(findProcessIdByName(name + QStringLiteral(".exe")), child.processId());
    EXPECT_EQ(findProcessIdByName(dir.filePath(name)), 0) << "a path is no executable name";
    child.kill();
    // Waiting collects the ended child. Until then it would remain in the process table, and the
    // lookup below could still come upon it.
    child.waitForFinished();
    EXPECT_EQ(findProcessIdByName(name), 0);

    // Our programs carry a four-part version; a file without one gives empty text and its line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(getFileVersion(qortest::binDir() + QStringLiteral("/tovrin-testable"))).hasMatch());
    // A file with no version section gives an empty string, the same result as the damaged program
    // below, so the log line is what separates the two.
    ASSERT_TRUE(qortest::writeFile(dir.filePath("plain.txt"), "no version"));
    qortest::LogCapture log;
    EXPECT_EQ(getFileVersion(dir.filePath("plain.txt")), QString());
    EXPECT_TRUE(log.contains("getfileversion failed, filepath:" + dir.filePath("plain.txt")));
    // A program whose version section holds no version is told apart from one without it.
    const QString program = qortest::binDir() + QStringLiteral("/tovrin-testable");
    QByteArray bytes = qortest::readFile(program);
    // The terminating zero is included so that the complete version string is matched and not the
    // start of a longer text.
    const QByteArray version = getFileVersion(program).toLatin1() + '\0';
    ASSERT_TRUE(bytes.contains(version));
    bytes.replace(version, QByteArray(version.size() - 1, 'x') + '\0');
    ASSERT_TRUE(qortest::writeFile(dir.filePath("unreadable"), bytes));
    EXPECT_EQ(getFileVersion(dir.filePath("unreadable")), QString());
    EXPECT_TRUE(log.contains("verqueryvalue failed, filepath:" + dir.filePath("unreadable")));
    EXPECT_FALSE(log.contains("getfileversion failed, filepath:" + dir.filePath("unreadable")));
    // The system version has three numeric parts, one fewer than compareVersion accepts.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(getOsVersion()).hasMatch());
}
