/*
 * Exercises a drawing area, VirovovuImpl, against a real RoomImpl: its reference count, its guards
 * around init and uninit, its registration under a document id, its widget, and what it sends to a
 * server. The fixture's room is initialised but never entered, so those tests need no connection.
 * The online tests enter a room on a local WhiteboardServer and wait for messages or callbacks.
 * The usual order is room init, area init, page operations, area uninit, then room uninit and
 * Release. Two tests take the room down before the area to show that the area survives it.
 */
#include "HostFakes.h"

#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "control/RenderContext.h"
#include "control/RobotSmartPenAdapter.h"
#include "data/CmdData.h"
#include "interface/PageData.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "model/TextureStroke.h"
#include "new_net/VirovovuMouseMsg.h"
#include "user/GlobalManager.h"
#include "user/RoomData.h"
#include "view/VirovovuArea.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using qortest::waitUntil;

namespace {

// Gives each test an initialised teacher room and a host frame of known size; the tests build
// their own areas. An area on a test's stack is destroyed before TearDown runs, while the room is
// still there.
class AreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        hostfake::useTestHome(home.path());
        room = new RoomImpl;
        room->init(Virovovu::RoleTeacher, nullptr, nullptr, false, false, false);
        frame.resize(640, 480);
    }
    void TearDown() override
    {
        // Runs on whatever `room` points to by then, so a test that releases the room itself must
        // put a fresh, initialised one in its place.
        room->uninit();
        room->Release();
    }
    // A new area, created the way the export does it (count 0).
    VirovovuImpl *newArea() { return new VirovovuImpl; }

    QTemporaryDir home;
    RoomImpl *room = nullptr;
    QFrame frame;
    hostfake::AreaCallBack callback;
};

} // namespace

TEST_F(AreaTest, CountsReferencesFromZero)
{
    VirovovuImpl *area = newArea();
    // QPointer turns null when the object is destroyed, so the deletion can be seen without
    // touching the freed area.
    QPointer<VirovovuImpl> alive(area);
    void *out = nullptr;
    EXPECT_TRUE(area->QueryInterface(Virovovu::IID_Area, &out));
    EXPECT_EQ(out, static_cast<Virovovu::IArea *>(area));
    EXPECT_EQ(area->refCount(), 1);
    // A refused query must not add a reference: the next Release returns 0, where a leaked one
    // would make it 1.
    EXPECT_FALSE(area->QueryInterface(Virovovu::IID_Room, &out));
    EXPECT_EQ(area->Release(), 0);
    EXPECT_FALSE(alive.isNull());
    // The count runs 0 at construction, 1 after the successful query, 0 after the first Release
    // and -1 after the second. The area lives on at 0 and is destroyed on going below it, so a
    // newly made area takes exactly one Release to delete.
    EXPECT_EQ(area->Release(), -1);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(AreaTest, GuardedOperationsOnlyLogOutsideInitAndUninit)
{
    VirovovuImpl area;
    qortest::LogCapture log;
    area.showPage(1);
    area.hidePage(1);
    area.destroyPage(1);
    area.destroyAllPages();
    EXPECT_EQ(area.createPage(), 0);
    // Five guarded calls, createPage included, give five refusals. The guard comes before an
    // operation's own log line, which is why "showPage:1!!" must be missing.
    EXPECT_EQ(log.messages().filter(QStringLiteral("This area has be uninit!!")).size(), 5);
    EXPECT_FALSE(log.contains(QStringLiteral("showPage:1!!")));

    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    log.clear();
    // Returns 0 as it did before init, so only the log tells the two cases apart: here the guard
    // let the call through.
    EXPECT_EQ(area.createPage(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("createPage is deprecated!!")));
    area.uninit();
    // Cleared after the first uninit, so the refusal found below can only come from the second.
    log.clear();
    area.uninit();
    EXPECT_TRUE(log.contains(QStringLiteral("This area has be uninit!!")));
}

TEST_F(AreaTest, InitRegistersAndEmbedsTheWidgetUninitUndoesIt)
{
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    EXPECT_TRUE(area.isInitialised());
    EXPECT_EQ(room->areaById(QStringLiteral("doc-1")), &area);
    EXPECT_EQ(area.renderContext(), room->renderContext(QStringLiteral("doc-1")));
    QPointer<VirovovuArea> view(area.view());
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view->parentWidget(), &frame);
    // The widget takes the whole frame, which SetUp sized to 640 by 480.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 640, 480));
    // Asks isHidden and not isVisible, because the frame was never shown and a child of an unshown
    // parent is not visible.
    EXPECT_FALSE(view->isHidden());
    // The page id is -1 as long as no page is shown; the document id is set by init already.
    EXPECT_EQ(area.pageData()->pageId, -1);
    EXPECT_EQ(area.pageData()->docId, QStringLiteral("doc-1"));

    area.uninit();
    EXPECT_EQ(room->areaById(QStringLiteral("doc-1")), nullptr);
    // No events are processed after uninit, so the widget has to be deleted within the call; a
    // deleteLater would leave the pointer set.
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(area.pageData(), nullptr);
}

TEST_F(AreaTest, AreaOutlivesTheRoomItWasDetachedFrom)
{
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    room->uninit();
    // The room's uninit detaches the area without uninitialising it: the page data object stays,
    // but its links to the room's data, the backend and the render context become null.
    EXPECT_TRUE(area.isInitialised());
    EXPECT_EQ(area.getGlobalManager()->getRoomData(), nullptr);
    EXPECT_EQ(area.getGlobalManager()->getBackend(), nullptr);
    EXPECT_EQ(area.pageData()->roomData, nullptr);
    EXPECT_EQ(area.renderContext(), nullptr);
    room->Release();
    room = new RoomImpl; // for TearDown
    room->init(Virovovu::RoleTeacher, nullptr, nullptr, false, false, false);
    // `room` is a different room by now, so this uninit has to manage without the one the area was
    // registered in.
    area.uninit();
    EXPECT_FALSE(area.isInitialised());
}

TEST_F(AreaTest, RoomRemovesAnAreaByUninitialisingIt)
{
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-2"), room, &frame);
    // Removal goes through the area's own uninit, so the test has none of its own to call.
    room->removeArea(QStringLiteral("doc-2"));
    EXPECT_FALSE(area.isInitialised());
    EXPECT_EQ(room->areaById(QStringLiteral("doc-2")), nullptr);
}

TEST_F(AreaTest, AreaSizeOnlyGrows)
{
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    area.setPDrawArea(0, 0, 1000, 500);
    EXPECT_EQ(area.view()->size(), QSize(1000, 500));
    EXPECT_EQ(area.pageData()->viewWidth, 1000);
    // Width and height grow separately. From 1000 by 500, a request for 800 by 600 keeps the width
    // at 1000 and raises the height to 600.
    area.setAreaSize(800, 600);
    EXPECT_EQ(area.pageData()->areaWidth, 1000);
    EXPECT_EQ(area.pageData()->areaHeight, 600);
    EXPECT_EQ(area.getAreaHeight(), 600);
    EXPECT_EQ(area.view()->canvasHeight(), 600);
    area.uninit();
}

TEST_F(AreaTest, CaptureAndStrokesNeedAShownPage)
{
    VirovovuImpl area;
    qortest::LogCapture log;
    // The area has no page data yet either, so this message shows that the null pixmap is checked
    // first.
    EXPECT_FALSE(area.capture(nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("capture failed, outPixmap is NULL")));
    QPixmap pixmap;
    EXPECT_FALSE(area.capture(&pixmap));
    EXPECT_TRUE(log.contains(QStringLiteral("capture failed, m_pageData is NULL")));
    EXPECT_FALSE(area.haveStoke());
    EXPECT_TRUE(log.contains(QStringLiteral("haveStroke failed, m_pageData is NULL")));

    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    // After init the page data exists but its page id is still -1, so the same call now fails at
    // the next check.
    EXPECT_FALSE(area.capture(&pixmap));
    EXPECT_TRUE(log.contains(QStringLiteral("capture failed, pageid < 0")));
    EXPECT_FALSE(area.haveStoke());
    EXPECT_TRUE(log.contains(QStringLiteral("haveStroke failed, pageid < 0")));
    EXPECT_FALSE(area.canDo(Virovovu::CmdClearPage));
    area.uninit();
}

// A host's message handler sees a failed check as the operation's own line: its context names the
// operation's signature, as every other line of the library does.
TEST_F(AreaTest, FailedPageChecksLogTheOperationsSignature)
{
    // Static because a message handler is a plain function pointer: the lambda cannot capture a
    // local. It is cleared in case the test runs more than once in one process.
    static QStringList functions;
    functions.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &context, const QString &message) {
            // Other messages pass through the handler as well; only failed checks are kept, each
            // as "signature|message".
            if (message.contains(QLatin1String(" failed, ")))
                functions << QString::fromUtf8(context.function ? context.function : "") + QLatin1Char('|') + message;
        });
    VirovovuImpl area;
    QPixmap pixmap;
    area.capture(nullptr);
    area.capture(&pixmap);
    area.haveStoke();
    // Restored before the first ASSERT, which would otherwise return with this handler still
    // installed.
    qInstallMessageHandler(previous);

    ASSERT_EQ(functions.size(), 3);
    const char *operations[] = {"VirovovuImpl::capture", "VirovovuImpl::capture", "VirovovuImpl::haveStoke"};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(operations[i]);
        const QString function = functions.at(i).section(QLatin1Char('|'), 0, 0);
        EXPECT_TRUE(function.contains(name + QLatin1Char('('))) << qPrintable(functions.at(i));
        // Everything after the first '|' is the message, which must hold the name between a comma
        // and a colon, as in ",VirovovuImpl::capture:".
        EXPECT_TRUE(functions.at(i).section(QLatin1Char('|'), 1).contains(QLatin1Char(',') + name + QLatin1Char(':')))
            << qPrintable(functions.at(i));
    }
}

TEST_F(AreaTest, ClipboardKeysFollowTheAreaFlag)
{
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    EXPECT_TRUE(area.view()->clipboardKeysEnabled());
    area.setAreaFlag(false);
    EXPECT_FALSE(area.view()->clipboardKeysEnabled());
    area.uninit();
}

TEST_F(AreaTest, TextEditNoticeReachesTheHost)
{
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    // Emitted on the room's data, not on the area: the area has to be listening there and pass the
    // notice on to its callback.
    emit room->getRoomData()->enterTextEdit();
    EXPECT_EQ(callback.textEdits, 1);
    area.onUndoStateChanged(true);
    area.onRedoStateChanged(false);
    EXPECT_EQ(callback.undo, QList<bool>{true});
    EXPECT_EQ(callback.redo, QList<bool>{false});
    area.uninit();
}

TEST_F(AreaTest, NewAreaTakesTheRoomsPenAsItsCursor)
{
    // Set before the area exists, so the cross cursor can only come from init reading the room's
    // current pen.
    room->setPenType(Virovovu::PenTypeRect);
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    EXPECT_EQ(area.view()->cursor().shape(), Qt::CrossCursor);
    area.uninit();
}

TEST_F(AreaTest, ShownPageAndAreaAreRemembered)
{
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    area.showPage(4);
    // The page and area shown are kept in the render context, which the room also hands out by
    // document id.
    EXPECT_EQ(area.renderContext()->shownPageId(), 4);
    area.showArea();
    EXPECT_EQ(area.renderContext()->shownAreaId(), QStringLiteral("doc-1"));
    area.uninit();
}

TEST_F(AreaTest, ResetBlanksTheUserLayers)
{
    frame.show(); // the canvas exists once the widget is shown
    VirovovuImpl area;
    area.init(&callback, QStringLiteral("doc-1"), room, &frame);
    QCoreApplication::processEvents();
    Pen pen;
    pen.type = PenPen;
    area.view()->drawUserLine(pen, Point(5, 5), Point(40, 5), 3, 1, nullptr);
    ASSERT_NE(area.view()->userLayer(3), nullptr);
    // Pixel (20, 5) lies on the line from (5, 5) to (40, 5) drawn for user 3. A blank layer has
    // alpha 1, so only more than that counts as ink.
    ASSERT_GT(qAlpha(area.view()->userLayer(3)->toImage().pixel(20, 5)), 1);
    room->clearAllUserCache();
    EXPECT_EQ(area.view()->userLayer(3), nullptr);
    // Checks the composed picture too, since a dropped layer alone would not show that the ink
    // left the canvas.
    QPixmap shown;
    area.view()->renderTo(&shown);
    EXPECT_LE(qAlpha(shown.toImage().pixel(20, 5)), 1);
    area.uninit();
}

TEST(PageDataTest, CacheFileStaysInTheUsersFolder)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    RoomData data;
    data.setUserId(3);
    PageData page;
    page.roomData = &data;
    page.docId = QStringLiteral("doc-1");
    page.setPageId(2);
    EXPECT_TRUE(QFile::exists(data.getUserDir() + QStringLiteral("/doc-1/2")));

    // Ids that are dots or contain a separator give no cache path. setPageId still takes the page
    // number, only without a file behind it.
    for (const QString &bad : {QStringLiteral(".."), QStringLiteral("../../x"), QStringLiteral("a/b"),
                               QStringLiteral("a\\b"), QStringLiteral(".")}) {
        page.docId = bad;
        EXPECT_TRUE(page.cacheFilePath(1).isEmpty()) << bad.toStdString();
        page.setPageId(1);
        EXPECT_EQ(page.pageId, 1);
    }
    // Joined as it stands, the id ".." with page 1 would name a file one level above the user's
    // folder.
    EXPECT_FALSE(QFile::exists(data.getBaseDir() + QStringLiteral("/1")));
}

TEST(AreaOnlineTest, TeacherShowsItsAreaToTheRoomWhenItCarriesPageNavigation)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    TextureStroke::setCacheRoot(home.path());
    qortest::WhiteboardServer server;
    ASSERT_TRUE(server.start());
    DllInit(L"127.0.0.1", server.port(), L"b");
    hostfake::Operate operate;
    auto *room = new RoomImpl;
    room->init(Virovovu::RoleTeacher, nullptr, &operate, false, true, true);
    room->enter(1, QStringLiteral("room-1"), Virovovu::RoomType1, QString());
    // Entering is asynchronous; the area is set up only once the room has reported success.
    ASSERT_TRUE(waitUntil([&] { return operate.enterSuccesses.size() == 1; }));

    VirovovuImpl area;
    area.init(nullptr, QStringLiteral("doc-9"), room, nullptr);
    area.showArea();
    area.unSerializePage(nullptr, 5, true);
    // Both counts must be exactly 1: one mouse message for the shown area and one request for the
    // page's strokes.
    ASSERT_TRUE(waitUntil([&] {
        return server.receivedCount(net::cmd::VirovovuMouse) == 1 && server.receivedCount(net::cmd::ReStaticDablo) == 1;
    }));
    net::VirovovuMouseMsg shown;
    QDataStream in(server.received(net::cmd::VirovovuMouse).first().bytes);
    ASSERT_TRUE(shown.read(in));
    EXPECT_EQ(shown.cmdType(), CmdShowArea);
    EXPECT_EQ(shown.pageTypeId(), QStringLiteral("doc-9"));
    ASSERT_NE(shown.cmd(), nullptr);
    EXPECT_EQ(shown.cmd()->pageId(), 0); // init shows page 0 in a room that carries page navigation
    area.uninit();
    room->uninit();
    room->Release();
}

// A host may take the area down while it hears that a new page's strokes are being pulled: the
// page operation that made the page stops there instead of using the page manager gone with it
// or turning the area's pen on again.
TEST(AreaOnlineTest, AHostUninitialisingTheAreaAtAPullsBeginStopsThePageOperation)
{
    QTemporaryDir home;
    hostfake::useTestHome(home.path());
    qortest::WhiteboardServer server;
    ASSERT_TRUE(server.start());
    DllInit(L"127.0.0.1", server.port(), L"b");
    struct UninitialisingAtBegin : hostfake::Operate
    {
        VirovovuImpl *area = nullptr;
        void pullStaticStrokesBegin() override
        {
            // Counts the begin first, so the test still sees it after the area is gone.
            hostfake::Operate::pullStaticStrokesBegin();
            // The pointer is cleared before uninit runs, so a further begin cannot uninitialise
            // the area a second time.
            if (VirovovuImpl *gone = std::exchange(area, nullptr))
                gone->uninit();
        }
    } operate;
    auto *room = new RoomImpl;
    room->init(Virovovu::RoleTeacher, nullptr, &operate, false, false, true);
    room->enter(1, QStringLiteral("room-1"), Virovovu::RoomType1, QString());
    ASSERT_TRUE(waitUntil([&] { return operate.enterSuccesses.size() == 1; }));

    using PageOperation = std::function<void(VirovovuImpl &)>;
    // Each operation names page 7, which the new area has not met, so each one has to make the
    // page and pull its strokes.
    const std::pair<const char *, PageOperation> operations[] = {
        {"serializePage",
         [](VirovovuImpl &area) {
             QByteArray bytes;
             QDataStream out(&bytes, QIODevice::WriteOnly);
             area.serializePage(&out, 7);
             EXPECT_TRUE(bytes.isEmpty());
         }},
        {"unSerializePage", [](VirovovuImpl &area) { area.unSerializePage(nullptr, 7, true); }},
        {"showPage", [](VirovovuImpl &area) { area.showPage(7); }},
    };
    for (const auto &operation : operations) {
        SCOPED_TRACE(operation.first);
        VirovovuImpl area;
        area.init(nullptr, QStringLiteral("doc-9"), room, nullptr);
        area.showArea();
        area.showPage(3);
        // Pulls from the setup must have ended before the count is taken, or they would blur the
        // "one more begin" check.
        ASSERT_TRUE(waitUntil([&] { return operate.pullBegins > 0 && operate.pullEnds == operate.pullBegins; }));
        const int begins = operate.pullBegins;
        // Armed only now, so the setup's own pulls leave the area alone.
        operate.area = &area;
        operation.second(area);
        // Nothing waits between the operation and this check, so the begin, and the uninit inside
        // it, happen during the call itself.
        EXPECT_EQ(operate.pullBegins, begins + 1);
        EXPECT_FALSE(area.isInitialised());
        EXPECT_EQ(area.pageManager(), nullptr);
        EXPECT_FALSE(RobotSmartPenAdapter::instance()->isInUse()); // as the uninit left it
        // The pull still ends although its area is gone; waiting for that lets the next round
        // start with equal counts.
        ASSERT_TRUE(waitUntil([&] { return operate.pullEnds == operate.pullBegins; }));
    }
    room->uninit();
    room->Release();
}

TEST(AreaOnlineTest, WithoutPageNavigationTheTeacherKeepsItsPagesToItself)
{
    QTemporaryDir home;
    hostfake::useTestHome(home.path());
    qortest::WhiteboardServer server;
    ASSERT_TRUE(server.start());
    DllInit(L"127.0.0.1", server.port(), L"b");
    hostfake::Operate operate;
    auto *room = new RoomImpl;
    room->init(Virovovu::RoleTeacher, nullptr, &operate, false, false, true);
    room->enter(1, QStringLiteral("room-1"), Virovovu::RoomType1, QString());
    ASSERT_TRUE(waitUntil([&] { return operate.enterSuccesses.size() == 1; }));

    VirovovuImpl area;
    area.init(nullptr, QStringLiteral("doc-9"), room, nullptr);
    // Here init shows no page, unlike in a room that carries page navigation, where it shows page
    // 0.
    EXPECT_EQ(area.pageData()->pageId, -1);
    area.showPage(3);
    area.hidePage(3);
    area.showArea();
    area.destroyAllPages();
    // The request goes out after everything above on the same connection.
    area.unSerializePage(nullptr, 5, true);
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::ReStaticDablo) == 1; }));
    // With the later request already received, zero means that no mouse message was sent, not that
    // one is still on its way.
    EXPECT_EQ(server.receivedCount(net::cmd::VirovovuMouse), 0);
    area.uninit();
    room->uninit();
    room->Release();
}

// A second area under an id already registered takes the id over: the first one's uninit leaves
// the entry to it, and an area whose id was taken is still detached by the room's uninit.
TEST_F(AreaTest, AnAreaWhoseIdWasTakenOverLeavesTheIdAndGoesWithTheRoom)
{
    QFrame otherFrame;
    VirovovuImpl first;
    VirovovuImpl second;
    first.init(&callback, QStringLiteral("doc-1"), room, &frame);
    second.init(&callback, QStringLiteral("doc-1"), room, &otherFrame);
    ASSERT_EQ(room->areaById(QStringLiteral("doc-1")), &second);
    first.uninit();
    EXPECT_EQ(room->areaById(QStringLiteral("doc-1")), &second);

    // Taken over the other way round, then the room goes first.
    first.init(&callback, QStringLiteral("doc-1"), room, &frame);
    ASSERT_EQ(room->areaById(QStringLiteral("doc-1")), &first);
    // `second` can no longer be found by its id, yet it must be detached too, so the room cannot
    // rely on the id lookup alone to reach its areas.
    room->uninit();
    EXPECT_EQ(second.getGlobalManager()->getBackend(), nullptr);
    EXPECT_EQ(second.renderContext(), nullptr);
    EXPECT_EQ(second.pageData()->roomData, nullptr);
    room->Release();
    room = new RoomImpl; // for TearDown
    room->init(Virovovu::RoleTeacher, nullptr, nullptr, false, false, false);
    // Both areas are uninitialised after their room was released, the one that held the id and the
    // one that had lost it.
    first.uninit();
    second.uninit();
}
