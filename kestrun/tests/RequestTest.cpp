/*
 * Tests what surrounds an upload: the request's JSON form and the info file it can be read from,
 * the gathering of a master's logs into a staging folder, the program's own log writer, and the
 * pause between attempts. The fixture supplies a root folder; tests write files below it, call the
 * code and read the results back. The default pn, the Qt message handler and the report address
 * belong to the whole process, so the code that changes them resets them afterwards.
 */
#include "LogCollector.h"
#include "ReportAPISevice.h"
#include "ReportFilePara.h"
#include "UploaderLog.h"

#include "KestrunFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTimer>
#include <QUrlQuery>

using namespace kestrun;

namespace {

using RequestJson = KestrunFixture;

TEST_F(RequestJson, RoundTripCarriesTheTravellingFieldsOnly)
{
    // The default is static and is changed between writing and reading. The copy ends up with
    // "pnB" although its JSON equals the first one, which shows that pn is not part of the text
    // but comes from the reading side.
    ReportFilePara::defaultPn() = QStringLiteral("pnA");
    ReportFilePara r;
    r.cmdType = "upload";
    r.serverUrl = "http://h/";
    r.fileType = "ft";
    r.guid = "g";
    r.masterName = "mirovan";
    r.version = "2.3";
    r.institutionId = "7";
    r.userId = "42";
    r.description = "a&b \"q\"";
    r.uploadMode = "oss";
    r.noUpload = "0";
    r.fileDir = "/x/";
    r.searchLog = "1";
    r.classid = "c";
    r.datapath = "/d";
    const QString json = r.toJson();
    EXPECT_FALSE(json.contains(' ') && !json.contains("a&b \\\"q\\\""));
    // The text is compact and its keys are sorted, so "description" follows "cmdType" directly.
    // The comparison of both JSON texts further down relies on that fixed order.
    EXPECT_TRUE(json.startsWith("{\"cmdType\":\"upload\",\"description\""));
    ReportFilePara::defaultPn() = QStringLiteral("pnB");
    ReportFilePara back;
    ASSERT_TRUE(back.fromJson(json));
    EXPECT_EQ(back.toJson(), json);
    EXPECT_EQ(back.pn, "pnB");
    // These two were set before writing and are lost on the way, so a receiver can't rely on them.
    EXPECT_TRUE(back.classid.isEmpty());
    EXPECT_TRUE(back.datapath.isEmpty());
    ReportFilePara::defaultPn().clear();
}

TEST_F(RequestJson, ValuesOfOtherTypesReadAsText)
{
    ReportFilePara r;
    // A number and a boolean are turned into their text form, so a sender may write 5 or "5" and
    // the reader gets the same value.
    EXPECT_TRUE(r.fromJson(R"({"cmdType":"upload","searchLog":5,"noUpload":true})"));
    EXPECT_EQ(r.searchLog, "5");
    EXPECT_EQ(r.noUpload, "true");
    // Text that can't be parsed gives an empty command type, not an error.
    EXPECT_EQ(readCmdType("not json"), "");
    EXPECT_EQ(readCmdType(makePingRequest()), "ping");
}

TEST_F(RequestJson, UploadInfoFiles)
{
    // This sets noUpload, fileDir and searchLog on purpose. The loop expects "0", an empty folder
    // and "0" after loading, so an info file has no say over these fields.
    const QString good =
        R"({"cmdType":"upload","serverUrl":"http://h/","guid":"g","masterName":"mirovan","noUpload":"1","fileDir":"/etc/","searchLog":"1"})";
    // Written on Windows: a description in Chinese, lines ending in CR LF, UTF-16 behind its mark.
    const QString chinese = QString::fromUtf8("\xE4\xB8\x8D\xE5\x9C\xA8"); // U+4E0D holds a CR byte in UTF-16
    // U+4E0D is the byte pair 0D 4E in UTF-16LE. Code that strips CR bytes before decoding would
    // break the description, so line ends may be treated only once the bytes are text.
    const QString wide =
        QStringLiteral("{\"serverUrl\":\"http://h/\",\"guid\":\"g\",\r\n\"masterName\":\"mirovan\",\"description\":\"%1\"}\r\n")
            .arg(chinese);
    const auto utf16 = [&](const char *codec, const QByteArray &mark) {
        return mark + QTextCodec::codecForName(codec)->fromUnicode(wide);
    };
    // Rows that don't load leave out the description, which then is an empty string and isn't
    // looked at.
    struct
    {
        const char *what;
        QByteArray bytes;
        bool loads;
        QString description; // when it loads
    } rows[] = {
        {"plain request", good.toUtf8(), true, ""},
        {"with a byte-order mark", QByteArray("\xEF\xBB\xBF") + good.toUtf8(), true, ""},
        {"UTF-16LE behind its mark", utf16("UTF-16LE", "\xFF\xFE"), true, chinese},
        {"UTF-16BE behind its mark", utf16("UTF-16BE", "\xFE\xFF"), true, chinese},
        {"UTF-8 with CR LF", wide.toUtf8(), true, chinese},
        {"two JSON texts", good.toUtf8() + good.toUtf8(), false},
        {"no guid", R"({"serverUrl":"http://h/","masterName":"mirovan"})", false},
        {"no serverUrl", R"({"guid":"g","masterName":"mirovan"})", false},
        {"no masterName", R"({"serverUrl":"http://h/","guid":"g"})", false},
        {"an array", "[1,2]", false},
    };
    for (const auto &row : rows) {
        const QString path = root.filePath("info.txt");
        ASSERT_TRUE(qortest::writeFile(path, row.bytes));
        ReportFilePara r;
        // A marker value: a failed load must leave the object as it was, so the marker has to
        // survive there and be replaced in the rows that load.
        r.description = "untouched";
        EXPECT_EQ(r.loadFromFile(path), row.loads) << row.what;
        if (row.loads) {
            EXPECT_EQ(r.noUpload, "0") << row.what;
            EXPECT_EQ(r.searchLog, "0") << row.what;
            EXPECT_TRUE(r.fileDir.isEmpty()) << row.what;
            EXPECT_EQ(r.attemptsLeft, 1) << row.what;
            EXPECT_EQ(r.masterName, "mirovan") << row.what;
            EXPECT_EQ(r.description, row.description) << row.what;
        } else {
            EXPECT_EQ(r.description, "untouched") << row.what;
        }
    }
    ReportFilePara r;
    EXPECT_FALSE(r.loadFromFile(root.filePath("missing.txt")));
}

using LogGathering = KestrunFixture;

TEST_F(LogGathering, MovesEverySourceWithItsPrefix)
{
    const QString d = masterDir({"logs", "zegolog", "OBS/logs", "agoralog", "kmlog", "qorrtclog", "kmreclog"});
    // An arriving name is "log_", a tag for the source folder and the file's own name.
    // OBS/logs/a.log gets the tag "_obs" and becomes log__obsa.log; files from logs and zegolog
    // have no tag. Only logs/other.txt is expected to stay.
    struct
    {
        const char *source;
        const char *arrives; // empty: stays
    } rows[] = {
        {"logs/nbc_x.txt", "log_nbc_x.txt"},
        {"logs/nbc_uploadinfo.txt", "log_nbc_uploadinfo.txt"},
        {"logs/other.txt", nullptr},
        {"zegolog/zego1.txt", "log_zego1.txt"},
        {"OBS/logs/a.log", "log__obsa.log"},
        {"agoralog/xlogy.txt", "log__agoraxlogy.txt"},
        {"kmlog/klog", "log__kmklog"},
        {"qorrtclog/rtclog.1", "log__rtcrtclog.1"},
        {"kmreclog/r.txt", "log__kmrecr.txt"},
        {"kmreclog/rlog", "log__kmrecrlog"},
    };
    // Each file contains its own source path, so a file that arrives under the wrong name is
    // noticed by its content.
    for (const auto &row : rows)
        ASSERT_TRUE(qortest::writeFile(d + "/" + row.source, row.source));
    QString staging;
    ASSERT_TRUE(collectMasterLogs(d, staging));
    EXPECT_TRUE(staging.startsWith(d + "/logs/zip/"));
    EXPECT_TRUE(QRegularExpression("/\\d{12}_\\d+/$").match(staging).hasMatch()) << staging.toStdString();
    for (const auto &row : rows) {
        if (row.arrives) {
            EXPECT_EQ(qortest::readFile(staging + row.arrives), QByteArray(row.source)) << row.source;
            // Files nobody holds open are moved, so the source must be gone once the content has
            // arrived.
            EXPECT_FALSE(QFile::exists(d + "/" + row.source)) << row.source;
        } else {
            EXPECT_TRUE(QFile::exists(d + "/" + row.source)) << row.source;
        }
    }
}

TEST_F(LogGathering, OpenFilesAreCopiedAndTakenNamesAreNotOverwritten)
{
    const QString d = masterDir({"logs", "logs/zip"});
    ASSERT_TRUE(qortest::writeFile(d + "/logs/nbc_open.txt", "still written"));
    // An open handle in this process is enough for the file to count as in use. It has to stay
    // open until moveFilesWithPrefix has run, or the file would be moved and not copied.
    QFile open(d + "/logs/nbc_open.txt");
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    EXPECT_TRUE(isFileOpenByThisUser(open.fileName()));

    const QString target = d + "/logs/zip/t/";
    QDir().mkpath(target);
    ASSERT_TRUE(qortest::writeFile(d + "/logs/nbc_taken.txt", "new"));
    ASSERT_TRUE(qortest::writeFile(target + "log_nbc_taken.txt", "old"));
    // One name already taken makes the call return false, even though the open file before it was
    // copied. Neither the old target nor the refused source changes, so no content is lost.
    EXPECT_FALSE(moveFilesWithPrefix(target, {d + "/logs/nbc_open.txt", d + "/logs/nbc_taken.txt"}, "log_"));
    EXPECT_EQ(qortest::readFile(target + "log_nbc_open.txt"), QByteArray("still written"));
    EXPECT_TRUE(QFile::exists(d + "/logs/nbc_open.txt"));
    EXPECT_EQ(qortest::readFile(target + "log_nbc_taken.txt"), QByteArray("old"));
    EXPECT_TRUE(QFile::exists(d + "/logs/nbc_taken.txt"));
    open.close();
    EXPECT_FALSE(isFileOpenByThisUser(open.fileName()));
}

TEST_F(LogGathering, EmptyGatheringsAndMissingLogFolder)
{
    // No "logs" folder: only one level is made, so the staging root cannot be.
    QString staging;
    EXPECT_FALSE(collectMasterLogs(masterDir(), staging));

    const QString d = masterDir({"logs"});
    ASSERT_TRUE(collectMasterLogs(d, staging));
    // With nothing to gather the call still succeeds and hands back a path, but no folder is left
    // there. Callers can't take success to mean that the folder exists.
    EXPECT_FALSE(QFileInfo::exists(staging));
    QString second;
    ASSERT_TRUE(collectMasterLogs(d, second));
    // A second gathering gets a path of its own, even though the first left nothing on disk.
    EXPECT_NE(second, staging);
}

// Messages with their Qt level, for the lines whose level the uploader's log file shows.
class LevelCapture
{
public:
    // Takes over Qt's message handler for the life of the object and keeps the earlier one for the
    // destructor. Messages logged meanwhile go into the list and are not passed on. The list is
    // static, so two objects alive at once would share it.
    LevelCapture() { previous_ = qInstallMessageHandler(&LevelCapture::handle); }
    ~LevelCapture()
    {
        // The old handler goes back first; clearing the list before that would let a late message
        // stay behind for the next capture.
        qInstallMessageHandler(previous_);
        QMutexLocker lock(&mutex());
        captured().clear();
    }
    // The level of the first message that contains the text; -1 when none does.
    int levelOf(const QString &text) const
    {
        // Locked because messages can be added from another thread while the list is searched.
        // QtDebugMsg has the value 0, so -1 can't be mistaken for a level.
        QMutexLocker lock(&mutex());
        for (const auto &entry : captured()) {
            if (entry.second.contains(text))
                return entry.first;
        }
        return -1;
    }

private:
    // Qt takes a plain function pointer as handler, with no object attached. The list and its
    // mutex are therefore static, where handle can reach them.
    static QList<QPair<int, QString>> &captured()
    {
        static QList<QPair<int, QString>> list;
        return list;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&mutex());
        captured().append({int(type), message});
    }
    QtMessageHandler previous_;
};

// A row that fails is logged as a plain line and reported, its source stays, and the gathering
// still succeeds; a staging root that cannot be made ends it.
TEST_F(LogGathering, FailuresAreLoggedAndReported)
{
    qortest::TestHttpServer sink;
    sink.route("/r/common.gif", qortest::TestHttpServer::Response::ok("GIF89a", "image/gif"));
    ASSERT_TRUE(sink.start());
    ReportManager::instance()->setReportUrl(sink.url("/r"));
    // An event text that passed shortly before would be held back by the filter, and the wait for
    // it below would run out.
    FrequencyFilter::instance().clear();
    struct
    {
        const char *what;
        QStringList folders;
        QStringList files; // below the master's data folder
        bool result;
        const char *logLine;
        const char *event;
        const char *stays; // a source left in place, or null
    } rows[] = {
        {"no logs folder", {}, {}, false, "log-upload-logfile-error:make-zip-dir-failed",
         "log-upload-logfile-error:make-zip-dir-failed", nullptr},
        // "kmlog/reclog.txt" arrives as log__kmreclog.txt, the name "kmreclog/log.txt" would take.
        {"a taken name", {"logs", "kmlog", "kmreclog"}, {"kmlog/reclog.txt", "kmreclog/log.txt"}, true,
         "upload logfile error:move km rec log file failed", "move-km-rec-log-file-failed", "kmreclog/log.txt"},
    };
    for (const auto &row : rows) {
        // Rows get separate data folders, such as data/a_taken_name, so files from one can't
        // collide with those of another.
        const QString d = root.filePath("data/" + QString::fromLatin1(row.what).replace(' ', '_'));
        QDir().mkpath(d);
        for (const QString &folder : row.folders)
            QDir().mkpath(d + "/" + folder);
        for (const QString &file : row.files)
            ASSERT_TRUE(qortest::writeFile(d + "/" + file, file.toUtf8()));
        LevelCapture log;
        QString staging;
        EXPECT_EQ(collectMasterLogs(d, staging), row.result) << row.what;
        EXPECT_EQ(log.levelOf(QLatin1String(row.logLine)), int(QtDebugMsg)) << row.what;
        // Reports arrive on their own time, so the requests are polled. The extra value is decoded
        // and compared whole; a request for some other event doesn't end the wait.
        EXPECT_TRUE(qortest::waitUntil([&] {
            for (const auto &r : sink.requests()) {
                if (QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("extra", QUrl::FullyDecoded) == row.event)
                    return true;
            }
            return false;
        })) << row.what;
        if (row.stays)
            EXPECT_EQ(qortest::readFile(d + "/" + row.stays), QByteArray(row.stays)) << row.what;
    }
    // The manager outlives this test but the local server does not, so it is given another
    // address.
    ReportManager::instance()->setReportUrl(QString::fromLatin1(qortest::kLocalReportUrl));
}

TEST_F(LogGathering, MasterFolderFollowsTheClientsRule)
{
    QString dir;
    ASSERT_TRUE(getMasterProcessDataDir("mirovan", dir));
    EXPECT_EQ(dir, root.filePath("data/mirovan/"));
    // Data and configuration in one folder: the data is its "data" sub-folder.
    qputenv("XDG_CONFIG_HOME", root.filePath("data").toUtf8());
    ASSERT_TRUE(getMasterProcessDataDir("mirovan", dir));
    EXPECT_EQ(dir, root.filePath("data/mirovan/data/"));
    // The name becomes one part of a path. Parent steps, separators, an empty name, a leading dot
    // and a blank are refused, which keeps the result inside the data home.
    for (const char *bad : {"../x", "a/b", "", ".hidden", "a b"})
        EXPECT_FALSE(getMasterProcessDataDir(QLatin1String(bad), dir)) << bad;
}

TEST_F(LogGathering, OwnFolderIsNamedAfterTheRunningExecutable)
{
    // A data home that does not exist yet is made along with the folder.
    qputenv("XDG_DATA_HOME", root.filePath("fresh/share").toUtf8());
    QString dir;
    ASSERT_TRUE(getAppDataDir(dir));
    // The result has no closing slash, unlike the folder getMasterProcessDataDir returns. Code
    // that appends a file name has to allow for that.
    EXPECT_EQ(dir.toStdString(),
              (root.filePath("fresh/share/") + QFileInfo(QCoreApplication::applicationFilePath()).fileName()).toStdString());
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

TEST_F(LogGathering, StagingRootContainment)
{
    const QString d = masterDir({"logs/zip/a", "logs/other"});
    EXPECT_TRUE(isBelowStagingRoot("mirovan", d + "/logs/zip/a/"));
    // The staging root itself does not count as below itself; only something inside it does.
    EXPECT_FALSE(isBelowStagingRoot("mirovan", d + "/logs/zip/"));
    EXPECT_FALSE(isBelowStagingRoot("mirovan", d + "/logs/zip/../other/"));
    // By its text the link's path lies below the root, but it leads to logs/other. The answer must
    // follow where the path really ends, as it must for the ".." case above.
    ASSERT_TRUE(QFile::link(d + "/logs/other", d + "/logs/zip/link"));
    EXPECT_FALSE(isBelowStagingRoot("mirovan", d + "/logs/zip/link/"));
}

using LogWriter = KestrunFixture;

TEST_F(LogWriter, AppendsFormattedLinesAndDropsWhenClosed)
{
    const QString path = root.filePath("k.txt");
    ASSERT_TRUE(qortest::writeFile(path, "[DEBUG]earlier instance\n"));
    LogFileSink sink;
    ASSERT_TRUE(sink.open(path));
    sink.write("INFO", "UploadManger::run: free now");
    sink.write("WARNING", "ends with newline\n");
    sink.write("INFO", "two\nlines");
    sink.close();
    sink.write("INFO", "after close");
    const QString text = QString::fromUtf8(qortest::readFile(path));
    // Every line end the writer makes is CR LF; the earlier instance's bytes stay as they were.
    ASSERT_TRUE(text.startsWith("[DEBUG]earlier instance\n["));
    // The search for the first LF skips the earlier instance's line. Splitting the rest at CR LF
    // gives three written lines and an empty piece after the last line end, hence four.
    const QStringList lines = text.mid(text.indexOf('\n') + 1).split("\r\n");
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_FALSE(lines.join("").contains('\n')) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\[INFO\\]\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\]\\[\\d+\\]UploadManger::run: free now$")
                    .match(lines[0]).hasMatch()) << lines[0].toStdString();
    // A text that brings its own final newline still gives one line end, with no escaped newline
    // and no blank line after it.
    EXPECT_TRUE(lines[1].endsWith("]ends with newline"));
    // A line end inside a text is written escaped: one call, one line.
    EXPECT_TRUE(lines[2].endsWith("]two\\nlines")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");

    LogFileSink missing;
    // Opening creates the file but not the folders above it.
    EXPECT_FALSE(missing.open(root.filePath("no/such/folder/k.txt")));
}

// The first open decides for the whole run, even when it failed: later opens are ignored and
// every line is dropped, as are lines before the open and after the close.
TEST_F(LogWriter, OpensOnceAndDropsLinesWithoutAnOpenFile)
{
    const QString good = root.filePath("good.txt");
    UploaderLog failed;
    failed.write("INFO", "before open");
    EXPECT_FALSE(failed.open(root.filePath("no/such/folder/k.txt")));
    EXPECT_FALSE(failed.open(good));
    failed.write("INFO", "after a failed open");
    // The refused second open must not even create the file.
    EXPECT_FALSE(QFile::exists(good));

    UploaderLog log;
    ASSERT_TRUE(log.open(good));
    log.write("INFO", "kept");
    log.close();
    log.write("INFO", "after close");
    const QString text = QString::fromUtf8(qortest::readFile(good));
    EXPECT_TRUE(text.contains("]kept\r\n")) << text.toStdString();
    // Covers the line written after close, which must neither reach the file nor open it again.
    EXPECT_FALSE(text.contains("after")) << text.toStdString();
}

// The pause between two upload attempts is spent in the event loop: what is due meanwhile runs.
TEST(UploadPause, EventsDueDuringThePauseRunAndTheNextOneWaitsForIt)
{
    // Declared before the timer object so that it is destroyed after it: the 60 s timer still
    // pending at the end holds a reference to this list.
    QStringList fired;
    QObject timers; // ends the timers not yet due with the test
    QTimer::singleShot(20, &timers, [&] { fired << "during"; });
    // Far enough ahead that no stall of a loaded machine brings it due within the pause.
    QTimer::singleShot(60000, &timers, [&] { fired << "later"; });
    waitMs(150);
    EXPECT_EQ(fired, QStringList{"during"});
    // Due before the next pause ends, so it runs first even when both come due at once.
    QTimer::singleShot(250, &timers, [&] { fired << "after"; });
    // A pause of zero must return at once and not wait for the 250 ms timer. The 400 ms pause that
    // follows is long enough for it.
    waitMs(0);
    EXPECT_EQ(fired, QStringList{"during"});
    waitMs(400);
    EXPECT_EQ(fired, (QStringList{"during", "after"}));
}

} // namespace
