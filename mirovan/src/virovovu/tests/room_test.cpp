// The room host over the real whiteboard library, and over stand-ins for a missing, incomplete
// or recording library.
#include "VirovovuFixture.h"

#include "logtext/LoggedMessage.h"
#include "report/ReportClock.h"
#include "report/reportmanager/ReportManager.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuToolBar.h"

#include <QFrame>
#include <QLibrary>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

using namespace virovovutest;

namespace {

class RoomTest : public VirovovuFixture
{
protected:
    // Enters the class's room on the server and waits for the library's answer.
    void enter(VirovovuRoom &room, int role = 1, const QString &userId = "1001")
    {
        // A failed ASSERT leaves only this helper and not the test that called it, so a test goes
        // on to its own checks even when the room could not be entered.
        ASSERT_TRUE(room.initialize());
        // The spy is connected before EnterRoom is called, so an answer cannot come before anyone
        // listens for it.
        QSignalSpy entered(&room, &VirovovuRoom::EnterRoomResult);
        room.EnterRoom(role, "c1", userId, 2);
        ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
        // The signal's first argument is the result code, and 0 is the one expected for a room
        // that was entered.
        ASSERT_EQ(entered[0][0].toInt(), 0);
    }
    // The macro is a string literal that the compiler joins with the slash, so
    // stubs("NoInitLibrary") is the stubs folder followed by "/NoInitLibrary". The result is a
    // folder, as setLibraryFolder expects, and not the library file in it.
    static QString stubs(const char *name) { return QStringLiteral(QOR_VIROVOVU_STUBS "/") + name; }
};

// A tool bar as the room sees it: it counts the pasted pictures it is told of.
class CountingToolBar : public QObject, public VirovovuToolBar
{
public:
    int pasted = 0;
    void onImagePasted() override { ++pasted; }
};

// A copy of the arguments that the recording library's DllInit stored. A port of -1 means that
// none was recorded, which is also the library's own starting value.
struct RecordedInit
{
    QString host;
    QString bucket;
    int port = -1;
};

// Reads the recording library's globals by loading the same file as the room did. The loader gives
// both the one image already in the process, so the values seen here are those the room's call of
// DllInit left. Call it after initialize and before the room is uninitialised.
RecordedInit recordedInit()
{
    QLibrary stub(QStringLiteral(QOR_VIROVOVU_STUBS "/RecordingLibrary/libvirovovu.so"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(stub.load());
    RecordedInit out;
    // resolve gives the address of the symbol. For an array that is the address of its first
    // character, so it is read as text directly up to the terminating zero.
    if (auto *host = reinterpret_cast<wchar_t *>(stub.resolve("g_stubHost")))
        out.host = QString::fromWCharArray(host);
    if (auto *bucket = reinterpret_cast<wchar_t *>(stub.resolve("g_stubBucket")))
        out.bucket = QString::fromWCharArray(bucket);
    // Here the symbol is a single int, so its address has to be dereferenced. A symbol that is not
    // found leaves the -1.
    if (auto *port = reinterpret_cast<int *>(stub.resolve("g_stubPort")))
        out.port = *port;
    return out;
}

} // namespace

// Covers two ways to have no usable library: a folder without any file, and a library that loads
// but has no DllInit. In both, the calls that normally need a room must still return harmless
// values.
TEST_F(RoomTest, AMissingOrIncompleteLibraryLeavesTheWhiteboardOffWithOneReport)
{
    QTemporaryDir empty;
    for (const QString &folder : {empty.path(), stubs("NoInitLibrary")}) {
        // Drops the reports of the pass before, so that the wait below counts only this folder's
        // single report.
        sink.clear();
        VirovovuRoom::setLibraryFolder(folder);
        VirovovuRoom room;
        EXPECT_FALSE(room.initialize()) << folder.toStdString();
        ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) { return tips("3001").size() == 1; }));
        room.EnterRoom(1, "c1", "1001", 1);
        EXPECT_FALSE(room.hasRoom());
        EXPECT_EQ(room.createOrGetContextByDocId("doc"), nullptr);
        room.setPenWidth(9);
        EXPECT_EQ(room.getPenWidth(), 9); // cached without a room
        EXPECT_FALSE(room.isSyncEnabled());
    }
    // The sink was last cleared at the start of the second pass, so this looks at the report for
    // the library without DllInit. Changing the order of the folders would change what is checked.
    // The text may stand in the decoded message or only in the raw query, and either will do.
    EXPECT_TRUE(tips("3001").first().value("message").contains("get-func-failed")
                || tips("3001").first().rawQuery.contains("get-func-failed"));
}

// The room must cut the address to 49 characters and the bucket name to 19, and must use port 9311
// when the configured one is 0 or not a number. The stub copies up to 63 and 31 characters, so the
// cuts seen here are the room's and not the stub's.
TEST_F(RoomTest, TheLibraryIsConfiguredWithTheCutAddressAndTheFallbackPort)
{
    VirovovuRoom::setLibraryFolder(stubs("RecordingLibrary"));
    const QString longAddress = QString(60, QLatin1Char('a'));
    struct Case
    {
        const char *port;
        int expected;
    };
    for (const Case &c : {Case{"0", 9311}, Case{"abc", 9311}, Case{"9400", 9400}}) {
        // The settings are written before the room is initialised, since they have to be in place
        // when the room calls DllInit.
        context()->setConfigValue("virovovuServerUrl", longAddress);
        context()->setConfigValue("ossBucketName", QString(25, QLatin1Char('b')));
        context()->setConfigValue("virovovuport", c.port);
        VirovovuRoom room;
        ASSERT_TRUE(room.initialize());
        const RecordedInit init = recordedInit();
        EXPECT_EQ(init.port, c.expected) << c.port;
        // 60 characters were configured and 49 must arrive.
        EXPECT_EQ(init.host, longAddress.left(49));
        EXPECT_EQ(init.bucket, QString(19, QLatin1Char('b')));
        // The stand-in creates nothing: no room, and no crash on the way.
        room.EnterRoom(1, "c1", "1001", 1);
        EXPECT_FALSE(room.hasRoom());
        // Ends this pass's use of the library, so that the next room configures it afresh with the
        // next port.
        room.uninitialize();
    }
}

TEST_F(RoomTest, TheNewWhiteboardNeedsNoLibraryAndMakesNoRoom)
{
    context()->setConfigValue("newVirovovu", "true");
    // The temporary directory object dies at the end of this statement and removes its folder, so
    // the room is given a path that no longer exists. Initialising can then succeed only if no
    // library is looked for.
    VirovovuRoom::setLibraryFolder(QTemporaryDir().path());
    VirovovuRoom room;
    qortest::LogCapture log;
    EXPECT_TRUE(room.initialize());
    room.EnterRoom(1, "c1", "1001", 1);
    EXPECT_FALSE(room.hasRoom());
    // Entering is not silent: the room that was not made leaves this line in the log.
    EXPECT_TRUE(log.contains("--virovovu-create-failed"));
}

// Follows one room from entering to leaving, with a document's area created, attached, sized and
// dropped on the way.
TEST_F(RoomTest, EnteringReportsAndDocumentsGetOneAreaEach)
{
    VirovovuRoom room;
    enter(room);
    EXPECT_TRUE(room.isEntered());
    // Both the join and its result are awaited, because reports reach the sink some time after the
    // calls that cause them.
    ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) {
        return !events("dablo_join").isEmpty() && !events("dablo_join_ret").isEmpty();
    }));
    EXPECT_EQ(events("dablo_join").first().value("extra"), "2,WS");

    VirovovuContext *a = room.createOrGetContextByDocId("a");
    ASSERT_NE(a, nullptr);
    // Asking again for a known id must give the same object, or one document would have two areas.
    EXPECT_EQ(room.createOrGetContextByDocId("a"), a);
    // contextByDocId only looks up. An unknown id gives null and creates nothing, which is why
    // closing "b" on the next line still finds nothing to close.
    EXPECT_EQ(room.contextByDocId("b"), nullptr);
    EXPECT_FALSE(room.closeContextByDocId("b"));
    QFrame document;
    document.resize(400, 300);
    a->attachTo(&document);
    // Attaching the area to a document's widget is what initialises it here; the next check shows
    // that its host frame became a child of that widget.
    EXPECT_TRUE(a->isInitialized());
    EXPECT_EQ(a->hostFrame()->parentWidget(), &document);
    a->setDrawArea(0, 0, 400, 300);
    EXPECT_EQ(a->hostFrame()->size(), QSize(400, 300));
    room.setPenType(Virovovu::PenTypeRect);
    EXPECT_EQ(room.getPenType(), Virovovu::PenTypeRect);
    // QColor takes a plain number as opaque, so the alpha read back below is FF whatever the top
    // byte says.
    room.setPenColor(QColor(0xFF00AFE9));
    EXPECT_EQ(room.getPenColor().rgba(), 0xFF00AFE9);

    // Leaving drops the areas, so the pointer a must not be used after this line.
    room.LeaveRoom();
    EXPECT_EQ(room.contextByDocId("a"), nullptr);
    EXPECT_FALSE(room.hasRoom());
    ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) { return !events("dablo_leave").isEmpty(); }));
}

// The test calls the notification itself, in the library's place. Unlike an area the host asks
// for, this one is initialised without being attached to a widget.
TEST_F(RoomTest, AnAreaAnnouncedByTheLibraryIsInitialisedAtOnce)
{
    VirovovuRoom room;
    enter(room);
    room.onNotifyCreateArea("remote");
    VirovovuContext *context = room.contextByDocId("remote");
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isInitialized());
    // A repeated announcement must keep the existing area and not replace it, since others may
    // hold its pointer.
    room.onNotifyCreateArea("remote");
    EXPECT_EQ(room.contextByDocId("remote"), context);
}

// There are eight colours. The ninth user, "8", gets the first one again and the tenth, "9", the
// second, so asking for "0" once more in between uses up no colour. The room is not initialised:
// colours need no library.
TEST_F(RoomTest, UsersKeepTheirColoursAndTheNinthStartsOver)
{
    VirovovuRoom room;
    const QRgb expected[] = {0xFFD20000, 0xFF00AFE9, 0xFFFFC600, 0xFF00D122,
                             0xFF000000, 0xFF8D6FC6, 0xFFEE6C2D, 0xFFF29C9E};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(room.userColor(QString::number(i)), expected[i]) << i;
    EXPECT_EQ(room.userColor("8"), 0xFFD20000u);
    EXPECT_EQ(room.userColor("0"), 0xFFD20000u);
    EXPECT_EQ(room.userColor("9"), 0xFF00AFE9u);
}

TEST_F(RoomTest, ALibraryTipIsShownAfterTheLibrarysCallReturns)
{
    VirovovuRoom room;
    qortest::LogCapture log;
    room.showTips("too large");
    // Checked straight after the call, while no events have been handled, to prove that the tip is
    // put off and not shown from inside showTips.
    EXPECT_FALSE(log.contains("too large"));
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("too large"); }));
}

TEST_F(RoomTest, APastedPictureReachesTheBarTheRoomAnswersToNowAndABarThatIsGoneReadsAsNone)
{
    VirovovuRoom room;
    enter(room);
    VirovovuContext *area = room.createOrGetContextByDocId("a");
    ASSERT_NE(area, nullptr);
    area->onImagePasted(); // no bar yet: nothing to tell

    // Held by pointer so that the test can destroy this bar while the room still refers to it.
    auto board = std::make_unique<CountingToolBar>();
    CountingToolBar share;
    room.setVirovovuFrame(board.get());
    EXPECT_EQ(room.virovovuFrame(), board.get());
    area->onImagePasted();
    // From here on the room answers to the other bar. Of the three pictures, the first goes to
    // board and the next two to share, which gives the counts 1 and 2 below.
    room.setVirovovuFrame(&share);
    area->onImagePasted();
    area->onImagePasted();
    EXPECT_EQ(board->pasted, 1);
    EXPECT_EQ(share.pasted, 2);

    // Makes board the current bar again, so that the reset destroys the very bar the room refers
    // to.
    room.setVirovovuFrame(board.get());
    board.reset();
    EXPECT_EQ(room.virovovuFrame(), nullptr);
    // With its bar gone the picture is told to nobody: it must not reach the dead bar, and share
    // staying at 2 shows that the room does not fall back to an earlier one.
    area->onImagePasted();
    EXPECT_EQ(share.pasted, 2);
}

// Only the area called "shown" is attached to a widget. Closing the other one must not stop the
// smart pen's timer, which is seen by its line in the log.
TEST_F(RoomTest, ClosingADocumentNeverShownKeepsTheSmartPenOfTheShownOne)
{
    VirovovuRoom room;
    enter(room);
    VirovovuContext *shown = room.createOrGetContextByDocId("shown");
    ASSERT_NE(shown, nullptr);
    QFrame document;
    document.resize(400, 300);
    shown->attachTo(&document);
    ASSERT_NE(room.createOrGetContextByDocId("unshown"), nullptr);

    // The capture starts after the set-up, so a line found below comes from one of the two
    // closings.
    qortest::LogCapture log;
    EXPECT_TRUE(room.closeContextByDocId("unshown"));
    EXPECT_FALSE(log.contains("CheckTimer Stop!"));
    // Ending the shown area does stop the pen: the line above would have told.
    EXPECT_TRUE(room.closeContextByDocId("shown"));
    EXPECT_TRUE(log.contains("CheckTimer Stop!"));
}

// Each room error text is reported four times at most until the next enter or leave; every
// occurrence is logged. A leave without a room still closes the documents' areas.
TEST_F(RoomTest, ARoomErrorIsReportedFourTimesUntilTheNextLeave)
{
    VirovovuRoom room;
    ASSERT_TRUE(room.initialize());
    ASSERT_NE(room.createOrGetContextByDocId("doc"), nullptr);
    // Seconds apart, so that the reports' own repeat filter lets each one through.
    qint64 now = 1700000000000;
    // Each reading of the clock moves it on by 2000, so no two reports carry the same time.
    ReportClock::set([&now] { return now += 2000; });
    struct RestoreClock
    {
        // The clock's function refers to the local variable now. This object is declared later and
        // so destroyed first, which takes the function away before the variable goes, even when an
        // ASSERT ends the test early.
        ~RestoreClock() { ReportClock::set(nullptr); }
    } restore;
    QSignalSpy sent(ReportManager::instance(), &ReportManager::signal_ReportMessage);
    // Counts the sent reports whose address holds both the code 3000 and the given text. Each
    // comparison adds 0 or 1.
    auto reported = [&sent](const QString &text) {
        int count = 0;
        for (const QList<QVariant> &args : sent) {
            const QString url = args.at(0).toString();
            count += url.contains("code=3000") && url.contains(text);
        }
        return count;
    };
    qortest::LogCapture log;
    for (int i = 0; i < 6; ++i)
        room.onNotifyRoomErrorInfo("sync-lost");
    // An empty text must not be reported. The total for code 3000 below stays at the 4 of
    // "sync-lost", although seven notices were given.
    room.onNotifyRoomErrorInfo(QString());
    EXPECT_EQ(log.messagesWith("VirovovuRoom::onNotifyRoomErrorInfo:sync-lost").size(), 6);
    EXPECT_EQ(reported("sync-lost"), 4);
    // Passing the code itself as the text counts every report with that code, whatever its
    // message.
    EXPECT_EQ(reported("code=3000"), 4);

    room.LeaveRoom();
    EXPECT_FALSE(room.hasRoom());
    EXPECT_EQ(room.contextByDocId("doc"), nullptr);
    room.onNotifyRoomErrorInfo("sync-lost");
    // Leaving started the count anew, so one more notice gives one more report: 4 and 1 make 5.
    EXPECT_EQ(reported("sync-lost"), 5);
}

// Received texts (the library's messages, area and room ids, the class and user ids) are logged
// on one line each, so that none can split a log line or forge another.
TEST_F(RoomTest, ReceivedTextsAreLoggedOnOneLine)
{
    // A line feed followed by what looks like a genuine log line, then a carriage return and
    // another control character. Logged raw, it would appear as an entry of its own.
    const QString forged = QStringLiteral("x\nVirovovuRoom::onEnterSuccess\r\x01");
    struct Case
    {
        const char *label;
        std::function<void(VirovovuRoom &)> call;
    };
    // Each label is the start of the line to look for, and each call hands the hostile text to one
    // entry point of the room.
    const std::vector<Case> cases = {
        {"VirovovuRoom::onEnterFailed:code=7", [&](VirovovuRoom &r) { r.onEnterFailed(7, forged); }},
        {"VirovovuRoom::onLeaveFailed: code=7", [&](VirovovuRoom &r) { r.onLeaveFailed(7, forged); }},
        {"VirovovuRoom::onAuthorizeFailed: userId=3", [&](VirovovuRoom &r) { r.onAuthorizeFailed(3, 7, forged); }},
        {"[virovovu] Virovovu::onDestoryRoom,roomid:", [&](VirovovuRoom &r) { r.onDestoryRoom(forged); }},
        {"[virovovu] Virovovu::onDestoryRoomFail,code:7", [&](VirovovuRoom &r) { r.onDestoryRoomFail(7, forged); }},
        {"VirovovuRoom::onNotifyShowArea: docId=", [&](VirovovuRoom &r) { r.onNotifyShowArea(forged, 2); }},
        {"VirovovuRoom::onNotifyCreateArea:", [&](VirovovuRoom &r) { r.onNotifyCreateArea(forged); }},
        {"VirovovuRoom::createOrGetContextByDocId:", [&](VirovovuRoom &r) { r.createOrGetContextByDocId(forged); }},
        {"VirovovuRoom::EnterRoom: eRole: 1", [&](VirovovuRoom &r) { r.EnterRoom(1, forged, forged, 2); }},
        {"[virovovu] destroyRoom,roomId:",
         [&](VirovovuRoom &r) {
             // destroyRoom is tested with a room in place, so this case loads the library and
             // enters first. hasRoom is already true when EnterRoom returns, without waiting for
             // the library's answer.
             ASSERT_TRUE(r.initialize());
             r.EnterRoom(1, forged, "1001", 2);
             ASSERT_TRUE(r.hasRoom());
             r.destroyRoom();
         }},
    };
    for (const Case &c : cases) {
        VirovovuRoom room;
        qortest::LogCapture log;
        c.call(room);
        const QStringList lines = log.messagesWith(c.label);
        // Exactly one line must carry the label.
        ASSERT_EQ(lines.size(), 1) << c.label;
        // The text must still be in the log, in the form loggedMessage gives it. Without this
        // check, a room that logged nothing of it would pass.
        EXPECT_TRUE(lines.first().contains(loggedMessage(forged))) << c.label;
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << c.label << ": " << lines.first().toStdString();
    }
}

// Entering again replaces the room and its host objects: the new room counts as entered once the
// library says so, and nothing tells of an uninitialise until the uninitialise itself.
TEST_F(RoomTest, EnteringAgainWaitsForTheNewRoomAndOnlyUninitialisingLogsTheDelegatesEnd)
{
    VirovovuRoom room;
    enter(room);
    qortest::LogCapture log;
    // A new spy, so the count starts at 0 and the answer to the first entering is not taken for
    // the second.
    QSignalSpy entered(&room, &VirovovuRoom::EnterRoomResult);
    room.EnterRoom(1, "c1", "1001", 2);
    ASSERT_TRUE(room.hasRoom());
    // Entering again must not log the line that belongs to uninitialize, though the room is
    // replaced.
    EXPECT_TRUE(log.messagesWith("VirovovuRoom::uninitialize:delete VirovovuRoomDelegate").isEmpty());
    // The new room is not entered until the library answers for it.
    EXPECT_FALSE(room.isEntered());
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
    EXPECT_EQ(entered[0][0].toInt(), 0);
    EXPECT_TRUE(room.isEntered());
    room.uninitialize();
    EXPECT_EQ(log.messagesWith("VirovovuRoom::uninitialize:delete VirovovuRoomDelegate").size(), 1);
}

// The room's notices are logged as one text each, the number right after its label.
TEST_F(RoomTest, NoticesAreLoggedWithTheirNumberAfterTheLabel)
{
    struct Case
    {
        std::function<void(VirovovuRoom &)> call;
        const char *line;
    };
    // The expected lines are written out in full, with the three colons after VirovovuRoom in the
    // notifyAuthorize one. That line ends in 2, the value expected for PermissionWrite.
    const std::vector<Case> cases = {
        {[](VirovovuRoom &r) { r.onAuthorizeSuccess(42); }, "VirovovuRoom::onAuthorizeSuccess:userid=42"},
        {[](VirovovuRoom &r) { r.notifyAuthorize(Virovovu::PermissionWrite); }, "VirovovuRoom:::notifyAuthorize:2"},
        {[](VirovovuRoom &r) { r.notifyExitRoom(42); }, "VirovovuRoom::notifyExitRoom,userid:42"},
        {[](VirovovuRoom &r) { r.onAuthorizeFailed(42, 7, "no"); },
         "VirovovuRoom::onAuthorizeFailed: userId=42, code=7,errormsg=no"},
        {[](VirovovuRoom &r) { r.onLeaveFailed(7, "no"); }, "VirovovuRoom::onLeaveFailed: code=7,errormsg=no"},
    };
    for (const Case &c : cases) {
        VirovovuRoom room;
        qortest::LogCapture log;
        c.call(room);
        EXPECT_TRUE(log.messages().contains(c.line)) << c.line << "\n" << log.text().toStdString();
    }
}
