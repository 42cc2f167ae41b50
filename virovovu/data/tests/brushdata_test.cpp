/*
 * Pins the binary form of a stroke record and the record's own bookkeeping. The helpers write and
 * read carry a record through a QDataStream, so a case can compare bytes, patch one at a known
 * offset, or cut off the tail and see whether the reader refuses. fieldByField builds the expected
 * bytes independently, as a yardstick for the writer. Later cases cover flags, limits and the size
 * estimate, and a fixture backed by a real font checks where updateTextPosition places characters.
 */
#include "data/BrushData.h"

#include "TestSupport.h"

#include <QDataStream>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// Uses the stream's default byte order, big-endian, on which the golden hex strings depend.
QByteArray write(const BrushData &brush)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << &brush;
    return bytes;
}

// The record comes back even after a refusal, so callers judge it by isRefused, the stream status
// and atEnd, which tells whether bytes were left over.
BrushData read(const QByteArray &bytes, QDataStream::Status *status = nullptr, bool *atEnd = nullptr)
{
    QDataStream in(bytes);
    BrushData brush;
    in >> &brush;
    if (status)
        *status = in.status();
    if (atEnd)
        *atEnd = in.atEnd();
    return brush;
}

// A record with every field away from its initial value.
BrushData fullRecord()
{
    // Values sit where a wrong width or sign would show: pen size 250 lies above the signed byte
    // range, the text size is negative, and one point holds both qint16 extremes.
    BrushData b;
    b.setUserId(77);
    b.setDocId(QStringLiteral("doc-\u4e2d"));
    b.setPageId(3);
    b.setStrokeId(12);
    b.setAction(ActionContinue);
    b.setAreaWidth(1280);
    b.setAreaHeight(720);
    b.setWidth(-40);
    b.setHeight(30);
    Pen pen;
    pen.color = 0x80112233;
    pen.type = PenImage;
    pen.size = 250;
    pen.eraserSize = 9;
    b.setPen(pen);
    b.appendPoint(Point(1, 2, 3));
    b.appendPoint(Point(-32768, 32767, -1));
    b.setFlags(FlagDrawn | FlagDeleted);
    b.setImageUrl(QStringLiteral("http://127.0.0.1:1/p.png"));
    b.setText(TextDrawable(QStringLiteral("hi\nthere"), QStringLiteral("DejaVu Sans"), char(-5)));
    b.setRemote(true);
    b.setUploaded(false);
    return b;
}

} // namespace

TEST(BrushDataTest, DefaultRecordHasGoldenBytes)
{
    // Six 4-byte items (24), three pen items (12), four 2-byte sizes (8), then the number of
    // points, flags, null image url, two bools and the text-present byte (12) make 56 bytes.
    const QByteArray golden = QByteArray::fromHex(
        "00000000" "00000000" "00000000" "00000000" "00000000" "00000000"
        "ffd20000" "00000003" "00000064"
        "0000" "0000" "0000" "0000"
        "00000000" "00" "ffffffff" "00" "01" "00");
    ASSERT_EQ(golden.size(), BrushData::MinWireSize);
    EXPECT_EQ(write(BrushData()).toHex(), golden.toHex());
}

TEST(BrushDataTest, FieldsAreWrittenInWireOrder)
{
    BrushData b;
    b.setUserId(0x01020304);
    b.setStrokeId(5);
    b.setDocId(QStringLiteral("A"));
    b.setAction(ActionStart);
    b.setPageId(6);
    b.appendPoint(Point(7, 8, 9));
    b.setAreaWidth(0x100);
    b.setHeight(2);
    b.setText(TextDrawable(QStringLiteral("x"), QStringLiteral("F"), 12));
    // A string is its length in bytes, then UTF-16: "A" gives 00000002 0041. The number of points
    // travels twice, first as the announced pointCount and later as the length of the point list.
    const QByteArray expected = QByteArray::fromHex(
        "01020304" "00000005" "00000002" "0041" "00000001" "00000001" "00000006"
        "ffd20000" "00000003" "00000064"
        "0100" "0000" "0000" "0002"
        "00000001" "0007" "0008" "0009"
        "00" "ffffffff" "00" "01"
        "01" "00000002" "0078" "00000002" "0046" "0c");
    EXPECT_EQ(write(b).toHex(), expected.toHex());
}

// The record written one field at a time, as the stream's own operators give it.
QByteArray fieldByField(const BrushData &b, QDataStream::ByteOrder order)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(order);
    // pointCount and points().size() are separate items because clearPoints empties the list yet
    // leaves the count.
    out << qint32(b.userId()) << qint32(b.strokeId()) << b.docId() << qint32(b.pointCount())
        << qint32(b.action()) << qint32(b.pageId()) << quint32(b.pen().color) << qint32(b.pen().size)
        << qint32(b.pen().type) << qint16(b.areaWidth()) << qint16(b.areaHeight()) << qint16(b.width())
        << qint16(b.height()) << quint32(b.points().size());
    for (const Point &p : b.points())
        out << p.x << p.y << p.extra;
    out << quint8(b.flags()) << b.imageUrl() << b.remote() << b.uploaded();
    // Empty text drops the family and size too; one zero byte stands for all three.
    if (b.text().text.isEmpty())
        out << qint8(0);
    else
        out << qint8(1) << b.text().text << b.text().family << qint8(b.text().size);
    return bytes;
}

TEST(BrushDataTest, BytesAreThoseOfFieldByFieldWritingInEitherByteOrderAndAnyPointCount)
{
    // Point counts on both sides of the writer's and reader's block of points.
    for (const int count : {0, 1, 2047, 2048, 2049, 5000}) {
        for (const QDataStream::ByteOrder order : {QDataStream::BigEndian, QDataStream::LittleEndian}) {
            BrushData b = fullRecord();
            b.clearPoints();
            QList<Point> points;
            // In the longest list each field goes negative somewhere: 7 * i reaches 32767 at i =
            // 4681, and the next value, 32774, wraps to -32762 in the qint16 conversion.
            for (int i = 0; i < count; ++i)
                points.append(Point(i - 3000, 7 * i, -i));
            b.appendPoints(points);
            SCOPED_TRACE(testing::Message() << count << " points, byte order " << int(order));

            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setByteOrder(order);
            out << &b;
            EXPECT_EQ(bytes.toHex(), fieldByField(b, order).toHex());

            QDataStream in(bytes);
            in.setByteOrder(order);
            BrushData back;
            in >> &back;
            EXPECT_EQ(in.status(), QDataStream::Ok);
            EXPECT_TRUE(in.atEnd());
            EXPECT_EQ(back.points(), b.points());
            EXPECT_EQ(back.userId(), b.userId());
            EXPECT_EQ(back.pen().color, b.pen().color);
            EXPECT_EQ(back.text(), b.text());
            EXPECT_EQ(back.uploaded(), b.uploaded());
        }
    }
}

TEST(BrushDataTest, NullAndEmptyStringsStayApart)
{
    BrushData nullDoc;
    nullDoc.setDocId(QString());
    const QByteArray nullBytes = write(nullDoc);
    // The length of the document id follows two 4-byte ids, so it sits at byte 8; ffffffff marks a
    // null string and 0 an empty one.
    EXPECT_EQ(nullBytes.mid(8, 4).toHex(), QByteArray("ffffffff"));
    EXPECT_TRUE(read(nullBytes).docId().isNull());

    BrushData emptyDoc;
    ASSERT_FALSE(emptyDoc.docId().isNull());
    const QByteArray emptyBytes = write(emptyDoc);
    EXPECT_EQ(emptyBytes.mid(8, 4).toHex(), QByteArray("00000000"));
    const BrushData back = read(emptyBytes);
    EXPECT_FALSE(back.docId().isNull());
    EXPECT_TRUE(back.docId().isEmpty());
    EXPECT_TRUE(back.imageUrl().isNull());
}

TEST(BrushDataTest, RoundTripKeepsEveryFieldButEraserSize)
{
    const BrushData original = fullRecord();
    QDataStream::Status status;
    bool atEnd = false;
    const BrushData back = read(write(original), &status, &atEnd);
    EXPECT_EQ(status, QDataStream::Ok);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(back.pen().eraserSize, 3);

    BrushData expected = original;
    // eraserSize 9 does not travel, so the reader leaves the initial 3; Pen's equality counts that
    // field, hence the change to the expected copy.
    Pen pen = expected.pen();
    pen.eraserSize = 3;
    expected.setPen(pen);
    EXPECT_TRUE(back == expected);
    EXPECT_EQ(back.points(), original.points());
    EXPECT_EQ(back.text().size, char(-5));
}

TEST(BrushDataTest, EmptyTextWritesOneByteAndReadsBackDefaultFont)
{
    // Unlike the document id, text does not keep null and empty apart: both write the single 00
    // byte, so the family and size 30 are lost and the defaults, null and 8, remain.
    for (const QString &text : {QString(), QStringLiteral("")}) {
        BrushData b;
        b.setText(TextDrawable(text, QStringLiteral("Some Family"), 30));
        const QByteArray bytes = write(b);
        EXPECT_EQ(bytes.size(), BrushData::MinWireSize);
        EXPECT_EQ(bytes.right(1).toHex(), QByteArray("00"));
        const BrushData back = read(bytes);
        EXPECT_TRUE(back.text().text.isNull());
        EXPECT_TRUE(back.text().family.isNull());
        EXPECT_EQ(back.text().size, 8);
    }
}

TEST(BrushDataTest, TextPresentByteOtherThanOneMeansNoText)
{
    QByteArray bytes = write(BrushData());
    bytes[bytes.size() - 1] = char(2);
    QDataStream::Status status;
    const BrushData back = read(bytes, &status);
    EXPECT_EQ(status, QDataStream::Ok);
    EXPECT_TRUE(back.text().text.isNull());
}

TEST(BrushDataTest, PenSizeKeepsLowByteOnly)
{
    QByteArray bytes = write(BrushData());
    // Item 8, the pen size, sits at bytes 28 to 31.
    bytes.replace(28, 4, QByteArray::fromHex("00000105"));
    // 0x105 is 261; keeping the low byte gives 5.
    EXPECT_EQ(read(bytes).pen().size, 5);
}

TEST(BrushDataTest, PointLimitIsOneHundredThousand)
{
    struct Case {
        quint32 points;
        bool refused;
    };
    for (const Case &c : {Case{100000, false}, Case{100001, true}}) {
        BrushData b;
        QList<Point> points;
        for (quint32 i = 0; i < c.points; ++i)
            points.append(Point(int(i % 1000), int(i / 1000)));
        b.appendPoints(points);
        qortest::LogCapture log;
        QDataStream::Status status;
        const BrushData back = read(write(b), &status);
        EXPECT_EQ(back.isRefused(), c.refused) << c.points;
        if (c.refused) {
            // A refused record carries the mark -404 in place of a count, and the stream leaves
            // the Ok state, so an enclosing reader can stop too.
            EXPECT_EQ(back.pointCount(), -404);
            EXPECT_NE(status, QDataStream::Ok);
            EXPECT_TRUE(log.contains(QStringLiteral("to much points :100001  100001")));
        } else {
            EXPECT_EQ(back.pointCount(), 100000);
            EXPECT_EQ(status, QDataStream::Ok);
        }
    }
}

// The announced count stays under the limit of 100,000, so the limit cannot be what refuses it: 8
// bytes follow the count, while 99,999 points of 6 bytes need 599,994.
TEST(BrushDataTest, PointCountBeyondRemainingBytesIsRefusedWithoutReading)
{
    QByteArray bytes = write(BrushData());
    // Item 14 (the number of points) sits at bytes 44 to 47: announce 99,999 points in a
    // record that holds none.
    bytes.replace(44, 4, QByteArray::fromHex("0001869f"));
    qortest::LogCapture log;
    QDataStream::Status status;
    const BrushData back = read(bytes, &status);
    EXPECT_TRUE(back.isRefused());
    EXPECT_TRUE(back.points().isEmpty());
    EXPECT_NE(status, QDataStream::Ok);
    // Told in the library's own line form, like every other line it writes.
    const QStringList lines = log.messagesWith(QStringLiteral("99999 points announced, more than the record holds"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("[virovovu],data/BrushData.cpp,"))) << qPrintable(lines.first());
}

TEST(BrushDataTest, EveryTruncationIsRefusedNotZeroFilled)
{
    const QByteArray bytes = write(fullRecord());
    qortest::LogCapture log;
    // Cut 0 is an empty input; the full length is left out because it reads correctly. Without the
    // refusal, a short record would pass for one whose last fields hold zeros.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        QDataStream::Status status;
        const BrushData back = read(bytes.left(cut), &status);
        EXPECT_TRUE(back.isRefused()) << "cut at " << cut;
        EXPECT_NE(status, QDataStream::Ok) << "cut at " << cut;
    }
}

TEST(BrushDataTest, ReadingAppendsToPointsAlreadyHeld)
{
    BrushData source;
    source.appendPoint(Point(5, 6));
    BrushData target;
    target.appendPoint(Point(1, 1));
    target.appendPoint(Point(2, 2));
    const QByteArray bytes = write(source);
    QDataStream in(bytes);
    in >> &target;
    ASSERT_EQ(target.points().size(), 3);
    EXPECT_EQ(target.points().last(), Point(5, 6));
    // The count follows the list, not the wire: the source announces 1, the target held 2, and the
    // result is 3.
    EXPECT_EQ(target.pointCount(), 3);
}

// A record whose points were emptied still announces its count; reading it keeps that count,
// whatever points the target already held.
TEST(BrushDataTest, RecordWithoutPointsKeepsItsAnnouncedCount)
{
    BrushData source;
    source.appendPoints({Point(1, 1), Point(2, 2), Point(3, 3)});
    source.clearPoints();
    const QByteArray bytes = write(source);
    // With 2 points held, the list and the count disagree afterwards, 2 against 3: a record that
    // brings no points leaves the list alone and still sets the count.
    for (int held : {0, 2}) {
        BrushData target;
        for (int i = 0; i < held; ++i)
            target.appendPoint(Point(i, i));
        QDataStream in(bytes);
        in >> &target;
        EXPECT_EQ(in.status(), QDataStream::Ok) << held;
        EXPECT_EQ(target.points().size(), held);
        EXPECT_EQ(target.pointCount(), 3) << held;
    }
    // The refusal mark as the count of a record without points refuses it, stream and all.
    source.setPointCount(BrushData::Refused);
    qortest::LogCapture log;
    QDataStream::Status status;
    EXPECT_TRUE(read(write(source), &status).isRefused());
    EXPECT_NE(status, QDataStream::Ok);
    EXPECT_TRUE(log.contains(QStringLiteral("record announces the refused point count")));
}

TEST(BrushDataTest, PointOperations)
{
    BrushData b;
    // Without points, lastPoint gives a zero point and setFirstPoint adds nothing.
    EXPECT_EQ(b.lastPoint(), Point(0, 0, 0));
    b.setFirstPoint(4, 4);
    EXPECT_TRUE(b.points().isEmpty());

    b.appendPoint(Point(1, 2, 30));
    b.appendPoints({Point(3, 4), Point(5, 6)});
    EXPECT_EQ(b.pointCount(), 3);
    EXPECT_EQ(b.lastPoint(), Point(5, 6));
    b.setFirstPoint(9, 8);
    // setFirstPoint moves x and y only; the first point's extra, 30, survives.
    EXPECT_EQ(b.points().first(), Point(9, 8, 30));

    b.clearPoints();
    EXPECT_TRUE(b.points().isEmpty());
    // clearPoints leaves the count at 3, whereas reset below returns the points, the count and the
    // action to their initial state.
    EXPECT_EQ(b.pointCount(), 3);

    b.appendPoint(Point(1, 1));
    b.setAction(ActionEnd);
    b.reset();
    EXPECT_TRUE(b.points().isEmpty());
    EXPECT_EQ(b.pointCount(), 0);
    EXPECT_EQ(b.action(), ActionRemove);
}

TEST(BrushDataTest, FlagsAndLiveness)
{
    BrushData b;
    EXPECT_FALSE(b.isLive());
    b.setFlag(FlagDrawn, true);
    EXPECT_TRUE(b.isLive());
    b.setFlag(FlagDeleted, true);
    // testFlag is true when any of the asked bits is set: flags are 1 | 2 = 3, and 3 & 6 = 2
    // although FlagCleared is off.
    EXPECT_TRUE(b.testFlag(FlagDeleted | FlagCleared));
    EXPECT_FALSE(b.isLive());
    b.setFlag(FlagDeleted, false);
    EXPECT_EQ(b.flags(), FlagDrawn);
    b.setFlag(FlagCleared, true);
    EXPECT_FALSE(b.isLive());
}

TEST(BrushDataTest, PenTypeNames)
{
    EXPECT_STREQ(penTypeName(PenSelect), "Select");
    EXPECT_STREQ(penTypeName(PenLineArrow), "LineArrow");
    EXPECT_STREQ(penTypeName(PenDoc), "Doc");
    EXPECT_STREQ(penTypeName(PenNone), "Unknow");
    EXPECT_STREQ(penTypeName(-1), "Unknow");
}

TEST(BrushDataTest, TypedTextIsCutAtLimit)
{
    const TextDrawable text(QString(20000, QLatin1Char('a')), QStringLiteral("F"), 10);
    EXPECT_EQ(text.text.size(), TextDrawable::MaxTypedLength);
}

TEST(BrushDataTest, SizeEstimate)
{
    BrushData b;
    EXPECT_EQ(b.sizeEstimate(), 62);
    b.setDocId(QStringLiteral("abc"));
    b.setImageUrl(QStringLiteral("http://x"));
    b.appendPoints({Point(1, 1), Point(2, 2)});
    b.setText(TextDrawable(QStringLiteral("hello"), QStringLiteral("Fam"), 9));
    // Beyond the fixed 62, each point counts 12 and each string its characters, not its bytes: 24
    // for two points and 3 + 8 + 5 + 3 for the strings, 105 in all.
    EXPECT_EQ(b.sizeEstimate(), 62 + 24 + 3 + 8 + 5 + 3);
}

// Expectations come from QFontMetrics rather than fixed pixel numbers, so the cases hold for
// whatever widths the font gives. Both need a running GUI application.
class TextPositionTest : public ::testing::Test
{
protected:
    // Runs once before the first fixture object is built, so the font is registered when the
    // metrics member is initialised.
    static void SetUpTestSuite()
    {
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    }

    BrushData textRecord(const QString &text)
    {
        BrushData b;
        Pen pen;
        pen.type = PenText;
        b.setPen(pen);
        b.appendPoint(Point(100, 200));
        b.setText(TextDrawable(text, family, 14));
        return b;
    }

    // Has to stay above metrics: members initialise in declaration order, and metrics reads
    // family.
    const QString family = QStringLiteral("DejaVu Sans");
    const QFontMetrics metrics{QFont(family, 14)};
};

TEST_F(TextPositionTest, TwoCharactersOnOneLineOrWrapped)
{
    const int wa = metrics.horizontalAdvance(QLatin1Char('W'));
    const int wb = metrics.horizontalAdvance(QLatin1Char('i'));
    struct Case {
        int maxWidth;
        Point second;
    };
    // The second character stays on the line when both widths add up to exactly maxWidth; one
    // pixel less moves it to x = 0 on the next line.
    for (const Case &c : {Case{wa + wb, Point(wa, 0)}, Case{wa + wb - 1, Point(0, metrics.lineSpacing())}}) {
        BrushData b = textRecord(QStringLiteral("Wi"));
        b.updateTextPosition(c.maxWidth);
        // The first point stays the origin in page pixels; the next is the second character's
        // offset from it. Two closing points follow: the font's largest character width with its
        // line spacing, then the constant (29999, 29999). Two characters thus give four points.
        const QList<Point> expected{Point(100, 200), c.second, Point(metrics.maxWidth(), metrics.lineSpacing()),
            Point(29999, 29999)};
        EXPECT_EQ(b.points(), expected) << c.maxWidth;
        EXPECT_EQ(b.pointCount(), 4);
    }
}

TEST_F(TextPositionTest, LineBreakStartsNextLine)
{
    BrushData b = textRecord(QStringLiteral("a\nb"));
    b.updateTextPosition(1000);
    // The line break takes a point of its own, right after the "a" at the same height; "b" then
    // starts at x = 0 one line lower.
    const QList<Point> expected{Point(100, 200), Point(metrics.horizontalAdvance(QLatin1Char('a')), 0),
        Point(0, metrics.lineSpacing()), Point(metrics.maxWidth(), metrics.lineSpacing()), Point(29999, 29999)};
    EXPECT_EQ(b.points(), expected);
}

TEST_F(TextPositionTest, MissingOriginUsesZeroAndWarns)
{
    BrushData b;
    b.setText(TextDrawable(QStringLiteral("ab"), family, 14));
    qortest::LogCapture log;
    b.updateTextPosition(1000);
    EXPECT_TRUE(log.contains(QStringLiteral("warning : textstroke miss position point.")));
    ASSERT_EQ(b.points().size(), 4);
    EXPECT_EQ(b.points().first(), Point(0, 0));
}

TEST_F(TextPositionTest, EmptyTextChangesNothing)
{
    BrushData b = textRecord(QString());
    b.updateTextPosition(10);
    // Without text the closing points are not added either, so the origin stays alone.
    EXPECT_EQ(b.points(), QList<Point>{Point(100, 200)});
}
