// The notation records a teacher's annotation changes send, as the classroom peer receives them:
// golden bytes for strokes, deletes, clears, closes, pens and a text note, and what is not sent.
#include "controls/CAnnotationRecords.h"

#include "../../protocol/tests/ProtocolTestSupport.h"

#include "common/CLogger.h"

#include "duilib/WinImplBase.h"
#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessalytest;

namespace {

// The golden payloads hold this id as ea030000: four bytes, lowest first, like the other
// multi-byte numbers in them.
constexpr std::uint32_t kTeacher = 1002; // 0x03EA

// GoogleTest builds a new fixture for each test, so each one runs with its own server and its own
// linked teacher.
class AnnotationRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useProgramDataFolder();
        win32test::useTestRuntimeDir();
        DuiLib::CPaintManagerUI::SetResourcePath(
            QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        linkClient(teacher_, kTeacher, server_.gatePort());
        // The join has to be answered before a test body sends anything; a failed ASSERT in SetUp
        // keeps the body from running at all.
        ASSERT_TRUE(teacher_.waitCount(WM_USER_JOINROOM_RESULT, 1));
        CGlobalContext::instance()->setUserRole(3);
        server_.control(QJsonObject{{"action", "clear"}});
    }

    // The 818 (and other) messages the peer got after the link, as hex payloads by type.
    QStringList sent(int type, int atLeast) { return records_.sent(type, atLeast); }
    QStringList forwardedSoFar() { return records_.forwardedSoFar(teacher_); }

    // Declaration order matters: records_ is initialised from server_, and members are destroyed
    // in reverse, so the server outlives both of its users.
    qortest::LegacyClassroomServer server_;
    Client teacher_;
    SentRecords records_{server_, kTeacher};
};

// The default zone of 400 by 300 travels as 9001 2c01 (0x0190 and 0x012C, low byte first).
PaintStroke twoPointStroke(int kind, int zw = 400, int zh = 300)
{
    PaintStroke s;
    s.shapeKind = std::uint8_t(kind);
    s.zoneWidth = std::uint16_t(zw);
    s.zoneHeight = std::uint16_t(zh);
    s.addPoint(PaintStroke::packPoint(10, 20));
    // A negative and a large coordinate: -1 must come out as the 16-bit ffff, and 300 needs both
    // of its bytes.
    s.addPoint(PaintStroke::packPoint(-1, 300));
    return s;
}

TEST_F(AnnotationRecordsTest, RecordsCarryTheirTypeBytesAndLayouts)
{
    CAnnotationRecords records(&teacher_.protocol, nullptr);
    records.position() = {CAnnotationRecords::Whiteboard, 2, 0};
    ASSERT_TRUE(records.sendStroke(twoPointStroke(1)));
    // Eight different bytes, so a wrong byte order or a cut-off id would show in the golden
    // 8877665544332211. The position is changed between sends, and each record carries the values
    // in force when it is sent.
    records.position() = {CAnnotationRecords::Document, 1, 0x1122334455667788ull};
    ASSERT_TRUE(records.sendStroke(twoPointStroke(3)));
    ASSERT_TRUE(records.sendDelete(9));
    records.position() = {CAnnotationRecords::Whiteboard, 3, 0};
    ASSERT_TRUE(records.sendClearPage());
    ASSERT_TRUE(records.sendCloseWhiteboard(3));
    // The 77 does not appear in the 818 record, which holds the document 0x55 and zeros for
    // sender, object and page.
    ASSERT_TRUE(records.sendCloseDocument(0x55, 77));

    const QStringList got = sent(818, 6);
    ASSERT_EQ(got.size(), 6);
    // kind, sender, page, object, document, shape, zone, points (10, 20) (-1, 300)
    EXPECT_EQ(got[0], "12" "ea030000" "0200" "00000000" "0000000000000000" "01" "9001" "2c01" "0a001400" "ffff2c01");
    EXPECT_EQ(got[1], "13" "ea030000" "0100" "00000000" "8877665544332211" "03" "9001" "2c01" "0a001400" "ffff2c01");
    // Fields are ordered differently from a stroke's: the document comes straight after the
    // sender, then the object 9, and the page last.
    EXPECT_EQ(got[2], "23" "ea030000" "8877665544332211" "09000000" "0100");
    // Clears and closes carry zeros where strokes and deletes carry the sender.
    EXPECT_EQ(got[3], "32" "00000000" "0000000000000000" "00000000" "0300");
    EXPECT_EQ(got[4], got[3]) << "closing whiteboard 3 reads like clearing its page";
    EXPECT_EQ(got[5], "43" "00000000" "5500000000000000" "00000000" "0000");
    ASSERT_EQ(sent(840, 1).size(), 1);
    ASSERT_EQ(sent(835, 1).size(), 1);
}

TEST_F(AnnotationRecordsTest, TextNoteIsThirtySevenBytesForAbc)
{
    CAnnotationRecords records(&teacher_.protocol, nullptr);
    records.position() = {CAnnotationRecords::Whiteboard, 2, 0};
    records.setTextSizeIndex(1);
    records.setTextColourIndex(3);
    ASSERT_TRUE(records.sendText(RECT{5, 6, 105, 46}, 400, 300, L"abc"));
    const QStringList got = sent(818, 1);
    ASSERT_EQ(got.size(), 1);
    // Two hex digits a byte. The 37 are 1 type, 4 sender, 2 page, 4 object, 8 document, 3 single
    // bytes (size index 1 and colour index 3 first), 8 rectangle, 4 zone and 3 text, with no
    // terminator. The rectangle travels as its edges, not as a size: right 105 is 6900, bottom 46
    // is 2e00.
    EXPECT_EQ(got[0].size(), 37 * 2);
    EXPECT_EQ(got[0], "14" "ea030000" "0200" "00000000" "0000000000000000" "01" "03" "00" "0500" "0600" "6900" "2e00"
                      "9001" "2c01" "616263");
}

TEST_F(AnnotationRecordsTest, PenColoursTravelAsPaletteRows)
{
    CAnnotationRecords records(&teacher_.protocol, nullptr);
    records.freehandPen().colour = 0xFF0099FF;
    records.freehandPen().width = 10;
    records.freehandPen().id = 6;
    ASSERT_TRUE(records.sendFreehandPen(false));
    // Only the colour is set here, so the golden record also pins the shape pen's initial width 2
    // and id 0. This colour goes out as row 0, the freehand one above as row 4.
    records.shapePen().colour = 0xFF123456;
    ASSERT_TRUE(records.sendShapePen());
    const QStringList got = sent(818, 2);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], "01" "ea030000" "04" "0a" "00" "06000000");
    EXPECT_EQ(got[1], "05" "ea030000" "00" "02" "00" "00000000");
}

// A zero zone is logged and the record goes out all the same; the receivers skip such objects.
TEST_F(AnnotationRecordsTest, ZeroZonesAreLoggedAndSentAllTheSame)
{
    CAnnotationRecords records(&teacher_.protocol, nullptr);
    records.position() = {CAnnotationRecords::Whiteboard, 2, 0};
    const QString logPath = QString::fromStdWString(CLogger::instance().logPath());
    // Only what is logged from here on counts, so a line left by an earlier run cannot satisfy the
    // check below.
    const qint64 logStart = QFile(logPath).size();
    EXPECT_TRUE(records.sendStroke(twoPointStroke(1, 0, 300)));
    EXPECT_TRUE(records.sendText(RECT{0, 0, 10, 10}, 400, 0, L"x"));
    const QStringList got = sent(818, 2);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], "12" "ea030000" "0200" "00000000" "0000000000000000" "01" "0000" "2c01" "0a001400" "ffff2c01");
    EXPECT_EQ(got[1], "14" "ea030000" "0200" "00000000" "0000000000000000" "00" "00" "00" "0000" "0000" "0a00" "0a00"
                      "9001" "0000" "78");
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(logStart);
    EXPECT_TRUE(log.readAll().contains("Error : send Paint object, the zone is zero, width=0, height=300\n"));
}

TEST_F(AnnotationRecordsTest, StrangersAndAMissingParentSendNothing)
{
    CAnnotationRecords records(&teacher_.protocol, nullptr);
    // A known name, but the last argument is false; the next two calls have it true under an
    // unknown name. Either is enough to keep a change from being sent.
    records.onPaintObjectChanged("whiteboard", 1, reinterpret_cast<LPARAM>(new PaintStroke(twoPointStroke(1))), false);
    records.onPaintObjectChanged("other", 1, reinterpret_cast<LPARAM>(new PaintStroke(twoPointStroke(1))), true);
    records.onPaintObjectChanged("other", 2, 5, true);
    EXPECT_TRUE(forwardedSoFar().isEmpty());
    // The same two changes under a known name do go out, which shows that the silence above was
    // not a dead link.
    records.onPaintObjectChanged("ppt", 1, reinterpret_cast<LPARAM>(new PaintStroke(twoPointStroke(1))), true);
    records.onPaintObjectChanged("ppt", 2, 5, true);
    EXPECT_EQ(sent(818, 2).size(), 2);
}

TEST_F(AnnotationRecordsTest, CancellingTheClearPageBoxSendsNothing)
{
    CAnnotationRecords records(&teacher_.protocol, nullptr);
    records.position() = {CAnnotationRecords::Whiteboard, 4, 0};
    for (const char *button : {"CancelBtn", "closebtn"}) {
        // Set up before the call, because askAndClearPage does not return until its box is
        // answered, and set up again for each button since it answers one box only.
        duitest::answerNextModal([button](DuiLib::CWindowWnd *w) {
            auto *box = static_cast<DuiLib::WindowImplBase *>(w);
            duitest::layout(*box);
            duitest::click(*box, box->paintManager(), button);
        });
        EXPECT_FALSE(records.askAndClearPage(0));
    }
    EXPECT_TRUE(forwardedSoFar().isEmpty());
    // Confirming the same box does send, with page 4 taken from the position.
    duitest::answerNextModal([](DuiLib::CWindowWnd *w) {
        auto *box = static_cast<DuiLib::WindowImplBase *>(w);
        duitest::layout(*box);
        duitest::click(*box, box->paintManager(), "OkBtn");
    });
    EXPECT_TRUE(records.askAndClearPage(0));
    const QStringList got = sent(818, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], "32" "00000000" "0000000000000000" "00000000" "0400");
}

} // namespace
