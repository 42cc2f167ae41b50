/*
 * Sends made-up mouse and key events straight to a mask and checks the selection, the placement of
 * its parts, the cursor and the painted pixels. The base class cannot create selections, so a
 * small subclass adds that and a tool bar. The fixture builds and shows a mask of 800 x 600, the
 * size behind the expected numbers. A gesture is a hover, which picks the mode, then a drag, then
 * a grab, which paints and so makes the handles known. The last test lays a mask over a picture
 * and saves the result as an image.
 */
#include "view/common/maskframe/MaskFrameBase.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/snapshootview/SnapPopupView.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The snapshot mask's share of the work, as its subclass does it: new selections and a tool bar.
class SelectingMask : public MaskFrameBase
{
public:
    using MaskFrameBase::MaskFrameBase;
    using MaskFrameBase::setSelection;
    // Counts cancelSelect() calls, so a test can tell one abandonment from none or two.
    int cancels = 0;

    QWidget *toolBar() const { return toolBar_; }
    QPoint cursorPosition() const { return currentPoint_; }

protected:
    void initToolBar() override
    {
        // Set before the buttons are made, because createToolButton() uses it as their parent.
        toolBar_ = new QFrame(this);
        toolBar_->setObjectName("tstbtnframe");
        // The same constants with which the base places the bar and tests whether the cursor is
        // over it.
        toolBar_->setFixedSize(kToolBarWidth, kToolBarHeight);
        toolBar_->setStyleSheet("QFrame#tstbtnframe{border-radius: 4px;background-color:rgba(0, 0, 0, 60%);}");
        auto *layout = new QHBoxLayout(toolBar_);
        for (const char *name : {"snapsavebtn", "snapcancelbtn", "snapsendbtn"})
            layout->addWidget(createToolButton(name, "snappopuptoplabel"));
        toolBar_->hide();
    }
    bool checkCursorMode(const QPoint &point) override
    {
        // When nothing matches, the base leaves the mode of the previous hover in place; without
        // this fallback a drag on empty ground could still move or resize.
        if (!MaskFrameBase::checkCursorMode(point)) {
            mode_ = ModeCreate;
            setCursor(Qt::CrossCursor);
        }
        return true;
    }
    bool applyDrag() override
    {
        // The base goes first and handles moving; what it declines may start a new selection.
        if (MaskFrameBase::applyDrag())
            return true;
        const QPoint moved = currentPoint_ - pressPoint_;
        // More than 4 pixels are needed in both directions, so a drag of 200 x 3 creates nothing.
        if (mode_ == ModeCreate && qAbs(moved.x()) > 2 * kLineWidth && qAbs(moved.y()) > 2 * kLineWidth) {
            setSelection(pressPoint_, currentPoint_);
            return true;
        }
        return false;
    }
    void cancelSelect() override { ++cancels; }
};

class MaskFrameTest : public ::testing::Test
{
protected:
    std::unique_ptr<SelectingMask> mask = std::make_unique<SelectingMask>();

    void SetUp() override
    {
        // The strings are loaded before initMask(), which reads the tool tips while it builds the
        // buttons.
        UISettings::instance()->setLanguage("en");
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        mask->setGeometry(0, 0, 800, 600);
        mask->initMask();
        mask->showMask();
    }

    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPoint &at)
    {
        // The event goes directly to the mask, whichever child lies at that point, so positions
        // over the tool bar reach it as well.
        QMouseEvent event(type, at, mask->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(mask.get(), &event);
    }
    void hover(const QPoint &at) { send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at); }
    void drag(const QPoint &from, const QPoint &to)
    {
        // A drag does not hover first: it acts in the mode left by the last move, so callers hover
        // at the starting point beforehand.
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
    }
    // Selects from a to b by dragging, then paints so that the handles are known.
    void select(const QPoint &a, const QPoint &b)
    {
        hover(a);
        drag(a, b);
        // A repaint is otherwise merely scheduled; grab() runs paintEvent() at once, and that is
        // where the handle squares are stored.
        mask->grab();
    }
    QFrame *sizeTip() const { return mask->findChild<QFrame *>("sharebtnframe"); }
    QString sizeText() const { return sizeTip()->findChild<QLabel *>()->text(); }
};

TEST_F(MaskFrameTest, BuildsItsPartsHidden)
{
    EXPECT_EQ(mask->objectName(), "shtcenterframe");
    EXPECT_TRUE(mask->hasMouseTracking());
    EXPECT_EQ(mask->focusPolicy(), Qt::ClickFocus);
    ASSERT_NE(mask->findChild<QFrame *>("captureareaframe"), nullptr);
    // The selection is still empty, which keeps the tip hidden, while the hint is visible because
    // the fixture has already shown the mask.
    EXPECT_TRUE(sizeTip()->isHidden());
    EXPECT_EQ(sizeTip()->size(), QSize(71, 27));
    ASSERT_NE(mask->hintPopup(), nullptr);
    EXPECT_TRUE(mask->hintPopup()->isVisible());
    EXPECT_EQ(mask->hintPopup()->size(), QSize(121, 73));
    auto *save = mask->findChild<QToolButton *>("snapsavebtn");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->size(), QSize(16, 16));
    EXPECT_EQ(save->toolTip(), "Left snip");
    EXPECT_EQ(mask->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MaskFrameTest, ClickWithoutSelectionCreatesNoneAndKeepsTheHint)
{
    hover({100, 100});
    // A movement of (2, 1) is within the click tolerance of 2 pixels, so the release returns
    // before it would hide the hint, and without a selection the tool bar is not placed.
    drag({100, 100}, {102, 101});
    EXPECT_EQ(mask->selectionStart(), mask->selectionEnd());
    EXPECT_TRUE(mask->hintPopup()->isVisible());
    EXPECT_TRUE(mask->toolBar()->isHidden());
}

TEST_F(MaskFrameTest, DraggingOutASelectionShowsSizeTipAndToolBar)
{
    select({100, 120}, {300, 270});
    EXPECT_EQ(mask->selectionStart(), QPoint(100, 120));
    EXPECT_EQ(mask->selectionEnd(), QPoint(300, 270));
    // The frame measures end minus start, so 100 to 300 is 200 pixels wide and not 201.
    EXPECT_EQ(mask->findChild<QFrame *>("captureareaframe")->geometry(), QRect(100, 120, 200, 150));
    EXPECT_EQ(sizeText(), "200*150");
    // The tip is 27 high and keeps a gap of 3, which puts it 30 above the selection.
    EXPECT_EQ(sizeTip()->pos(), QPoint(100, 120 - 30));
    EXPECT_EQ(mask->toolBar()->geometry(), QRect(300 - 120, 270 + 6, 120, 40));
    EXPECT_FALSE(mask->hintPopup()->isVisible());
}

TEST_F(MaskFrameTest, SelectionFollowsTheDragBackwards)
{
    // The drag runs from bottom-right to top-left, and setSelection() sorts each axis.
    select({300, 270}, {100, 120});
    EXPECT_EQ(mask->selectionStart(), QPoint(100, 120));
    EXPECT_EQ(mask->selectionEnd(), QPoint(300, 270));
}

TEST_F(MaskFrameTest, ToolBarGoesAboveOrInsideWhenThereIsNoRoomBelow)
{
    // Below needs a y under 600 - 40 = 560. In the third case above would be 20 - 46 = -26, so the
    // bar goes inside at 180 - 6 and 590 - 46. In the fourth, 80 - 120 is negative and the bar
    // starts at the selection's left end.
    struct Case
    {
        QPoint a, b;
        QRect bar;
    } cases[] = {
        {{100, 100}, {300, 200}, {180, 206, 120, 40}}, // below the right end
        {{100, 300}, {300, 590}, {180, 254, 120, 40}}, // above
        {{100, 20}, {300, 590}, {174, 544, 120, 40}},  // no room above either: inside
        {{10, 100}, {80, 200}, {10, 206, 120, 40}},    // left end when the right end is too near
    };
    for (const Case &c : cases) {
        // Starting from an empty selection makes the next hover choose creation; the reset also
        // hides the mask, so it is shown again.
        mask->resetSelect();
        mask->showMask();
        select(c.a, c.b);
        EXPECT_EQ(mask->toolBar()->geometry(), c.bar) << c.a.y() << "-" << c.b.y();
    }
}

TEST_F(MaskFrameTest, SizeTipMovesBelowOrInsideAtTheTop)
{
    // Above would be 0 - 30. Below, 200 + 28 fits into 600, so the tip starts at the selection's
    // bottom.
    select({100, 0}, {300, 200});
    EXPECT_EQ(sizeTip()->pos(), QPoint(100, 200));
    mask->resetSelect();
    mask->showMask();
    // Now 580 + 28 = 608 does not fit, and the tip goes inside, 2 + 3 = 5 pixels from the corner.
    select({100, 0}, {300, 580});
    EXPECT_EQ(sizeTip()->pos(), QPoint(105, 5));
}

TEST_F(MaskFrameTest, MovingAgainstTheLeftEdgeStopsAtZeroAndPutsTheCursorBack)
{
    select({100, 100}, {300, 200});
    hover({150, 150});
    EXPECT_EQ(mask->mode(), MaskFrameBase::ModeMove);
    EXPECT_EQ(mask->cursor().shape(), Qt::SizeAllCursor);
    // The cursor asks for -130 across, but 100 pixels are left, so the selection stops at 0; the
    // 10 pixels down are carried out in full. The cursor is put back to 150 - 100 = 50.
    drag({150, 150}, {20, 160});
    EXPECT_EQ(mask->selectionStart(), QPoint(0, 110));
    EXPECT_EQ(mask->selectionEnd(), QPoint(200, 210));
    // The cursor keeps its place on the selection: 50 pixels right of its left edge.
    EXPECT_EQ(QCursor::pos(), mask->mapToGlobal(QPoint(50, 160)));
}

TEST_F(MaskFrameTest, NarrowSelectionCannotBeMoved)
{
    // Set directly, since a drag 3 pixels wide would create no selection.
    mask->setSelection({100, 100}, {103, 200});
    mask->grab();
    // The left and right handles cover the full 3 pixels here, so the hover picks edge mode, on
    // which neither applyDrag() acts.
    hover({102, 150});
    drag({102, 150}, {200, 150});
    EXPECT_EQ(mask->selectionStart(), QPoint(100, 100));
}

TEST_F(MaskFrameTest, HoverOverHandlesChoosesResizeModeAndCursor)
{
    // The bar lands at (180, 206), below the handles tried here, so it does not take their hovers.
    select({100, 100}, {300, 200});
    struct Case
    {
        QPoint at;
        int mode, index;
        Qt::CursorShape cursor;
    } cases[] = {
        {{100, 100}, MaskFrameBase::ModeCorner, 0, Qt::SizeFDiagCursor},
        {{300, 100}, MaskFrameBase::ModeCorner, 2, Qt::SizeBDiagCursor},
        {{100, 200}, MaskFrameBase::ModeCorner, 1, Qt::SizeBDiagCursor},
        {{300, 200}, MaskFrameBase::ModeCorner, 3, Qt::SizeFDiagCursor},
        {{100, 150}, MaskFrameBase::ModeEdge, 0, Qt::SizeHorCursor},
        {{200, 100}, MaskFrameBase::ModeEdge, 1, Qt::SizeVerCursor},
        {{301, 150}, MaskFrameBase::ModeEdge, 2, Qt::SizeHorCursor},
        {{200, 201}, MaskFrameBase::ModeEdge, 3, Qt::SizeVerCursor},
        {{106, 106}, MaskFrameBase::ModeCorner, 0, Qt::SizeFDiagCursor}, // the 2-pixel margin
        {{150, 150}, MaskFrameBase::ModeMove, 0, Qt::SizeAllCursor},
        {{500, 400}, MaskFrameBase::ModeCreate, 0, Qt::CrossCursor},
    };
    // The index is compared for corners and edges alone; moving and creating leave the previous
    // one untouched. The corner square ends at 104, and the margin carries it to 106.
    for (const Case &c : cases) {
        hover(c.at);
        EXPECT_EQ(mask->mode(), c.mode) << c.at.x() << "," << c.at.y();
        if (c.mode == MaskFrameBase::ModeCorner)
            EXPECT_EQ(mask->corner(), c.index) << c.at.x() << "," << c.at.y();
        if (c.mode == MaskFrameBase::ModeEdge)
            EXPECT_EQ(mask->edge(), c.index) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(mask->cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
    }
    // The bar spans x 180 to 299 and y 206 to 245. It became visible with the release in select().
    hover({200, 220}); // over the tool bar
    EXPECT_EQ(mask->mode(), MaskFrameBase::ModeToolBar);
    EXPECT_EQ(mask->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MaskFrameTest, OnATinySelectionTheBottomEdgeHandleWins)
{
    // At 5 x 5 pixels the eight squares overlap so far that each contains (102, 103); the highest
    // number, 7, is visited last and decides.
    mask->setSelection({100, 100}, {104, 104});
    mask->grab();
    hover({102, 103});
    EXPECT_EQ(mask->mode(), MaskFrameBase::ModeEdge);
    EXPECT_EQ(mask->edge(), 3);
    EXPECT_EQ(mask->cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(MaskFrameTest, RightClickOrEscapeAbandonsTheSelection)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "right click");
        // The first round leaves the mask hidden, so the second has to show it again.
        mask->showMask();
        select({100, 100}, {300, 200});
        const int cancels = mask->cancels;
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the mask, so the test does not depend on which widget has the
            // keyboard focus.
            QApplication::sendEvent(mask.get(), &key);
        } else {
            send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {150, 150});
        }
        // Both ways must report the cancellation exactly once.
        EXPECT_EQ(mask->cancels, cancels + 1);
        EXPECT_TRUE(mask->isHidden());
        EXPECT_EQ(mask->selectionStart(), QPoint());
        EXPECT_EQ(mask->selectionEnd(), QPoint());
        EXPECT_EQ(mask->mode(), MaskFrameBase::ModeCreate);
        EXPECT_TRUE(mask->toolBar()->isHidden());
        EXPECT_TRUE(sizeTip()->isHidden());
        EXPECT_FALSE(mask->hintPopup()->isVisible());
    }
}

TEST_F(MaskFrameTest, HandlesOfAnAbandonedSelectionDoNotAnswer)
{
    select({100, 100}, {300, 200});
    mask->resetSelect();
    mask->showMask();
    // The former bottom-right corner: a square left over there would answer with corner mode.
    hover({300, 200});
    EXPECT_EQ(mask->mode(), MaskFrameBase::ModeCreate);
    EXPECT_EQ(mask->cursor().shape(), Qt::CrossCursor);
}

TEST_F(MaskFrameTest, HintFollowsTheCursorAndMovesStopWithoutIt)
{
    hover({200, 150});
    // The popup stands 7 pixels right of and below the cursor, in screen coordinates.
    EXPECT_EQ(mask->hintPopup()->pos(), mask->mapToGlobal(QPoint(207, 157)));
    // The mask's guarded pointer becomes null, so moves and releases return at once and the drag
    // selects nothing.
    delete mask->hintPopup();
    hover({300, 300});
    drag({300, 300}, {500, 500});
    EXPECT_EQ(mask->selectionStart(), mask->selectionEnd());
}

TEST_F(MaskFrameTest, PaintsDimmedOutsideFramedSelectionAndHandles)
{
    select({100, 100}, {300, 200});
    const QImage picture = mask->grab().toImage();
    const QColor outside = picture.pixelColor(50, 50);
    // The mask's own background is transparent, so the grabbed pixel holds just the dimming
    // colour, black with alpha 100.
    EXPECT_EQ(outside.alpha(), 100);
    EXPECT_EQ(outside.rgb() & 0xffffff, 0u);
    EXPECT_EQ(picture.pixelColor(200, 150).alpha(), 0); // the selection stays clear
    // A point on the top frame line between the corner handle, which ends at 104, and the middle
    // one, which starts at 195.
    EXPECT_EQ(picture.pixelColor(150, 100).rgb(), QColor(82, 128, 251).rgb());
    EXPECT_EQ(picture.pixelColor(200, 100).rgb(), QColor(Qt::white).rgb()); // top edge handle
}

TEST_F(MaskFrameTest, HandlesAreDrawnRowByRowLeftToRight)
{
    // 12 x 12: each middle handle's centre lies on the outline of the corner handle after it.
    mask->setSelection({100, 100}, {111, 111});
    const QImage picture = mask->grab().toImage();
    // The top-right circle is centred at x 111 and reaches left to 106, the middle handle's
    // centre. Drawn later, its blue outline covers the white there; in the opposite order the
    // pixel would be white. The left side behaves the same way vertically.
    const struct
    {
        const char *handle;
        QPoint centre;
    } cases[] = {
        {"top edge under top-right", {106, 100}},
        {"left edge under bottom-left", {100, 106}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handle);
        EXPECT_EQ(picture.pixelColor(c.centre).rgb(), QColor(82, 128, 251).rgb());
    }
}

TEST(MaskFrameScreenshot, SelectionOverAScreenPicture)
{
    UISettings::instance()->setLanguage("en");
    UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
    QLabel screen;
    screen.setGeometry(0, 0, 640, 400);
    QPixmap frozen(640, 400);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter painter(&frozen);
        QLinearGradient gradient(0, 0, 640, 400);
        gradient.setColorAt(0, QColor(0x3d, 0x85, 0xd7));
        gradient.setColorAt(1, QColor(0xf2, 0xc1, 0x4e));
        painter.fillRect(frozen.rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont("DejaVu Sans", 28));
        painter.drawText(frozen.rect(), Qt::AlignCenter, "Lesson 3: Fractions");
    }
    screen.setPixmap(frozen);
    // A child of the label, so it is deleted with it and appears when the label is grabbed.
    auto *mask = new SelectingMask(&screen);
    mask->setGeometry(screen.rect());
    mask->initMask();
    screen.show();
    mask->showMask();
    const auto send = [mask](QEvent::Type type, Qt::MouseButtons buttons, QPoint at) {
        QMouseEvent event(type, at, mask->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(mask, &event);
    };
    send(QEvent::MouseMove, Qt::NoButton, {170, 120});
    send(QEvent::MouseButtonPress, Qt::LeftButton, {170, 120});
    send(QEvent::MouseMove, Qt::LeftButton, {470, 280});
    send(QEvent::MouseButtonRelease, Qt::NoButton, {470, 280});
    // The release hid the hint. This hover moves it to a free spot outside the selection, and the
    // next line shows it again for the picture.
    send(QEvent::MouseMove, Qt::NoButton, {520, 330});
    mask->hintPopup()->show();

    QImage picture = screen.grab().toImage();
    QPainter painter(&picture);
    // The hint is a window of its own and missing from the label's grab, so it is painted in at
    // its offset from the label's origin on the screen.
    painter.drawPixmap(mask->hintPopup()->pos() - screen.mapToGlobal(QPoint()), mask->hintPopup()->grab());
    // Painting has to be finished before the image is saved.
    painter.end();
    EXPECT_FALSE(qortest::saveArtefact(picture, "selection_mask").isEmpty());
}

} // namespace
