// The H5 courseware adapter on the fixture pages of testing/pages/h5: the load sequence, paced
// step commands, page turns, page reports, click replay, errors, cache and backup addresses.
#include "adapter/business/HostUrlCenter.h"
#include "adapter/docadapter/WebPPTCacheManager.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/MutiDocManager.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefKVRDocJSSDK.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "modules/cef-web-adapter/WebSlideHost.h"
#include "modules/cef-web-adapter/WebSlideJsApi.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/WindowHost.h"

#include "report-sink/ReportSink.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace browsertest;

namespace {

class H5AdapterTest : public WithPages<sessiontest::SessionFixture, false>
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        window.resize(400, 300);
        window.show();
    }

    void TearDown() override
    {
        adapter.reset();
        WebPPTCacheManager::instance()->setRootPath(QString());
        CefWebPPTAdapter::setOnlineCheck([] { return true; });
        SessionFixture::TearDown();
    }

    CefWebPPTAdapterAsync *open(const QString &path, const QStringList &backups = {}, int docType = 5)
    {
        adapter = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc-1"), &window, docType);
        EXPECT_TRUE(adapter->openPresentationWithBackups(pages->url(path), backups));
        adapter->show();
        return adapter.get();
    }

    bool waitCompleted(int timeoutMs = 20000)
    {
        return qortest::waitUntil(
            [&] { return adapter->loadingState() == CefWebPPTAdapterAsync::LoadingCompleted && adapter->isLoaded(); },
            timeoutMs);
    }

    // Waits for the page to complete; the load ends announced before its first successful open
    // (-1 when it never opened, -2 when it never completed).
    int loadEndsBeforeOpen()
    {
        QSignalSpy loadends(adapter.get(), &SlideAdapter::signal_loadend);
        int atOpen = -1;
        const QMetaObject::Connection watch =
            QObject::connect(adapter.get(), &SlideAdapter::signal_slideOpened, adapter.get(), [&](bool ok) {
                if (ok && atOpen < 0)
                    atOpen = loadends.size();
            });
        const bool completed = waitCompleted();
        QObject::disconnect(watch);
        return completed ? atOpen : -2;
    }

    // The texts the page logged, in order.
    QStringList logged()
    {
        QStringList texts;
        for (const QJsonValue &entry : pageLog(adapter->view()))
            texts << entry.toObject().value("what").toString();
        return texts;
    }

    bool waitLogged(const QString &text, int timeoutMs = 10000)
    {
        return qortest::waitUntil([&] { return logged().contains(text); }, timeoutMs);
    }

    QWidget window;
    std::unique_ptr<CefWebPPTAdapterAsync> adapter;
};

// The boards match a page command's "docID" against the adapter's key: an H5 page keeps it in
// the document interface like every other kind.
TEST_F(H5AdapterTest, ThePageKeepsItsKeyAndContainerInTheDocumentInterface)
{
    adapter = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc-1"), &window, 5);
    const SlideAdapter &document = *adapter;
    EXPECT_EQ(document.docId(), QStringLiteral("doc-1"));
    EXPECT_EQ(document.container(), &window);
}

TEST_F(H5AdapterTest, ASlideApiPageOpensWithItsSourceTypeAndPageCount)
{
    struct Case
    {
        const char *slideType;
        const char *subType;
        int syncDocType;
    };
    const Case cases[] = {{"pdf", "pdf", 2}, {"word", "word", 12}, {"docqs", "docqs", 14}, {"", "icourse", 11},
                          {"PDF", "PDF", 5}};
    signIn("student", "s1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slideType);
        open(QStringLiteral("/h5/slideapi.html?slideType=") + c.slideType);
        QSignalSpy opened(adapter.get(), &SlideAdapter::signal_slideOpened);
        QSignalSpy counts(adapter.get(), &CefWebPPTAdapterAsync::signal_updatePageCount);
        ASSERT_TRUE(waitCompleted());
        EXPECT_EQ(opened.last().first().toBool(), true);
        EXPECT_EQ(adapter->slideJsApi()->scriptName(), "window.slideAPI");
        EXPECT_EQ(adapter->subType(), c.subType);
        EXPECT_EQ(adapter->getSyncDocType(), c.syncDocType);
        EXPECT_EQ(counts.last().first().toInt(), 5);
        EXPECT_TRUE(adapter->currentUrl().endsWith("&role=student"));
        EXPECT_TRUE(pages->queries("/h5/slideapi.html").last().endsWith("role=student"));
    }
}

// Only a whole number is a page count; anything else reads as -1, and five such answers still
// complete the load.
TEST_F(H5AdapterTest, APageCountThatIsNoWholeNumberReadsAsMinusOne)
{
    const struct
    {
        const char *answer;
        int count;
    } cases[] = {{"7", 7}, {"true", -1}, {"3000000000", -1}, {"%227%22", -1}};
    signIn("student", "s1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        open(QStringLiteral("/h5/slideapi.html?slideType=pdf&count=") + c.answer);
        QSignalSpy counts(adapter.get(), &CefWebPPTAdapterAsync::signal_updatePageCount);
        ASSERT_TRUE(waitCompleted(30000));
        ASSERT_FALSE(counts.isEmpty());
        for (const QList<QVariant> &count : counts)
            EXPECT_EQ(count.first().toInt(), c.count);
        EXPECT_EQ(counts.size(), c.count > 0 ? 1 : 5);
    }
}

TEST_F(H5AdapterTest, APageWithNeitherObjectCompletesWithThePlainBuilderAfterFiveAnswers)
{
    signIn("teacher", "t1");
    open(QStringLiteral("/h5/plain.html"));
    EXPECT_TRUE(adapter->currentUrl().endsWith("?type=thum"));
    QSignalSpy types(adapter.get(), &CefWebPPTAdapterAsync::signal_updateSlideType);
    QSignalSpy counts(adapter.get(), &CefWebPPTAdapterAsync::signal_updatePageCount);
    ASSERT_TRUE(waitCompleted(30000));
    EXPECT_EQ(types.size(), 5);
    EXPECT_EQ(types.first().first().toStringList(), (QStringList {"", "", ""}));
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_TRUE(adapter->slideJsApi()->scriptName().isEmpty());
    EXPECT_EQ(adapter->subType(), "icourse");
    // Navigation runs empty commands.
    EXPECT_TRUE(adapter->toNextPage());
}

TEST_F(H5AdapterTest, AnObjectMadeLateIsFoundByARepeatedDetection)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/slideapi.html?late=2500&slideType=pdf"));
    QSignalSpy types(adapter.get(), &CefWebPPTAdapterAsync::signal_updateSlideType);
    ASSERT_TRUE(waitCompleted());
    EXPECT_GE(types.size(), 2);
    EXPECT_EQ(types.first().first().toStringList(), (QStringList {"", "", ""}));
    EXPECT_EQ(adapter->slideJsApi()->scriptName(), "window.slideAPI");
    EXPECT_EQ(adapter->subType(), "pdf");
}

TEST_F(H5AdapterTest, ADetectionAnswerWithoutThreeFieldsCountsAsEmpty)
{
    signIn("student", "s1");
    // A source type holding the separator makes four fields.
    open(QStringLiteral("/h5/slideapi.html?slideType=a%7Cb"));
    QSignalSpy types(adapter.get(), &CefWebPPTAdapterAsync::signal_updateSlideType);
    QSignalSpy counts(adapter.get(), &CefWebPPTAdapterAsync::signal_updatePageCount);
    ASSERT_TRUE(waitCompleted(30000));
    EXPECT_EQ(types.size(), 5);
    EXPECT_EQ(types.first().first().toStringList().size(), 4);
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_TRUE(adapter->slideJsApi()->scriptName().isEmpty());
    EXPECT_EQ(adapter->subType(), "icourse");
}

TEST_F(H5AdapterTest, StepCommandsWaitAndRunInTheOrderIssued)
{
    signIn("teacher", "t1");
    open(QStringLiteral("/h5/slideapi.html?slideType=web"));
    ASSERT_TRUE(waitCompleted());
    EXPECT_FALSE(adapter->toPreviousPage()); // first page, step 0
    EXPECT_TRUE(adapter->toNextPage());
    QTest::qWait(100); // spaces the clicks; the order checked holds however long the gaps are
    EXPECT_TRUE(adapter->toNextPage());
    QTest::qWait(100);
    EXPECT_TRUE(adapter->toLastPage());
    // Issued, not run yet: each waits in the queue for its own timer.
    EXPECT_GE(adapter->waitingCommands(), 1);
    ASSERT_TRUE(waitLogged("last"));
    QStringList steps = logged().filter(QRegularExpression("^(next|last)$"));
    EXPECT_EQ(steps, (QStringList {"next", "next", "last"}));
    const QJsonArray entries = pageLog(adapter->view());
    QList<int> at;
    for (const QJsonValue &entry : entries) {
        const QString what = entry.toObject().value("what").toString();
        if (what == "next" || what == "last")
            at << entry.toObject().value("at").toInt();
    }
    ASSERT_EQ(at.size(), 3);
    EXPECT_LE(at[0], at[1]);
    EXPECT_LE(at[1], at[2]);
    EXPECT_FALSE(adapter->consumeWaitEvalJs());
}

TEST_F(H5AdapterTest, AStudentsEarlyPageTurnAppliesAtCompletionAndBadTurnsAreRefused)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/slideapi.html?slideType=pdf"));
    EXPECT_FALSE(adapter->toPage(0, 0));
    EXPECT_FALSE(adapter->toPage(2, -1));
    EXPECT_TRUE(adapter->toPage(3, 0));
    QSignalSpy pagesShown(adapter.get(), &CefWebPPTAdapterAsync::signal_updateCurrentPage);
    ASSERT_TRUE(waitCompleted());
    ASSERT_TRUE(waitLogged("gotoSlide 2 0"));
    // The page reports its page change; the student's adapter asks the page and follows.
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 3; }));
    EXPECT_EQ(pagesShown.last(), (QVariantList {3, 0}));
}

TEST_F(H5AdapterTest, TheTeachersPageTurnAnswersTrueWhenItsCommandRan)
{
    signIn("teacher", "t1");
    open(QStringLiteral("/h5/slideapi.html?slideType=web"));
    ASSERT_TRUE(waitCompleted());
    EXPECT_FALSE(adapter->toPage(-1, 0));
    EXPECT_TRUE(adapter->toPage(4, 1));
    ASSERT_TRUE(waitLogged("gotoSlide 3 1"));
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 4; }));
}

TEST_F(H5AdapterTest, TheTeacherResumesAtTheStoredPageThenStoresPagesAndSavesStrokesOfPagesLeft)
{
    signIn("teacher", "t1");
    serializationCenter *store = serializationCenter::instance();
    store->setCurrentUserIsTeacher(true);
    store->setClassIdentity(QStringLiteral("7"), QStringLiteral("c1"));
    const QString url = pages->url("/h5/slideapi.html?slideType=web");
    store->saveCurrentDocInfo(url, QStringLiteral("doc"), QStringLiteral("k"), QString());
    store->savePageId(url, QStringLiteral("3"));
    QSignalSpy saved(NotificationCenter::instance(), &NotificationCenter::signal_saveSerializedVirovovuData);
    QSignalSpy next(MutiDocManager::instance(), &MutiDocManager::signal_pendingOpenProcessNext);
    open(QStringLiteral("/h5/slideapi.html?slideType=web"));
    ASSERT_TRUE(waitCompleted());
    ASSERT_TRUE(waitLogged("gotoSlide 2 0"));
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->getCurrentPageIndex() == 3; }));
    EXPECT_FALSE(adapter->isOpenPending());
    EXPECT_EQ(next.size(), 1);
    EXPECT_TRUE(adapter->toLastPage());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first(), (QVariantList {"doc-1", url, "3"}));
    ASSERT_TRUE(qortest::waitUntil([&] { return store->docEntryText(url) == QLatin1String("5"); }));
    // The last page of a known count: no further step, whatever its animation steps.
    EXPECT_EQ(adapter->getCurrentPageIndex(), 5);
    EXPECT_FALSE(adapter->toNextPage());
    store->setCurrentUserIsTeacher(false);
    store->setClassIdentity(QString(), QString());
}

TEST_F(H5AdapterTest, APlaybackPageGetsListenersAndReportsItsSteps)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/playback.html"));
    ASSERT_TRUE(waitCompleted());
    EXPECT_EQ(adapter->slideJsApi()->scriptName(), "window.playbackController");
    EXPECT_EQ(adapter->subType(), "web_ppt");
    EXPECT_EQ(adapter->getSyncDocType(), 5);
    EXPECT_EQ(logged().count("handler"), 2);
    QSignalSpy pagesShown(adapter.get(), &CefWebPPTAdapterAsync::signal_updateCurrentPage);
    EXPECT_TRUE(adapter->toNextPage());
    ASSERT_TRUE(pagesShown.wait(5000));
    EXPECT_EQ(pagesShown.last(), (QVariantList {1, 1}));
}

TEST_F(H5AdapterTest, APageStatusGoesToOneParticipantAndThePagesCommandsToAll)
{
    signIn("teacher", "t1");
    open(QStringLiteral("/h5/playback.html"));
    ASSERT_TRUE(waitCompleted());
    QSignalSpy commands(adapter.get(), &SlideAdapter::signal_jsPenetrateCmd);
    adapter->syncJsStatus(QStringLiteral("s7"));
    ASSERT_TRUE(commands.wait(5000));
    EXPECT_EQ(commands.last(), (QVariantList {"doc-1", 1, 0, "{\"state\":0}", "s7"}));
    adapter->view()->executeJavaScript(QStringLiteral("KVRDocJSSDK.notifyJsStatusCmd(2, 1, 'go')"));
    ASSERT_TRUE(commands.wait(5000));
    EXPECT_EQ(commands.last(), (QVariantList {"doc-1", 3, 1, "go", ""}));
}

TEST_F(H5AdapterTest, AStudentsScrollWaitsForTheLongPageAndFollowsOnlyItsPage)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/slideapi.html?slideType=web&height=2000"));
    QSignalSpy areas(adapter.get(), &CefWebPPTAdapter::signal_updateVirovovuCanvasArea4Student);
    EXPECT_TRUE(adapter->scrollByRate(0.5, 1));
    ASSERT_TRUE(waitCompleted());
    ASSERT_TRUE(waitLogged("scrollTo 1000"));
    ASSERT_FALSE(areas.isEmpty());
    EXPECT_EQ(areas.first(), (QVariantList {"doc-1", 0, 2000}));
    EXPECT_TRUE(adapter->scrollByRate(0.25, 2));
    EXPECT_TRUE(adapter->scrollByRate(0.25, 1));
    ASSERT_TRUE(waitLogged("scrollTo 500"));
    EXPECT_EQ(logged().filter("scrollTo").size(), 2);
}

TEST_F(H5AdapterTest, APlaybackPageWithAnInternalVersionGetsNoListeners)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/playback.html?version=2.1"));
    ASSERT_TRUE(waitCompleted());
    EXPECT_EQ(adapter->slideJsApi()->scriptName(), "window.playbackController");
    EXPECT_TRUE(adapter->toNextPage());
    ASSERT_TRUE(waitLogged("next"));
    EXPECT_EQ(logged().count("handler"), 0);
}

TEST_F(H5AdapterTest, ReplayedClicksAreScaledTheirEchoDroppedAndAZeroSizeRefused)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/slideapi.html?slideType=web"));
    ASSERT_TRUE(waitCompleted());
    // Pages of the slide API take no replayed clicks.
    EXPECT_FALSE(adapter->simulatedMouseEvent("u", "n", 1, 10, 10, 400, 300, false));
    open(QStringLiteral("/h5/playback.html"));
    ASSERT_TRUE(waitCompleted());
    QSignalSpy clicks(adapter.get(), &SlideAdapter::signal_mouseClickedEvent);
    const QSize view = adapter->view()->size();
    EXPECT_FALSE(adapter->simulatedMouseEvent("u", "n", 1, 10, 10, 0, 300, false));
    EXPECT_FALSE(adapter->simulatedMouseEvent("u", "n", 1, 10, 10, 400, -1, false));
    ASSERT_TRUE(adapter->simulatedMouseEvent("u", "n", 1, 100, 60, view.width() * 2, view.height() * 2, false));
    ASSERT_TRUE(waitLogged("click 50,30"));
    // The echo (the page reports the replayed click) is dropped; a click of the local user is not.
    adapter->bridge()->mouseclick(200, 150);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().at(1).toPoint(), QPoint(200, 150));
    EXPECT_EQ(clicks.first().at(2).toSize(), view);
    EXPECT_EQ(logged().filter("click").size(), 1);
}

TEST_F(H5AdapterTest, TheHundredAndFirstUnansweredReplayMutes)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/playback.html?noEcho=1"));
    ASSERT_TRUE(waitCompleted());
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(adapter->simulatedMouseEvent("u", "n", 1, i, 5, 400, 300, false)) << i;
    EXPECT_FALSE(adapter->simulatedMouseEvent("u", "n", 1, 1, 1, 400, 300, false));
    EXPECT_FALSE(adapter->simulatedMouseEvent("u", "n", 1, 1, 1, 400, 300, false));
    // Echoes still arriving empty the list only partly: still muted.
    adapter->bridge()->mouseclick(0, 5);
    EXPECT_FALSE(adapter->simulatedMouseEvent("u", "n", 1, 1, 1, 400, 300, false));
    // Once every outstanding replay has been answered, replaying resumes.
    for (int i = 1; i < 100; ++i)
        adapter->bridge()->mouseclick(i, 5);
    EXPECT_TRUE(adapter->simulatedMouseEvent("u", "n", 1, 1, 1, 400, 300, false));
}

TEST_F(H5AdapterTest, AReportedClickWithinTwoPixelsOfAReplayIsItsEcho)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/playback.html?noEcho=1"));
    ASSERT_TRUE(waitCompleted());
    const QSize view = adapter->view()->size();
    struct Case
    {
        int dx;
        int dy;
        bool echo;
    };
    const Case cases[] = {{0, 0, true},  {2, 2, true},  {-2, -2, true}, {2, -2, true},
                          {3, 0, false}, {0, 3, false}, {-3, 1, false}, {1, -3, false}};
    int x = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // Each case replays at its own point, 20 pixels from the others, the view's own size.
        x += 20;
        ASSERT_TRUE(adapter->simulatedMouseEvent("u", "n", 1, x, 40, view.width(), view.height(), false));
        QSignalSpy clicks(adapter.get(), &SlideAdapter::signal_mouseClickedEvent);
        adapter->bridge()->mouseclick(x + c.dx, 40 + c.dy);
        ASSERT_EQ(clicks.size(), c.echo ? 0 : 1);
        if (!c.echo)
            EXPECT_EQ(clicks.first().at(1).toPoint(), QPoint(x + c.dx, 40 + c.dy));
    }
}

TEST_F(H5AdapterTest, LoadErrorsGiveATipOnlyForTheThreeLoadErrors)
{
    struct Case
    {
        const char *type;
        const char *role;
        int loadendsBeforeOpen;
    };
    const Case cases[] = {{"BUFFERING_LOAD_ERROR", "student", 1}, {"css_load_error", "teacher", 1},
                          {"SCRIPT_LOAD_ERROR", "student", 1},   {"ONLINE_STATUS_CHANGED", "teacher", 0},
                          {"OTHER_ERROR", "teacher", 0},         {"BUFFERING_LOAD_ERROR", "assistant", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.role);
        signIn(c.role, "x1");
        open(QStringLiteral("/h5/slideapi.html?slideType=web&error=") + c.type);
        const int atOpen = loadEndsBeforeOpen();
        ASSERT_NE(atOpen, -2) << "the page did not complete";
        EXPECT_EQ(atOpen, c.loadendsBeforeOpen);
    }
}

TEST_F(H5AdapterTest, ALoadErrorTipOfAHiddenPageWaitsForTheNextShowAndShowsOnce)
{
    // A client with a class board that records its toasts.
    struct Hosts : WebSlideHost, WindowHost
    {
        WebSlideHost *previousSlideHost = &webSlideHost();
        WindowHost *previousWindowHost = &windowHost();
        QStringList toasts;
        Hosts()
        {
            setWebSlideHost(this);
            setWindowHost(this);
        }
        ~Hosts() override
        {
            setWebSlideHost(previousSlideHost);
            setWindowHost(previousWindowHost);
        }
        bool hasClassBoard() const override { return true; }
        int showToast(EToastTipType, const QString &text, int) override
        {
            toasts << text;
            return toasts.size();
        }
    } hosts;
    UISettings *ui = UISettings::instance();
    ui->setLanguage(QStringLiteral("en"));
    ui->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
    const QString tip = ui->getString(QStringLiteral("pptBufferingStateError"));
    ASSERT_FALSE(tip.isEmpty());
    signIn("student", "s1");
    open(QStringLiteral("/h5/slideapi.html?slideType=web&error=BUFFERING_LOAD_ERROR"));
    adapter->hide();
    const int atOpen = loadEndsBeforeOpen();
    ASSERT_NE(atOpen, -2) << "the page did not complete";
    EXPECT_EQ(atOpen, 0);
    EXPECT_TRUE(hosts.toasts.isEmpty());
    adapter->show();
    EXPECT_EQ(hosts.toasts, QStringList {tip});
    adapter->hide();
    adapter->show();
    EXPECT_EQ(hosts.toasts, QStringList {tip});
}

TEST_F(H5AdapterTest, AReadyPdfPageIsAnnouncedOnceItHasPages)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/slideapi.html?slideType=pdf&ready=2500"), {}, 2);
    EXPECT_EQ(adapter->subType(), "pdf");
    ASSERT_TRUE(waitCompleted());
    QSignalSpy opened(adapter.get(), &SlideAdapter::signal_slideOpened);
    ASSERT_TRUE(opened.wait(10000));
    EXPECT_EQ(opened.first(), (QVariantList {true}));
    // Declared ready again: announced once per adapter (the click after it is the marker).
    QSignalSpy clicks(adapter.get(), &SlideAdapter::signal_mouseClickedEvent);
    adapter->view()->executeJavaScript(QStringLiteral("KVRDocJSSDK.icourseReady(true); KVRDocJSSDK.mouseclick(7, 7);"));
    ASSERT_TRUE(clicks.wait(5000));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(H5AdapterTest, APageThatClosesItsWindowLeavesEveryLaterPageCommandANoOp)
{
    signIn("student", "s1");
    open(QStringLiteral("/h5/playback.html"));
    ASSERT_TRUE(waitCompleted());
    adapter->view()->executeJavaScript(QStringLiteral("window.webAdapter.closeWindow();"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !adapter->view() && !adapter->bridge(); }, 10000));
    EXPECT_FALSE(adapter->scrollByRate(0.5, 1));
    EXPECT_FALSE(adapter->pageStepChanged(QStringLiteral("x")));
    EXPECT_FALSE(adapter->simulatedMouseEvent("u", "n", 1, 10, 10, 400, 300, false));
    EXPECT_EQ(adapter->getContentHeight(), 0);
    EXPECT_EQ(adapter->getScrollOffset(), 0);
    adapter->show();
    adapter->hide();
    // A close through the page leaves the opened state as it was; a new open makes a new view.
    EXPECT_TRUE(adapter->isLoaded());
    EXPECT_TRUE(adapter->openPresentationWithBackups(pages->url(QStringLiteral("/h5/playback.html")), {}));
    EXPECT_NE(adapter->view(), nullptr);
}

TEST_F(H5AdapterTest, APagePrintGivesItsImageAndRunsTheOldestWaitingCommand)
{
    signIn("teacher", "t1");
    open(QStringLiteral("/h5/slideapi.html?slideType=web"));
    ASSERT_TRUE(waitCompleted());
    EXPECT_TRUE(adapter->toNextPage());
    bool printed = false;
    bool printOk = false;
    adapter->printPageToPdf([&](const QImage &, bool ok, QPointer<QObject>) {
        printed = true;
        printOk = ok;
    }, QPointer<QObject>(adapter.get()));
    ASSERT_TRUE(qortest::waitUntil([&] { return printed; }, 20000));
    EXPECT_TRUE(printOk);
    ASSERT_TRUE(waitLogged("next"));
    // The command's own timer later finds the queue empty.
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->waitingCommands() == 0; }));
    EXPECT_EQ(logged().count("next"), 1);
}

TEST_F(H5AdapterTest, APrintAskedBeforeThePageIsOpenAnswersAsFailed)
{
    signIn("teacher", "t1");
    adapter = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc-1"), &window, 5);
    int answers = 0;
    bool printOk = true;
    adapter->printPageToPdf([&](const QImage &, bool ok, QPointer<QObject>) {
        ++answers;
        printOk = ok;
    }, QPointer<QObject>(adapter.get()));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(printOk);
}

TEST_F(H5AdapterTest, ALargeClassShowsTheCoursewareInAnOffscreenView)
{
    signIn("student", "s1");
    context()->setClassMode(QStringLiteral("largeClass"));
    open(QStringLiteral("/h5/slideapi.html?slideType=web"));
    EXPECT_NE(qobject_cast<CefWebViewOsr *>(adapter->view()), nullptr);
    EXPECT_TRUE(waitCompleted());
    context()->setClassMode(QStringLiteral("1vsN"));
    open(QStringLiteral("/h5/slideapi.html?slideType=web"));
    EXPECT_EQ(qobject_cast<CefWebViewOsr *>(adapter->view()), nullptr);
}

TEST_F(H5AdapterTest, AFailedLoadEndsThePendingOpen)
{
    signIn("student", "s1");
    QSignalSpy next(MutiDocManager::instance(), &MutiDocManager::signal_pendingOpenProcessNext);
    open(QStringLiteral("/h5/slideapi.html"));
    ASSERT_TRUE(adapter->isOpenPending());
    QSignalSpy loadends(adapter.get(), &SlideAdapter::signal_loadend);
    emit adapter->bridge()->signal_loadFailed();
    EXPECT_FALSE(adapter->isOpenPending());
    EXPECT_EQ(next.size(), 1);
    EXPECT_EQ(loadends.size(), 1);
}

TEST_F(H5AdapterTest, RefreshRotatesThroughTheBackupsAndTriesThePrimaryTwice)
{
    signIn("student", "s1");
    CefWebPPTAdapter::setOnlineCheck([] { return true; });
    open(QStringLiteral("/h5/slideapi.html?n=0"),
         {pages->url("/h5/slideapi.html?n=1"), pages->url("/h5/slideapi.html?n=2")});
    ASSERT_TRUE(waitCompleted());
    QStringList loaded;
    for (int i = 0; i < 5; ++i) {
        adapter->refresh();
        EXPECT_FALSE(adapter->isPageLoaded());
        ASSERT_TRUE(waitCompleted()) << i;
        loaded << QUrl(adapter->view()->url()).query();
    }
    EXPECT_EQ(loaded, (QStringList {"n=1", "n=2", "n=0&role=student", "n=0&role=student", "n=1"}));
    // Offline, the backups are skipped.
    CefWebPPTAdapter::setOnlineCheck([] { return false; });
    adapter->refresh();
    ASSERT_TRUE(waitCompleted());
    EXPECT_EQ(QUrl(adapter->view()->url()).query(), "n=0&role=student");
}

TEST_F(H5AdapterTest, OpeningAndReloadingLogTheAddressesWithoutTheirToken)
{
    signIn("student", "s1");
    CefWebPPTAdapter::setOnlineCheck([] { return true; });
    qortest::LogCapture log;
    open(QStringLiteral("/h5/slideapi.html?n=0&token=primary-secret"),
         {pages->url("/h5/slideapi.html?n=1&token=backup-secret")});
    ASSERT_TRUE(waitCompleted());
    adapter->refresh();
    ASSERT_TRUE(waitCompleted());
    const QStringList opened = log.messagesWith("DocProcessTag:openPresentationWithBackups:");
    const QStringList reloaded = log.messagesWith("webppt reloading : ");
    const QStringList finished = log.messagesWith("DocProcessTag:CefWebPPTAdapterAsync::onloadFinished");
    ASSERT_EQ(opened.size(), 1);
    ASSERT_EQ(reloaded.size(), 1);
    EXPECT_TRUE(opened.first().contains("n=0")) << opened.first().toStdString();
    EXPECT_TRUE(reloaded.first().contains("n=1")) << reloaded.first().toStdString();
    ASSERT_FALSE(finished.isEmpty());
    for (const QString &line : opened + reloaded + finished)
        EXPECT_FALSE(line.contains("secret")) << line.toStdString();
}

TEST_F(H5AdapterTest, ACachedPackageOpensLocallyAndRefreshKeepsTheRoleParameter)
{
    signIn("student", "s1");
    QTemporaryDir cache;
    const QString url = pages->url("/h5/slideapi.html");
    const QString package = cache.filePath(WebPPTCacheManager::cacheKey(url));
    ASSERT_TRUE(QDir().mkpath(package));
    const QString fixtures = qortest::PageServer::pagesDir() + "/h5/";
    ASSERT_TRUE(QFile::copy(fixtures + "slideapi.html", package + "/doc.html"));
    ASSERT_TRUE(QFile::copy(fixtures + "slideapi.html", package + "/slideapi.html"));
    ASSERT_TRUE(QFile::copy(fixtures + "common.js", package + "/common.js"));
    WebPPTCacheManager::instance()->setRootPath(cache.path());
    qortest::ReportSink sink;
    ASSERT_TRUE(sink.start());
    context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
    context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
    HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
    adapter = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc-1"), &window, 5);
    ASSERT_TRUE(adapter->openPresentation(url));
    QSignalSpy loads(adapter->view(), &CefWebView::loadFinished);
    ASSERT_TRUE(qortest::waitUntil([&] { return loads.size() >= 1; }, 15000));
    QUrl shown(adapter->view()->url());
    EXPECT_TRUE(shown.isLocalFile());
    EXPECT_EQ(shown.query(), "role=student");
    // The package's page is served by the bridge: its load sequence completes and is reported.
    ASSERT_TRUE(waitCompleted());
    const auto withOpt = [&](const char *opt) {
        for (const qortest::Beacon &beacon : sink.beacons())
            if (beacon.value("opt") == opt)
                return beacon;
        return qortest::Beacon();
    };
    ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) { return !withOpt("open_doc_ret").rawQuery.isEmpty(); },
                             20000));
    EXPECT_EQ(QUrl(withOpt("open_offline_doc").value("docurl")).query(), "role=student");
    EXPECT_TRUE(QUrl(withOpt("open_offline_doc").value("docurl")).isLocalFile());
    EXPECT_EQ(withOpt("open_doc").value("docurl"), url + "?role=student");
    EXPECT_EQ(withOpt("open_doc").value("docid"), "doc-1");
    const qortest::Beacon result = withOpt("open_doc_ret");
    EXPECT_EQ(result.value("status"), "0");
    // The local page's path is not the address's: the result names another source.
    EXPECT_EQ(result.value("extra"), "backup," + adapter->subType());
    adapter->refresh();
    ASSERT_TRUE(qortest::waitUntil([&] { return loads.size() >= 2; }, 15000));
    shown = QUrl(adapter->view()->url());
    EXPECT_TRUE(shown.isLocalFile());
    EXPECT_EQ(shown.query(), "role=student");
}

} // namespace

TEST_F(H5AdapterTest, AnotherParticipantsPageCommandAndMessageReachThePageAsTheyWereSent)
{
    signIn("teacher", "t1");
    open(QStringLiteral("/h5/playback.html"));
    ASSERT_TRUE(waitCompleted());
    // Quotes, a backslash and a line end arrive as text, not as script.
    const QString command = QStringLiteral("{\"a\":\"it's\\\\\"}\n');log('injected");
    EXPECT_TRUE(adapter->pageStepChanged(command));
    ASSERT_TRUE(waitLogged(QStringLiteral("pageStepChanged ") + command));
    // A message for this document goes to the page's callback; one for another does not.
    adapter->onOnlineDocCommand(QStringLiteral(
        R"({"cmd":"docSendMessage","docID":"other","content":{"msg":"skip","body":1}})"));
    adapter->onOnlineDocCommand(QStringLiteral(
        R"({"cmd":"docSendMessage","docID":"doc-1","content":{"msg":"answer","body":{"choice":"B"}}})"));
    ASSERT_TRUE(waitLogged(QStringLiteral(R"(message {"msg":"answer","body":{"choice":"B"}})")));
    EXPECT_FALSE(logged().contains(QStringLiteral("injected")));
    EXPECT_TRUE(logged().filter(QStringLiteral("skip")).isEmpty());
}

TEST_F(H5AdapterTest, APageMessageOfTheClassReachesThePageOnlyThroughTheBoard)
{
    signIn("teacher", "t1");
    open(QStringLiteral("/h5/playback.html"));
    ASSERT_TRUE(waitCompleted());
    adapter->onOnlineDocCommand(QStringLiteral(
        R"({"cmd":"docSendMessage","docID":"doc-1","content":{"msg":"first","body":1}})"));
    ASSERT_TRUE(waitLogged(QStringLiteral(R"(message {"msg":"first","body":1})")));
    // Straight from the session, past the board's sender check: the page must not see it.
    emit DefaultImSession::instance()->signal_onRecivedOnlineDocCmd(
        QStringLiteral(R"({"cmd":"docSendMessage","docID":"doc-1","content":{"msg":"unchecked","body":2}})"),
        QStringLiteral("1.0"), QStringLiteral("s9"));
    adapter->onOnlineDocCommand(QStringLiteral(
        R"({"cmd":"docSendMessage","docID":"doc-1","content":{"msg":"last","body":3}})"));
    ASSERT_TRUE(waitLogged(QStringLiteral(R"(message {"msg":"last","body":3})")));
    EXPECT_TRUE(logged().filter(QStringLiteral("unchecked")).isEmpty());
    EXPECT_EQ(logged().filter(QStringLiteral(R"("msg":"first")")).size(), 1);
}
