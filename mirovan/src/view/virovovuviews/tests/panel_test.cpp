// The whiteboard panel of a board whose whiteboard is not set up (no room): a screen share
// shown and ended over it leaves the panel taking its sizes as before; wheels and keys reach the
// document's scroll bar and the tool bar's delete all the same.
#include "view/virovovuviews/WhiteBoardPanel.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "view/pagecontrol/SlideScrollBar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Keeps the steps the hosting frame hands it.
class StepScrollBar : public SlideScrollBar
{
public:
    QList<int> steps;
    void adjustSingleStepLen() override {}
    void scrollStep(int step) override { steps << step; }
    void slideOpened(bool) override {}
    void slideWillEnd() override {}
};

// A panel hosted in a scroll bar frame whose bar keeps the steps it is handed.
struct ScrolledPanel
{
    WhiteBoardPanel panel{nullptr};
    ScrollBarFrame frame;
    StepScrollBar bar;
    ScrolledPanel()
    {
        frame.attachScrollBar(&bar);
        panel.setScrollBarFrame(&frame);
    }
};

QWheelEvent verticalWheel(int delta)
{
    return QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

} // namespace

TEST(WhiteBoardPanelTest, AShareWithoutARoomLeavesTheDrawAreaToTheNextResize)
{
    WhiteBoardPanel panel(nullptr);
    QFrame layer;
    panel.startScreenshare(&layer, nullptr);
    panel.stopScreenshare(QStringLiteral("penButton"));
    EXPECT_FALSE(panel.isSharing());
    panel.resize(640, 480, QRect(10, 20, 600, 400));
    EXPECT_EQ(panel.drawArea(), QRect(10, 20, 600, 400));
}

// The overlay reports the delta cut to whole notches; the scroll bar gets notches rounded to
// the nearest, half notches as qRound takes them, and nothing for a wheel under half a notch.
TEST(WhiteBoardPanelTest, WheelTurnsBecomeWholeNotches)
{
    struct Case
    {
        int delta;
        int overlaySteps;
        QList<int> scrolled;
    };
    const Case cases[] = {
        {60, 0, {1}}, {-60, 0, {}}, {120, 1, {1}}, {180, 1, {2}}, {-180, -1, {-1}}, {-300, -2, {-2}}, {20, 0, {}},
    };
    for (const Case &c : cases) {
        ScrolledPanel hosted;
        WhiteBoardPanel &panel = hosted.panel;
        QSignalSpy overlay(panel.overlay(), &WhiteBoardOverlayFrame::signal_wheelScrolled);

        QWheelEvent onOverlay = verticalWheel(c.delta);
        QCoreApplication::sendEvent(panel.overlay(), &onOverlay);
        ASSERT_EQ(overlay.count(), 1) << c.delta;
        EXPECT_EQ(overlay[0][0].toInt(), c.overlaySteps) << c.delta;

        QWheelEvent fromCourse = verticalWheel(c.delta);
        emit NotificationCenter::instance()->signal_courseWheelEvent(&fromCourse);
        EXPECT_EQ(hosted.bar.steps, c.scrolled) << c.delta;
    }
}

// Up and Down step the scroll bar; Delete and Backspace delete the selection only while the
// panel is on screen.
TEST(WhiteBoardPanelTest, ArrowKeysScrollAndDeleteKeysNeedAShownPanel)
{
    struct Case
    {
        Qt::Key key;
        bool shown;
        QList<int> scrolled;
        int deletes;
    };
    const Case cases[] = {
        {Qt::Key_Up, true, {1}, 0},     {Qt::Key_Down, false, {-1}, 0},
        {Qt::Key_Delete, false, {}, 0}, {Qt::Key_Backspace, false, {}, 0},
        {Qt::Key_Delete, true, {}, 1},  {Qt::Key_Backspace, true, {}, 1},
    };
    for (const Case &c : cases) {
        ScrolledPanel hosted;
        WhiteBoardPanel &panel = hosted.panel;
        panel.setVisible(c.shown);
        QSignalSpy deletes(NotificationCenter::instance(), &NotificationCenter::signal_DeleteKeyClicked);

        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&panel, &press);
        EXPECT_EQ(hosted.bar.steps, c.scrolled) << c.key;
        EXPECT_EQ(deletes.count(), c.deletes) << c.key << " shown " << c.shown;
    }
}
