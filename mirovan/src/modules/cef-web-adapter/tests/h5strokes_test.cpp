// The teacher's saved whiteboard strokes of an H5 courseware page drawn back into the class
// board's whiteboard room: a joined class with its board, the local store holding the strokes of
// the page from an earlier run, and a real whiteboard room on the whiteboard test server.
#include "view/classboard/tests/ClassBoardFixture.h"

#include "WhiteboardServer.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "tests/LogCapture.h"
#include "view/MainViewsCenter.h"
#include "view/classboard/ClassBoard.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QDataStream>
#include <QSignalSpy>

using namespace browsertest;
using namespace classboardtest;
using namespace mainwindowtest;

namespace {

// One line stroke of page 1 of document doc-1 by whiteboard user 1001, as the whiteboard writes
// a page: the stroke count, then each stroke's record.
QByteArray linePage()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(1);
    out << qint32(1001) << qint32(1) << QStringLiteral("doc-1") << qint32(2) << qint32(0) << qint32(1);
    out << quint32(0xFFD20000) << qint32(3) << qint32(3); // colour, size, line pen
    out << qint16(640) << qint16(480) << qint16(0) << qint16(0);
    out << quint32(2) << qint16(20) << qint16(20) << qint16(0) << qint16(200) << qint16(150) << qint16(0);
    out << quint8(0) << QString() << false << true << qint8(0);
    return bytes;
}

// The number of strokes a page of a drawing area holds, as the area writes it.
int strokesOf(VirovovuContext *context, int page)
{
    if (!context || !context->area())
        return -1;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        context->area()->serializePage(&out, page);
    }
    QDataStream in(bytes);
    qint32 count = -1;
    in >> count;
    return count;
}

class H5StrokesTest : public WithPages<ClassBoardFixture, false>
{
protected:
    qortest::WhiteboardServer server;
    serializationCenter *store = serializationCenter::instance();
    std::unique_ptr<CefWebPPTAdapterAsync> adapter;
    QString url;

    void SetUp() override
    {
        ClassBoardFixture::SetUp();
        ASSERT_TRUE(server.start());
        startClassClient(QStringLiteral("teacher"));
        useWhiteboardServer(server);
        ASSERT_NO_FATAL_FAILURE(enterAndJoin(2));
        ASSERT_NE(board(), nullptr);
        url = pages->url("/h5/slideapi.html?slideType=web");
    }

    void TearDown() override
    {
        adapter.reset();
        if (ClassBoard *b = board())
            b->virovovuRoom()->uninitialize();
        stopStore();
        store->resetDocInfo();
        store->setClassIdentity(QString(), QString());
        ClassBoardFixture::TearDown();
    }

    static ClassBoard *board() { return MainViewsCenter::instance() ? MainViewsCenter::instance()->classBoard() : nullptr; }
    QSharedPointer<VirovovuRoom> room() const { return board()->virovovuRoom(); }

    void stopStore()
    {
        store->uninit();
        store->stopThread();
    }
    void loadStore()
    {
        store->init();
        store->setCurrentUserIsTeacher(true);
        store->setClassIdentity(QStringLiteral("7"), QStringLiteral("c1"));
        bool loaded = false;
        QObject receiver;
        QObject::connect(store, &serializationCenter::signal_docinfo_read_finished, &receiver, [&] { loaded = true; });
        store->initDocInfo(QStringLiteral("7"), QStringLiteral("c1"));
        ASSERT_TRUE(qortest::waitUntil([&] { return loaded; }));
    }
    // The strokes of page 1 saved in an earlier run of the class: what this run's load gives.
    void storeStrokesOfPageOne()
    {
        loadStore();
        store->saveCurrentDocInfo(url, QStringLiteral("doc"), QStringLiteral("k"), QString());
        store->savePageId(url, QStringLiteral("1"));
        store->saveVirovovuData(linePage(), QStringLiteral("1"), url);
        stopStore();
        store->resetDocInfo();
        loadStore();
        ASSERT_EQ(store->getVirovovuData(QStringLiteral("1"), url), linePage());
    }

    void enterWhiteboardRoom()
    {
        ASSERT_TRUE(room()->initialize());
        QSignalSpy entered(room().data(), &VirovovuRoom::EnterRoomResult);
        room()->EnterRoom(1, QStringLiteral("c1"), QStringLiteral("1001"), 2);
        ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
        ASSERT_EQ(entered[0][0].toInt(), 0);
    }

    // The document's drawing area, made the way the whiteboard panel makes it.
    VirovovuContext *makeArea()
    {
        VirovovuContext *area = room()->createOrGetContextByDocId(QStringLiteral("doc-1"));
        if (area)
            area->attachTo(board());
        return area;
    }

    void open()
    {
        adapter = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc-1"), window(), 5);
        ASSERT_TRUE(adapter->openPresentation(url));
        adapter->show();
        // A page's load, slide type and page count take a few seconds, and over 20 s on a
        // loaded machine: the bound only stops a page that never finishes.
        ASSERT_TRUE(qortest::waitUntil(
            [&] { return adapter->loadingState() == CefWebPPTAdapterAsync::LoadingCompleted && adapter->isLoaded(); },
            90000));
    }
};

TEST_F(H5StrokesTest, StrokesOfThePageAreDrawnBackOnceTheAreaExistsOnlyWhileTheClassIsOpen)
{
    struct Case
    {
        int status;
        bool drawnBack;
    };
    const Case cases[] = {{2, true}, {1, true}, {3, false}};
    enterWhiteboardRoom();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        room()->closeContextByDocId(QStringLiteral("doc-1"));
        storeStrokesOfPageOne();
        context()->getCurrentClass()->setStatus(c.status);
        LogCapture log;
        open();
        // No drawing area yet: the page waits and asks again.
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("delayRecoverVirovovuData:virovovu not ready: 1"); },
                                       15000));
        EXPECT_EQ(store->getVirovovuData(QStringLiteral("1"), url), linePage());
        VirovovuContext *area = makeArea();
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(strokesOf(area, 1), 0);
        // The next try finds the area.
        log.clear();
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("delayRecoverVirovovuData,page id: 1"); }, 10000));
        if (c.drawnBack) {
            EXPECT_TRUE(log.contains("delayRecoverVirovovuData:finish recover virovovu,page: 1"));
            EXPECT_EQ(strokesOf(area, 1), 1);
            EXPECT_TRUE(store->getVirovovuData(QStringLiteral("1"), url).isEmpty());
        } else {
            EXPECT_FALSE(log.contains("finish recover virovovu"));
            EXPECT_EQ(strokesOf(area, 1), 0);
            EXPECT_EQ(store->getVirovovuData(QStringLiteral("1"), url), linePage());
        }
        // Found once: no further tries.
        EXPECT_FALSE(log.contains("virovovu not ready"));
        adapter.reset();
        stopStore();
        store->resetDocInfo();
    }
}

} // namespace

namespace {

TEST_F(H5StrokesTest, TheTeacherBoardKeepsTheStrokesOfAPageItLeavesInTheLocalStore)
{
    enterWhiteboardRoom();
    loadStore();
    store->saveCurrentDocInfo(url, QStringLiteral("doc"), QStringLiteral("k"), QString());
    store->savePageId(url, QStringLiteral("1"));
    VirovovuContext *area = makeArea();
    ASSERT_NE(area, nullptr);
    {
        QDataStream in(linePage());
        area->area()->unSerializePage(&in, 1, false);
    }
    ASSERT_EQ(strokesOf(area, 1), 1);
    // A page that is no number is not taken; the page of the document is.
    emit NotificationCenter::instance()->signal_saveSerializedVirovovuData(QStringLiteral("doc-1"), url,
                                                                         QStringLiteral("x"));
    emit NotificationCenter::instance()->signal_saveSerializedVirovovuData(QStringLiteral("doc-1"), url,
                                                                         QStringLiteral("1"));
    // As the next run of the class reads it.
    stopStore();
    store->resetDocInfo();
    loadStore();
    ASSERT_FALSE(store->getVirovovuData(QStringLiteral("1"), url).isEmpty());
    EXPECT_TRUE(store->getVirovovuData(QStringLiteral("x"), url).isEmpty());
    // What was kept draws the same stroke back.
    QDataStream kept(store->getVirovovuData(QStringLiteral("1"), url));
    area->area()->unSerializePage(&kept, 2, false);
    EXPECT_EQ(strokesOf(area, 2), 1);
}

} // namespace
