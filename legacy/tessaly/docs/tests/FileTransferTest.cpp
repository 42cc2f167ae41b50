// Uploads and downloads against the legacy file server peer: resume, "already complete",
// refusal, a server that closes mid-data, surplus bytes and the final name of a download.
#include "docs/CFileTransTask.h"

#include "app/CGlobalContext.h"

#include "../../http/tests/ProgramLog.h"
#include "LegacyFileServer.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QThread>
#include <QtEndian>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace tessaly;
using qortest::LegacyFileServer;

namespace {

// One call of the notify callback, reduced to the values the tests compare. Status 1 means running
// or, at 100 percent, complete; the other statuses stand for a transfer that did not go through.
struct Notice
{
    bool upload;
    std::uint64_t fileId;
    int status;
    int percent;
    // Taken inside the callback, at the moment of the report. Looking at the disk after the wait
    // could not tell whether the file had its final name before or after the report.
    bool finalFileThere;
    int speed;
};

// What the transfer threads report, kept under a lock.
struct Notices
{
    std::mutex mutex;
    std::vector<Notice> list;
    QStringList lines; // of the log callback
    QString finalPath;

    // The log callback gets the same user pointer as the notify callback, so both cast it to
    // Notices and share its lock.
    static void logLine(void *user, const wchar_t *line)
    {
        auto *self = static_cast<Notices *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->lines.append(QString::fromWCharArray(line));
    }

    static void callback(std::uint8_t upload, std::uint32_t idLow, std::uint32_t idHigh, std::uint16_t status,
                         std::uint16_t percent, std::uint16_t, std::uint16_t speed, std::uint32_t, std::uint32_t,
                         void *user)
    {
        auto *self = static_cast<Notices *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        // The id arrives in two halves. The high one is widened before the shift, as shifting a
        // 32-bit value by 32 is undefined; halves 1 and 5 give 4294967301, and halves 0 and 172
        // give 172.
        self->list.push_back({upload != 0, std::uint64_t(idHigh) << 32 | idLow, status, percent,
                              !self->finalPath.isEmpty() && QFile::exists(self->finalPath), speed});
    }
    // The statuses of the notices that end a transfer: any but a running one short of 100 percent.
    std::vector<int> endStatuses()
    {
        // The mutex is not recursive, so a caller that already holds it would block here. Reports
        // of 1 at 40, 1 at 100 give {1}, and a refusal reported as 6 and then 3 gives {6, 3}.
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int> statuses;
        for (const Notice &n : list)
            if (n.status != 1 || n.percent == 100)
                statuses.push_back(n.status);
        return statuses;
    }
    bool hasEnd() { return !endStatuses().empty(); }
    // Gives a snapshot, so a test can walk the notices while a transfer thread still appends to
    // the list.
    std::vector<Notice> copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }
};

// Sleeps between checks and runs no event loop, which suits transfers that report from their own
// threads. The condition is checked once more after the time is up, so a result that came during
// the last sleep still counts.
bool waitUntil(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QThread::msleep(20);
    return done();
}

// Gives an empty array when the file cannot be opened; the download cases rely on it to express
// that no final file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every request points at notices_ by raw address, so a task has to be gone before the fixture is.
// The tests keep their tasks as locals for that reason. User 4242 and room 77 are set here so that
// the upload test can find them again in the request the server received.
class FileTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        httptest::useProgramDataFolder();
        ASSERT_TRUE(server_.start());
        ServerEntry entry;
        entry.serverId = 3;
        entry.kind = 3;
        entry.address = ::inet_addr("127.0.0.1");
        entry.port = server_.port();
        CGlobalContext::instance()->setAssignedFileServer(entry);
        CGlobalContext::instance()->userInfo().userId = 4242;
        CGlobalContext::instance()->roomInfo().roomId = 77;
    }
    void TearDown() override { CGlobalContext::destroyInstance(); }

    // Leaves path empty, so an upload test has to set it. The size may stay 0 for uploads: the
    // record sent to the server carries the size of the file on disk. The folder ends in a slash,
    // and the cookie fills all eight bytes, so a lost half would show.
    FileTransRequest request(std::uint64_t id, std::uint64_t size = 0)
    {
        FileTransRequest r;
        r.fileId = id;
        r.fileSize = size;
        r.cookie = 0x1122334455667788ull;
        r.name = L"Lesson one.pptx";
        r.digest = L"0123456789abcdef0123456789abcdef";
        r.folder = CString(folder_.path() + "/");
        r.notify = &Notices::callback;
        r.user = &notices_;
        return r;
    }

    QTemporaryDir folder_;
    LegacyFileServer server_;
    Notices notices_;
};

// Far longer than the offsets used below (1000, 4000 and 5000 bytes), so that each resume or cut
// falls inside the data.
const QByteArray kContent = qortest::TestHttpServer::patternBytes(0, 300000);

} // namespace

TEST_F(FileTransferTest, UploadSendsTheRecordAndTheBytesAfterTheResumeOffset)
{
    const QString path = folder_.filePath("upload.bin");
    writeFile(path, kContent);
    server_.setFile(5, kContent.left(1000)); // the server already holds 1000 bytes
    FileTransRequest r = request(5);
    r.path = CString(path);
    CFileTransTask task;
    ASSERT_TRUE(task.startUpload(r));
    EXPECT_TRUE(task.isUpload());
    ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); }));
    const Notice last = notices_.copy().back();
    EXPECT_EQ(last.status, 1);
    EXPECT_EQ(last.percent, 100);
    EXPECT_TRUE(last.upload);
    // The client reports 100 percent from its own side, and the peer may still be storing the last
    // bytes, so the server's copy is waited for separately.
    ASSERT_TRUE(waitUntil([&] { return server_.file(5).size() == kContent.size(); }));
    EXPECT_EQ(server_.file(5), kContent);

    const LegacyFileServer::Request sent = server_.requests().first();
    EXPECT_EQ(sent.type, 2);
    EXPECT_EQ(sent.roomId, 77u);
    EXPECT_EQ(sent.userId, 4242u);
    // The file record starts 16 bytes into the body, which leaves 131 of the 147 bytes for it. It
    // is copied out with memcpy since the bytes in the array need not be aligned for the struct.
    ASSERT_EQ(sent.body.size(), 147);
    FileTransInfo info;
    std::memcpy(&info, sent.body.constData() + 16, sizeof info);
    EXPECT_STREQ(info.name, "Lesson one.pptx");
    EXPECT_EQ(info.fileSize, std::uint64_t(kContent.size()));
    EXPECT_EQ(info.direction, 3);
    EXPECT_EQ(info.kind, 6);
    EXPECT_STREQ(info.digest, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(info.cookie, 0x1122334455667788ull);
}

TEST_F(FileTransferTest, UploadEndsByTheServersAnswer)
{
    const QString path = folder_.filePath("upload.bin");
    writeFile(path, kContent);
    // speed -1: not checked; 0: none; held: the bytes the server holds over the transfer's time,
    // no longer than the test waited and counted as 5 ms when under a millisecond (a speed of 5
    // would mean the bytes took a minute).
    enum Speed { Unchecked = -1, None = 0, OfTheHeldBytes = 1 };
    // The rules read in this order: already complete, refused, resume offset, bytes sent or taken
    // before the server closes, surplus bytes, size of the reply's pieces. The values false, -1,
    // empty and 0 leave a rule off. An offset of 300000 equals the file size and completes with
    // nothing left to send, while 300001 cannot be resumed and ends with status 2.
    const struct { const char *name; LegacyFileServer::FileRules rules; int status; Speed speed; } cases[] = {
        {"complete on the server", {true, false, -1, -1, {}, 0}, 1, None},
        {"reply in pieces", {false, false, -1, -1, {}, 7}, 1, Unchecked},
        {"offset past the end", {false, false, qint64(kContent.size()) + 1, -1, {}, 0}, 2, Unchecked},
        {"offset at the end", {false, false, qint64(kContent.size()), -1, {}, 0}, 1, OfTheHeldBytes},
        {"closed mid-data", {false, false, -1, 5000, {}, 0}, 2, Unchecked},
    };
    std::uint64_t id = 10;
    for (const auto &c : cases) {
        server_.setRules(++id, c.rules);
        // The server claims to hold the whole file in this case, so it is given the bytes to
        // match.
        if (c.rules.resumeOffset == qint64(kContent.size()))
            server_.setFile(id, kContent);
        FileTransRequest r = request(id);
        r.path = CString(path);
        // Cleared between tasks: the previous one was destroyed at the end of its round, and the
        // new one has not started to report.
        notices_.list.clear();
        CFileTransTask task;
        // Started ahead of the upload, so the measured time is not shorter than the transfer and
        // the speed computed from it is a lower bound.
        QElapsedTimer waited;
        waited.start();
        ASSERT_TRUE(task.startUpload(r)) << c.name;
        ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); })) << c.name;
        const qint64 waitedMs = waited.elapsed();
        const Notice last = notices_.copy().back();
        EXPECT_EQ(last.status, c.status) << c.name;
        // The percentage is checked for completed uploads alone; a failed one may stop anywhere.
        if (c.status == 1)
            EXPECT_EQ(last.percent, 100) << c.name;
        if (c.speed == None)
            EXPECT_EQ(last.speed, 0) << c.name;
        // Speed is in bytes per millisecond. A wait of 20 ms asks for at least 15000; at 5 ms or
        // less the bound is 60000, which still fits the callback's 16-bit speed, whereas 4 ms
        // would give 75000.
        if (c.speed == OfTheHeldBytes)
            EXPECT_GE(last.speed, kContent.size() / qMax<qint64>(waitedMs, 5)) << c.name;
    }
}

TEST_F(FileTransferTest, UploadCompletesUnderTheServersIdAndAnEmptyFileAtOnce)
{
    // An assigned id of 0 means the server names none, so the empty file keeps its requested id
    // 71. The second file asks as 72 and is answered with 172: the notice and the stored file must
    // both use the new id.
    const struct { const char *name; QByteArray content; quint64 assignedId; std::uint64_t noticeId; } cases[] = {
        {"empty file", {}, 0, 71},
        {"id given by the server", "some bytes", 172, 172},
    };
    std::uint64_t id = 70;
    for (const auto &c : cases) {
        const QString path = folder_.filePath(QString::number(++id));
        writeFile(path, c.content);
        LegacyFileServer::FileRules rules;
        rules.assignedId = c.assignedId;
        server_.setRules(id, rules);
        FileTransRequest r = request(id);
        r.path = CString(path);
        notices_.list.clear();
        CFileTransTask task;
        ASSERT_TRUE(task.startUpload(r)) << c.name;
        ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); })) << c.name;
        const Notice last = notices_.copy().back();
        EXPECT_EQ(last.status, 1) << c.name;
        EXPECT_EQ(last.percent, 100) << c.name;
        EXPECT_EQ(last.fileId, c.noticeId) << c.name;
        EXPECT_EQ(server_.file(c.noticeId), c.content) << c.name;
    }
}

TEST_F(FileTransferTest, ALongNameIsCutToItsRecordBeforeACharacterThatWouldNotFit)
{
    // "é" takes 2 bytes, "课" 3: 63 bytes would end inside one of them.
    const QString accents = QString(40, QChar(0xE9));
    const QString ideographs = QString(30, QChar(0x8BFE));
    // The record holds 63 bytes of name. Cutting a request name gives 31 times 2 = 62 bytes, as a
    // 32nd "é" would make 64. A name from the path keeps its extension: ".pptx" takes 5, leaving
    // 58, which holds 58 ASCII letters or 19 ideographs of 3 bytes (57).
    const struct { const char *name; QString requestName; QString fileName; QString recordName; } cases[] = {
        {"short request name", "Lesson one.pptx", "upload.bin", "Lesson one.pptx"},
        {"long request name", accents, "upload.bin", accents.left(31)},
        {"name from the path", {}, "Lesson two.pptx", "Lesson two.pptx"},
        {"long ASCII name from the path", {}, QString(70, 'a') + ".pptx", QString(58, 'a') + ".pptx"},
        {"long name from the path", {}, ideographs + ".pptx", ideographs.left(19) + ".pptx"},
        {"long name without extension from the path", {}, accents, accents.left(31)},
    };
    std::uint64_t id = 60;
    for (const auto &c : cases) {
        const QString path = folder_.filePath(c.fileName);
        writeFile(path, "some bytes");
        FileTransRequest r = request(++id);
        r.name = CString(c.requestName);
        r.path = CString(path);
        notices_.list.clear();
        CFileTransTask task;
        ASSERT_TRUE(task.startUpload(r)) << c.name;
        ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); })) << c.name;
        bool found = false;
        // The server keeps the requests of the earlier cases as well, so the one of this round is
        // picked by type and id.
        for (const LegacyFileServer::Request &sent : server_.requests()) {
            if (sent.type != 2 || sent.fileId != id)
                continue;
            found = true;
            ASSERT_EQ(sent.body.size(), 147) << c.name;
            FileTransInfo info;
            std::memcpy(&info, sent.body.constData() + 16, sizeof info);
            EXPECT_EQ(QString::fromUtf8(info.name), c.recordName) << c.name;
        }
        // Without this check a round whose request was not recorded would pass, because the loop
        // above would compare nothing.
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(FileTransferTest, UploadOfAMissingFileOrAFolderOrToNoServerFailsToStart)
{
    FileTransRequest r = request(3);
    r.path = CString(folder_.filePath("missing.bin"));
    CFileTransTask task;
    EXPECT_FALSE(task.startUpload(r));
    // A folder is no file to send, though it opens for reading.
    r.path = CString(folder_.path());
    CFileTransTask folderTask;
    EXPECT_FALSE(folderTask.startUpload(r));
    // Both uploads must fail before anything is sent, although a working server is assigned at
    // this point.
    EXPECT_TRUE(server_.requests().isEmpty());
    ServerEntry none;
    none.address = ::inet_addr("127.0.0.1");
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    none.port = closed.serverPort();
    closed.close();
    CGlobalContext::instance()->setAssignedFileServer(none);
    CFileTransTask other;
    EXPECT_FALSE(other.startUpload(request(3)));
}

TEST_F(FileTransferTest, DownloadResumesFromThePartialFileAndIsCompleteOnlyUnderItsFinalName)
{
    server_.setFile(21, kContent);
    // A download is written under its id with "_tf" appended and renamed to the plain id once it
    // is whole. These 1000 bytes stand for an earlier attempt.
    writeFile(folder_.filePath("21_tf"), kContent.left(1000));
    // Set before the task starts, because the callback reads it from the transfer thread.
    notices_.finalPath = folder_.filePath("21");
    CFileTransTask task;
    ASSERT_TRUE(task.startDownload(request(21, std::uint64_t(kContent.size()))));
    // The final path is known as soon as the download has started. Any id other than the task's
    // own gets an empty path.
    EXPECT_EQ(task.downloadedPath(21), CString(folder_.filePath("21")));
    EXPECT_EQ(task.downloadedPath(22), CString());
    ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); }));
    const LegacyFileServer::Request sent = server_.requests().first();
    EXPECT_EQ(sent.type, 1);
    // The body of a download request begins with the resume offset, 8 bytes in little-endian
    // order.
    EXPECT_EQ(qFromLittleEndian<quint64>(sent.body.constData()), 1000u);
    EXPECT_EQ(readFile(folder_.filePath("21")), kContent);
    EXPECT_FALSE(QFile::exists(folder_.filePath("21_tf")));
    int hundreds = 0;
    for (const Notice &n : notices_.copy()) {
        if (n.status == 1 && n.percent == 100) {
            // The rename has to come before the report of 100 percent, since whoever receives it
            // may open the file right away; the report must also come just once.
            ++hundreds;
            EXPECT_TRUE(n.finalFileThere);
        }
        EXPECT_GE(n.percent, 0);
    }
    EXPECT_EQ(hundreds, 1);
}

TEST_F(FileTransferTest, DownloadEndsByTheServersAnswer)
{
    // A partial file of 300010 bytes cannot be the start of a 300000-byte file, so it is discarded
    // and the download begins at 0. A refusal is reported twice, first as 6 and then as the
    // closing 3.
    const struct { const char *name; LegacyFileServer::FileRules rules; QByteArray partial; std::vector<int> statuses; QByteArray final; } cases[] = {
        {"surplus bytes are not written", {false, false, -1, -1, "SURPLUS", 0}, {}, {1}, kContent},
        {"reply in pieces", {false, false, -1, -1, {}, 5}, {}, {1}, kContent},
        {"a longer partial file starts again", {}, QByteArray(kContent.size() + 10, 'x'), {1}, kContent},
        {"refused", {false, true, -1, -1, {}, 0}, {}, {6, 3}, {}},
        {"closed mid-data", {false, false, -1, 4000, {}, 0}, {}, {3}, {}},
    };
    std::uint64_t id = 30;
    for (const auto &c : cases) {
        ++id;
        server_.setFile(id, kContent);
        server_.setRules(id, c.rules);
        if (!c.partial.isEmpty())
            writeFile(folder_.filePath(QString::number(id) + "_tf"), c.partial);
        notices_.list.clear();
        {
            CFileTransTask task;
            ASSERT_TRUE(task.startDownload(request(id, std::uint64_t(kContent.size())))) << c.name;
            // hasEnd would already be satisfied by the 6 of a refusal, so this waits for 3 or for
            // completion.
            ASSERT_TRUE(waitUntil([&] {
                const auto all = notices_.copy();
                return !all.empty() && (all.back().status == 3 || (all.back().status == 1 && all.back().percent == 100));
            })) << c.name;
        }
        // Read after the block has destroyed the task, so that a late extra notice would be in the
        // list too.
        const std::vector<int> statuses = notices_.endStatuses();
        EXPECT_EQ(statuses, c.statuses) << c.name;
        EXPECT_EQ(readFile(folder_.filePath(QString::number(id))), c.final) << c.name;
    }
    // The partial file of the broken download stays for the next attempt.
    EXPECT_EQ(readFile(folder_.filePath("35_tf")), kContent.left(4000));
}

TEST_F(FileTransferTest, ADownloadWhoseFinalNameIsTakenEndsAsFailed)
{
    server_.setFile(50, kContent);
    // A folder that is not empty holds the final name: the whole partial file cannot move there.
    ASSERT_TRUE(QDir(folder_.path()).mkpath("50/inside"));
    CFileTransTask task;
    ASSERT_TRUE(task.startDownload(request(50, std::uint64_t(kContent.size()))));
    ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); }));
    const std::vector<int> statuses = notices_.endStatuses();
    // All the data arrived, but without the rename the download must not count as complete: a
    // single 3, and no report of 100 percent.
    EXPECT_EQ(statuses, std::vector<int>{3});
    EXPECT_EQ(readFile(folder_.filePath("50_tf")), kContent);
}

// Bytes the disk does not take are not held: a download into a full disk ends as failed, says so
// in its log, and gives no final file.
TEST_F(FileTransferTest, ADownloadThatCannotBeWrittenEndsAsFailedWithALogLine)
{
    const QByteArray content(100, 'a');
    server_.setFile(61, content);
    // On Linux each write to /dev/full fails with "no space left", error 28, which is the code the
    // log line is expected to carry. The link stands where the partial file belongs.
    ASSERT_TRUE(QFile::link("/dev/full", folder_.filePath("61_tf")));
    FileTransRequest r = request(61, std::uint64_t(content.size()));
    r.log = &Notices::logLine;
    {
        CFileTransTask task;
        ASSERT_TRUE(task.startDownload(r));
        ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); }));
    }
    const std::vector<int> statuses = notices_.endStatuses();
    EXPECT_EQ(statuses, std::vector<int>{3});
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("61")));
    // Locked after endStatuses has returned, as that method takes the same mutex.
    std::lock_guard<std::mutex> lock(notices_.mutex);
    EXPECT_EQ(notices_.lines.filter("Err: write file = " + folder_.filePath("61_tf") + ", code = 28").size(), 1)
        << notices_.lines.join("").toStdString();
}

TEST_F(FileTransferTest, DownloadIntoAMissingFolderUsesTheDownloadsFolder)
{
    server_.setFile(40, "tiny");
    FileTransRequest r = request(40, 4);
    r.folder = CString(folder_.filePath("nowhere/"));
    CFileTransTask task;
    ASSERT_TRUE(task.startDownload(r));
    // The data folder is the program's: the file goes with the test.
    const QString downloaded = httptest::useProgramDataFolder() + "/Mirovan/Tessaly/Downloads/40";
    // Set up ahead of the assertions, so that the file is removed even when one of them ends the
    // test early.
    const auto removeDownload = qScopeGuard([&] { QFile::remove(downloaded); });
    ASSERT_TRUE(waitUntil([&] { return notices_.hasEnd(); }));
    EXPECT_EQ(task.downloadedPath(40), CString(downloaded));
    EXPECT_EQ(readFile(downloaded), "tiny");
}

TEST_F(FileTransferTest, ADownloadWithoutAnyFolderDoesNotStartInTheWorkingFolder)
{
    server_.setFile(41, "tiny");
    // A plain file where the Downloads folder belongs: the default folder cannot be made.
    const QString downloads = httptest::useProgramDataFolder() + "/Mirovan/Tessaly/Downloads";
    // The folder may hold files from other tests, and a plain file cannot take its name until it
    // is gone.
    ASSERT_TRUE(QDir(downloads).removeRecursively());
    writeFile(downloads, "not a folder");
    // Frees the name again, so that later downloads can create the default folder.
    const auto restore = qScopeGuard([&] { QFile::remove(downloads); });
    FileTransRequest r = request(41, 4);
    r.folder = CString(folder_.filePath("nowhere/"));
    {
        CFileTransTask task;
        EXPECT_FALSE(task.startDownload(r));
    }
    // A path built from an empty folder would be relative and land in the working folder. These
    // are EXPECT checks, so the removals below still run and a failure leaves no file behind to
    // spoil the next run.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("41_tf")));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("41")));
    QFile::remove(QDir::current().filePath("41_tf"));
    QFile::remove(QDir::current().filePath("41"));
}
