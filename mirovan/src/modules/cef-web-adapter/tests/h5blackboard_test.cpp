// Saving the blackboard of an H5 courseware page: the class board has the page printed by the
// browser and saves that picture; a board gone before the print answers writes nothing.
#include "view/tests/MainWindowFixture.h"

#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "view/classboard/ClassBoard.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace browsertest;
using namespace mainwindowtest;

namespace {

// A board whose current document is the test's page.
class PageBoard : public ClassBoard
{
public:
    using ClassBoard::ClassBoard;
    // QPointer turns null by itself when the adapter is destroyed, so currentDocAdapter() then
    // hands the board null instead of a dangling pointer.
    QPointer<QObject> document;

protected:
    void onEnableStreamTalk(bool) override {}
    void pendingStreamTalkTimeout(QString) override {}
    void onCoreVideoCleared() override {}
    QObject *currentDocAdapter() override { return document; }
};

class H5BlackboardTest : public WithPages<MainWindowFixture, false>
{
protected:
    QTemporaryDir folder;
    std::unique_ptr<PageBoard> board;
    std::unique_ptr<CefWebPPTAdapterAsync> adapter;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
        enterClass(classJson());
        board = std::make_unique<PageBoard>(nullptr);
        board->setup();
        board->getWhiteBoardPanel()->show();
        adapter = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc-1"), window(), 5);
        ASSERT_TRUE(adapter->openPresentation(pages->url("/h5/slideapi.html?slideType=web")));
        adapter->show();
        // Both conditions must hold before a test may print: the loading state has reached
        // completed and the adapter reports itself loaded. The 20 s are only an upper bound.
        ASSERT_TRUE(qortest::waitUntil(
            [&] { return adapter->loadingState() == CefWebPPTAdapterAsync::LoadingCompleted && adapter->isLoaded(); },
            20000));
        board->document = adapter.get();
    }

    void TearDown() override
    {
        // The board goes first because it refers to the adapter, and both go before the base
        // TearDown because the adapter was built on the fixture's window().
        board.reset();
        adapter.reset();
        MainWindowFixture::TearDown();
    }
};

} // namespace

TEST_F(H5BlackboardTest, ThePrintedPageIsSavedAsThePicture)
{
    const QString path = folder.filePath(QStringLiteral("page.png"));
    answerer->custom = fileDialogAnswer(path);
    board->saveBlackboard(true);
    // The picture arrives after saveBlackboard() has returned, since the browser prints
    // asynchronously, so the file is polled for up to 30 s.
    ASSERT_TRUE(qortest::waitUntil([&] { return QFileInfo::exists(path); }, 30000));
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_GT(saved.width(), 0);
    EXPECT_GT(saved.height(), 0);
}

TEST_F(H5BlackboardTest, ABoardGoneBeforeThePrintAnswersWritesNothing)
{
    const QString path = folder.filePath(QStringLiteral("late.png"));
    answerer->custom = fileDialogAnswer(path);
    // The spy is connected before the save so that the signal can't be missed. It listens to the
    // adapter's view, which outlives the board.
    QSignalSpy printed(adapter->view(), &CefWebView::pdfPrintFinished);
    board->saveBlackboard(true);
    // Destroying the board here leaves the print pending, while the adapter and its view stay
    // alive to finish it.
    board.reset();
    ASSERT_TRUE(printed.wait(30000));
    // Handlers queued by the finished print run here; without this pass, a late write could happen
    // after the check and go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(path));
}
