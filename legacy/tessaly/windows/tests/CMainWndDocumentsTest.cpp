// The classic window's documents against the web peer (file servers, packages over HTTP) and the
// legacy file server (the transfer fallback): announced files are fetched, unpacked, shown and
// stored, reused from disk, and the conversion results, bad records and upload waits end.
#include "MainWndTestSupport.h"

#include "windows/CMainWnd.h"
#include "windows/PicturePackage.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/MD5.h"
#include "controls/CTabWnd.h"
#include "controls/CTQDocTabUI.h"
#include "docs/CDocFileManager.h"
#include "store/CSqliteMgr.h"

#include "duilib/UIManager.h"
#include "mfc/FileDialog.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"

#include "LegacyFileServer.h"
#include "LegacyWebServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>

using namespace tessaly;
using qortest::LegacyFileServer;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

// The expected digests go through the program's own MD5 class as a hex string, the form in which
// the store is later compared and in which records carry it.
QString md5Of(const QByteArray &bytes)
{
    MD5 digest;
    digest.update(bytes.constData(), std::size_t(bytes.size()));
    return QString::fromStdString(digest.hexDigest());
}

// One object serves as both ends of the network: files_ plays the legacy file server and web_ the
// web peer, while package_ is the two-slide package that either of them can deliver. Records enter
// through window messages, and results are read back from the document list, the store, the tabs,
// the disk and the log.
class CMainWndDocumentsTest : public mainwndtest::ClassicWindowTest
{
protected:
    void prepare(CGlobalContext &context) override
    {
        // The server must run before assignFileServer below, since its port is read there. A
        // failed ASSERT leaves just this method, so the rest of the setup is then skipped.
        ASSERT_TRUE(files_.start());
        // Two slides of different colours, numbered 1 and 2; the page counts of 2 and the names
        // Slide1.jpg and Slide2.jpg expected by the tests follow from this.
        package_ = LegacyFileServer::tqlPackage(
            {{1, LegacyFileServer::slidePicture(qRgb(200, 0, 0))}, {2, LegacyFileServer::slidePicture(qRgb(0, 0, 200))}});
        // The signed-in user is 1001. Records announced with the default owner 2002 are therefore
        // somebody else's, and those with owner 1001 are the user's own uploads.
        context.userInfo().userId = 1001;
        context.userInfo().role = 1;
        context.roomInfo().roomId = 5001;
        mainwndtest::assignFileServer(files_.port());
        CSqliteMgr::instance()->open(1001);
        // The folder outlives a test in one process: each starts without the packages of another.
        QDir(CMainWnd::downloadFolder().toQString()).removeRecursively();
        // So does the document list: an entry another test left under a new tab's cookie would
        // take the new document's place and keep its own digest.
        CDocFileManager::instance().clearAll();
    }
    void TearDown() override
    {
        // The document list is a singleton shared by the whole process, so entries left here would
        // still be listed when the next test starts.
        CDocFileManager::instance().clearAll();
        ClassicWindowTest::TearDown();
    }
    void serveFileServers(quint16 port)
    {
        // The first entry carries a port, an address and a domain, the second just an address, so
        // the answer also covers an entry with fields left out. Callers pass the plain web
        // server's own port, which makes the same server answer for the list and for the packages.
        web_.route("/ajax/live/getDocServer",
                   LegacyWebServer::json(QStringLiteral(R"({"success":true,"address":{"list":[)"
                                                        R"({"port":"%1","ip":"127.0.0.1","domain":"files.test"},)"
                                                        R"({"ip":"127.0.0.1"}]}})")
                                             .arg(port)
                                             .toUtf8()));
    }
    // Builds a record whose size is that of package_ but whose digest is not: the id's digits are
    // appended before hashing, so each id gets a digest of its own. Two documents made from the
    // same bytes thus do not look like one, and the announced digest can be told from that of the
    // received file.
    FileRecord announced(std::uint64_t id, std::uint32_t owner = 2002, int result = 0) const
    {
        FileRecord r;
        r.fileId = id;
        r.sizeLow = std::uint32_t(package_.size());
        r.name = L"课件.pptx";
        r.md5 = CString(md5Of(package_ + QByteArray::number(qulonglong(id))));
        r.ownerId = owner;
        r.result = result;
        return r;
    }
    // The record travels as a heap copy in LPARAM and is not deleted here, so the caller's record
    // can be announced again or go out of scope. tries goes into WPARAM; the tests leave it at 0.
    void announce(const FileRecord &r, WPARAM tries = 0) { send(WM_USER_FILE_INFO, tries, LPARAM(new FileRecord(r))); }
    // Counts exact matches of the path, for example "/777.tql" for id 777, so requests for the
    // server list do not disturb the number. Tests compare it before and after an announcement to
    // tell a fetch from a reuse.
    int packageRequests(std::uint64_t id)
    {
        int n = 0;
        for (const TestHttpServer::Request &r : web_.plain().requests())
            n += r.path == "/" + QByteArray::number(qulonglong(id)) + ".tql";
        return n;
    }
    // What a restart starts from: the document list is empty again, the disk and store are not.
    void forget(std::uint64_t id)
    {
        // The lookup goes by id with cookie 0. An id that is not listed is passed over, so calling
        // this twice does no harm.
        DocFileInfo doc;
        if (CDocFileManager::instance().queryFile(id, 0, doc))
            CDocFileManager::instance().removeFile(doc);
    }
    // The path ends in a separator: callers append "777" or "777_p/Slide1.jpg" directly.
    QString folder() const { return CMainWnd::downloadFolder().toQString(); }

    LegacyFileServer files_;
    QByteArray package_;
};

} // namespace

TEST_F(CMainWndDocumentsTest, AnAnnouncedPackageComesOverHttpIsShownStoredAndReusedFromDisk)
{
    serveFileServers(web_.plain().port());
    web_.plain().route("/777.tql", TestHttpServer::Response::ok(package_));
    announce(announced(777));
    EXPECT_TRUE(newLog().contains("delay time : 1000 ms")) << "a second per started 4 MiB";
    ASSERT_TRUE(mainwndtest::waitUnpacked(777)) << newLog().toStdString();
    EXPECT_TRUE(QFile::exists(folder() + "777"));
    // The package lies under its bare id and the slides in a sibling folder with "_p" added, so id
    // 777 gives "777" and "777_p".
    EXPECT_TRUE(QFile::exists(folder() + "777_p/Slide1.jpg"));
    EXPECT_TRUE(QFile::exists(folder() + "777_p/Slide2.jpg"));
    EXPECT_TRUE(QDir(folder()).entryList({"*课件*"}).isEmpty()) << "the sent name forms no path";
    PPTInfo slides;
    ASSERT_TRUE(CSqliteMgr::instance()->GetPPTInfo(slides, 777));
    EXPECT_EQ(slides.totalPage, 2);
    CString stored;
    ASSERT_TRUE(CSqliteMgr::instance()->GetTqlMd5(stored, 777));
    // What is stored is the digest of the bytes received, not the announced one, which announced()
    // made different by appending the id. A later start can compare the file on disk with this
    // value.
    EXPECT_EQ(stored.toQString(), md5Of(package_));
    ASSERT_NE(window_->tabWindow(), nullptr);
    bool tabbed = false;
    // The tab is found by the prefix of its user data. The semicolon after 777 matters: without it
    // a tab for 7771 would match as well.
    for (int i = 0; i < window_->tabWindow()->tabCount(); ++i)
        tabbed = tabbed || window_->tabWindow()->tabAt(i)->GetUserData().toQString().startsWith("type=ppt;index=777;");
    EXPECT_TRUE(tabbed);
    EXPECT_EQ(packageRequests(777), 1);

    // Next start: every slide is on disk, nothing is fetched.
    forget(777);
    announce(announced(777));
    // No wait stands between the announcement and this check: reuse from disk has to be complete
    // when the message returns. The request count below stays at 1 for the same reason.
    EXPECT_EQ(mainwndtest::documentState(777), CDocFileManager::kUnpacked);
    EXPECT_EQ(packageRequests(777), 1);

    // A slide is gone, whether the package on disk is the stored one or not: the package is
    // deleted and fetched again.
    for (const bool changed : {false, true}) {
        forget(777);
        // Each pass costs one more fetch, so the count is taken anew: 1 before the first pass and
        // 2 before the second.
        const int before = packageRequests(777);
        ASSERT_TRUE(QFile::remove(folder() + "777_p/Slide1.jpg"));
        if (changed) {
            // WriteOnly truncates the package, so its content no longer fits the digest in the
            // store. The QFile closes at the end of this block, which puts the text on disk before
            // the document is announced.
            QFile broken(folder() + "777");
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
            broken.write("not the package");
        }
        announce(announced(777));
        // Checked before any waiting, this shows that the incomplete slide folder was not accepted
        // as it stood. The waits below then cover the fetch and the unpacking.
        EXPECT_NE(mainwndtest::documentState(777), CDocFileManager::kUnpacked) << "changed " << changed;
        ASSERT_TRUE(mainwndtest::waitFor([&] { return packageRequests(777) == before + 1; })) << "changed " << changed;
        ASSERT_TRUE(mainwndtest::waitUnpacked(777));
        EXPECT_TRUE(QFile::exists(folder() + "777_p/Slide1.jpg"));
    }
}

TEST_F(CMainWndDocumentsTest, AFailedHttpDownloadFallsBackToTheFileServer)
{
    serveFileServers(web_.plain().port());
    // The web server answers 404 for this id while files_ holds the same package, so a document
    // that ends up unpacked can have come just from the fallback.
    web_.plain().route("/778.tql", TestHttpServer::Response::notFound());
    files_.setFile(778, package_);
    FileRecord r = announced(778);
    announce(r);
    ASSERT_TRUE(mainwndtest::waitUnpacked(778)) << newLog().toStdString();
    EXPECT_TRUE(newLog().contains("Error : HTTP File Download Failed, file : 778"));
    // Log texts are matched letter by letter, including the spelling "recieve"; a changed message
    // in the window code has to be changed here too.
    EXPECT_TRUE(newLog().contains("Infor : file recieve finish, id=778, total_page=2"));
    EXPECT_TRUE(QFile::exists(folder() + "778_p/Slide2.jpg"));
    EXPECT_TRUE(mainwndtest::askedFileServer(files_, 778));
}

TEST_F(CMainWndDocumentsTest, ConversionResultsSetTheirStatesAndAFileIdOfZeroIsRefused)
{
    // Each row pairs a conversion result with the document state it leads to. The document starts
    // in state 2, so result 1 must leave it there, while -1 moves it to 6 and -2 to 5.
    const struct { int result; int state; } cases[] = {{-1, 6}, {-2, 5}, {1, 2}};
    std::uint64_t id = 900;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        DocFileInfo doc;
        // The id is raised before use, so the cases run as 901, 902 and 903. The log line expected
        // after the loop names 901 because the first case is the one with result -1.
        doc.fileId = ++id;
        doc.state = 2;
        CDocFileManager::instance().addFile(doc);
        // Owner 1001 is the signed-in user, which makes this the answer to an upload of the user's
        // own.
        announce(announced(id, 1001, c.result));
        EXPECT_EQ(mainwndtest::documentState(id), c.state);
    }
    EXPECT_TRUE(newLog().contains("Error : file converted failed, file is encryped file, file(课件.pptx), id=901, error code = -1"));

    announce(announced(0));
    EXPECT_TRUE(newLog().contains("Error : file record without id dropped"));
    std::vector<DocFileBrief> listed;
    CDocFileManager::instance().listFiles(listed);
    // The log line alone would not show that the record stayed out of the list, so every listed
    // document is checked for id 0.
    for (const DocFileBrief &b : listed)
        EXPECT_NE(b.fileId, 0u);
}

TEST_F(CMainWndDocumentsTest, AFileAnnouncedDuringItsOwnUploadIsAskedAgainAtMostAHundredTimes)
{
    // A file server that takes the connection and never answers keeps the upload running.
    QTcpServer silent;
    // Listening without a port lets the system choose a free one, which is read back for the
    // assignment below. That assignment replaces the fixture's working file server for this test.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    mainwndtest::assignFileServer(silent.serverPort());
    QTemporaryDir dir;
    QFile deck(dir.filePath("deck.pptx"));
    ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
    deck.write(QByteArray(4096, 'p'));
    deck.close();
    const FileRecord r = announced(950, 1001);

    DocFileInfo doc;
    doc.cookie = 5;
    // The listed document, the upload and the announced record share this digest, and the first
    // two share cookie 5. The document has no file id yet, so id 950 alone would not lead to it.
    doc.md5 = r.md5;
    doc.state = 2;
    CDocFileManager::instance().addFile(doc);
    FileTransRequest upload;
    upload.fileSize = 4096;
    upload.cookie = 5;
    upload.name = L"deck.pptx";
    upload.path = CString(deck.fileName());
    upload.digest = r.md5;
    // The transfer has to be running before the record is announced; otherwise there is no upload
    // to wait for and the repeated announcements would not occur.
    ASSERT_TRUE(CDocFileManager::instance().startTransfer(upload, true));

    announce(r);
    ASSERT_TRUE(mainwndtest::waitFor([&] { return newLog().contains("file still uploading after 100 announcements, dropped"); }))
        << newLog().count("still in uploading status");
    // The drop message could also appear after too few or too many rounds, so the attempts are
    // counted: exactly 100.
    EXPECT_EQ(newLog().count("try times("), 100);
    // Whatever is still queued gets a chance to run here. Without this the second count would
    // merely repeat the first and could not reveal an announcement posted after the drop.
    QCoreApplication::processEvents();
    duitest::settle();
    EXPECT_EQ(newLog().count("try times("), 100) << "nothing posted after the drop";
}

TEST_F(CMainWndDocumentsTest, AnUploadedDeckReachesTheFileServerAndItsNameAndDigestAreChecked)
{
    QTemporaryDir dir;
    // Writes a deck and returns its path; the file is closed when f goes out of scope, before the
    // window reads it. The check is EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    auto deck = [&](const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    QString chosen;
    // The answerer holds chosen by reference, so each upload() call decides what the next chooser
    // returns. It also refers to locals of this test and is therefore taken out again at the end.
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &request) {
        EXPECT_EQ(request.owner, window_->GetHWND()) << "the chooser is modal to the main window";
        return QStringList{chosen};
    });
    auto upload = [&](const QString &path) {
        chosen = path;
        window_->paintManager().SendNotify(window_->paintManager().FindControl(L"UploadFileBtn"), L"click");
    };
    int boxes = 0;
    // Arms the answer for one message box and must be called before the click that raises it. The
    // box is closed with IDOK and counted, so boxes tells how many refusals were shown.
    auto expectBox = [&] {
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            ++boxes;
            box->Close(IDOK);
        });
    };

    // 64 bytes with the terminator are taken, 65 are not; a Chinese character counts three.
    expectBox();
    upload(deck(QString(57, 'n') + "中.pptx", "x"));
    EXPECT_EQ(boxes, 1) << "57 + 3 + 5 + 1 = 66 bytes";
    // The file server names the new file; its tab takes that id.
    LegacyFileServer::FileRules named;
    // The rules are registered under id 0, and the upload sent after them is then filed under
    // 4242.
    named.assignedId = 4242;
    files_.setRules(0, named);
    // This name sits exactly on the limit: 58 + 5 + 1 = 64 bytes, with the terminator counted.
    const QString path = deck(QString(58, 'a') + ".pptx", QByteArray(20000, 'd'));
    upload(path);
    ASSERT_TRUE(mainwndtest::waitFor([&] { return newLog().contains("Infor : file send finish"); })) << newLog().toStdString();
    EXPECT_TRUE(newLog().contains("Infor : upload file(" + path + ")"));
    // The log reports the end of sending, but the server may still be storing the data, so the
    // 20000 bytes are waited for separately.
    EXPECT_TRUE(mainwndtest::waitFor([&] { return files_.file(4242).size() == 20000; })) << files_.file(4242).size();
    QStringList tabs;
    for (int i = 0; i < window_->tabWindow()->tabCount(); ++i)
        tabs << window_->tabWindow()->tabAt(i)->GetUserData().toQString();
    // The tab carries the id given by the server together with a cookie that is not zero. Exactly
    // one match is required, so a second tab for the same document would fail as well.
    EXPECT_TRUE(tabs.filter(QRegularExpression("^type=ppt;index=4242;cookie=[1-9]")).size() == 1) << tabs.join(' ').toStdString();
    bool uploaded = false;
    for (const LegacyFileServer::Request &r : files_.requests())
        uploaded = uploaded || r.body.size() > 16;
    EXPECT_TRUE(uploaded) << "the upload record reached the file server";

    // The same content again is refused by its digest.
    expectBox();
    // Same bytes under another name: the refusal cannot come from the file name, just from the
    // content.
    upload(deck("copy.pptx", QByteArray(20000, 'd')));
    EXPECT_EQ(boxes, 2);
    // The text depends on the language in use, so either wording is accepted.
    EXPECT_TRUE(newLog().contains("The file is already choosed!") || newLog().contains("该文件已经选择过了"));
    mfc::setDialogAnswerer({});
}

TEST_F(CMainWndDocumentsTest, DecksChosenOneAfterTheOtherGetATabEach)
{
    QTemporaryDir dir;
    const QStringList chosen = mainwndtest::writeChosenFiles(dir, {"first.pptx", "second.pptx"}, QByteArray(5000, 'd'));
    QString next;
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &) { return QStringList{next}; });
    // Tabs present before the uploads are counted first; the new ones are then looked up from that
    // index on.
    const int before = window_->tabWindow()->tabCount();
    // The second is chosen before the first one's upload has ended.
    for (const QString &path : chosen) {
        next = path;
        window_->paintManager().SendNotify(window_->paintManager().FindControl(L"UploadFileBtn"), L"click");
    }
    // Both tabs must exist as soon as the clicks return, without waiting for a transfer.
    ASSERT_EQ(window_->tabWindow()->tabCount(), before + 2);
    QSet<int> cookies;
    for (int i = before; i < before + 2; ++i) {
        EXPECT_EQ(window_->tabWindow()->tabAt(i)->GetText().toQString(), QFileInfo(chosen[i - before]).fileName());
        cookies << TabData::parse(window_->tabWindow()->tabAt(i)->GetUserData().toQString()).cookie;
    }
    // Neither deck has been given a server id to rely on here, so the cookie has to tell the two
    // uploads apart. Collected in a set, a shared cookie would shrink the size to 1.
    EXPECT_EQ(cookies.size(), 2) << "each upload has its own cookie";
    EXPECT_TRUE(mainwndtest::waitFor([&] { return newLog().count("Infor : file send finish") == 2; })) << newLog().toStdString();
    mfc::setDialogAnswerer({});
}

TEST(PicturePackageTest, APictureSetRoundTripsAndAShortPackageIsDeleted)
{
    QTemporaryDir dir;
    // The second "picture" is 9000 bytes of the letter b and no image at all. It must come back
    // byte for byte, so packing may neither decode nor convert what it stores.
    const QByteArray red = LegacyFileServer::slidePicture(qRgb(200, 0, 0)), big(9000, 'b');
    auto picture = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QStringList set = {picture("a.jpg", red), picture("b.png", big)};
    const QString package = dir.filePath("图片集1.tql");
    ASSERT_TRUE(PicturePackage::write(set, package, "图片集1.tql"));
    QFile written(package);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.startsWith("tql"));
    // A little-endian 32-bit length follows the three bytes "tql". The name takes 3 × 3 + 1 + 4 =
    // 14 bytes in UTF-8, so the value is 14 + 1 + 6 = 21; counting characters instead of bytes
    // would give a smaller number.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 3), quint32(QByteArray("图片集1.tql").size() + 1 + 6));
    DocPages pages;
    ASSERT_TRUE(CDocFileManager::unpackPackage(pages, CString(package), CString(dir.filePath("out"))));
    EXPECT_EQ(pages.count, 2);
    // Slides are named by position, so the second picture comes out as Slide2.jpg although it went
    // in as b.png.
    QFile second(dir.filePath("out/Slide2.jpg"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), big);
    EXPECT_FALSE(PicturePackage::digest(set).IsEmpty());

    // A picture that cannot be read: no package is left to go out with the full count.
    ASSERT_FALSE(PicturePackage::write({set[0], dir.filePath("missing.png")}, package, "图片集1.tql"));
    // The first write left a good package at this very path, so the failed one must also clear
    // away what was there before.
    EXPECT_FALSE(QFile::exists(package));
    // One unreadable picture makes the digest of the whole set empty; callers can take an empty
    // result as failure.
    EXPECT_TRUE(PicturePackage::digest({set[0], dir.filePath("missing.png")}).IsEmpty());
}

TEST_F(CMainWndDocumentsTest, APictureSetIsPackedUploadedAndItsPackageRemovedAfterwards)
{
    QTemporaryDir dir;
    QStringList chosen =
        mainwndtest::writeChosenFiles(dir, {"one.jpg", "two.jpg"}, LegacyFileServer::slidePicture(qRgb(0, 160, 0)));
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &request) {
        // Picture sets are chosen several files at a time, so the dialog has to allow a multiple
        // selection.
        EXPECT_TRUE(request.multiple);
        return chosen;
    });
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"UploadImageBtn"), L"click");
    const QString package = folder() + "图片集1.tql";
    EXPECT_TRUE(newLog().contains("Infor : upload file(" + package + ")")) << newLog().toStdString();
    ASSERT_TRUE(mainwndtest::waitFor([&] { return newLog().contains("Infor : file send finish"); }));
    // The removal gets a wait of its own, since the package may still be there at the moment the
    // end of sending is logged.
    ASSERT_TRUE(mainwndtest::waitFor([&] { return !QFile::exists(package); })) << "the uploaded package is removed";

    // A set with a picture that is gone is neither packed nor sent.
    chosen << dir.filePath("gone.png");
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"UploadImageBtn"), L"click");
    // The two pictures already in the list are still readable, so the failure comes from the added
    // path alone. The upload count below stays at 1, that of the first set.
    EXPECT_TRUE(newLog().contains("Error : calculate image MD5 value failed."));
    EXPECT_EQ(newLog().count("Infor : upload file("), 1);
    mfc::setDialogAnswerer({});
}

TEST_F(CMainWndDocumentsTest, AFinishedUploadDeletesItsPackageAndAPackageAlreadyGoneIsLogged)
{
    // The transfer's own callback, as the file server's thread calls it.
    struct Transfer : CMainWnd
    {
        using MainWndBase::OnFileTransferCallback;
    };
    const struct
    {
        std::uint32_t cookie;
        std::uint32_t fileId;
        bool onDisk;
    } cases[] = {{71, 4301, true}, {72, 4302, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.onDisk);
        const QString name = QStringLiteral("图片集%1.tql").arg(c.cookie);
        // The fixture removes the download folder before each test, so it has to be made again
        // before a file can be put there.
        QDir().mkpath(folder());
        if (c.onDisk) {
            QFile package(folder() + name);
            ASSERT_TRUE(package.open(QIODevice::WriteOnly));
            package.write("tql");
        }
        DocFileInfo doc;
        // The document is listed by cookie and has no file id; the callback brings both, for
        // instance cookie 71 with id 4301. The package's path follows from the folder and name set
        // here.
        doc.cookie = c.cookie;
        doc.name = CString(name);
        doc.state = 2;
        doc.folder = CMainWnd::downloadFolder();
        CDocFileManager::instance().addFile(doc);
        const QString failed = QStringLiteral("Error : delete tql file failed, file id = %1, error code = ").arg(c.fileId);
        Transfer::OnFileTransferCallback(1, c.fileId, 0, 1, 100, 0, 0, c.cookie, 0, static_cast<MainWndBase *>(window_.get()));
        // The callback does not finish the work itself by the time it returns, so the checks wait
        // for the log line with this case's file id.
        ASSERT_TRUE(mainwndtest::waitFor([&] {
            return newLog().contains(QStringLiteral("file send finish, file_id:%1,").arg(c.fileId));
        }));
        EXPECT_FALSE(QFile::exists(folder() + name));
        // Both directions are tested at once: the error with ENOENT must be logged when the
        // package was missing and must be absent when it was there to delete.
        EXPECT_EQ(newLog().contains(failed + QString::number(ENOENT)), !c.onDisk) << newLog().toStdString();
    }
}

TEST_F(CMainWndDocumentsTest, ARemovedDocumentTakesOnlyItsOwnFiles)
{
    send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{[] {
             UserInfo t;
             t.userId = 3;
             t.role = 3;
             return t;
         }()}));
    // The names share the prefix "12" on purpose: a removal that matched by prefix would take 123
    // and 1234 along with document 12.
    for (const char *name : {"12", "12_p/Slide1.jpg", "123", "123_p/Slide1.jpg", "1234"}) {
        QDir().mkpath(QFileInfo(folder() + name).absolutePath());
        QFile f(folder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    DocFileInfo shown;
    shown.fileId = 12;
    shown.state = CDocFileManager::kUnpacked;
    shown.owner = 2002;
    shown.folder = CMainWnd::downloadFolder();
    CDocFileManager::instance().addFile(shown);
    // Sends a removal as if from the given member. The sender travels in WPARAM, apart from the
    // record, and the record is a heap object that is not deleted here.
    auto remove = [&](std::uint64_t id, std::uint32_t sender) {
        auto *r = new DocRemoveRecord();
        r->documentId = id;
        send(WM_USER_DOC_REMOVE, WPARAM(sender), LPARAM(r));
    };
    remove(12, 77);
    EXPECT_TRUE(QFile::exists(folder() + "12")) << "a student may not remove it";
    EXPECT_TRUE(newLog().contains("Warning : message 2081 from sender 77 dropped"));
    // Member 3 is not the owner, 2002, but was entered in the member list with role 3, and that is
    // enough for the removal. Sender 77 is not in that list.
    remove(12, 3);
    EXPECT_FALSE(QFile::exists(folder() + "12"));
    EXPECT_FALSE(QDir(folder() + "12_p").exists());
    EXPECT_TRUE(QFile::exists(folder() + "123"));
    EXPECT_TRUE(QFile::exists(folder() + "123_p/Slide1.jpg"));
    EXPECT_TRUE(QFile::exists(folder() + "1234"));
}

TEST_F(CMainWndDocumentsTest, AFailedDownloadIsFetchedAgainOnRetryAndAFailedRetryIsReportedAgain)
{
    DocFileInfo doc = mainwndtest::addFailedDownload(779, std::uint64_t(package_.size()));
    QStringList answers;
    // Arms one box at a time. The result is captured by value because the box may open after this
    // lambda has returned, while answers is shared so that all boxes are counted together.
    auto answer = [&](UINT result) {
        duitest::answerNextModal([&answers, result](DuiLib::CWindowWnd *box) {
            answers << QString::number(result);
            box->Close(result);
        });
    };

    // Cancel fetches nothing.
    answer(IDCANCEL);
    send(2033, 1, LPARAM(new std::uint64_t(779)));
    EXPECT_EQ(answers.size(), 1);
    EXPECT_TRUE(files_.requests().isEmpty());

    // Retry reaches the file server and the document is shown.
    files_.setFile(779, package_);
    // 4 is IDRETRY, the button value a Windows message box returns for Retry.
    answer(4);
    send(2033, 1, LPARAM(new std::uint64_t(779)));
    ASSERT_TRUE(mainwndtest::waitUnpacked(779)) << newLog().toStdString();
    EXPECT_TRUE(mainwndtest::askedFileServer(files_, 779));

    // A retry that cannot start comes back as the same report: no file server to ask.
    CDocFileManager::instance().clearAll();
    // The entry for 779 was cleared just above; its copy is listed again under a new id, so the
    // failed state is the same but nothing from the earlier success remains.
    doc.fileId = 780;
    CDocFileManager::instance().addFile(doc);
    ServerEntry none;
    CGlobalContext::instance()->setAssignedFileServer(none);
    answer(4);
    send(2033, 1, LPARAM(new std::uint64_t(780)));
    // Armed after the retry has been sent, for the report that comes back. Cancel ends the round;
    // another Retry would fail in the same way. The four answers are Cancel and Retry for 779,
    // then Retry and Cancel for 780.
    answer(IDCANCEL);
    ASSERT_TRUE(mainwndtest::waitFor([&] { return answers.size() == 4; }));
    EXPECT_TRUE(newLog().contains(
        "Error : try to download file again failed, file(课件.pptx), file id = 780"));
}

TEST_F(CMainWndDocumentsTest, AnHttpDownloadThatFailsWithNoFallbackLeavesTheDocumentFailedAndRetryable)
{
    mainwndtest::addFailedDownload(782, std::uint64_t(package_.size()));
    CGlobalContext::instance()->setAssignedFileServer(ServerEntry());
    auto report = [](std::uint8_t state, std::uint8_t value) {
        auto *r = new FileDownloadReport();
        r->packageId = 782;
        r->state = state;
        r->value = value;
        return LPARAM(r);
    };
    send(2026, 0, report(2, 40));
    // The progress report takes the document out of its failed state first. Without this step the
    // failure expected below could simply be the one it started with.
    ASSERT_EQ(mainwndtest::documentState(782), 7);
    // The package download ends badly and the file server cannot be asked.
    send(2026, 0, report(3, 40));
    EXPECT_EQ(mainwndtest::documentState(782), CDocFileManager::kStartFailed);
    EXPECT_TRUE(newLog().contains("Error : #1, Start Download File Failed, file : 课件.pptx, file id = 782"));

    // The error box's retry, with the file server back, fetches it.
    mainwndtest::assignFileServer(files_.port());
    files_.setFile(782, package_);
    bool asked = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        asked = true;
        box->Close(4);
    });
    ASSERT_TRUE(mainwndtest::waitUnpacked(782)) << newLog().toStdString();
    EXPECT_TRUE(asked);
}

TEST_F(CMainWndDocumentsTest, TheRoomsLiveDocumentOpensAtTheRoomsPageWhenItArrivesOrIsFoundOnDisk)
{
    serveFileServers(web_.plain().port());
    web_.plain().route("/778.tql", TestHttpServer::Response::ok(package_));
    // Returns -1 for a document that is not listed, so a missing document cannot pass for one at
    // its first page.
    auto currentPage = [](std::uint64_t id) {
        DocFileInfo doc;
        return CDocFileManager::instance().queryFile(id, 0, doc) ? int(doc.pages.current) : -1;
    };
    // The room shows page 2 of the document before this client has it.
    send(WM_USER_LIVE_DOC, 0, LPARAM(new LiveDocRecord{2, 778, 0x41}));
    announce(announced(778));
    ASSERT_TRUE(mainwndtest::waitUnpacked(778)) << newLog().toStdString();
    EXPECT_EQ(currentPage(778), 2);
    // The page is counted from 0 in this log line: page 2 appears as file_pos=1.
    EXPECT_TRUE(newLog().contains("Infor : main download file, id=778,file_pos=1, camera_pos=0"));

    // Found on disk at the next start, announced or listed: the same page.
    forget(778);
    announce(announced(778));
    ASSERT_EQ(mainwndtest::documentState(778), CDocFileManager::kUnpacked);
    EXPECT_EQ(currentPage(778), 2);
    forget(778);
    // The same document now arrives in a list instead of a single record, which is a separate
    // message and has to give the same page.
    send(WM_USER_FILE_LIST, 0, LPARAM(new std::vector<FileRecord>{announced(778)}));
    ASSERT_EQ(mainwndtest::documentState(778), CDocFileManager::kUnpacked);
    EXPECT_EQ(currentPage(778), 2);
    // The file list also selects the live document's tab.
    CTabWnd *tabs = window_->tabWindow();
    ASSERT_NE(tabs, nullptr);
    QString selected;
    for (int i = 0; i < tabs->tabCount(); ++i)
        if (tabs->tabAt(i)->IsSelected())
            selected = tabs->tabAt(i)->GetUserData().toQString();
    EXPECT_TRUE(selected.contains(QLatin1String("index=778"))) << selected.toStdString();

    // Another document keeps its own first page.
    web_.plain().route("/779.tql", TestHttpServer::Response::ok(package_));
    // The live record still names 778, so 779 must not pick up its page although both consist of
    // the same package.
    announce(announced(779));
    ASSERT_TRUE(mainwndtest::waitUnpacked(779));
    EXPECT_NE(currentPage(779), 2);
}
