// The legacy stroke record offline: its page key, its packet form both ways, its binary form
// beside the whiteboard library's and its text layout.
#include "data/BrushPacket.h"
#include "interface/LegacyVariant.h"
#include "interface/LibrarySettings.h"
#include "model/StrokeFactory.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// Switches just the stroke form and puts the whole variant back at the end of the scope. The
// settings are process-wide, so without the restore one test's form would leak into the next.
struct VariantScope
{
    // The copy is taken in the initializer list, before the body changes the flag.
    explicit VariantScope(bool legacy)
        : saved(LibrarySettings::instance()->variant)
    {
        LibrarySettings::instance()->variant.legacyStrokeForm = legacy;
    }
    // Runs as well when a failed ASSERT leaves the test early.
    ~VariantScope() { LibrarySettings::instance()->variant = saved; }
    LibrarySettings::BoardVariant saved;
};

// This library's whole variant for the scope of a test.
struct LegacyScope
{
    LegacyScope()
        : saved(LibrarySettings::instance()->variant)
    {
        // Called in the body, after the earlier variant has been saved.
        useLegacyVariant();
    }
    ~LegacyScope() { LibrarySettings::instance()->variant = saved; }
    LibrarySettings::BoardVariant saved;
};

// The byte form follows the variant in force at the moment of the call, so a test sets its scope
// before writing and keeps it while reading back.
QByteArray written(const BrushData &stroke)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << &stroke;
    return bytes;
}

// The common sample: a text stroke with an area id, one point and no image address. The byte
// counts in the cut-short test below rest on these exact values, so a longer id or text here moves
// its offsets.
BrushData textStroke()
{
    BrushData stroke;
    stroke.setDocId(QStringLiteral("doc7"));
    stroke.setPageId(3);
    stroke.setUserId(5);
    stroke.setStrokeId(2);
    Pen pen;
    pen.type = PenText;
    stroke.setPen(pen);
    stroke.setText(TextDrawable(QStringLiteral("hello"), QStringLiteral("DejaVu Sans"), 14));
    stroke.appendPoint(Point(10, 20));
    return stroke;
}

} // namespace

TEST(BrushPacket, PageKeysSplitAtColonsWithEmptyPartsSkipped)
{
    EXPECT_EQ(legacy::makePageKey(QStringLiteral("doc7"), 3), QStringLiteral("doc7:3"));
    // The odd rows: "::5" loses its two empty parts, so 5 becomes the area and no page is left;
    // "a:x" has a page part that is no number; in "a:4:9" the third part is ignored.
    const struct
    {
        const char *key;
        const char *area;
        int page;
    } cases[] = {
        {"doc7:3", "doc7", 3}, {"doc7", "doc7", 0}, {"::5", "5", 0}, {"a:x", "a", 0}, {"a:4:9", "a", 4}, {"", "", 0},
    };
    for (const auto &c : cases) {
        // Both outputs start with leftovers, so a parse that left one untouched would fail the
        // row.
        QString area = QStringLiteral("stale");
        int page = 77;
        legacy::parsePageKey(QString::fromUtf8(c.key), area, page);
        EXPECT_EQ(area, QString::fromUtf8(c.area)) << c.key;
        EXPECT_EQ(page, c.page) << c.key;
    }
    // Larger than 32 bits can hold, so a conversion through int would show up here.
    EXPECT_EQ(legacy::roomCid(QStringLiteral("12345678901")), 12345678901LL);
    EXPECT_EQ(legacy::roomCid(QStringLiteral("room-1")), 0);
}

TEST(BrushPacket, ANewStrokeIsNotYetStored)
{
    BrushData stroke;
    EXPECT_EQ(stroke.redisId(), -1);
    EXPECT_EQ(stroke.pen().color, 0xFFD20000u);
    EXPECT_EQ(stroke.pen().type, 100);
    EXPECT_EQ(stroke.pen().size, 3);
    EXPECT_EQ(stroke.text().size, 8);
    EXPECT_EQ(stroke.text().xHeight, 3);
    EXPECT_TRUE(stroke.uploaded());
    EXPECT_EQ(stroke.pointCount(), 0);
    BrushData copy(textStroke());
    copy.setRedisId(12);
    copy.setIndex(4);
    copy.setOffset(9);
    // Copy construction despite the equals sign; the store index, index and offset must travel
    // with it.
    const BrushData again = copy;
    EXPECT_EQ(again.redisId(), 12);
    EXPECT_EQ(again.index(), 4);
    EXPECT_EQ(again.offset(), 9);
    EXPECT_EQ(again.text().xHeight, copy.text().xHeight);
}

TEST(BrushPacket, PacketFormCutsWidthsAndTakesThePageFromTheKey)
{
    BrushData stroke = textStroke();
    Pen pen = stroke.pen();
    // 65537 is 0x10001, so the cut to 16 bits leaves 1.
    pen.type = 65537;
    pen.color = 0xFF112233;
    stroke.setPen(pen);
    stroke.setText(TextDrawable(QStringLiteral("hi"), QStringLiteral("DejaVu Sans"), char(-6)));
    // A negative 32-bit id must stay -1 in the packet's 64-bit field, not become 4294967295.
    stroke.setUserId(-1);
    stroke.setIndex(6);
    stroke.setOffset(7);
    stroke.setFlags(FlagDrawn);
    parlo::SBrushData packet;
    legacy::toPacket(stroke, packet);
    EXPECT_EQ(packet.uid, -1);
    EXPECT_EQ(packet.page_type_id, "doc7:3");
    EXPECT_EQ(packet.page_id, 3);
    EXPECT_EQ(packet.type, 1);
    EXPECT_EQ(std::uint32_t(packet.color), 0xFF112233u);
    EXPECT_EQ(packet.font_size, -6);
    EXPECT_EQ(packet.text, "hi");
    EXPECT_EQ(packet.index, 6);
    EXPECT_EQ(packet.offset, 7);
    ASSERT_EQ(packet.points.size(), 1u);
    EXPECT_EQ(packet.points[0].x, 10);

    // From here the packet is altered to disagree with itself: page_id says 4 and the key says 9,
    // and the key must win.
    packet.page_id = 4;
    packet.page_type_id = "doc7:9";
    // One byte holds the pen size: 300 - 256 = 44.
    packet.rude = 300;
    // Above the low 32 bits sits a single bit, which the cut removes, leaving user 8.
    packet.uid = (std::int64_t(1) << 32) + 8;
    const BrushDataPtr back = legacy::fromPacket(packet);
    EXPECT_EQ(back->pageId(), 9);
    EXPECT_EQ(back->docId(), QStringLiteral("doc7"));
    EXPECT_EQ(back->pen().size, 44);
    EXPECT_EQ(back->pen().type, 1);
    EXPECT_EQ(back->userId(), 8);
    EXPECT_EQ(back->redisId(), -1);
    EXPECT_EQ(back->text().text, QStringLiteral("hi"));
    EXPECT_EQ(back->text().size, char(-6));
    EXPECT_EQ(back->index(), 6);
    EXPECT_EQ(back->points(), stroke.points());
}

TEST(BrushPacket, AReceivedTextKeepsItsFirst16384Characters)
{
    parlo::SBrushData packet;
    // Three characters over the limit, so just "bcd" may be lost.
    packet.text = std::string(16384, 'a') + "bcd";
    EXPECT_EQ(legacy::fromPacket(packet)->text().text, QString(16384, QLatin1Char('a')));
    packet.text = "short";
    EXPECT_EQ(legacy::fromPacket(packet)->text().text, QStringLiteral("short"));
}

TEST(BrushPacket, AStrokeOfAnUnknownTypeIsDroppedWithoutALogLine)
{
    LegacyScope scope;
    BrushDataPtr record(new BrushData);
    record->setUserId(7);
    Pen pen;
    pen.type = 10;
    record->setPen(pen);
    // Capturing starts after the setup, so what it holds can come only from the factory call.
    qortest::LogCapture log;
    EXPECT_FALSE(StrokeFactory().CreateStroke(record, nullptr));
    EXPECT_TRUE(log.messages().isEmpty()) << log.text().toStdString();
}

TEST(BrushPacket, CursorIdsAreDecimalTextBothWays)
{
    MouseMoveData cursor;
    cursor.userId = QStringLiteral("abc");
    cursor.userName = QStringLiteral("Ann");
    cursor.x = 4;
    parlo::SMouseMoveData packet;
    legacy::toPacket(cursor, packet);
    EXPECT_EQ(packet.uid, 0);
    EXPECT_EQ(packet.usr_name, "Ann");
    // The same packet is filled again, so the new id must replace the 0 of the first conversion.
    cursor.userId = QStringLiteral("-7");
    legacy::toPacket(cursor, packet);
    EXPECT_EQ(packet.uid, -7);
    // 2^40 does not fit in an int; the way back must keep all 64 bits to print 1099511627776.
    packet.uid = std::int64_t(1) << 40;
    EXPECT_EQ(legacy::fromPacket(packet).userId, QStringLiteral("1099511627776"));
}

// The four extra bytes are the text's xHeight, which the legacy form stores as an int.
TEST(BrushPacket, LegacyTextFormIsFourBytesLongerAndReadsBackEqual)
{
    const BrushData stroke = textStroke();
    QByteArray shared;
    {
        // This inner scope ends before the legacy one opens, so the bytes in the shared form are
        // kept for the size comparison.
        VariantScope scope(false);
        shared = written(stroke);
    }
    VariantScope scope(true);
    const QByteArray legacyForm = written(stroke);
    EXPECT_EQ(legacyForm.size(), shared.size() + 4);

    BrushData back;
    QDataStream in(legacyForm);
    in >> &back;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(back, stroke);
    EXPECT_EQ(back.text().xHeight, stroke.text().xHeight);
    // The measuring font must be built with the same family, size, weight and slant as the record
    // uses, or the heights differ.
    EXPECT_EQ(stroke.text().xHeight, QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 14, -1, false)).xHeight());

    // A stroke without text is written alike in both forms.
    BrushData plain;
    plain.appendPoint(Point(1, 2));
    // The lambda's scope restores the legacy form before it returns, so the other argument is
    // written in the legacy form whichever of the two is evaluated first.
    EXPECT_EQ(written(plain).size(), [&] {
        VariantScope shared(false);
        return written(plain).size();
    }());
}

TEST(BrushPacket, LegacyFormReadsAStoredTextCutToItsFirst16384Characters)
{
    VariantScope scope(true);
    BrushData stroke = textStroke();
    TextDrawable text = stroke.text();
    // The three characters past the limit take six bytes in the stream, which the reader has to
    // pass over to find the family.
    text.text = QString(TextDrawable::MaxTypedLength, QLatin1Char('a')) + QStringLiteral("bcd");
    stroke.setText(text);

    BrushData back;
    QDataStream in(written(stroke));
    in >> &back;
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(back.text().text, QString(TextDrawable::MaxTypedLength, QLatin1Char('a')));
    // The rest of the text part is still read in step.
    EXPECT_EQ(back.text().family, text.family);
    EXPECT_EQ(back.text().size, text.size);
    EXPECT_EQ(back.text().xHeight, text.xHeight);
}

TEST(BrushPacket, LegacyFormReadsAnnouncedPointsOnlyAsFarAsTheStreamHolds)
{
    VariantScope scope(true);
    BrushData stroke;
    stroke.appendPoints({Point(1, 2, 3), Point(4, 5, 6)});
    QByteArray bytes = written(stroke);
    // The point number sits after 6 ints, the area text, the pen and four shorts.
    const int numberAt = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 2 * 4 + int(sizeof(quint32));
    // The sum is 48 and already includes the four bytes of the point number, which therefore sits
    // at 44. It holds for a stroke without an area id, whose null text takes four bytes; an id
    // would push everything further back.
    const int pointsAt = numberAt; // start of the points
    // A point takes 6 bytes, so this keeps two whole points and nothing of the fields after them.
    QByteArray cut = bytes.left(pointsAt + 2 * 6);
    // ReadWrite leaves the existing bytes in place, so the number alone is overwritten.
    QDataStream patch(&cut, QIODevice::ReadWrite);
    patch.device()->seek(pointsAt - 4);
    // Announces 1000 points where the stream holds two; the count must end as the number read.
    patch << quint32(1000);

    BrushData back;
    QDataStream in(cut);
    in >> &back;
    EXPECT_FALSE(back.isRefused());
    EXPECT_EQ(back.pointCount(), 2);
    EXPECT_EQ(back.points(), stroke.points());

    // More than the whiteboard library's limit is no refusal either.
    BrushData many;
    QList<Point> points;
    // The remainders keep the coordinates small, so that they survive the 16-bit point fields
    // whatever the number of points.
    for (int i = 0; i < 100001; ++i)
        points.append(Point(i % 300, i % 200));
    many.appendPoints(points);
    BrushData manyBack;
    QByteArray big = written(many);
    QDataStream bigIn(big);
    bigIn >> &manyBack;
    EXPECT_EQ(manyBack.pointCount(), 100001);
}

TEST(BrushPacket, LegacyFormReplacesThePointsTheRecordHeld)
{
    VariantScope scope(true);
    BrushData stroke;
    stroke.appendPoints({Point(1, 2, 3), Point(4, 5, 6)});
    const QByteArray bytes = written(stroke);
    BrushData back;
    // Three points held beforehand: appending instead of replacing would give five.
    back.appendPoints({Point(9, 9), Point(8, 8), Point(7, 7)});
    QDataStream in(bytes);
    in >> &back;
    EXPECT_EQ(back.points(), stroke.points());
    EXPECT_EQ(back.pointCount(), 2);
}

TEST(BrushPacket, LegacyFormWithNoPointReadKeepsTheAnnouncedCount)
{
    VariantScope scope(true);
    BrushData empty;
    empty.setPointCount(7);
    BrushData two;
    two.appendPoints({Point(1, 2, 3), Point(4, 5, 6)});
    const int pointsAt = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 2 * 4 + int(sizeof(quint32));
    // Both rows end with no point read, one because the record has none and one because the bytes
    // stop. The held points must go in both, while the count stays as announced: 7 and 2.
    const struct { const char *name; QByteArray bytes; int count; } cases[] = {
        {"a record holding no point", written(empty), 7},
        {"a record cut right after its point number", written(two).left(pointsAt), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BrushData back;
        back.appendPoints({Point(9, 9), Point(8, 8), Point(7, 7)});
        QDataStream in(c.bytes);
        in >> &back;
        EXPECT_TRUE(back.points().isEmpty());
        EXPECT_EQ(back.pointCount(), c.count);
    }
}

TEST(BrushPacket, LegacyFormCutShortTakesWhatWasReadAndKeepsTheRest)
{
    VariantScope scope(true);
    BrushData stroke = textStroke();
    stroke.setFlags(FlagDrawn);
    // The flag and the width differ from the values the target holds below, which shows whether
    // each was read.
    stroke.setWidth(40);
    const QByteArray bytes = written(stroke);
    // Ids 8, area text 12, fixed fields 36, one point 6, show flag 1, null texture text 4, two
    // states and the text flag 3, the text 14, the family 26.
    ASSERT_EQ(bytes.size(), 8 + 12 + 36 + 6 + 1 + 4 + 3 + 14 + 26 + 1 + 4);
    // Adding up the parts, the ids end at byte 8, the area text at 20, the point at 62, the show
    // flag at 63, the texture text at 67 and the text at 84. Length 6 thus stops inside the second
    // id: user 5 is read and stroke 92 stays. At 84 the null texture has been read, so the held
    // image address is gone, but the family has not.
    const struct {
        const char *name;
        int length;
        int userId, strokeId;
        const char *docId;
        int pageId, width, flags;
        const char *imageUrl, *text, *family;
    } cases[] = {
        {"inside the stroke number", 6, 5, 92, "held", 93, 94, FlagCleared, "held.png", "held text", "Held"},
        {"after the page id", 32, 5, 2, "doc7", 3, 94, FlagCleared, "held.png", "held text", "Held"},
        {"after the show flag", 63, 5, 2, "doc7", 3, 40, FlagDrawn, "held.png", "held text", "Held"},
        {"after the text", 84, 5, 2, "doc7", 3, 40, FlagDrawn, "", "hello", "Held"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BrushData back;
        // Every checked field gets a value unlike the record's, so a field that was wrongly reset
        // or wrongly filled is told apart from one that was kept.
        back.setUserId(91);
        back.setStrokeId(92);
        back.setDocId(QStringLiteral("held"));
        back.setPageId(93);
        back.setWidth(94);
        back.setFlags(FlagCleared);
        back.setImageUrl(QStringLiteral("held.png"));
        back.setText(TextDrawable(QStringLiteral("held text"), QStringLiteral("Held"), 20));
        QDataStream in(bytes.left(c.length));
        in >> &back;
        // The cut must still show in the stream status, although the fields read before it are
        // kept.
        EXPECT_NE(in.status(), QDataStream::Ok);
        EXPECT_EQ(back.userId(), c.userId);
        EXPECT_EQ(back.strokeId(), c.strokeId);
        EXPECT_EQ(back.docId(), QString::fromUtf8(c.docId));
        EXPECT_EQ(back.pageId(), c.pageId);
        EXPECT_EQ(back.width(), c.width);
        EXPECT_EQ(back.flags(), c.flags);
        EXPECT_EQ(back.imageUrl(), QString::fromUtf8(c.imageUrl));
        EXPECT_EQ(back.text().text, QString::fromUtf8(c.text));
        EXPECT_EQ(back.text().family, QString::fromUtf8(c.family));
    }
}

TEST(BrushPacket, LegacyFormCutInsideAPointKeepsTheWholePointsBeforeIt)
{
    VariantScope scope(true);
    BrushData stroke;
    QList<Point> points;
    // Points differ from one another, so a lost, doubled or shifted point breaks the comparison.
    for (int i = 0; i < 5000; ++i)
        points.append(Point(i, -i, i % 17));
    stroke.appendPoints(points);
    const QByteArray bytes = written(stroke);
    const int pointsAt = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 2 * 4 + int(sizeof(quint32));
    // Whole points, then a cut inside a point, at the start and far past the first thousands.
    const struct { int whole; int partial; } cuts[] = {{0, 0}, {0, 4}, {2047, 2}, {2048, 0}, {2048, 5}, {4999, 1}};
    for (const auto &cut : cuts) {
        SCOPED_TRACE(testing::Message() << cut.whole << " points and " << cut.partial << " bytes");
        BrushData back;
        // A partial of 4 holds x and y but not the third value, so that point must not appear.
        QDataStream in(bytes.left(pointsAt + cut.whole * 6 + cut.partial));
        in >> &back;
        EXPECT_FALSE(back.isRefused());
        EXPECT_EQ(back.points(), points.mid(0, cut.whole));
        // A cut between two points leaves the status Ok, although 5000 were announced; only a
        // point begun and not finished counts as reading past the end.
        EXPECT_EQ(in.status(), cut.partial ? QDataStream::ReadPastEnd : QDataStream::Ok);
    }
}

TEST(BrushPacket, LegacyTextLayoutEndsWithTheFontHeight)
{
    VariantScope scope(true);
    BrushData stroke = textStroke();
    stroke.setText(TextDrawable(QStringLiteral("ab"), QStringLiteral("DejaVu Sans"), 14));
    stroke.updateTextPosition(1000);
    // Expected values are measured rather than fixed, since they depend on the fonts installed.
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 14, -1, false));
    // An ASSERT, because the at() calls below need all four points to exist.
    ASSERT_EQ(stroke.points().size(), 4);
    EXPECT_EQ(stroke.points().at(0), Point(10, 20));
    // Relative to the anchor in point 0: the second character starts one "a" further right on the
    // same line, so y is 0 and not 20.
    EXPECT_EQ(stroke.points().at(1), Point(metrics.horizontalAdvance(QLatin1Char('a')), 0));
    EXPECT_EQ(stroke.points().at(2), Point(metrics.maxWidth(), metrics.height()));
    EXPECT_EQ(stroke.points().at(3), Point(29999, 29999));
}

TEST(BrushPacket, PointSizesAreThoseOfTheMessage)
{
    // x 1, y 2, interval 0: two one-byte fields; negative values take ten bytes.
    EXPECT_EQ(legacy::pointMessageBytes(Point(1, 2, 0)), 2 + 1 + 4);
    // The body is 1 tag and 10 varint bytes for x, with the zeros left out; a two-byte tag and a
    // one-byte length make 14.
    EXPECT_EQ(legacy::pointMessageBytes(Point(-1, 0, 0)), 2 + 1 + 11);
    // With all values zero the body is empty, but the point still costs its tag and length.
    EXPECT_EQ(legacy::pointMessageBytes(Point(0, 0, 0)), 2 + 1);
}
