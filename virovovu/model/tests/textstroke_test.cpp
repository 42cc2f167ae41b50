/*
 * Checks text strokes in their two layouts, using records built here. A record with a position per
 * character, closed by an end mark, is painted character by character into the fake view: offsets
 * scale with page width over the record's area width, and a font size is searched to fit the line
 * height. A record without that mark is wrapped into its width and height and rendered into a
 * shared picture, replaced only when a newly set record differs in text, font, size, area or pen.
 * Each test builds fresh records, because a stroke keeps the record it is given and changes it
 * when moved or painted.
 */
#include "model/TextStroke.h"

#include "FakeView.h"
#include "StrokeTestSupport.h"
#include "TestSupport.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

const QString Family = QStringLiteral("DejaVu Sans");

// A text typed here: one position per character, laid out by the record.
BrushDataPtr typedText(const QString &text, int areaWidth = 800)
{
    BrushDataPtr record = makeRecord(PenText, {Point(100, 50)}, 3, areaWidth, 200, 40);
    record->setText(TextDrawable(text, Family, 14));
    // Grows the single origin point into the origin, the offsets of the further characters, a
    // metrics point whose y is the line spacing, and the end mark, so "ab" ends up with 4 points.
    // The text must be set first, since the positions are worked out from it.
    record->updateTextPosition(1000);
    return record;
}

// A text from elsewhere: no character positions, wrapped into its box.
BrushDataPtr boxText(const QString &text, int width = 200, int height = 40)
{
    BrushDataPtr record = makeRecord(PenText, {Point(100, 50)}, 3, 800, width, height);
    record->setText(TextDrawable(text, Family, 14));
    return record;
}

} // namespace

class TextStrokeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    }

    // Strokes take a pointer to page.data, so the page lives in the fixture and outlasts the
    // strokes local to a test body.
    TestPage page;
    FakeView view;
};

TEST_F(TextStrokeTest, CharacterLayoutNeedsTheEndMark)
{
    // With three points appended this record has 4, as many as a typed "ab", so the count alone
    // cannot tell the layouts apart. A last point that is not the end mark leaves the record in
    // the box layout.
    BrushDataPtr record = boxText(QStringLiteral("ab"));
    record->appendPoints({Point(8, 0), Point(9, 17), Point(29999, 0)});
    TextStroke stroke(record, &page.data);
    EXPECT_FALSE(stroke.renderedPicture().isNull()); // box layout: rendered into a picture
    EXPECT_TRUE(stroke.viewPoints().isEmpty());

    TextStroke typed(typedText(QStringLiteral("ab")), &page.data);
    EXPECT_TRUE(typed.renderedPicture().isNull());
    EXPECT_EQ(typed.viewPoints().size(), 4);
}

TEST_F(TextStrokeTest, RecordWithoutPointsPaintsNothing)
{
    // With no first point there is no origin to place a box at, so the size of 100 x 20 counts for
    // nothing and the bounds are empty.
    BrushDataPtr record = makeRecord(PenText, {}, 3, 800, 100, 20);
    record->setText(TextDrawable(QStringLiteral("abc"), Family, 12));
    TextStroke stroke(record, &page.data);
    EXPECT_EQ(stroke.boundingRect(), QRect(0, 0, 0, 0));
    EXPECT_TRUE(stroke.renderedPicture().isNull());
    stroke.draw(&view, 0, 2);
    EXPECT_TRUE(view.images.isEmpty());
    EXPECT_TRUE(view.texts.isEmpty());
}

TEST_F(TextStrokeTest, ZoomScalesOffsetsButNotMetrics)
{
    const BrushDataPtr record = typedText(QStringLiteral("ab\nc"));
    const QList<Point> stored = record->points();
    // 802 over 800 is a factor of 1.0025, too small to change the offsets of so short a text.
    TestPage near(802);
    TextStroke same(record, &near.data);
    EXPECT_EQ(same.viewPoints().mid(1), stored.mid(1));

    // 1600 over 800 is a factor of 2: the origin (100, 50) goes to (200, 100) and the character
    // offsets double. The last two points keep their stored values, as they are not places on the
    // page.
    TestPage wide(1600);
    TextStroke doubled(record, &wide.data);
    const QList<Point> &v = doubled.viewPoints();
    ASSERT_EQ(v.size(), 6);
    EXPECT_EQ(v[0], Point(0, 0));
    EXPECT_EQ(v[1], Point(stored[1].x * 2, stored[1].y * 2));
    EXPECT_EQ(v[3], Point(stored[3].x * 2, stored[3].y * 2));
    EXPECT_EQ(v[4], stored[4]); // metrics point
    EXPECT_EQ(v[5], stored[5]); // end mark
    EXPECT_EQ(doubled.boundingRect().topLeft(), QPoint(200, 100));

    doubled.draw(&view, 0, 2);
    // The line feed gets its own entry too: "ab\nc" is four characters.
    ASSERT_EQ(view.texts.size(), 4);
    const int lineSpacing = stored[4].y;
    const int painted = QFontMetrics(QFont(Family, view.texts[0].size)).height();
    const int larger = QFontMetrics(QFont(Family, view.texts[0].size + 1)).height();
    // The painted size is the largest that fits twice the stored spacing: it stays within that
    // height, and one size more reaches or passes it.
    EXPECT_LE(painted, lineSpacing * 2);
    EXPECT_GE(larger, lineSpacing * 2);
}

TEST_F(TextStrokeTest, PaintingCharactersSetsTheHeight)
{
    BrushDataPtr record = typedText(QStringLiteral("a\nb"));
    TextStroke stroke(record, &page.data);
    stroke.draw(&view, 0, 4);
    ASSERT_EQ(view.texts.size(), 3);
    EXPECT_EQ(view.texts[0].text, QStringLiteral("a"));
    EXPECT_EQ(view.texts[0].rect.topLeft(), QPoint(100, 50));
    const QFontMetrics metrics(QFont(Family, view.texts[2].size));
    // Point 2 is the "b" on the second line, so the height is its offset plus one line of the
    // painted font. Drawing writes this back into the record, and the bounds follow.
    EXPECT_EQ(record->height(), record->points()[2].y + metrics.height());
    EXPECT_EQ(stroke.boundingRect().height(), record->height());
}

TEST_F(TextStrokeTest, BoxPictureIsRenderedOnlyOnContentChange)
{
    TextStroke stroke(boxText(QStringLiteral("hello")), &page.data);
    const QSharedPointer<QImage> first = stroke.renderedPicture();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->size(), QSize(200, 40));

    // Only the position differs from the rendered record, and that does not show in the picture,
    // so the same image object must be kept.
    BrushDataPtr moved = boxText(QStringLiteral("hello"));
    moved->setFirstPoint(300, 300);
    stroke.setData(moved);
    EXPECT_EQ(stroke.renderedPicture(), first);

    // Editing the adopted record itself is not seen: the last rendered record is that object.
    moved->setText(TextDrawable(QStringLiteral("other"), Family, 14));
    stroke.updateGeometry();
    EXPECT_EQ(stroke.renderedPicture(), first);

    struct Change {
        const char *what;
        std::function<void(BrushData &)> apply;
    };
    const Change changes[] = {
        {"text", [](BrushData &b) { b.setText(TextDrawable(QStringLiteral("bye"), Family, 14)); }},
        {"font size", [](BrushData &b) { b.setText(TextDrawable(QStringLiteral("hello"), Family, 20)); }},
        {"font family", [](BrushData &b) { b.setText(TextDrawable(QStringLiteral("hello"), QStringLiteral("Serif"), 14)); }},
        {"width", [](BrushData &b) { b.setWidth(300); }},
        {"height", [](BrushData &b) { b.setHeight(60); }},
        {"area width", [](BrushData &b) { b.setAreaWidth(801); }},
        {"area height", [](BrushData &b) { b.setAreaHeight(601); }},
        {"colour", [](BrushData &b) {
             Pen p = b.pen();
             p.color = 0xFF00FF00;
             b.setPen(p);
         }},
        {"pen size", [](BrushData &b) {
             Pen p = b.pen();
             p.size = uchar(p.size + 2);
             b.setPen(p);
         }},
    };
    for (const Change &c : changes) {
        // Holding the old picture keeps it alive, so a newly rendered one cannot land on the same
        // address and look unchanged.
        const QSharedPointer<QImage> before = stroke.renderedPicture();
        BrushDataPtr next = boxText(QStringLiteral("hello"));
        c.apply(*next);
        stroke.setData(next);
        EXPECT_NE(stroke.renderedPicture(), before) << c.what;
        // Goes back to the base text, so that the next case differs from the rendered record in
        // one respect only.
        stroke.setData(boxText(QStringLiteral("hello")));
    }
}

TEST_F(TextStrokeTest, TextThatNeverFitsUsesSizeOne)
{
    // No size fits 500 wide letters into 10 x 5, so the search ends at its floor of 1. The size
    // asked for is also a ceiling: spare room in the next call does not enlarge it.
    EXPECT_EQ(TextStroke::fontSizeForBox(QString(500, QLatin1Char('W')), Family, 30, 10, 5), 1);
    EXPECT_EQ(TextStroke::fontSizeForBox(QStringLiteral("a"), Family, 12, 400, 400), 12);
    const int fitted = TextStroke::fontSizeForBox(QStringLiteral("wide words here"), Family, 40, 120, 40);
    EXPECT_LT(fitted, 40);
    EXPECT_GT(fitted, 1);
}

TEST_F(TextStrokeTest, HiddenTextPaintsNothingButStillHits)
{
    BrushDataPtr record = boxText(QStringLiteral("x"));
    record->setFlag(FlagDeleted, true);
    TextStroke stroke(record, &page.data);
    stroke.draw(&view, 0, 2);
    EXPECT_TRUE(view.images.isEmpty());
    EXPECT_TRUE(stroke.hitTest(Point(100, 50)));
    // The box starts at (100, 50) and is 200 x 40, so its last pixel is (100 + 200 - 1, 50 + 40 -
    // 1).
    EXPECT_TRUE(stroke.hitTest(Point(299, 89))); // edges included
    EXPECT_TRUE(stroke.intersects(QRect(290, 80, 20, 20)));
}

TEST_F(TextStrokeTest, MovesFromTheRestingOrigin)
{
    BrushDataPtr record = boxText(QStringLiteral("x"));
    TextStroke stroke(record, &page.data);
    stroke.moveBy(10, 0, false);
    // An unfinished move counts from the resting origin and replaces the one before it: twice 10
    // gives 110, not 120. A finished move makes its result the new resting origin, so the later 5
    // leads from 110 to 115.
    stroke.moveBy(10, 0, false);
    EXPECT_EQ(record->points().first(), Point(110, 50));
    stroke.moveBy(10, 0, true);
    stroke.moveBy(5, 0, true);
    EXPECT_EQ(record->points().first(), Point(115, 50));
}

TEST_F(TextStrokeTest, EditingKeepsTheStrokeIdAndIgnoresResize)
{
    BrushDataPtr record = boxText(QStringLiteral("x"));
    record->setStrokeId(12);
    TextStroke stroke(record, &page.data);
    BrushDataPtr next = boxText(QStringLiteral("xy"));
    next->setStrokeId(40);
    // The new record takes the place of the old one but inherits its id: 40 is overwritten by 12.
    const QRect r = stroke.compoundStoke(next, false);
    EXPECT_EQ(next->strokeId(), 12);
    EXPECT_EQ(stroke.data(), next);
    EXPECT_EQ(r, QRect(100, 50, 200, 40));

    ResizeParam param;
    param.handle = 3;
    param.newWidth = 900;
    stroke.resize(param);
    EXPECT_EQ(next->width(), 200);
}

TEST_F(TextStrokeTest, OversizedBoxFromAPeerIsNotRendered)
{
    // Capturing starts before the stroke exists, so that a message logged during construction is
    // caught too.
    qortest::LogCapture log;
    TextStroke stroke(boxText(QStringLiteral("x"), 32000, 32000), &page.data);
    EXPECT_TRUE(stroke.renderedPicture().isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("too large to render")));
    stroke.draw(&view, 0, 2);
    EXPECT_TRUE(view.images.isEmpty());
}

TEST_F(TextStrokeTest, HiddenTextOfEitherLayoutPaintsNothing)
{
    struct Hidden {
        const char *what;
        int set;
        int clear;
    };
    const Hidden cases[] = {
        {"deleted", FlagDeleted, 0},
        {"cleared", FlagCleared, 0},
        {"never drawn", 0, FlagDrawn},
    };
    for (const Hidden &c : cases) {
        for (BrushDataPtr record : {boxText(QStringLiteral("x")), typedText(QStringLiteral("xy"))}) {
            if (c.set)
                record->setFlag(c.set, true);
            if (c.clear)
                record->setFlag(c.clear, false);
            // Painting typed text sets the record's height, so an unchanged height shows that the
            // painting was skipped altogether and did not merely produce no output.
            const short height = record->height();
            FakeView hiddenView;
            TextStroke stroke(record, &page.data);
            stroke.draw(&hiddenView, 0, 2);
            EXPECT_TRUE(hiddenView.images.isEmpty()) << c.what;
            EXPECT_TRUE(hiddenView.texts.isEmpty()) << c.what;
            EXPECT_EQ(record->height(), height) << c.what;
            EXPECT_TRUE(stroke.hitTest(Point(100, 50))) << c.what;
        }
    }
}

TEST_F(TextStrokeTest, ZoomingOutShrinksThePaintedFont)
{
    const BrushDataPtr record = typedText(QStringLiteral("ab"));
    const int lineSpacing = record->points()[2].y;
    TestPage narrow(400);
    TextStroke stroke(record, &narrow.data);
    EXPECT_EQ(stroke.viewPoints()[1], Point(record->points()[1].x / 2, record->points()[1].y / 2));
    stroke.draw(&view, 0, 2);
    ASSERT_EQ(view.texts.size(), 2);
    const int painted = view.texts[0].size;
    EXPECT_LT(painted, 14);
    // Kept as a double, because halving an odd line spacing as an integer would lower the limit
    // the font is measured against.
    const double target = lineSpacing * 0.5;
    EXPECT_LE(QFontMetrics(QFont(Family, painted)).height(), target);
    EXPECT_GT(QFontMetrics(QFont(Family, painted + 1)).height(), target);
}

TEST_F(TextStrokeTest, LineSpacingBeyondEveryFontPaintsTheLargestSize)
{
    // A peer's metrics point may ask for a line taller than any font the record can name.
    BrushDataPtr record = typedText(QStringLiteral("a"));
    QList<Point> points = record->points();
    ASSERT_EQ(points.size(), 3);
    // For one character the points are origin, metrics and end mark, so index 1 is the metrics
    // point and its y the line spacing.
    points[1] = Point(points[1].x, 3000);
    record->setPoints(points);
    // The case needs a spacing that even the largest size cannot reach; otherwise the search would
    // stop earlier for another reason.
    ASSERT_LT(QFontMetrics(QFont(Family, TextStroke::MaxFontSize)).height(), 3000);
    TextStroke stroke(record, &page.data);
    stroke.draw(&view, 0, 2);
    ASSERT_EQ(view.texts.size(), 1);
    EXPECT_EQ(view.texts[0].size, TextStroke::MaxFontSize);
}
