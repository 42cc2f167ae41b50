// Gathering the log files into upload folders.
#include "utils/filecollector/AppFileCollector.h"

#include "ChildTestRun.h"
#include "TestSupport.h"
#include "utils/UtilityHost.h"
#include "tests/KeepLocal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Takes the upload tips in place of the client while it lives.
class RecordingHost : public UtilityHost
{
public:
    // The initialiser list reads the current host before the body installs this one. Swapped
    // round, m_previous would point at this object and the destructor could not bring the old host
    // back.
    RecordingHost() : m_previous(&utilityHost()) { setUtilityHost(this); }
    // Puts the earlier host back, since the global pointer would otherwise outlive this stack
    // object and later tests would report into freed memory.
    ~RecordingHost() override { setUtilityHost(m_previous); }
    // Tips are kept in the order they arrive, so a test can compare the whole list and so check
    // the order of the sources too.
    void reportUploadTip(const QString &message) override { tips.append(message); }

    QStringList tips;

private:
    UtilityHost *m_previous;
};

// Gives each test a temporary tree of its own, with the client's data folder one level down in it.
// Tests fill that folder with put(), run the collector on base() and look at the result with
// filesIn() and exists().
class AppFileCollectorTest : public ::testing::Test
{
protected:
    // The logs folder must be there beforehand: the collector makes logs/zip inside it but fails
    // when logs itself is missing, as MissingLogsFolderFailsTheCollection shows.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(base() + QStringLiteral("/logs"));
    }

    // A subfolder rather than the temporary folder itself, which leaves room beside it for the
    // app, xdg and config folders that some tests need.
    QString base() const { return m_dir.filePath(QStringLiteral("data")); }

    // Writes a file whose content is its own relative path, so a copy found under another name
    // still tells which source it came from. A failed assertion here leaves this helper but not
    // the calling test.
    void put(const QString &relative)
    {
        ASSERT_TRUE(qortest::writeFile(base() + QLatin1Char('/') + relative, relative.toUtf8()));
    }
    bool exists(const QString &relative) const { return QFile::exists(base() + QLatin1Char('/') + relative); }

    // Hidden files are listed too, so one gathered by mistake shows up in the comparison.
    // Subfolders are left out, and a folder that does not exist gives an empty list.
    static QStringList filesIn(const QString &dir)
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Sources with the copy each must give, and files no source takes.
    void putTheSources()
    {
        // One or two files per source folder, twelve in all, matching expectedCopies one for one.
        // The name rec.txt is used in two folders on purpose, to show that their copies do not
        // collide.
        for (const char *file : {"logs/nbc_2024_01_02_03_04_05.txt", "logs/NBC_UPPER.TXT", "zegolog/zego-sdk.txt",
                                 "OBS/logs/2024-01-02.log", "agoralog/agorasdk.log.txt", "kmlog/kmlog",
                                 "qorrtclog/rtc_log.txt", "zegoreclog/rec.txt", "trtclog/trtc_1.xlog",
                                 "trtcreclog/rec.txt", "trtcreclog/rec_sdk.xlog", "sdklog/media.log"})
            put(QString::fromLatin1(file));
        // Near misses inside folders that are searched: another name, another extension, a hidden
        // file and a file one folder too deep.
        for (const char *file : {"logs/other.txt", "agoralog/readme.md", "kmlog/.hiddenlog", "kmlog/sublog/inner.txt",
                                 "sdklog/media.txt"})
            put(QString::fromLatin1(file));
    }

    // A copy is named "log_", then the tag of its source if it has one, then the file name:
    // agoralog/agorasdk.log.txt becomes log__agora_agorasdk.log.txt, while files from logs and
    // zegolog get no tag. The tags keep zegoreclog/rec.txt and trtcreclog/rec.txt apart; under one
    // name the second copy would fail, because copies never overwrite.
    const QStringList expectedCopies = {
        "log_NBC_UPPER.TXT",          "log__agora_agorasdk.log.txt", "log__km_kmlog",
        "log__obs_2024-01-02.log",    "log__rtc_rtc_log.txt",        "log__sdk_media.log",
        "log__trtc_rec_rec.txt",      "log__trtc_rec_rec_sdk.xlog",  "log__trtc_trtc_1.xlog",
        "log__zegorec_rec.txt",       "log_nbc_2024_01_02_03_04_05.txt", "log_zego-sdk.txt",
    };

    // Deletes the whole tree when the fixture is destroyed, upload folders included.
    QTemporaryDir m_dir;
};

TEST_F(AppFileCollectorTest, MovingGathersEverySourceUnderItsTag)
{
    putTheSources();
    QString uploadDir;
    ASSERT_TRUE(AppFileCollector::moveLogFilesToUploadPath(LogReportExit, uploadDir, base(), true));
    EXPECT_TRUE(uploadDir.startsWith(base() + QStringLiteral("/logs/zip/")));
    EXPECT_TRUE(uploadDir.endsWith(QLatin1Char('/')));
    QStringList copies = filesIn(uploadDir);
    QStringList expected = expectedCopies;
    // Both lists get the same QString order, so the comparison depends on the names alone and not
    // on how the folder was listed.
    copies.sort();
    expected.sort();
    EXPECT_EQ(copies, expected);
    // The content is the path put() wrote, which proves that the tagged copy holds the right file.
    EXPECT_EQ(qortest::readFile(uploadDir + QStringLiteral("log__agora_agorasdk.log.txt")), "agoralog/agorasdk.log.txt");

    EXPECT_FALSE(exists(QStringLiteral("logs/nbc_2024_01_02_03_04_05.txt")));
    EXPECT_FALSE(exists(QStringLiteral("trtcreclog/rec_sdk.xlog")));
    // Moving may delete what was copied and nothing else, so the files no source takes must still
    // be there.
    for (const char *file : {"logs/other.txt", "agoralog/readme.md", "kmlog/.hiddenlog", "kmlog/sublog/inner.txt",
                             "sdklog/media.txt"})
        EXPECT_TRUE(exists(QString::fromLatin1(file))) << file;
}

TEST_F(AppFileCollectorTest, CopyingLeavesEverySourceInPlace)
{
    putTheSources();
    QString uploadDir;
    ASSERT_TRUE(AppFileCollector::moveLogFilesToUploadPath(LogReportHelp, uploadDir, base(), false));
    // With removeSource false the same twelve copies are made; the two checks below sample the
    // first and the last source for still being in place.
    EXPECT_EQ(filesIn(uploadDir).size(), expectedCopies.size());
    EXPECT_TRUE(exists(QStringLiteral("logs/nbc_2024_01_02_03_04_05.txt")));
    EXPECT_TRUE(exists(QStringLiteral("sdklog/media.log")));
}

TEST_F(AppFileCollectorTest, NoLogFilesLeavesNoFolderButNamesIt)
{
    QString uploadDir;
    // Having nothing to gather counts as success. The new folder is removed again, but its path is
    // still handed out and the parent logs/zip stays.
    ASSERT_TRUE(AppFileCollector::moveLogFilesToUploadPath(LogReportStart, uploadDir, base(), true));
    EXPECT_TRUE(uploadDir.startsWith(base() + QStringLiteral("/logs/zip/")));
    EXPECT_FALSE(QFileInfo::exists(uploadDir));
    EXPECT_TRUE(QFileInfo(base() + QStringLiteral("/logs/zip")).isDir());
}

// Compares the two counters with each other, because earlier tests in the same process may already
// have advanced them: a first name ending in _7 must be followed by one ending in _8. The time
// stamps are not compared, as the second may change between the calls.
TEST_F(AppFileCollectorTest, FolderNamesCountWithinTheSameSecond)
{
    const QRegularExpression form(QStringLiteral("^([0-9]{14})_([0-9]+)$"));
    const auto first = form.match(AppFileCollector::makeUploadFolderName());
    const auto second = form.match(AppFileCollector::makeUploadFolderName());
    ASSERT_TRUE(first.hasMatch());
    ASSERT_TRUE(second.hasMatch());
    EXPECT_EQ(second.captured(2).toInt(), first.captured(2).toInt() + 1);
    EXPECT_GE(first.captured(2).toInt(), 1);
}

// The counter lives as long as the process: a fresh child sees it from the start.
TEST(AppFileCollectorCounterTest, FirstTwoFolderNamesOfAProcessEndInOneAndTwo)
{
    // This branch runs in the child process, where no other test has used the counter yet. The
    // return keeps the child from going on to start a child of its own.
    if (qortest::runningAsTestChild()) {
        EXPECT_TRUE(AppFileCollector::makeUploadFolderName().endsWith(QLatin1String("_1")));
        EXPECT_TRUE(AppFileCollector::makeUploadFolderName().endsWith(QLatin1String("_2")));
        return;
    }
    EXPECT_TRUE(qortest::runCurrentTestInChild());
}

// A copy that cannot be made (the name grows past the file system's limit behind its prefix) is
// reported under its source's own text, leaves the source in place, and the other sources still go.
TEST_F(AppFileCollectorTest, AFailedSourceIsReportedKeptAndSkipped)
{
    // Each source name fits the usual limit of 255 bytes, but its copy does not. The first is 4 +
    // 244 + 4 = 252 long and grows to 256 with "log_"; the kmlog name is 250 long and grows to 258
    // with "log__km_".
    const struct {
        QString file;
        const char *report;
        const char *debugLine;  // null: the source logs nothing
    } failing[] = {
        {QStringLiteral("logs/nbc_") + QString(244, QLatin1Char('x')) + QStringLiteral(".txt"),
         "move-main-log-file-failed", nullptr},
        {QStringLiteral("kmlog/log") + QString(247, QLatin1Char('k')), "move-km-log-file-failed", nullptr},
        {QStringLiteral("trtcreclog/") + QString(246, QLatin1Char('r')) + QStringLiteral(".txt"),
         "move-trtc-rec-log-file-failed", "upload logfile error:move trtc-rec log file failed"},
        {QStringLiteral("trtcreclog/") + QString(245, QLatin1Char('s')) + QStringLiteral(".xlog"),
         "move-trtc-rec-sdk-log-file-failed", "upload logfile error:move trtc-rec-sdk log file failed"},
    };
    // Filled in table order, so the rows must stay in the order in which the collector goes
    // through its sources.
    QStringList expectedTips;
    for (const auto &source : failing) {
        put(source.file);
        expectedTips.append(QString::fromLatin1(source.report));
    }
    // A source that works, to show that the failures before it do not end the collection.
    put(QStringLiteral("sdklog/media.log"));

    RecordingHost host;
    qortest::LogCapture log;
    QString uploadDir;
    ASSERT_TRUE(AppFileCollector::moveLogFilesToUploadPath(LogReportExit, uploadDir, base(), true));
    EXPECT_EQ(host.tips, expectedTips);
    for (const auto &source : failing) {
        EXPECT_TRUE(exists(source.file)) << source.report;
        // Rows without a debug line are covered by the total below: exactly two lines with the
        // common prefix means the other two sources logged none.
        if (source.debugLine)
            EXPECT_EQ(log.messagesWith(QString::fromLatin1(source.debugLine)).size(), 1) << source.report;
    }
    EXPECT_EQ(log.messagesWith(QStringLiteral("upload logfile error:")).size(), 2);
    EXPECT_EQ(filesIn(uploadDir), QStringList({"log__sdk_media.log"}));
    EXPECT_FALSE(exists(QStringLiteral("sdklog/media.log")));
}

// The running log and the info file are open while they are gathered: their copies go to the
// uploader, and the files themselves stay for the writer that still writes them.
TEST_F(AppFileCollectorTest, FilesOpenInTheClientAreCopiedButNotDeleted)
{
    put(QStringLiteral("logs/nbc_running.txt"));
    put(QStringLiteral("logs/nbc_previous.txt"));
    // Stays open across the collection, as the client's own log would be; nbc_previous.txt is the
    // closed counterpart that may be deleted.
    QFile running(base() + QStringLiteral("/logs/nbc_running.txt"));
    ASSERT_TRUE(running.open(QIODevice::Append));
    QString uploadDir;
    ASSERT_TRUE(AppFileCollector::moveLogFilesToUploadPath(LogReportStart, uploadDir, base(), true));
    EXPECT_EQ(filesIn(uploadDir), QStringList({"log_nbc_previous.txt", "log_nbc_running.txt"}));
    EXPECT_TRUE(exists(QStringLiteral("logs/nbc_running.txt")));
    EXPECT_FALSE(exists(QStringLiteral("logs/nbc_previous.txt")));
    // Had the file been unlinked, this write would go to a file that no longer has a name, and
    // reading the path again would not find the line.
    running.write("later line\n");
    running.close();
    EXPECT_TRUE(qortest::readFile(base() + QStringLiteral("/logs/nbc_running.txt")).endsWith("later line\n"));
}

TEST_F(AppFileCollectorTest, CopyNeverOverwritesAndKeepsFailedSources)
{
    put(QStringLiteral("src/a.txt"));
    put(QStringLiteral("src/b.txt"));
    // Already occupies the name that src/a.txt would get with the prefix "p_".
    put(QStringLiteral("dest/p_a.txt"));
    const QString dest = base() + QStringLiteral("/dest/");
    const QList<QFileInfo> files = {QFileInfo(base() + QStringLiteral("/src/a.txt")),
                                    QFileInfo(base() + QStringLiteral("/src/b.txt")),
                                    QFileInfo(base() + QStringLiteral("/src/missing.txt"))};
    // One call meets three cases: a.txt is refused, b.txt is copied and deleted, missing.txt
    // cannot be read. The result is false although b.txt went through, and the failure of a.txt
    // does not stop the files after it.
    EXPECT_FALSE(AppFileCollector::copyFilesTo(dest, files, QStringLiteral("p_"), true));
    EXPECT_EQ(qortest::readFile(dest + QStringLiteral("p_a.txt")), "dest/p_a.txt");
    EXPECT_TRUE(exists(QStringLiteral("src/a.txt")));
    EXPECT_FALSE(exists(QStringLiteral("src/b.txt")));
    EXPECT_EQ(qortest::readFile(dest + QStringLiteral("p_b.txt")), "src/b.txt");
    EXPECT_FALSE(AppFileCollector::copyFilesTo(QString(), files, QStringLiteral("p_"), false));
    // With an empty list no copy can fail, so the result is true.
    EXPECT_TRUE(AppFileCollector::copyFilesTo(dest, {}, QStringLiteral("p_"), false));
}

TEST_F(AppFileCollectorTest, MissingLogsFolderFailsTheCollection)
{
    // The failure is reported: a context of the test's own keeps the beacon on this machine.
    const QString app = m_dir.filePath(QStringLiteral("app"));
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_TRUE(qortest::writeFile(app + QStringLiteral("/app.ini"), "{}"));
    qputenv("QOR_APP_DIR", app.toUtf8());
    const contexttest::LocalReportsContext reportsStayLocal;
    // Undoes what SetUp made, so that logs/zip has no parent folder to be created in.
    ASSERT_TRUE(QDir(base() + QStringLiteral("/logs")).removeRecursively());
    qortest::LogCapture log;
    QString uploadDir;
    EXPECT_FALSE(AppFileCollector::moveLogFilesToUploadPath(LogReportExit, uploadDir, base(), true));
    EXPECT_TRUE(log.contains(QStringLiteral("log-upload-logfile-error:make-zip-dir-failed")));
}

TEST_F(AppFileCollectorTest, EmptyBaseMeansTheDataLocation)
{
    // Qt derives the data location from this variable on Linux, so the empty base path leads into
    // the temporary folder and not to the user's real data.
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("xdg")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    const QString location = m_dir.filePath(QStringLiteral("xdg/")) + QCoreApplication::applicationName();
    EXPECT_EQ(AppFileCollector::uploadInfoFilePath(QString()), location + QStringLiteral("/logs/nbc_uploadinfo.txt"));
    EXPECT_EQ(AppFileCollector::uploadInfoFilePath(base()), base() + QStringLiteral("/logs/nbc_uploadinfo.txt"));
    // SetUp prepared logs only under base(); here writeFile has to create the folders of the data
    // location, without which the collection would fail.
    ASSERT_TRUE(qortest::writeFile(location + QStringLiteral("/logs/nbc_1.txt"), "x"));
    QString uploadDir;
    ASSERT_TRUE(AppFileCollector::moveLogFilesToUploadPath(LogReportLeaveRoom, uploadDir, QString(), true));
    EXPECT_TRUE(uploadDir.startsWith(location + QStringLiteral("/logs/zip/")));
    EXPECT_EQ(filesIn(uploadDir), QStringList({"log_nbc_1.txt"}));
}

} // namespace
