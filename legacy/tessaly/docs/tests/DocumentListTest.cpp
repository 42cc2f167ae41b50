// The document list's merging and states, package downloads finished into slides, and the
// courseware package reader.
#include "docs/CDocFileManager.h"

#include "app/CGlobalContext.h"

#include "../../http/tests/ProgramLog.h"
#include "LegacyFileServer.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "win32/msg/MessageWindow.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace tessaly;
using qortest::LegacyFileServer;

namespace {

// ASSERT_TRUE leaves just this helper when the open fails: the test is marked failed, but its body
// goes on with the next line. The file is closed on return, so the bytes are there for whatever
// opens the path next.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file gives the same empty array as an empty one. A comparison with
// non-empty bytes therefore also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Marks the end of a file server transfer: a failure, or the report of 100 percent.
void noteTransferEnd(std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t status, std::uint16_t percent,
                     std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t, void *user)
{
    // Status 1 below 100 percent is a report on the way: 1 at 40 leaves the flag alone, while 1 at
    // 100 or a status of 3 sets it. The test polls the flag from another thread, hence the atomic,
    // and the flag has to outlive the transfer that holds its address.
    if (status != 1 || percent == 100)
        static_cast<std::atomic<bool> *>(user)->store(true);
}

// The address is in network byte order, as inet_addr gives it, while the port is the number the
// listening socket reports, without a byte swap.
ServerEntry fileServerAt(quint16 port)
{
    ServerEntry entry;
    entry.serverId = 3;
    entry.kind = 3;
    entry.address = ::inet_addr("127.0.0.1");
    entry.port = port;
    return entry;
}

// TearDown drops the global context so that a file server assigned in one test does not reach the
// next. The manager is destroyed after that, together with the fixture, and before dir_, because
// members go in reverse order: swapping the two would remove the folder while the manager still
// exists.
class DocumentListTest : public ::testing::Test
{
protected:
    void SetUp() override { httptest::useProgramDataFolder(); }
    void TearDown() override { CGlobalContext::destroyInstance(); }
    QTemporaryDir dir_;
    CDocFileManager manager_;
};

} // namespace

TEST_F(DocumentListTest, UnpackWritesEachSlideByItsIndex)
{
    const QByteArray a(5000, 'a'), b(10, 'b'), c(7000, 'c');
    // A package opens with "tql", a 4-byte header length and a 2-byte slide count, so its name
    // starts at byte 9; a length of 5 is refused because those two fields alone take 6. Each slide
    // has 6 bytes ahead of its image. The truncated case keeps 100 of the 7000 bytes of its second
    // slide: the call fails and reports no pages, yet both files stay in the folder. The count ff
    // ff is -1 as a signed 16-bit number.
    const struct { const char *name; QByteArray package; bool ok; int count; QStringList files; } cases[] = {
        {"none", LegacyFileServer::tqlPackage({}), true, 0, {}},
        {"three", LegacyFileServer::tqlPackage({{1, a}, {2, b}, {3, c}}), true, 3, {"Slide1.jpg", "Slide2.jpg", "Slide3.jpg"}},
        {"indexes 5 5 6", LegacyFileServer::tqlPackage({{5, a}, {5, b}, {6, c}}), true, 3, {"Slide5.jpg", "Slide6.jpg"}},
        {"truncated", LegacyFileServer::tqlPackage({{1, a}, {2, c}}).left(3 + 6 + 4 + 6 + 5000 + 6 + 100), false, 0,
         {"Slide1.jpg", "Slide2.jpg"}},
        {"not tql", "zip" + LegacyFileServer::tqlPackage({{1, a}}).mid(3), false, 0, {}},
        {"header below 6", QByteArray("tql\x05\x00\x00\x00\x01\x00", 9), false, 0, {}},
        {"negative count", QByteArray("tql\x06\x00\x00\x00\xff\xff", 9), false, 0, {}},
        {"cut in the name", LegacyFileServer::tqlPackage({}, "a long package name").left(12), false, 0, {}},
        {"a name over a mebibyte", LegacyFileServer::tqlPackage({{1, b}}, QByteArray((1 << 20) + 4099, 'n')), true, 1,
         {"Slide1.jpg"}},
        {"a long name cut", LegacyFileServer::tqlPackage({{1, b}}, QByteArray(9000, 'n')).left(3 + 6 + 8000), false, 0,
         {}},
    };
    for (const auto &c : cases) {
        // Each case has its own package name and so its own "_p" folder; otherwise the slides of
        // one case would show up in the listing of the next.
        const QString path = dir_.filePath(QString(c.name).replace(' ', '_') + ".tql");
        writeFile(path, c.package);
        DocPages pages;
        EXPECT_EQ(CDocFileManager::unpackPackage(pages, CString(path), CString()), c.ok) << c.name;
        EXPECT_EQ(pages.count, c.count) << c.name;
        EXPECT_EQ(int(pages.paths.size()), c.count) << c.name;
        EXPECT_EQ(pages.current, c.ok ? 1 : 0) << c.name;
        // A folder that was not made also lists as empty, which is what the packages refused
        // before their first slide expect.
        EXPECT_EQ(QDir(path + "_p").entryList(QDir::Files), c.files) << c.name;
    }
    // Two slides share index 5, so the second is written over the first. The 10 bytes of the later
    // one must be all that is left of the earlier 5000, although the count stays 3 and the path
    // list keeps three entries.
    EXPECT_EQ(readFile(dir_.filePath("indexes_5_5_6.tql_p/Slide5.jpg")), b);
    DocPages pages;
    EXPECT_FALSE(CDocFileManager::unpackPackage(pages, CString(dir_.filePath("missing.tql")), CString()));
}

TEST_F(DocumentListTest, AddMergesByIdCookieOrDigestAndStatesGateFetching)
{
    DocFileInfo first;
    first.cookie = 99;
    first.name = L"deck.pptx";
    manager_.addFile(first);
    // The copy keeps cookie 99 and gains an id, as when the server has named a document that was
    // so far known by its cookie. The list must keep one entry that takes over the id and the
    // size.
    DocFileInfo second = first;
    second.fileId = 7;
    second.size = 1234;
    manager_.addFile(second);
    std::vector<DocFileBrief> list;
    ASSERT_TRUE(manager_.listFiles(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fileId, 7u);
    DocFileInfo found;
    ASSERT_TRUE(manager_.queryFile(0, 99, found));
    EXPECT_EQ(found.size, 1234u);

    // State 4 is fetched again just when the last argument is true; state 2 refuses even then. Id
    // 0 without a digest matches no entry, so nothing holds that fetch back.
    manager_.setFileState(7, 0, 4, 0);
    EXPECT_FALSE(manager_.needsFetch(7, CString(), false));
    EXPECT_TRUE(manager_.needsFetch(7, CString(), true));
    manager_.setFileState(7, 0, 2, 0);
    EXPECT_FALSE(manager_.needsFetch(7, CString(), true));
    EXPECT_TRUE(manager_.needsFetch(0, CString(), true));

    DocPages pages;
    pages.count = 2;
    pages.current = 1;
    pages.paths = {L"a", L"b"};
    manager_.setPages(7, 5, L"abc", pages);
    EXPECT_FALSE(manager_.needsFetch(7, CString(), true));
    // Page 3 lies past the two slides. The call after it names a page that exists and must still
    // take effect.
    manager_.setCurrentPage(7, 3);
    manager_.setCurrentPage(7, 2);
    ASSERT_TRUE(manager_.queryFile(7, 0, found));
    EXPECT_EQ(found.pages.current, 2);
    EXPECT_EQ(found.owner, 5u);
    EXPECT_EQ(found.md5, CString(L"abc"));
    manager_.removeFile(found);
    EXPECT_FALSE(manager_.queryFile(7, 0, found));
}

// A document still waiting for its id (an upload) is no document of id 0: a live page or slides
// given for id 0 leave it as it is.
TEST_F(DocumentListTest, IdZeroNamesNoDocumentForPagesOrTheCurrentPage)
{
    DocFileInfo pending;
    pending.cookie = 41;
    pending.name = L"upload.pptx";
    pending.state = 2;
    pending.pages.count = 3;
    pending.pages.current = 1;
    manager_.addFile(pending);
    DocPages pages;
    pages.count = 5;
    pages.current = 4;
    pages.paths = {L"a", L"b", L"c", L"d", L"e"};
    manager_.setPages(0, 9, L"digest", pages);
    manager_.setCurrentPage(0, 2);
    DocFileInfo found;
    ASSERT_TRUE(manager_.queryFile(0, 41, found));
    EXPECT_EQ(found.state, 2);
    EXPECT_EQ(found.pages.count, 3);
    EXPECT_EQ(found.pages.current, 1);
    EXPECT_EQ(found.owner, 0u);
    EXPECT_TRUE(found.md5.IsEmpty());
}

TEST_F(DocumentListTest, AFinishedPackageDownloadBecomesSlidesAndABrokenOneState9)
{
    qortest::TestHttpServer server;
    ASSERT_TRUE(server.start());
    // The second body has the right first three bytes and exactly the 10 bytes its request
    // expects, so its download succeeds and the failure comes from unpacking.
    const QByteArray good = LegacyFileServer::tqlPackage({{1, "jpeg one"}, {2, "jpeg two"}});
    server.route("/11.tql", qortest::TestHttpServer::Response::ok(good));
    server.route("/12.tql", qortest::TestHttpServer::Response::ok("tql broken"));
    // Each download's end report comes once its file is written whole.
    QList<std::uint64_t> ended;
    win32::MessageWindow owner(QStringLiteral("DocumentListOwner"), QString(), [&](MSG *msg, LRESULT *) {
        // The message hands over ownership of the report. The unique_ptr frees it on every path,
        // progress reports included.
        std::unique_ptr<FileDownloadReport> report(reinterpret_cast<FileDownloadReport *>(msg->lParam));
        if (report->state != CHttpFileDownload::Progress)
            ended << report->packageId;
        return true;
    });
    for (std::uint64_t id : {11u, 12u}) {
        DocFileInfo doc;
        doc.fileId = id;
        manager_.addFile(doc);
        FileDownloadRequest request;
        request.packageId = id;
        request.expectedSize = id == 11 ? std::uint64_t(good.size()) : 10;
        request.name = L"deck";
        request.folder = CString(dir_.path());
        request.window = owner.hwnd();
        request.message = WM_USER + 1;
        ASSERT_TRUE(manager_.startHttpDownload(request, {FileServerEntry{{}, L"127.0.0.1", server.port()}}, 0));
        // A download that has just started already blocks a second fetch of the same document,
        // even with the last argument true.
        EXPECT_FALSE(manager_.needsFetch(id, CString(), true));
    }
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.contains(11) && ended.contains(12); }, 30000));
    // finishTransfer unpacks the file that startHttpDownload wrote for this id. It returns true
    // when slides came out of it and state 10 is set; a package that cannot be read gives false
    // and state 9, and an id without a document, such as 13 below, gives false too.
    EXPECT_TRUE(manager_.finishTransfer(11, 0, 0, 0, 0));
    EXPECT_FALSE(manager_.finishTransfer(12, 0, 0, 0, 0));
    DocFileInfo doc;
    ASSERT_TRUE(manager_.queryFile(11, 0, doc));
    EXPECT_EQ(doc.state, 10);
    EXPECT_EQ(doc.pages.count, 2);
    // Paths count from 0 while pages count from 1, so paths[1] is the second slide.
    EXPECT_EQ(readFile(doc.pages.paths[1].toQString()), "jpeg two");
    ASSERT_TRUE(manager_.queryFile(12, 0, doc));
    EXPECT_EQ(doc.state, 9);
    EXPECT_FALSE(manager_.finishTransfer(13, 0, 0, 0, 0));
}

TEST_F(DocumentListTest, FileServerTransfersAreUnpackedOrCancelledAndParkedUntilTheirTimer)
{
    LegacyFileServer server;
    ASSERT_TRUE(server.start());
    CGlobalContext::instance()->setAssignedFileServer(fileServerAt(server.port()));
    const QByteArray package = LegacyFileServer::tqlPackage({{1, "jpeg one"}, {2, "jpeg two"}});
    server.setFile(21, package);
    QList<UINT_PTR> timers;
    win32::MessageWindow owner(QStringLiteral("DocumentListTransfers"), QString(), [&](MSG *msg, LRESULT *) {
        if (msg->message == WM_TIMER)
            timers << msg->wParam;
        return true;
    });

    DocFileInfo doc;
    doc.fileId = 21;
    doc.cookie = 5;
    manager_.addFile(doc);
    std::atomic<bool> ended{false};
    FileTransRequest download;
    download.fileId = 21;
    download.cookie = 5;
    download.fileSize = std::uint64_t(package.size());
    download.name = L"deck";
    download.folder = CString(dir_.path() + "/");
    download.notify = &noteTransferEnd;
    download.user = &ended;
    ASSERT_TRUE(manager_.startTransfer(download, false));
    EXPECT_FALSE(manager_.isUploading(21, CString()));
    EXPECT_FALSE(manager_.needsFetch(21, CString(), true));
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.load(); }));
    // The finished transfer is taken out of the running ones and parked, and a timer with id 4112
    // is set on the given window; WM_TIMER brings that id back in wParam. A second call for the
    // same id finds nothing to finish and returns false.
    ASSERT_TRUE(manager_.finishTransfer(21, 5, owner.hwnd(), 4112, 10));
    ASSERT_TRUE(manager_.queryFile(21, 0, doc));
    EXPECT_EQ(doc.state, 10);
    EXPECT_EQ(doc.pages.count, 2);
    EXPECT_EQ(readFile(doc.pages.paths[0].toQString()), "jpeg one");
    EXPECT_FALSE(manager_.finishTransfer(21, 5, owner.hwnd(), 4112, 10));
    ASSERT_TRUE(qortest::waitUntil([&] { return timers.contains(4112); }));
    // clearFinished returns how many parked transfers it released: the one download now, then 0 as
    // the list is empty.
    EXPECT_EQ(manager_.clearFinished(), 1);
    EXPECT_EQ(manager_.clearFinished(), 0);

    // An upload of a new file has no id yet: it is found by its digest, and cancelled by its cookie.
    const QString local = dir_.filePath("new.pptx");
    writeFile(local, QByteArray(100000, 'p'));
    FileTransRequest upload;
    upload.cookie = 9;
    upload.fileSize = 100000;
    upload.name = L"new.pptx";
    upload.path = CString(local);
    upload.digest = L"0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(manager_.startTransfer(upload, true));
    EXPECT_TRUE(manager_.isUploading(0, upload.digest));
    EXPECT_FALSE(manager_.needsFetch(0, upload.digest, true));
    // The first argument is 0 since no id was assigned, so cookie 9 picks the transfer. A
    // cancelled transfer is parked like a finished one, which is why clearFinished counts 1 again.
    manager_.cancelTransfer(0, 9, owner.hwnd(), 4112, 10);
    EXPECT_FALSE(manager_.isUploading(0, upload.digest));
    EXPECT_EQ(manager_.clearFinished(), 1);

    // A transfer that cannot start is tried three times, and none stays behind.
    QTcpServer closed;
    // Listening for a moment yields a free port number; after the close nobody accepts there and
    // each connection attempt fails at once.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    CGlobalContext::instance()->setAssignedFileServer(fileServerAt(closed.serverPort()));
    closed.close();
    const httptest::LogTail log;
    EXPECT_FALSE(manager_.startTransfer(upload, true));
    EXPECT_EQ(log.text().count("SetStun err"), 3);
    EXPECT_FALSE(manager_.isUploading(0, upload.digest));
    // The failed start must not leave the digest marked as being in transfer, or the document
    // could not be fetched later.
    EXPECT_TRUE(manager_.needsFetch(0, upload.digest, true));
}
