// The teacher's publish window and the room's documents, against the web peer (file servers,
// packages over HTTP) and the legacy file server (the transfer, uploads): announced and listed
// files are fetched, shown in its tab window and stored, the deck button uploads, and a failed
// download is fetched again on retry.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "LegacyFileServer.h"
#include "LegacyWebServer.h"
#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "common/MD5.h"
#include "controls/CTQDocTabUI.h"
#include "controls/CTabWnd.h"
#include "docs/CDocFileManager.h"
#include "store/CSqliteMgr.h"

#include "duilib/testing/SkinHarness.h"
#include "mfc/FileDialog.h"
#include "win/MessageLoop.h"
#include "win/WinUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessaly;
using qortest::LegacyFileServer;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

// Gives each test its own web peer, file server and teacher's window. The same two-slide package_
// is served under whichever id a test picks, by a route on web_ or by setFile on files_. send
// delivers the announcements to window_, and tabbed and folder show whether the document arrived.
// Both servers are started before the window is made, since their ports go into what the client is
// told.
class TeacherPublicModeDocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::useSkinsAndFreshMedia();
        // Packages an earlier test of the same process left would be taken from disk, not fetched.
        QDir(MainWndBase::downloadFolder().toQString()).removeRecursively();
        ASSERT_TRUE(web_.start());
        // Leads the client's HTTP requests to the local peer. The transport comes from web_, a
        // member that goes with the fixture, so TearDown puts a default one in its place.
        win32::setWinHttpTransport(web_.transport());
        ASSERT_TRUE(files_.start());
        package_ = LegacyFileServer::tqlPackage({{1, QByteArray(3000, 'r')}, {2, QByteArray(3000, 'b')}});
        // The list of file servers the client asks for. %1 takes the plain server's port, which is
        // why the route is made after start().
        web_.route("/ajax/live/getDocServer",
                   LegacyWebServer::json(QStringLiteral(R"({"success":true,"address":{"list":[)"
                                                        R"({"port":"%1","ip":"127.0.0.1","domain":"files.test"}]}})")
                                             .arg(web_.plain().port())
                                             .toUtf8()));
        CGlobalContext *context = CGlobalContext::instance();
        context->userInfo() = mainwndtest::person(1001, 3, L"teacher", 1);
        context->setUserRole(3);
        context->setRoomState(2);
        context->roomInfo().roomId = 5001;
        mainwndtest::assignFileServer(files_.port());
        CSqliteMgr::instance()->open(1001);
        window_ = std::make_unique<CTeacherPublicModeMainWnd>();
        ASSERT_TRUE(window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(window_->GetHWND());
        duitest::layout(*window_);
        ASSERT_NE(window_->tabWindow(), nullptr);
    }
    void TearDown() override
    {
        // The answerer of the upload test holds references to that test's locals, which are gone
        // by now.
        mfc::setDialogAnswerer({});
        CDocFileManager::instance().clearAll();
        mainwndtest::closeWindow(window_);
        // The closed window ended the program's loop; the next test's boxes must not see that.
        if (legacy::quitPending())
            legacy::RunMessageLoop();
        win32::setWinHttpTransport(win32::WinHttpTransport{});
    }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    // Describes package_ under a chosen id. The id's digits are appended to the digest, so 777 and
    // 778 carry different md5 values although their bytes are the same; the value is therefore not
    // the plain digest of the package. The default owner 2002 is someone other than the signed-in
    // teacher 1001.
    FileRecord record(std::uint64_t id, std::uint32_t owner = 2002) const
    {
        FileRecord r;
        r.fileId = id;
        r.sizeLow = std::uint32_t(package_.size());
        r.name = L"课件.pptx";
        MD5 digest;
        digest.update(package_.constData(), std::size_t(package_.size()));
        r.md5 = CString(QString::fromStdString(digest.hexDigest()) + QString::number(id));
        r.ownerId = owner;
        return r;
    }
    bool tabbed(std::uint64_t id)
    {
        // The key ends with its semicolon, as in "type=ppt;index=777;", so that looking for 77
        // does not find the tab of 777.
        const QString key = QStringLiteral("type=ppt;index=%1;").arg(id);
        CTabWnd *tabs = window_->tabWindow();
        for (int i = 0; i < tabs->tabCount(); ++i)
            if (tabs->tabAt(i)->GetUserData().toQString().startsWith(key))
                return true;
        return false;
    }
    QString folder() const { return MainWndBase::downloadFolder().toQString(); }

    LegacyWebServer web_;
    LegacyFileServer files_;
    QByteArray package_;
    std::unique_ptr<CTeacherPublicModeMainWnd> window_;
};

} // namespace

TEST_F(TeacherPublicModeDocumentsTest, AnnouncedAndListedDocumentsAreFetchedShownAndStored)
{
    // Announced by another member: over HTTP from the listed file server.
    web_.plain().route("/777.tql", TestHttpServer::Response::ok(package_));
    // The record is allocated here and not freed here: it passes to the window with the message.
    // The route above has to exist by then, as the fetch follows from the announcement.
    send(WM_USER_FILE_INFO, 0, LPARAM(new FileRecord(record(777))));
    ASSERT_TRUE(mainwndtest::waitUnpacked(777)) << mainwndtest::logText().toStdString();
    EXPECT_TRUE(tabbed(777));
    EXPECT_TRUE(QFile::exists(folder() + "777_p/Slide2.jpg"));
    PPTInfo slides;
    ASSERT_TRUE(CSqliteMgr::instance()->GetPPTInfo(slides, 777));
    // Two pages, for the two slides SetUp put into the package.
    EXPECT_EQ(slides.totalPage, 2);

    // Listed at the join, with HTTP failing: over the file server's transfer. A record without an
    // id is passed over.
    web_.plain().route("/778.tql", TestHttpServer::Response::notFound());
    files_.setFile(778, package_);
    // Still clear after 777: a single announced file does not count as the answer to the file
    // query, the list does.
    EXPECT_FALSE(window_->flags() & MainWndBase::FilesAnswered);
    send(WM_USER_FILE_LIST, 0, LPARAM(new std::vector<FileRecord>{record(0), record(778)}));
    EXPECT_TRUE(window_->flags() & MainWndBase::FilesAnswered) << "the file query is not repeated";
    ASSERT_TRUE(mainwndtest::waitUnpacked(778)) << mainwndtest::logText().toStdString();
    // The package would look the same from either source, so the file server's own requests are
    // what proves the transfer took place.
    EXPECT_TRUE(mainwndtest::askedFileServer(files_, 778));
    EXPECT_TRUE(tabbed(778));
    EXPECT_EQ(mainwndtest::documentState(0), -1);
}

TEST_F(TeacherPublicModeDocumentsTest, TheDeckButtonUploadsToTheFileServer)
{
    QTemporaryDir dir;
    QFile deck(dir.filePath("lesson.pptx"));
    ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
    deck.write(QByteArray(20000, 'd'));
    // Closed before the click, so that the 20000 bytes are on disk when the upload reads the file.
    deck.close();
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &) { return QStringList{deck.fileName()}; });
    window_->paintManager().SendNotify(window_->paintManager().FindControl(L"UploadFileBtn"), L"click");
    EXPECT_TRUE(mainwndtest::logText().contains("Infor : upload file(" + deck.fileName() + ")"))
        << mainwndtest::logText().toStdString();
    ASSERT_TRUE(mainwndtest::waitFor([&] { return mainwndtest::logText().contains("Infor : file send finish"); }))
        << mainwndtest::logText().toStdString();
    bool uploaded = false;
    // One request with a body of more than 16 bytes is enough; the parts are not added up to the
    // 20000 of the deck.
    for (const LegacyFileServer::Request &r : files_.requests())
        uploaded = uploaded || r.body.size() > 16;
    EXPECT_TRUE(uploaded);

}

TEST_F(TeacherPublicModeDocumentsTest, AFailedDownloadIsFetchedAgainOnRetry)
{
    mainwndtest::addFailedDownload(779, std::uint64_t(package_.size()));
    // The entry is already marked as failed when the file server gets the package, so a fetch that
    // arrives must come from the retry.
    files_.setFile(779, package_);
    int boxes = 0;
    // Arranged before the send, because the box opens and closes within it: boxes is 1 as soon as
    // send returns.
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ++boxes;
        box->Close(4);
    });
    send(2033, 1, LPARAM(new std::uint64_t(779)));
    EXPECT_EQ(boxes, 1);
    ASSERT_TRUE(mainwndtest::waitUnpacked(779)) << mainwndtest::logText().toStdString();
    EXPECT_TRUE(mainwndtest::askedFileServer(files_, 779));
}
