// The teacher's H5 openings in the open-document set: a page that never finishes loading holds
// the queue no longer than the time limit; a page that loads releases the queue itself; PDF and
// image-host pages are announced and saved by their kind and scroll; the document host's picture
// sets open as their kind and turn.
#include "docmanager/tests/DocumentsFixture.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/tests/PictureSets.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/PagesScrollBar.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace browsertest;

namespace {

using Documents = doctest::DocumentsFixture<QObject, ScrollBarFrame>;

class H5Openings : public WithPages<Documents, false>
{
protected:
    void SetUp() override
    {
        Documents::SetUp();
        teacherWithDocuments();
    }
    void TearDown() override
    {
        // The manager is a singleton, so documents and queued openings left by one test would
        // otherwise carry over into the next.
        MutiDocManager::instance()->reset();
        // The limit is static and outlives the fixture: the 1500 ms set by the silent page test
        // would otherwise cut short slower page loads in later tests.
        MutiDocManager::setOpenTimeLimit(20000);
        serializationCenter::instance()->setCurrentUserIsTeacher(false);
        Documents::TearDown();
    }
    // Writes a 20 x 10 red PNG into the temporary folder and returns its path. The tests open it
    // behind a page: once it is in front, the queue has moved on.
    QString picture()
    {
        QImage image(QSize(20, 10), QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("after.png"));
        image.save(path);
        return path;
    }
    // Gives the current document's name, or an empty string while there is no container or no
    // item, so it can be polled during an opening. A picture opened without a title is named by
    // its path, which is why the tests compare the result with the path.
    QString front() const
    {
        DocContainer *container = MutiDocManager::instance()->currentContainer();
        return container && container->item() ? container->item()->docName() : QString();
    }

    QTemporaryDir dir;
};

TEST_F(H5Openings, ASilentPageHoldsTheQueueOnlyUntilTheTimeLimit)
{
    MutiDocManager *manager = MutiDocManager::instance();
    // Set before the page is opened so that this opening runs under the short limit. At 1500 ms it
    // ends well inside the 20000 ms wait below, which leaves slack for a slow machine.
    MutiDocManager::setOpenTimeLimit(1500);
    ASSERT_TRUE(manager->openDoc(pages->url(QStringLiteral("/hang")), QStringLiteral("Silent")));
    const QString after = picture();
    ASSERT_TRUE(manager->openDoc(after));
    // The opening in progress stays in the list until it ends, so the count is 2: the silent page
    // and the picture behind it.
    EXPECT_EQ(manager->pendingOpens().size(), 2) << "queued behind the page";
    ASSERT_TRUE(qortest::waitUntil([&] { return front() == after; }, 20000)) << "the limit moved the queue on";
    EXPECT_TRUE(manager->pendingOpens().isEmpty());
    // Reopening the picture brings it to the front again at once: the queue is not held.
    ASSERT_TRUE(manager->openDoc(after));
    EXPECT_TRUE(manager->pendingOpens().isEmpty());
    EXPECT_EQ(front(), after);
}

TEST_F(H5Openings, APageThatLoadsReleasesTheQueueItself)
{
    MutiDocManager *manager = MutiDocManager::instance();
    // Connected before the first opening, so that a release during openDoc() is counted too.
    QSignalSpy next(manager, &MutiDocManager::signal_pendingOpenProcessNext);
    const QString page = pages->url(QStringLiteral("/h5/slideapi.html"));
    ASSERT_TRUE(manager->openDoc(page, QStringLiteral("Deck")));
    const QString after = picture();
    ASSERT_TRUE(manager->openDoc(after));
    ASSERT_TRUE(qortest::waitUntil([&] { return front() == after; }, 20000));
    ASSERT_TRUE(qortest::waitUntil([&] { return manager->pendingOpens().isEmpty(); }, 20000));
    // A lower bound, because the picture's own opening may also move the queue on.
    EXPECT_GE(next.count(), 1);
}

TEST_F(H5Openings, PdfAndImageHostPagesGetTheScrollBarAndTellAJoiningStudentTheirScroll)
{
    const struct
    {
        const char *slideType;
        // The expected sync type, checked in two places: what the adapter reports and what
        // getDocList() saves. The adapter gives an int and the saved entry is compared as
        // unsigned, hence the cast below.
        unsigned kind;
    } cases[] = {{"pdf", 2}, {"docqs", 14}};
    MutiDocManager *manager = MutiDocManager::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slideType);
        const QString page = pages->url(QStringLiteral("/h5/slideapi.html?slideType=%1").arg(QLatin1String(c.slideType)));
        ASSERT_TRUE(manager->openDoc(page, QStringLiteral("Pages")));
        ASSERT_TRUE(qortest::waitUntil([&] { return manager->pendingOpens().isEmpty(); }, 20000));
        DocContainer *container = manager->currentContainer();
        ASSERT_NE(container, nullptr);
        // The kind is polled separately because an empty queue alone doesn't prove that the page
        // has already told its slide type.
        ASSERT_TRUE(qortest::waitUntil([&] { return container->adapter()->getSyncDocType() == int(c.kind); }, 20000));
        // The container type is 5 for both cases, so only the sync type tells a PDF page (2) from
        // an image host page (14).
        EXPECT_EQ(container->type(), 5);
        ASSERT_TRUE(qortest::waitUntil([&] { return container->scrollBar() && !container->scrollBar()->isHidden(); }, 20000))
            << "a scrollable page shows its scroll bar";
        QVector<DocNodeInfo> saved;
        manager->getDocList(saved);
        // The loop closes nothing, so the second round still has the first page open; the entry of
        // the page just opened is read from the end of the list.
        EXPECT_EQ(saved.last().type, c.kind);

        // Messages sent while the page opened are dropped, so what is counted below comes from
        // synchronize() alone.
        sent.clear();
        container->item()->synchronize(QStringLiteral("control"), QStringLiteral("s9"));
        QStringList commands;
        for (const sessiontest::Sent &item : sent) {
            EXPECT_EQ(item.target, QStringLiteral("s9"));
            // Each message is reduced to the command it contains, or to an empty string for any
            // other. Other messages are therefore tolerated, and the order doesn't matter; only
            // the presence of both commands is checked.
            commands << (item.message.contains(QStringLiteral("scrollPage")) ? QStringLiteral("scrollPage")
                         : item.message.contains(QStringLiteral("gotoDocPage")) ? QStringLiteral("gotoDocPage")
                                                                                 : QString());
        }
        EXPECT_TRUE(commands.contains(QStringLiteral("gotoDocPage")));
        EXPECT_TRUE(commands.contains(QStringLiteral("scrollPage")));
    }
}

TEST_F(H5Openings, TheDocumentHostsPictureSetsOpenAsTheirKindAndTurn)
{
    using namespace picturesets;
    // The PDF's pages (PNGs the client's own renderer made) open as a PDF page set, the image
    // host's pictures as an image host page set; the page's top and the display show the page
    // turned to.
    DocumentHost hosted;
    ASSERT_TRUE(hosted.start());
    DocumentHost *host = &hosted;
    MutiDocManager *manager = MutiDocManager::instance();
    for (const SetCase &c : kSets) {
        SCOPED_TRACE(c.name);
        const QString url = urlOf(*host, c);
        // The address alone separates the image host from the rest. A PDF set still counts as
        // plain H5 courseware here and gets its own sync type only after the page has loaded.
        EXPECT_EQ(DocType::fromFileName(url), c.onImageHost ? DocType::ImageHostPage : DocType::H5Courseware);
        ASSERT_TRUE(manager->openDoc(url, QStringLiteral("Pictures")));
        ASSERT_TRUE(qortest::waitUntil([&] { return manager->pendingOpens().isEmpty(); }, 30000));
        DocContainer *container = manager->currentContainer();
        ASSERT_NE(container, nullptr);
        SlideAdapter *adapter = container->adapter();
        ASSERT_NE(adapter, nullptr);
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getSyncDocType() == c.syncType; }, 20000))
            << "the page's slide type names the kind";
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getPageCount() == 3; }, 20000));
        // At least one request for each of the pictures 1 to 3; a repeated fetch is allowed.
        for (int page = 1; page <= 3; ++page)
            EXPECT_GE(host->pictureRequests(c.set, page), 1) << "picture " << page << " was fetched";
        QVector<DocNodeInfo> saved;
        manager->getDocList(saved);
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(int(saved.last().type), c.syncType);

        CefWebView *view = viewIn(&area);
        ASSERT_NE(view, nullptr);
        // The turning starts from a known place, page 1, and then runs 1, 2, 3 and back to 2,
        // waiting for the adapter's index after each turn.
        ASSERT_TRUE(qortest::waitUntil([&] { return topPicture(view) == 1; }, 20000));
        ASSERT_TRUE(adapter->toNextPage());
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 2; }, 20000));
        // Read without waiting: by the time the adapter reports page 2, the page itself must
        // already have that picture at its top.
        EXPECT_EQ(topPicture(view), 2);
        ASSERT_TRUE(adapter->toLastPage());
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 3; }, 20000));
        EXPECT_EQ(topPicture(view), 3);
        // The last colour belongs to picture 3, the page now turned to.
        const QColor last = DocumentHost::pageColours(c.set).last();
        QRgb shown = 0;
        // The screen can lag behind the page's own position, so the colour is polled. The lambda
        // stores each sample in shown, which leaves the last one for the failure message.
        EXPECT_TRUE(qortest::waitUntil([&] { return near(shown = shownAt(view), last); }, 20000))
            << "the display shows " << qPrintable(QColor(shown).name()) << ", not " << qPrintable(last.name());
        // Reached even when the colour check fails, because EXPECT doesn't end the test, so a
        // wrong display still leaves its screenshot.
        qortest::saveArtefact(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                              QStringLiteral("picturesets-teacher-%1").arg(QLatin1String(c.name)));
        ASSERT_TRUE(adapter->toPreviousPage());
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 2; }, 20000));
    }
}

} // namespace
