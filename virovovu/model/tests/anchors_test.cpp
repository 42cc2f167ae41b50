/*
 * Checks the handle frames around strokes: which anchor and stroke a pen type gets, where the
 * handles lie, what a click on them answers, and how moves and resizes reach the stroke. The usual
 * path is to make a stroke, build an anchor from its bounding rectangle, join them with
 * setStroke() and setView(), then call moveBy() or resize(). An anchor's resize() writes the
 * clamped or converted step back into the ResizeParam, so the tests read the parameter as well as
 * the record. Expected rectangles follow QRect, whose right edge is left + width - 1.
 */
#include "model/AnchorFactory.h"
#include "model/AnchorLine.h"
#include "model/AnchorTexture.h"
#include "model/AuthorRect.h"
#include "model/BrushStroke.h"
#include "model/LineStroke.h"
#include "model/StrokeFactory.h"
#include "model/TextStroke.h"
#include "model/TextureStroke.h"

#include "FakeView.h"
#include "StrokeTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// The strokes get the address of page.data and the anchors that of view. Locals of a test body are
// destroyed before these members, so the pointers stay valid for as long as the strokes and
// anchors live.
class AnchorTest : public ::testing::Test
{
protected:
    TestPage page;
    FakeView view;
    AnchorFactory anchors;
};

TEST_F(AnchorTest, FactoryMakesTheAnchorOfThePenType)
{
    const QRect frame(0, 0, 50, 50);
    for (int penType : {0, 1, 2, 5, 6, 7, 100}) {
        IAuthorPtr anchor = anchors.createAnchor(penType, frame);
        EXPECT_NE(dynamic_cast<AuthorRect *>(anchor.data()), nullptr) << penType;
        // A cast to AuthorRect also succeeds for a class derived from it, so the two special
        // frames are ruled out separately.
        EXPECT_EQ(dynamic_cast<AnchorText *>(anchor.data()), nullptr) << penType;
        EXPECT_EQ(dynamic_cast<AnchorTexture *>(anchor.data()), nullptr) << penType;
    }
    for (int penType : {3, 4})
        EXPECT_NE(dynamic_cast<AnchorLine *>(anchors.createAnchor(penType, frame).data()), nullptr);
    EXPECT_NE(dynamic_cast<AnchorText *>(anchors.createAnchor(9, frame).data()), nullptr);
    IAuthorPtr picture = anchors.createAnchor(8, frame);
    auto *texture = dynamic_cast<AnchorTexture *>(picture.data());
    ASSERT_NE(texture, nullptr);
    // Compared as IAuthor pointers, because the base part of an object need not start at the same
    // address as the whole object.
    EXPECT_EQ(picture.data(), static_cast<IAuthor *>(texture));
}

TEST_F(AnchorTest, StrokeFactoryByPenType)
{
    StrokeFactory factory;
    const struct {
        int penType;
        int kind;
    } cases[] = {{1, 0}, {2, 0}, {3, 3}, {4, 2}, {5, 7}, {6, 4}, {7, 1}, {8, 6}, {9, 5}};
    // The kind is a numbering of its own, not the pen type: pen 3 gives kind 3, but pen 4 gives
    // kind 2 and pen 7 gives kind 1.
    for (const auto &c : cases) {
        StrokePtr stroke = factory.CreateStroke(makeRecord(c.penType, {Point(5, 5)}, 2, 800, 10, 10), &page.data);
        ASSERT_FALSE(stroke.isNull()) << c.penType;
        EXPECT_EQ(stroke->kind(), c.kind) << c.penType;
    }
    for (int penType : {0, 10, 11, 100, 42}) {
        // A new capture in each round, so the message has to come from this pen type and not from
        // an earlier one. The 7 in the text is the user id that makeRecord() sets.
        qortest::LogCapture log;
        BrushDataPtr record = makeRecord(penType, {Point(5, 5)});
        EXPECT_TRUE(factory.CreateStroke(record, &page.data).isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("No stroke type from user 7"))) << penType;
    }
    // Only the kinds with their own meta-object answer to their class name.
    StrokePtr text = factory.CreateStroke(makeRecord(PenText, {Point(1, 1)}), &page.data);
    StrokePtr line = factory.CreateStroke(makeRecord(PenLine, {Point(1, 1)}), &page.data);
    EXPECT_NE(qobject_cast<TextStroke *>(text.data()), nullptr);
    // The line reports its base class here, so kind() or dynamic_cast has to be used to recognise
    // it, not the meta-object.
    EXPECT_STREQ(line->metaObject()->className(), "Stroke");
}

TEST_F(AnchorTest, HandlesOfAFrame)
{
    AuthorRect anchor(QRect(100, 100, 50, 30));
    // The order is the handle numbering used throughout: the corners 0 to 3 (top left, top right,
    // bottom left, bottom right), then the middles of the left, top, right and bottom sides as 4
    // to 7. Each is a 9 by 9 square centred on its spot. The right edge is 100 + 50 - 1 = 149, so
    // handle 1 starts at 149 - 4 = 145.
    const QPoint corners[] = {QPoint(96, 96), QPoint(145, 96), QPoint(96, 125), QPoint(145, 125), QPoint(96, 111),
        QPoint(121, 96), QPoint(145, 111), QPoint(121, 125)};
    ASSERT_EQ(anchor.handles().size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(anchor.handles().value(i), QRect(corners[i], QSize(9, 9))) << i;
}

TEST_F(AnchorTest, HitTestNeedsAViewAndSetsTheCursor)
{
    AuthorRect anchor(QRect(100, 100, 50, 30));
    // The point lies on handle 0, but without a view the answer is 100, the value for no handle.
    EXPECT_EQ(anchor.hitTest(Point(100, 100)), 100);
    anchor.setView(&view);
    const struct {
        Point pos;
        int hit;
        int cursor;
    } cases[] = {
        {Point(100, 100), 0, Qt::SizeFDiagCursor},
        {Point(149, 100), 1, Qt::SizeBDiagCursor},
        {Point(149, 115), 6, Qt::SizeHorCursor},
        {Point(125, 129), 7, Qt::SizeVerCursor},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(anchor.hitTest(c.pos), c.hit);
        EXPECT_EQ(view.cursors.last(), c.cursor);
    }
    const int cursorsBefore = view.cursors.size();
    EXPECT_EQ(anchor.hitTest(Point(125, 115)), 100);
    // A miss leaves the cursor as it was, so whoever calls hitTest() has to restore the normal
    // shape.
    EXPECT_EQ(view.cursors.size(), cursorsBefore);

    // On a tiny frame the handles overlap: the lower index wins.
    AuthorRect tiny(QRect(0, 0, 4, 4));
    tiny.setView(&view);
    // Handle 0 covers -4 to 4 both ways and handle 1, centred at x = 3, covers -1 to 7, so both
    // contain (2, 2).
    EXPECT_EQ(tiny.hitTest(Point(2, 2)), 0);
}

TEST_F(AnchorTest, ResizeIsClampedToTheMinimumFrame)
{
    StrokePtr stroke(new BrushStroke(makeRecord(PenPen, {Point(100, 100), Point(124, 140)}, 4), &page.data));
    AuthorRect anchor(stroke->boundingRect());
    anchor.setStroke(stroke);
    anchor.setView(&view);
    // The points span 100 to 124, which is 25 units, and the margin of 4 adds 4 on the left and 3
    // on the right: 32.
    ASSERT_EQ(anchor.rect().width(), 32);
    ResizeParam param;
    param.handle = 6;
    param.dx = -50;
    anchor.resize(param);
    // The least width is 10, so the asked step of -50 is cut to -22 and written back for the
    // caller.
    EXPECT_EQ(param.dx, 10 - 32);
    EXPECT_GE(anchor.rect().width(), 10 - 1);

    ResizeParam grow;
    grow.handle = 3;
    grow.dx = 32;
    grow.dy = 0;
    grow.finished = true;
    anchor.resize(grow);
    // The first drag was not finished, so this one still counts from the starting width of 32, not
    // from the shrunken frame: 32 + 32 = 64. The sizes handed to the stroke are the frame's less
    // 4.
    EXPECT_FLOAT_EQ(grow.newWidth, 64 - 4);
    EXPECT_FLOAT_EQ(grow.oldWidth, 32 - 4);
    // A finished resize makes the new frame the start of the next drag, and the frame is then the
    // one the stroke really has.
    EXPECT_EQ(anchor.startRect(), anchor.rect());
    EXPECT_EQ(anchor.rect(), stroke->boundingRect());
}

// Every frame kind keeps its own least side: the pen margin twice plus 2, a picture's plus 36
// so that its delete button still fits.
TEST_F(AnchorTest, EachFrameKindClampsToItsOwnMinimum)
{
    StrokeFactory factory;
    const struct {
        int penType;
        QList<Point> points;
        int width, height;
        int minimum; // pen 4: margin 4
    } cases[] = {
        {PenPen, {Point(100, 100), Point(160, 170)}, 0, 0, 10},
        {PenRect, {Point(150, 150)}, 60, 60, 10},
        {PenImage, {Point(150, 150)}, TextureStroke::PlaceholderWidth, TextureStroke::PlaceholderHeight, 44},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.penType);
        StrokePtr stroke = factory.CreateStroke(makeRecord(c.penType, c.points, 4, 800, c.width, c.height), &page.data);
        ASSERT_TRUE(stroke);
        IAuthorPtr anchor = anchors.createAnchor(c.penType, stroke->boundingRect());
        anchor->setView(&view);
        anchor->setStroke(stroke);
        const QRect frame = stroke->boundingRect();
        ResizeParam param;
        // Handle 3 is the bottom right corner, so negative steps shrink both sides. For the pen
        // stroke the frame is 61 + 7 = 68 by 71 + 7 = 78, and the step of -1000 becomes -58 and
        // -68.
        param.handle = 3;
        param.dx = -1000;
        param.dy = -1000;
        anchor->resize(param);
        EXPECT_EQ(param.dx, c.minimum - frame.width());
        EXPECT_EQ(param.dy, c.minimum - frame.height());
    }
}

// What undo runs, the reverse of the step, gives back the record exactly: for every kind with
// a handle frame, every handle, odd and even pens and sizes, on a moved stroke.
TEST_F(AnchorTest, ReverseOfAResizeGivesBackTheExactRecord)
{
    StrokeFactory factory;
    const struct {
        int penType;
        QList<Point> points;
        int width;
        int height;
    } cases[] = {
        {PenPen, {Point(100, 100), Point(131, 120), Point(160, 171)}, 0, 0},
        {PenRect, {Point(150, 150)}, 41, 30},
        {PenEllipse, {Point(150, 150)}, 41, 31},
        {PenTriangle, {Point(150, 150)}, 40, 33},
        {PenImage, {Point(150, 150)}, TextureStroke::PlaceholderWidth, TextureStroke::PlaceholderHeight},
    };
    for (const auto &c : cases) {
        // The margin is a whole-number half of the pen plus 2, so these sizes give margins of 3, 4
        // and 6.
        for (int penSize : {3, 4, 9}) {
            // A picture's frame has only its corner handles.
            for (int handle = 0; handle < (c.penType == PenImage ? 4 : 8); ++handle) {
                SCOPED_TRACE(testing::Message() << "pen " << c.penType << " size " << penSize << " handle " << handle);
                StrokePtr stroke = factory.CreateStroke(
                    makeRecord(c.penType, c.points, penSize, 800, c.width, c.height), &page.data);
                ASSERT_TRUE(stroke);
                IAuthorPtr anchor = anchors.createAnchor(stroke->data()->pen().type, stroke->boundingRect());
                anchor->setView(&view);
                anchor->setStroke(stroke);
                // A finished move comes first, so the resize starts from a resting place that
                // differs from the one the stroke was made with.
                anchor->moveBy(7, -5, true);
                // A copy of the record, not a second pointer to it, because the resize changes the
                // stroke's record in place.
                const BrushData before = *stroke->data();
                const QRect frame = stroke->boundingRect();
                ResizeParam param;
                param.handle = handle;
                param.dx = 23;
                param.dy = 17;
                param.finished = true;
                anchor->resize(param);
                // Without this check a resize that did nothing would let the comparisons below
                // pass.
                ASSERT_NE(stroke->boundingRect(), frame);
                // The parameter is reversed after the anchor has filled it in, and goes straight
                // to the stroke, not through the frame's clamping. Comparing exactly matters, as a
                // unit lost to rounding would add up over repeated undo and redo.
                stroke->resize(param.reversed());
                EXPECT_EQ(stroke->boundingRect(), frame);
                EXPECT_EQ(stroke->data()->points(), before.points());
                EXPECT_EQ(stroke->data()->width(), before.width());
                EXPECT_EQ(stroke->data()->height(), before.height());
            }
        }
    }
}

TEST_F(AnchorTest, MoveFollowsTheStroke)
{
    BrushDataPtr record = makeRecord(PenPen, {Point(100, 100), Point(124, 140)}, 4);
    StrokePtr stroke(new BrushStroke(record, &page.data));
    AuthorRect anchor(stroke->boundingRect());
    anchor.setStroke(stroke);
    const QRect start = anchor.rect();
    anchor.moveBy(20, 10, false);
    EXPECT_EQ(anchor.rect(), start.translated(20, 10));
    EXPECT_EQ(anchor.startRect(), start);
    // Offsets count from startRect(), so repeating the same step and finishing it ends 20, 10 from
    // the start and not 40, 20.
    anchor.moveBy(20, 10, true);
    EXPECT_EQ(anchor.startRect(), start.translated(20, 10));
    EXPECT_EQ(anchor.outerRect(), anchor.rect().adjusted(-10, -10, 10, 10));

    anchor.draw(&view);
    EXPECT_EQ(view.dashRects.size(), 1);
    EXPECT_EQ(view.anchorRects.size(), 8);
}

TEST_F(AnchorTest, PictureFrameDeleteButton)
{
    AnchorTexture frame(QRect(0, 0, 200, 100));
    // The button ends 10 units short of the right edge: 199 - 10 - 24 = 165. Its top is 10 below
    // the frame's.
    EXPECT_EQ(frame.deleteRect(), QRect(165, 10, 24, 24));
    EXPECT_EQ(frame.handles().size(), 4);
    frame.setView(&view);
    // The button answers 8, the first number after the handles.
    EXPECT_EQ(frame.hitTest(Point(170, 20)), 8);
    EXPECT_EQ(view.cursors.last(), Qt::ArrowCursor);

    // Too narrow for the button: hidden at the next paint, and a click falls through.
    AnchorTexture narrow(QRect(0, 0, 20, 100));
    narrow.setView(&view);
    narrow.draw(&view);
    EXPECT_TRUE(narrow.deleteRect().isNull());
    EXPECT_EQ(narrow.hitTest(Point(19, 0)), 1);
}

TEST_F(AnchorTest, PictureFrameTakesTheStrokesNewRect)
{
    StrokePtr picture(new TextureStroke(makeRecord(PenImage, {Point(100, 100)}, 2, 800, 80, 40), &page.data));
    AnchorTexture frame(picture->boundingRect());
    frame.setStroke(picture);
    // The frame is expected to change before emit returns, so setStroke() has to make a connection
    // that does not wait for an event loop.
    emit picture->signal_orignalRectChanged(QRect(1, 2, 3, 4));
    EXPECT_EQ(frame.startRect(), QRect(1, 2, 3, 4));
}

TEST_F(AnchorTest, TextFrameAnswersOnlyItsBorder)
{
    BrushDataPtr record = makeRecord(PenText, {Point(100, 100)}, 2, 800, 60, 20);
    record->setText(TextDrawable(QStringLiteral("t"), QStringLiteral("DejaVu Sans"), 10));
    StrokePtr text(new TextStroke(record, &page.data));
    AnchorText frame(text->boundingRect());
    frame.setStroke(text);
    // No view is set, yet the border answers, unlike a plain frame. The border is a narrow band: x
    // = 97 hits it, while 90 outside and 120 inside do not. Its answer of 5 is the number a plain
    // frame gives its top handle.
    EXPECT_EQ(frame.hitTest(Point(97, 110)), 5);
    EXPECT_EQ(frame.hitTest(Point(120, 110)), 100);
    EXPECT_EQ(frame.hitTest(Point(90, 110)), 100);
    frame.draw(&view);
    EXPECT_EQ(view.dashRects.size(), 1);
    EXPECT_TRUE(view.anchorRects.isEmpty());
}

TEST_F(AnchorTest, LineHandlesFollowTheEndsAtAnyScale)
{
    // The area is twice the record's 800, so record units are doubled for display while the record
    // keeps its own.
    TestPage doubled(1600);
    BrushDataPtr record = makeRecord(PenLine, {Point(50, 50), Point(100, 50)}, 4);
    StrokePtr line(new LineStroke(record, &doubled.data));
    AnchorLine anchor(line->boundingRect());
    anchor.setStroke(line);
    anchor.setView(&view);
    // Ends at (100, 100) and (200, 100) in view units, pushed out by 2.
    EXPECT_EQ(anchor.handles().value(4), QRect(94, 96, 9, 9));
    EXPECT_EQ(anchor.handles().value(6), QRect(198, 96, 9, 9));
    EXPECT_EQ(anchor.hitTest(Point(202, 100)), 6);
    EXPECT_EQ(view.cursors.last(), Qt::SizeHorCursor);

    ResizeParam param;
    param.handle = 6;
    param.dx = 40;
    param.finished = true;
    anchor.resize(param);
    // The drag of 40 is in view units. The anchor halves it to 20 record units and leaves that in
    // the parameter, so the end goes from 100 to 120 in the record and to 240 on the view.
    EXPECT_EQ(param.dx, 20);
    EXPECT_EQ(record->points().last(), Point(120, 50));
    EXPECT_EQ(line->viewPoints().last(), Point(240, 100));
}

TEST_F(AnchorTest, LineWithCoincidingEndsKeepsItsHandlesOnThePoint)
{
    StrokePtr line(new LineStroke(makeRecord(PenLine, {Point(50, 50), Point(50, 50)}, 4), &page.data));
    AnchorLine anchor(line->boundingRect());
    anchor.setStroke(line);
    // Ends that coincide give no direction to push the handles along, so both stay centred on (50,
    // 50).
    EXPECT_EQ(anchor.handles().value(4), QRect(46, 46, 9, 9));
    EXPECT_EQ(anchor.handles().value(6), QRect(46, 46, 9, 9));
}
