/*
 * Drives the window edge resizer and the dialog drag bars with synthetic mouse events, then checks
 * the geometry, cursor and signals that result. sendEvent delivers an event before it returns, so
 * a test can check the outcome right after press, move and release without running an event loop.
 * Positions are given on the screen and mapped to the receiving widget, since windows move under
 * the cursor during a drag. The edge resizer also reads the real cursor, so its helpers place that
 * first; the drag bars are driven by the events alone. One further test compares styled title bar
 * buttons with their images, pixel by pixel.
 */
#include "view/headview/DragEdgeBase.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A frameless window at (100, 100), 400 x 300, resizable between 200 x 150 and 600 x 450.
class DragEdgeBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setMinimumSize(200, 150);
        window.setMaximumSize(600, 450);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        edges = new DragEdgeBase(&window);
    }

    // The edge test reads the cursor; the offscreen platform keeps what is set.
    void hover(const QPoint &global)
    {
        QCursor::setPos(global);
        edges->testEdge(false);
    }

    // The events go to the window and not to the edges object, which has to pick them up from
    // there. The cursor is placed before the press and again before the move, because the edge
    // test works from the cursor. The release needs no new position: it happens where the move
    // ended.
    void drag(const QPoint &from, const QPoint &to)
    {
        QCursor::setPos(from);
        QMouseEvent press(QEvent::MouseButtonPress, window.mapFromGlobal(from), from, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        QCursor::setPos(to);
        // A move is caused by no button, so Left appears only among the held ones. The release is
        // the reverse: Left caused it and nothing is held any more.
        QMouseEvent move(QEvent::MouseMove, window.mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, window.mapFromGlobal(to), to, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &release);
    }

    QWidget window;
    DragEdgeBase *edges = nullptr;
};

} // namespace

TEST_F(DragEdgeBaseTest, EdgesAndCornersWithinFourPixelsGiveTheirCursor)
{
    // The window covers x 100 to 499 and y 100 to 399, so 499 and 399 are the last pixels on the
    // right and at the bottom. A point 3 away from such a pixel still counts, as 496 does in 499 -
    // 496 = 3, while 104 on the left is 4 away and does not.
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {{103, 103}, Qt::SizeFDiagCursor},  // 3 from the top and the left: the corner
        {{104, 104}, Qt::ArrowCursor},      // exactly 4 is not on an edge
        {{496, 102}, Qt::SizeBDiagCursor},  // top right
        {{300, 101}, Qt::SizeVerCursor},    // top
        {{102, 398}, Qt::SizeBDiagCursor},  // bottom left
        {{498, 397}, Qt::SizeFDiagCursor},  // bottom right
        {{300, 399}, Qt::SizeVerCursor},    // bottom
        {{100, 250}, Qt::SizeHorCursor},    // left
        {{499, 250}, Qt::SizeHorCursor},    // right
        {{300, 250}, Qt::ArrowCursor},
    };
    // The order matters a little: both arrow cases follow one that left a resize cursor, so they
    // also show that moving off an edge brings the arrow back.
    for (const Case &c : cases) {
        hover(c.at);
        EXPECT_EQ(window.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(DragEdgeBaseTest, DraggingAnEdgeResizesInScreenCoordinatesWithinTheLimits)
{
    // The side opposite the grabbed one stays put. The right edge dropped at 549 gives a width of
    // 549 - 100 + 1 = 450. On the left the edge lands on the cursor itself, whatever the offset of
    // the grab: taken at 101 and dropped at 51, the window spans 51 to 499 and is 449 wide, not
    // 450.
    struct Case {
        QPoint from, to;
        QRect expected;
    } cases[] = {
        {{499, 250}, {549, 250}, {100, 100, 450, 300}},  // right edge out
        {{300, 399}, {300, 449}, {100, 100, 400, 350}},  // bottom edge down
        {{101, 250}, {51, 250}, {51, 100, 449, 300}},    // the left edge goes to the cursor
        {{300, 101}, {300, 81}, {100, 81, 400, 319}},    // top edge up
        {{103, 103}, {53, 53}, {53, 53, 447, 347}},      // top-left corner
    };
    for (const Case &c : cases) {
        // Every case grabs the edges of the 400 x 300 window, so the size left by the previous
        // drag has to go.
        window.setGeometry(100, 100, 400, 300);
        drag(c.from, c.to);
        EXPECT_EQ(window.geometry(), c.expected) << c.from.x() << "," << c.from.y();
    }
}

TEST_F(DragEdgeBaseTest, AtTheMinimumAnEdgeOnlyMovesOutward)
{
    // At this height the bottom row is 100 + 150 - 1 = 249, which is where both drags take hold.
    window.setGeometry(100, 100, 400, 150); // minimum height
    drag({300, 249}, {300, 200});           // bottom edge up: refused
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 150));
    // This grab finds the edge only because the refused drag left it at 249. Dropped at 300, the
    // window covers the rows 100 to 300, which makes 201.
    drag({300, 249}, {300, 300}); // down: grows
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 201));
}

TEST_F(DragEdgeBaseTest, DisabledResizingIgnoresTheWindowsEvents)
{
    // The resizer shows arrows and resize cursors in the cases above, so an I-beam that survives
    // the drag means the cursor was left alone. With resizing enabled the same drag widens the
    // window to 450.
    window.setCursor(Qt::IBeamCursor);
    edges->setResizeEnabled(false);
    drag({499, 250}, {549, 250});
    EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 300));
    EXPECT_EQ(window.cursor().shape(), Qt::IBeamCursor);
}

// The small drag bars of the dialogs.

#include "view/MainWindow.h"
#include "view/headview/DragBar.h"
#include "view/headview/DragBase.h"
#include "view/headview/DragBaseLabel.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/headview/dragHeadbarSignIn.h"

#include <QSignalSpy>
#include <QToolButton>

#include <functional>

namespace {

// A move carries the held button: without it only widgets that track the mouse get moves.
void mouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, const QPoint &global)
{
    // The local position is mapped afresh for each event, because an earlier one may have moved
    // the target. The global position is the one that keeps its meaning during a drag.
    QMouseEvent event(type, target->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// The whole way is covered by a single move event, so tests that count move signals can expect
// exactly one per drag.
void dragWidget(QWidget *target, const QPoint &from, const QPoint &to, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(target, QEvent::MouseButtonPress, button, from);
    mouse(target, QEvent::MouseMove, button, to);
    mouse(target, QEvent::MouseButtonRelease, button, to);
}

} // namespace

TEST(DragBarTest, DialogStaysInsideTheMainWindow)
{
    MainWindow mainWindow;
    // Lifts whatever minimum the main window may set for itself, which could keep setGeometry from
    // giving it 600 x 400.
    mainWindow.setMinimumSize(0, 0);
    mainWindow.setGeometry(100, 80, 600, 400);
    mainWindow.show();
    // The dialog has no parent, so its position is a screen position, and the checks map it into
    // the main window before comparing.
    QWidget dialog(nullptr, Qt::Window | Qt::FramelessWindowHint);
    dialog.setGeometry(200, 180, 200, 100);
    auto *bar = new DragBar(&dialog);
    bar->setGeometry(0, 0, 200, 40);
    dialog.show();
    // The dialog starts at (100, 100) in the main window. Its top left may range from (0, 0) to
    // (600 - 200, 400 - 100) = (400, 300), so the offset (900, 900) ends there, while (30, 20)
    // fits and gives (130, 120).
    struct Case {
        QPoint offset;
        QPoint expected; // in the main window
    } cases[] = {
        {{30, 20}, {130, 120}},   // free
        {{-500, 0}, {0, 100}},    // left edge
        {{0, -500}, {100, 0}},    // top edge
        {{900, 900}, {400, 300}}, // right and bottom edges
    };
    for (const Case &c : cases) {
        dialog.move(mainWindow.mapToGlobal(QPoint(100, 100)));
        // Worked out after the dialog has been put back, because the bar and the grab point on it
        // travel with the dialog.
        const QPoint grab = bar->mapToGlobal(QPoint(10, 10));
        dragWidget(bar, grab, grab + c.offset);
        EXPECT_EQ(mainWindow.mapFromGlobal(dialog.pos()), c.expected) << c.offset.x() << "," << c.offset.y();
    }
    // The offset that gave (130, 120) above now leaves the dialog where it is. The close button
    // must still report its click while dragging is off.
    bar->setDragEnabled(false);
    dialog.move(mainWindow.mapToGlobal(QPoint(100, 100)));
    const QPoint grab = bar->mapToGlobal(QPoint(10, 10));
    dragWidget(bar, grab, grab + QPoint(30, 20));
    EXPECT_EQ(mainWindow.mapFromGlobal(dialog.pos()), QPoint(100, 100));
    QSignalSpy closed(bar, &DragBar::signal_closeClicked);
    bar->findChild<QToolButton *>("closeWebUIButton")->click();
    EXPECT_EQ(closed.count(), 1);
}

TEST(DragBarTest, RightButtonAndDoubleClickStartNoDrag)
{
    QWidget dialog(nullptr, Qt::Window | Qt::FramelessWindowHint);
    dialog.setGeometry(100, 100, 200, 100);
    auto *bar = new OnlineTestDialogDragBar(&dialog);
    bar->setParent(&dialog); // made without a parent; its owner places it
    bar->setGeometry(0, 0, 200, 30);
    dialog.show();
    bar->show();
    // The same path is dragged with both buttons. The right one leaves the dialog in place; the
    // left one then moves it by (40, 40), which shows that the bar does react at this point.
    dragWidget(bar, {110, 110}, {150, 150}, Qt::RightButton);
    EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    dragWidget(bar, {110, 110}, {150, 150});
    EXPECT_EQ(dialog.pos(), QPoint(140, 140));
}

TEST(DragBarTest, SignInHeaderReportsTheNewTopLeftAndItsTooltipRuleIsClosed)
{
    dragHeadbarSignIn header;
    header.setGeometry(300, 300, 400, 40);
    header.show();
    QSignalSpy moved(&header, &dragHeadbarSignIn::signal_move);
    QSignalSpy closed(&header, &dragHeadbarSignIn::signal_close);
    // The grab lies (10, 5) inside the header and the reported point keeps that offset: (360, 355)
    // - (10, 5) = (350, 350).
    dragWidget(&header, {310, 305}, {360, 355});
    // An ASSERT, because the next line reads the first emission and needs the list not to be
    // empty.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toPoint(), QPoint(350, 350));
    EXPECT_TRUE(header.closeButton()->styleSheet().trimmed().endsWith("}"));
    header.closeButton()->click();
    EXPECT_EQ(closed.count(), 1);
}

TEST(DragBarTest, LabelDragReportsItsWindowsTopLeftAndAClickIsNoMove)
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    auto *label = new DragBaseLabel(&window);
    label->setGeometry(20, 10, 100, 30);
    window.show();
    QSignalSpy start(label, &DragBaseLabel::signal_move_start);
    QSignalSpy move(label, &DragBaseLabel::signal_move);
    QSignalSpy finished(label, &DragBaseLabel::signal_move_finished);
    const QPoint grab = label->mapToGlobal(QPoint(5, 5));
    mouse(label, QEvent::MouseButtonPress, Qt::LeftButton, grab);
    mouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, grab); // a click: no move
    // The press alone gives signal_move_start, while signal_move_finished needs a move in between.
    // The click and the drag below share the spies, so the single move counted there also shows
    // that the click emitted none.
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    dragWidget(label, grab, grab + QPoint(40, 30));
    ASSERT_EQ(move.count(), 1);
    // The signal carries the top left of the window as two numbers, not that of the label, which
    // sits at (20, 10) inside it: (100, 100) + (40, 30) = (140, 130).
    EXPECT_EQ(QPoint(move[0][0].toInt(), move[0][1].toInt()), QPoint(140, 130));
    EXPECT_EQ(finished.count(), 1);
}

TEST(DragBarTest, DragBaseMovesTheWholeWindowWithoutTakingItsEvents)
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    // The pointer is not needed: the object works on the window it was given, and the drag below
    // is sent to that window itself.
    new DragBase(&window);
    window.show();
    dragWidget(&window, {150, 150}, {180, 170});
    EXPECT_EQ(window.pos(), QPoint(130, 120));
}

#include "utils/utility/Utility.h"

#include <QImage>
#include <QPainter>

TEST(DragBarTest, WindowButtonsDrawTheirImagesFromTheApplicationStyleSheet)
{
    // The sheet the client sets on the application, here on a host so no other test sees it.
    QWidget host;
    // Where two rules are equally specific the later one wins, so new_ui.qss has to come after
    // main.qss.
    host.setStyleSheet(readTextFile(":/qss/scripts/main.qss") + " " + readTextFile(":/qss/scripts/new_ui.qss"));
    struct Case {
        const char *objectName;
        const char *normal, *hover;
        bool fixedByOwner; // the web dialogs fix their close button at 30 x 30
    } cases[] = {
        {"refreshButton-black", "titlebar/icon_refresh.png", "titlebar/icon_refresh_hover.png", false},
        {"minimizeButton-black", "titlebar/icon_minimize.png", "titlebar/icon_minimize_hover.png", false},
        {"maxButton-black", "titlebar/icon_max.png", "titlebar/icon_max_hover.png", false},
        {"resetButton-black", "titlebar/icon_reset.png", "titlebar/icon_reset_hover.png", false},
        {"closeButton-black", "titlebar/icon_close.png", "titlebar/icon_close_hover.png", false},
        {"closeWebUIButton", "titlebar/icon_close_web.png", "titlebar/icon_close_web_hover.png", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objectName);
        auto *button = new QToolButton(&host);
        // Set before the button is polished, so that rules which select by object name can match
        // it. The sheet itself reaches the button through its parent.
        button->setObjectName(c.objectName);
        for (const char *image : {c.normal, c.hover}) {
            const QImage picture(QStringLiteral(":/icon/images/") + image);
            ASSERT_FALSE(picture.isNull()) << image;
            // Qt takes the hover state from this attribute, so no real cursor has to be over the
            // button. The comparison is between pointers, not texts; it works because the list
            // holds copies of c.normal and c.hover themselves.
            button->setAttribute(Qt::WA_UnderMouse, image == c.hover);
            button->ensurePolished();
            // The button is at least as large as its image, which it draws with no border or panel.
            if (!c.fixedByOwner) {
                EXPECT_GE(button->sizeHint().width(), picture.width());
                EXPECT_GE(button->sizeHint().height(), picture.height());
            }
            button->resize(picture.size());
            QImage drawn(picture.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::white);
            // DrawChildren without DrawWindowBackground leaves the white fill under the
            // transparent parts of the image. The expected picture is laid over the same white in
            // the same format, so the two can be compared pixel by pixel.
            button->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage expected(picture.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::white);
            // The temporary painter is destroyed at the end of the statement, so the painting is
            // finished before the comparison.
            QPainter(&expected).drawImage(0, 0, picture);
            EXPECT_EQ(drawn, expected) << image;
        }
    }
}

namespace {

// Counts the double clicks that reach it.
class DoubleClickCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int count = 0;

protected:
    // The base version, which handles a double click like a press, is not called.
    void mouseDoubleClickEvent(QMouseEvent *) override { ++count; }
};

} // namespace

TEST(DragBarTest, ADoubleClickStartsNoDragAndGoesOnToTheParent)
{
    struct Case {
        const char *name;
        // Each bar has to end up as a child of the dialog: Qt hands a mouse event that a widget
        // ignores to its parent, and the count depends on that.
        std::function<QWidget *(QWidget *dialog)> make;
    } cases[] = {
        {"DragBar", [](QWidget *dialog) -> QWidget * { return new DragBar(dialog); }},
        {"OnlineTestDialogDragBar",
         [](QWidget *dialog) -> QWidget * {
             auto *bar = new OnlineTestDialogDragBar(dialog);
             bar->setParent(dialog);
             return bar;
         }},
        {"dragHeadbarSignIn",
         [](QWidget *dialog) -> QWidget * {
             auto *bar = new dragHeadbarSignIn(dialog);
             bar->setParent(dialog);
             return bar;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DoubleClickCounter dialog(nullptr, Qt::Window | Qt::FramelessWindowHint);
        dialog.setGeometry(100, 100, 300, 200);
        QWidget *bar = c.make(&dialog);
        bar->setGeometry(0, 0, 300, 30);
        dialog.show();
        bar->show();
        const QPoint at = bar->mapToGlobal(QPoint(150, 10));
        // Qt sends this type in place of the second press. A bar that took it for a press would
        // follow the move by (40, 30) and leave the dialog at (140, 130).
        mouse(bar, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
        mouse(bar, QEvent::MouseMove, Qt::LeftButton, at + QPoint(40, 30));
        mouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, at + QPoint(40, 30));
        EXPECT_EQ(dialog.count, 1);
        EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    }
}
