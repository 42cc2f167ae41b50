/*
 * Drives a drag frame through its public calls and hand-made mouse events, and compares positions,
 * sizes and pixels with worked values. The fixture fixes the screen, the language and an anchor
 * widget before a test body runs. The body then builds a frame, calls initFrame() and showFrame(),
 * and sends events to the drag strip, found by its object name. Events are delivered
 * synchronously, so a position can be read straight after a move, while the deletion on close has
 * to be flushed by hand because no event loop runs.
 */
#include "view/common/basedragview/BaseDragDemoFrame.h"
#include "view/common/basedragview/BaseDragFrame.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenLayout.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A tool dialog of 200 x 120 kept inside an anchor, with or without its close button.
class ToolFrame : public BaseDragFrame
{
public:
    ToolFrame(QWidget *anchor, bool closeButton)
    {
        // initFrame() builds from these protected fields, so they have to be set before it runs;
        // the constructor is early enough.
        anchorWidget_ = anchor;
        frameWidth_ = 200;
        frameHeight_ = 120;
        showCloseButton_ = closeButton;
    }
    int closeCalls = 0;
    void onCloseClicked() override { ++closeCalls; }
};

// Leaves its content empty, so the background shows.
class EmptyToolFrame : public ToolFrame
{
public:
    using ToolFrame::ToolFrame;
    void initContent(QWidget *) override {}
};

class BaseDragFrameTest : public ::testing::Test
{
protected:
    // A fixture member outlives the frames local to the test bodies, which hold it without owning
    // it.
    QWidget anchor;

    void SetUp() override
    {
        // One 1920 x 1080 screen whatever the machine has, so centring gives the same numbers
        // everywhere.
        ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080)}, 0});
        UISettings *ui = UISettings::instance();
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->setLanguage("en");
        // Covers x 100 to 900 and y 100 to 700 in global coordinates, the bounds behind the
        // expected positions below.
        anchor.setGeometry(100, 100, 800, 600);
        anchor.show();
    }
    // The override is static state and would otherwise carry over into later tests.
    void TearDown() override { ScreenLayout::setOverride(std::nullopt); }

    static QFrame *strip(BaseDragFrame &frame)
    {
        return frame.findChild<QFrame *>("dragStrip");
    }
    // Takes a global point and maps it to the target anew on each call, because the target moves
    // with the frame between events. The point may lie outside the target, as during a real drag
    // that holds the mouse. A release reports no button as held; the other types report the given
    // one.
    static void mouse(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, target->mapFromGlobal(global), global, button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(BaseDragFrameTest, InitFrameBuildsAFixedFrameWithContentAndDragStrip)
{
    ToolFrame frame(&anchor, false);
    frame.initFrame();
    frame.showFrame();
    EXPECT_TRUE(frame.isTopLevelWindow());
    EXPECT_EQ(frame.size(), QSize(200, 120));
    EXPECT_TRUE(frame.testAttribute(Qt::WA_DeleteOnClose));
    QFrame *content = frame.findChild<QFrame *>("contentWindow");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->size(), QSize(198, 118));
    EXPECT_EQ(content->findChild<QLabel *>()->text(), "this is demo");
    ASSERT_NE(strip(frame), nullptr);
    EXPECT_EQ(strip(frame)->geometry(), QRect(0, 0, 200, 35));
    // No close button unless asked for.
    EXPECT_EQ(frame.findChild<QToolButton *>("closeWebUIButton"), nullptr);
}

TEST_F(BaseDragFrameTest, TheFirstShowCentresOnTheAnchorAndLaterShowsDoNot)
{
    ToolFrame frame(&anchor, false);
    frame.initFrame();
    frame.showFrame();
    // Centred in the anchor: (800 - 200) / 2 = 300 and (600 - 120) / 2 = 240 from its corner.
    EXPECT_EQ(frame.pos(), QPoint(100 + 300, 100 + 240));
    // Off the centre, so that a second centring would be noticed.
    frame.move(150, 150);
    frame.showFrame();
    EXPECT_EQ(frame.pos(), QPoint(150, 150));
}

TEST_F(BaseDragFrameTest, TheDragStripMovesTheFrameInsideTheAnchor)
{
    ToolFrame frame(&anchor, false);
    frame.initFrame();
    frame.showFrame();
    QFrame *dragStrip = strip(frame);

    // A move without a press is swallowed.
    mouse(dragStrip, QEvent::MouseMove, {450, 350});
    EXPECT_EQ(frame.pos(), QPoint(400, 340));

    mouse(dragStrip, QEvent::MouseButtonPress, {410, 350}); // 10, 10 into the strip
    mouse(dragStrip, QEvent::MouseMove, {510, 410});
    // The pointer minus the grip offset of 10, 10: (510 - 10, 410 - 10).
    EXPECT_EQ(frame.pos(), QPoint(500, 400));
    // Bounded by the anchor's right and bottom (900 - 200, 700 - 120) and left and top.
    mouse(dragStrip, QEvent::MouseMove, {2000, 2000});
    EXPECT_EQ(frame.pos(), QPoint(700, 580));
    mouse(dragStrip, QEvent::MouseMove, {0, 0});
    EXPECT_EQ(frame.pos(), QPoint(100, 100));
    // The release ends the drag, so the next move must leave the frame in the corner.
    mouse(dragStrip, QEvent::MouseButtonRelease, {0, 0});
    mouse(dragStrip, QEvent::MouseMove, {600, 600});
    EXPECT_EQ(frame.pos(), QPoint(100, 100));
}

TEST_F(BaseDragFrameTest, OnlyALeftPressOnTheStripStartsADrag)
{
    ToolFrame frame(&anchor, false);
    frame.initFrame();
    frame.showFrame();
    const QPoint start = frame.pos();
    mouse(strip(frame), QEvent::MouseButtonPress, start + QPoint(10, 10), Qt::RightButton);
    mouse(strip(frame), QEvent::MouseMove, start + QPoint(60, 60), Qt::RightButton);
    EXPECT_EQ(frame.pos(), start);
    // A press below the strip, on the content, does not drag either.
    QFrame *content = frame.findChild<QFrame *>("contentWindow");
    // The point is 80 down, past the strip's 35 pixels. The move that follows goes to the strip
    // with the left button held, which shows that only a press seen by the strip arms the drag.
    mouse(content, QEvent::MouseButtonPress, start + QPoint(10, 80));
    mouse(strip(frame), QEvent::MouseMove, start + QPoint(60, 60));
    EXPECT_EQ(frame.pos(), start);
}

TEST_F(BaseDragFrameTest, AnAnchorNarrowerThanTheFrameKeepsTheRightEdgesTogether)
{
    QWidget narrow;
    narrow.setGeometry(300, 300, 150, 400);
    narrow.show();
    ToolFrame frame(&narrow, false);
    frame.initFrame();
    frame.showFrame();
    mouse(strip(frame), QEvent::MouseButtonPress, frame.mapToGlobal(QPoint(5, 5)));
    mouse(strip(frame), QEvent::MouseMove, {305, 305});
    // The pointer asks for x = 305 - 5 = 300, the anchor's left edge, but the right limit is 450 -
    // 200 = 250 and wins. The height fits, so y stays at the asked 300.
    EXPECT_EQ(frame.pos(), QPoint(450 - 200, 300));
}

TEST_F(BaseDragFrameTest, TheCloseButtonAnnouncesTheCloseAndDeletesTheFrame)
{
    // On the heap because the frame deletes itself on close; the QPointer turns null when that
    // happens.
    QPointer<ToolFrame> frame = new ToolFrame(&anchor, true);
    frame->initFrame();
    frame->showFrame();
    QToolButton *close = frame->findChild<QToolButton *>("closeWebUIButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close");
    // 15 x 15, placed 18 from the right and top edges, so x = 167.
    EXPECT_EQ(close->parentWidget()->geometry(), QRect(200 - 15 - 18, 18, 15, 15));
    frame->setCloseButtonVisible(false);
    EXPECT_FALSE(close->parentWidget()->isVisible());
    frame->setCloseButtonVisible(true);
    close->click();
    // WA_DeleteOnClose deletes through deleteLater(), so the frame still exists here and its
    // counter can be read.
    EXPECT_FALSE(frame.isNull());
    EXPECT_EQ(frame->closeCalls, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
}

TEST_F(BaseDragFrameTest, WithoutAnAnchorTheFrameIsCentredOnTheScreenAndMovesFreely)
{
    BaseDragDemoFrame frame;
    frame.initFrame();
    frame.showFrame();
    // A 300 x 200 frame on the overridden screen lands at (810, 440).
    EXPECT_EQ(frame.pos(), QPoint((1920 - 300) / 2, (1080 - 200) / 2));
    EXPECT_EQ(frame.findChild<QFrame *>("contentWindow")->findChild<QLabel *>()->text(), "good");
    // Gripped at its very corner, the frame's position equals the pointer's, even off the screen.
    mouse(strip(frame), QEvent::MouseButtonPress, frame.mapToGlobal(QPoint(0, 0)));
    mouse(strip(frame), QEvent::MouseMove, {-50, 2000});
    EXPECT_EQ(frame.pos(), QPoint(-50, 2000));
}

TEST_F(BaseDragFrameTest, TheBackgroundIsPaintedAndATooSmallFrameOnlyLogs)
{
    EmptyToolFrame frame(&anchor, false);
    frame.initFrame();
    frame.showFrame();
    const QImage picture = frame.grab().toImage();
    // The middle of the 200 x 120 frame, well below the strip.
    EXPECT_EQ(QColor(picture.pixel(100, 60)), QColor(Qt::white));
    // Rounded corners; the top ones lie under the nearly transparent drag strip.
    EXPECT_EQ(qAlpha(picture.pixel(0, 119)), 0);
    frame.setFixedSize(4, 4);
    qortest::LogCapture log;
    // grab() paints at once, so the message is logged while the capture is alive.
    frame.grab();
    EXPECT_TRUE(log.contains("BaseDragFrame::paintEvent:nine-patch:"));
}

} // namespace
