// The slide surface: fitting, status rules, strokes bounded by the slide, the fade, and objects
// drawn against the control while no slide is shown.
#include "SkinWindow.h"
#include "UiTexts.h"

#include "app/CGlobalContext.h"
#include "common/Utilities.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"
#include "win/Window.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QCursor>
#include <QImage>
#include <QLockFile>
#include <QWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;
using namespace tessaly;

namespace {

// 1600 x 900 in a width of 1000 is 562.5 high, which puts the exact edges at 218.75 and 781.25.
// Both are cut down to whole pixels, 218 and 781. The tall picture gives the same numbers with the
// axes swapped.
TEST(SlideFit, WideAndTallImagesAreCentredInASquare)
{
    const RECT square{0, 0, 1000, 1000};
    const RECT wide = CImagePaintControlUI::fitImage(1600, 900, square);
    EXPECT_EQ((QList<long>{wide.left, wide.top, wide.right, wide.bottom}), (QList<long>{0, 218, 1000, 781}));
    const RECT tall = CImagePaintControlUI::fitImage(900, 1600, square);
    EXPECT_EQ((QList<long>{tall.left, tall.top, tall.right, tall.bottom}), (QList<long>{218, 0, 781, 1000}));
}

// The control fills the window, so window and control coordinates are the same in the tests below.
// At 4:3 it is taller than the 2:1 slides, which leaves white bands above and below them.
const char kSkin[] = R"(<Window size="800,600"><VerticalLayout bkcolor="#FFFFFFFF">
  <ImagePaintControl name="ppt"/>
</VerticalLayout></Window>)";

// Gives each test an open window with an empty slide control and two plain slides on disk. Red and
// blue are of the same size, so that changing from one to the other changes the picture and its
// path but not the rectangle.
class ImagePaintControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGlobalContext::instance()->userInfo().userId = 42;
        ASSERT_NE(wnd.open(), 0u);
        ppt = wnd.find<CImagePaintControlUI>("ppt");
        ASSERT_NE(ppt, nullptr);
        // A 400 x 200 red slide: fitted to 800 x 400 at y 100.
        QImage red(400, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        redPath = dir.filePath("red.png");
        // PNG loses nothing, so the tests can compare the painted pixels with the pure colour.
        red.save(redPath);
        QImage blue(400, 200, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        bluePath = dir.filePath("blue.png");
        blue.save(bluePath);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    // Declared before the window, so the folder with the slides is removed only after the window
    // object is gone.
    QTemporaryDir dir;
    QString redPath, bluePath;
    SkinWindow wnd{QString::fromUtf8(kSkin)};
    CImagePaintControlUI *ppt = nullptr;
};

TEST_F(ImagePaintControlTest, StatusOnlyRisesUntilReset)
{
    // The lower status 2 is ignored after 7 and accepted after the reset, which is what lets a new
    // document start again from a low one.
    ppt->setStatus(7, 10);
    ppt->setStatus(2, 40);
    EXPECT_EQ(ppt->status(), 7);
    ppt->resetImage();
    ppt->setStatus(2, 40);
    EXPECT_EQ(ppt->status(), 2);
    EXPECT_EQ(ppt->tool(), ToolMouse);
    EXPECT_EQ(ppt->GetInterface(L"PaintControl"), ppt);
}

// Whether any pixel of the area is dark (text ink on the white control).
bool inked(const QImage &shot, const QRect &area)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. Testing red alone is enough for dark ink on white.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qRed(shot.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST_F(ImagePaintControlTest, AStatusLineWiderThanTheControlStartsAtItsLeftAndAProgressShowsWithoutItsText)
{
    // Text 21 is far wider than the control; text 10 is missing from a table that has texts.
    const UiTexts texts(QStringLiteral("21=WW") + QString(400, QLatin1Char('_')) + "\n9=x\n");
    ppt->setStatus(1, 0);
    // The line is measured with the engine that draws it, so the band to look in does not depend
    // on the font's height. DT_CALCRECT only writes the size into the rectangle and draws nothing.
    QRect line;
    {
        RECT measured = ppt->GetPos();
        const std::wstring text = uiText(21, L"").toStdWString();
        CRenderEngine::DrawText(nullptr, &wnd.paintManager(), measured, text.c_str(), 0, -1,
                                DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
        // A precondition: a text that fitted into 800 pixels would be centred and would say
        // nothing about the left edge.
        ASSERT_GT(measured.right - measured.left, 800);
        const int height = measured.bottom - measured.top;
        line = QRect(0, (600 - height) / 2, 800, height);
    }
    // The two capitals at the left edge, above the underscores' row.
    EXPECT_TRUE(inked(duitest::grab(wnd), QRect(0, line.top() + line.height() / 4, 16, line.height() / 3)));
    ppt->resetImage();
    // The fraction is cut off, not rounded: 40.7 shows as "40%". With text 10 missing the number
    // stands alone, so its ink is looked for within 20 pixels of the middle, 400.
    ppt->setStatus(2, 40.7f);
    EXPECT_TRUE(inked(duitest::grab(wnd), QRect(380, line.top(), 40, line.height()))) << "\"40%\" in the middle";
}

// Follows one press of the button out of the slide and back in: it must give exactly one stroke,
// reported when the pointer leaves and not at the release.
TEST_F(ImagePaintControlTest, ThePenStrokeEndsWhereItLeavesTheSlide)
{
    ppt->setStatus(10, 0);
    ppt->setSlideImage(redPath, false);
    QImage shot = duitest::grab(wnd);
    // The 400 x 200 slide is doubled to 800 x 400, which leaves (600 - 400) / 2 = 100 white pixels
    // above it: y 300 is on the slide, y 50 is not.
    EXPECT_EQ(shot.pixel(400, 300) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(400, 50) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ppt->GetDrawZone().top, 100);
    ppt->setTool(ToolPen);
    duitest::NotificationRecorder rec(wnd.paintManager());
    mouse(wnd, WM_LBUTTONDOWN, 100, 50, MK_LBUTTON); // outside the slide: nothing begins
    EXPECT_FALSE(ppt->isDrawing());
    mouse(wnd, WM_LBUTTONUP, 100, 50);
    mouse(wnd, WM_LBUTTONDOWN, 100, 300, MK_LBUTTON);
    mouse(wnd, WM_MOUSEMOVE, 200, 300, MK_LBUTTON);
    mouse(wnd, WM_MOUSEMOVE, 200, 50, MK_LBUTTON); // out: ends and reports at once
    EXPECT_FALSE(ppt->isDrawing());
    mouse(wnd, WM_MOUSEMOVE, 300, 300, MK_LBUTTON); // back in: no new stroke
    mouse(wnd, WM_LBUTTONUP, 300, 300);
    QList<PaintStroke> strokes;
    // A new stroke comes as "paintobjchanged" with wParam 1, and its lParam is a heap object that
    // the receiver must delete. It is copied here and deleted at once.
    for (const auto &e : rec.entries)
        if (e.type == "paintobjchanged" && e.wParam == 1) {
            auto *s = reinterpret_cast<PaintStroke *>(e.lParam);
            strokes.append(*s);
            delete s;
        }
    ASSERT_EQ(strokes.size(), 1);
    EXPECT_EQ(strokes[0].zoneWidth, 800);
    EXPECT_EQ(strokes[0].zoneHeight, 400);
    // The stroke began at y 300 in the window and the slide's top is at 100, so the stored point
    // is 200. The zone size stored with it lets the stroke be scaled to another size later.
    EXPECT_EQ(PaintStroke::pointY(strokes[0].points[0]), 200); // relative to the slide's top
}

// The text note's rectangle is the slide's, so its edit cannot be dragged onto the letterbox.
TEST_F(ImagePaintControlTest, TheTextToolReportsTheSlideRectangleAndOnlyOnTheSlide)
{
    ppt->setStatus(10, 0);
    ppt->setSlideImage(redPath, false);
    duitest::grab(wnd);
    ppt->setTool(ToolText);
    duitest::NotificationRecorder rec(wnd.paintManager());
    mouse(wnd, WM_LBUTTONDOWN, 400, 50, MK_LBUTTON); // above the slide
    mouse(wnd, WM_LBUTTONUP, 400, 50);
    mouse(wnd, WM_LBUTTONDOWN, 300, 250, MK_LBUTTON);
    mouse(wnd, WM_LBUTTONUP, 300, 250);
    QList<TextToolClick> clicks;
    for (const auto &e : rec.entries)
        if (e.type == "texttool") {
            // The click record belongs to the receiver as well; the unique_ptr frees it after the
            // copy.
            const std::unique_ptr<TextToolClick> click(reinterpret_cast<TextToolClick *>(e.lParam));
            clicks.append(*click);
        }
    ASSERT_EQ(clicks.size(), 1);
    // Unlike the points of a stroke, the click is reported in the control's coordinates: y stays
    // 250 and is not reduced by the slide's top of 100.
    EXPECT_EQ(clicks[0].x, 300);
    EXPECT_EQ(clicks[0].y, 250);
    const RECT &zone = clicks[0].zone;
    EXPECT_EQ((QList<long>{zone.left, zone.top, zone.right, zone.bottom}), (QList<long>{0, 100, 800, 500}));
}

TEST_F(ImagePaintControlTest, AfterAResetNothingIsDrawnUntilTheNextSlideShows)
{
    ppt->setStatus(10, 0);
    ppt->setSlideImage(redPath, false);
    duitest::grab(wnd);
    // The reset is followed by a lower status and a repaint, so the control has been painted once
    // without a slide before the pen is tried.
    ppt->resetImage();
    ppt->setStatus(1, 0);
    duitest::grab(wnd);
    ppt->setTool(ToolPen);
    duitest::NotificationRecorder rec(wnd.paintManager());
    mouse(wnd, WM_LBUTTONDOWN, 100, 300, MK_LBUTTON); // where the old slide was
    EXPECT_FALSE(ppt->isDrawing());
    mouse(wnd, WM_MOUSEMOVE, 200, 300, MK_LBUTTON);
    mouse(wnd, WM_LBUTTONUP, 200, 300);
    for (const auto &e : rec.entries)
        if (e.type == "paintobjchanged" && e.wParam == 1) {
            // Deleted even though it should not have come, so that a failing run does not leak it
            // as well.
            delete reinterpret_cast<PaintStroke *>(e.lParam);
            ADD_FAILURE() << "a stroke was reported while no slide was shown";
        }
    EXPECT_TRUE(ppt->paintObjects().empty());
    ppt->setStatus(10, 0);
    ppt->setSlideImage(bluePath, false);
    duitest::grab(wnd);
    // The next slide must get its rectangle again, so the reset has not disabled the control for
    // good.
    EXPECT_EQ(ppt->GetDrawZone().top, 100);
}

// A reset (another document) drops a drag under way on the old slide: going on over the next
// document's first page neither continues nor reports it. A fade cut short leaves no timer behind.
TEST_F(ImagePaintControlTest, AResetDropsADragUnderWayAndTheFadeTimer)
{
    const struct
    {
        const char *what;
        int tool;
    } cases[] = {{"pen", ToolPen}, {"shape", ToolShape}};
    for (const auto &c : cases) {
        // Each round starts from a reset, because the round before left a status and a slide
        // behind.
        ppt->resetImage();
        ppt->setStatus(10, 0);
        ppt->setSlideImage(redPath, false);
        duitest::grab(wnd);
        // The change of slide starts a fade, so its timer is running when the reset comes; without
        // it the timer check below would prove nothing.
        ppt->setSlideImage(bluePath, true);
        ppt->setTool(c.tool);
        duitest::NotificationRecorder rec(wnd.paintManager());
        mouse(wnd, WM_LBUTTONDOWN, 100, 300, MK_LBUTTON);
        mouse(wnd, WM_MOUSEMOVE, 200, 350, MK_LBUTTON);
        ASSERT_TRUE(ppt->isDrawing()) << c.what;
        ppt->resetImage();
        EXPECT_FALSE(ppt->isDrawing()) << c.what;
        // KillTimer answers false when there is no such timer, so this shows that the reset has
        // already removed it.
        EXPECT_FALSE(wnd.paintManager().KillTimer(ppt, CImagePaintControlUI::kFadeTimer)) << c.what;
        ppt->setStatus(10, 0);
        ppt->setSlideImage(redPath, false);
        duitest::grab(wnd);
        // The button is still held from the drag on the old slide. No new press was made, so this
        // move must not draw on the new one.
        mouse(wnd, WM_MOUSEMOVE, 300, 400, MK_LBUTTON);
        EXPECT_FALSE(ppt->isDrawing()) << c.what;
        mouse(wnd, WM_LBUTTONUP, 300, 400);
        for (const auto &e : rec.entries)
            if (e.type == "paintobjchanged" && e.wParam == 1) {
                delete reinterpret_cast<PaintStroke *>(e.lParam);
                ADD_FAILURE() << c.what << ": a drag of the old slide was reported";
            }
        EXPECT_TRUE(ppt->paintObjects().empty()) << c.what;
    }
}

// Objects belong to the slide's path: setting the same path again keeps them even when a fade is
// asked for, and another path clears them.
TEST_F(ImagePaintControlTest, TheSameSlideAgainKeepsTheObjectsAndANewOneFadesOut)
{
    ppt->setStatus(10, 0);
    ppt->setSlideImage(redPath, false);
    PaintStroke s;
    s.shapeKind = 1;
    s.zoneWidth = 800;
    s.zoneHeight = 400;
    s.addPoint(PaintStroke::packPoint(10, 10));
    s.addPoint(PaintStroke::packPoint(90, 10));
    const PaintObject line(7, s);
    ppt->setPaintObjects({&line});
    ppt->setSlideImage(redPath, true);
    EXPECT_EQ(ppt->paintObjects().size(), 1u);
    ppt->setSlideImage(bluePath, true);
    EXPECT_TRUE(ppt->paintObjects().empty());
    EXPECT_EQ(ppt->previousImage(), redPath);
    // The old slide shows over the new one at 0.3, then less.
    QColor c(duitest::grab(wnd).pixel(400, 300));
    // At 0.3 the mix is about 0.3 * 255 = 77 red and 0.7 * 255 = 179 blue. The limits are set well
    // below, since the fade may already have gone a step further when the picture is taken.
    EXPECT_GT(c.red(), 40);
    EXPECT_GT(c.blue(), 100);
    // The timer events are sent by hand, so the test does not depend on the clock. The bound of 6
    // makes a fade that never ends fail the check below and not hang the run.
    for (int i = 0; i < 6 && ppt->isFading(); ++i) {
        TEventUI timer;
        timer.Type = UIEVENT_TIMER;
        timer.wParam = CImagePaintControlUI::kFadeTimer;
        ppt->Event(timer);
        duitest::grab(wnd);
    }
    EXPECT_FALSE(ppt->isFading());
    c = QColor(duitest::grab(wnd).pixel(400, 300));
    EXPECT_EQ(c.red(), 0);
    EXPECT_EQ(c.blue(), 255);
}

TEST_F(ImagePaintControlTest, AFadeOntoASlideThatCannotBeReadStillEnds)
{
    ppt->setStatus(10, 0);
    ppt->setSlideImage(redPath, false);
    duitest::grab(wnd);
    // The path differs from the one shown, so the fade starts although the file does not exist; it
    // must not wait for a picture that never loads.
    ppt->setSlideImage(dir.filePath("missing.png"), true);
    ASSERT_TRUE(ppt->isFading());
    for (int i = 0; i < 6 && ppt->isFading(); ++i) {
        duitest::grab(wnd);
        TEventUI timer;
        timer.Type = UIEVENT_TIMER;
        timer.wParam = CImagePaintControlUI::kFadeTimer;
        ppt->Event(timer);
    }
    EXPECT_FALSE(ppt->isFading());
    // After the end the alpha is back at its starting value, so the next fade begins at 0.3 again.
    EXPECT_FLOAT_EQ(ppt->fadeAlpha(), 0.3f);
}

TEST_F(ImagePaintControlTest, ASlideRewrittenUnderItsPathShowsItsNewPicture)
{
    ppt->setStatus(10, 0);
    ppt->setSlideImage(redPath, false);
    // This first painting matters: it has the control read the red picture, so that the later one
    // has something outdated to replace.
    EXPECT_EQ(duitest::grab(wnd).pixel(400, 300) & 0xFFFFFF, 0xFF0000u);
    QImage green(400, 200, QImage::Format_RGB32);
    green.fill(Qt::green);
    green.save(redPath);
    QFile file(redPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Both versions may be saved within one step of the file system's clock. Moving the time 5
    // seconds ahead makes the change certain to be seen. Qt needs the file open to set its time.
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    // Only a repaint is asked for and the path is not set again, so the painting itself has to
    // notice the newer file.
    ppt->Invalidate();
    EXPECT_EQ(duitest::grab(wnd).pixel(400, 300) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ImagePaintControlTest, WithoutASlideObjectsAreDrawnAgainstTheControl)
{
    ppt->setStatus(10, 0);
    PaintStroke s;
    s.shapeKind = 1;
    // The stroke was made in a zone of 400 x 300 and the control is 800 x 600, so everything is
    // doubled: the line from (50, 50) to (150, 50) runs from (100, 100) to (300, 100), and the
    // pixel checked is its middle.
    s.zoneWidth = 400;
    s.zoneHeight = 300;
    s.addPoint(PaintStroke::packPoint(50, 50));
    s.addPoint(PaintStroke::packPoint(150, 50));
    const PaintObject line(7, s);
    ppt->setPaintObjects({&line});
    EXPECT_EQ(duitest::grab(wnd).pixel(200, 100) & 0xFFFFFF, 0x000000u);
    ppt->setSlideImage(dir.filePath("missing.png"), false); // logged; nothing drawn, no crash
    duitest::grab(wnd);
}

TEST_F(ImagePaintControlTest, ThePenShowsNotAllowedOffTheSlide)
{
    ppt->setStatus(10, 0);
    ppt->setSlideImage(redPath, false);
    duitest::layout(wnd);
    ppt->setTool(ToolPen);
    ::SetFocus(wnd);
    QWidget *host = legacy::hostWidget(wnd);
    ASSERT_NE(host, nullptr);
    // WM_SETCURSOR carries no position, so the pointer is placed first, in screen coordinates. The
    // wait cursor is a marker: if the control sets nothing, it stays and the shape check fails,
    // where a cursor left from the call before could pass.
    const auto cursorAt = [&](int x, int y) {
        POINT at{x, y};
        ::ClientToScreen(wnd, &at);
        legacy::setCursorPosForTesting(at);
        host->setCursor(Qt::WaitCursor);
        ::SendMessageW(wnd, WM_SETCURSOR, WPARAM(HWND(wnd)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return host->cursor();
    };
    EXPECT_EQ(cursorAt(100, 50).shape(), Qt::ForbiddenCursor) << "above the slide";
    const QCursor on = cursorAt(400, 300);
    EXPECT_EQ(on.shape(), Qt::BitmapCursor) << "on the slide: the drawing cursor";
    // The shape only says that it is some bitmap; the hot spot pins down which point of it draws.
    EXPECT_EQ(on.hotSpot(), QPoint(1, 30));
    legacy::setCursorPosForTesting(POINT{-1, -1});
}

} // namespace
