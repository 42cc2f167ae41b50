// The layered windows as a composited screen shows them: the cover's grey key lets the video
// through and the rest lies over it at 200/255; the per-pixel overlay shows only its glyphs and
// picture; the marquee laid behind another window of its host comes back on top.
#include "dialogs/CMarqueeWnd.h"
#include "dialogs/CTransparentCoverWnd.h"
#include "dialogs/CVideoCoverWnd.h"

#include "duilib/UIManager.h"
#include "gdi/Gdi.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowState.h"

#include "Win32TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace DuiLib;
using namespace tessaly;

namespace {

// A plain window painted one colour: the "video" under the overlays.
class ColourWnd : public CWindowWnd
{
public:
    explicit ColourWnd(COLORREF colour) : m_colour(colour) {}

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestColourWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_PAINT) {
            PAINTSTRUCT ps;
            if (HDC dc = ::BeginPaint(m_hWnd, &ps)) {
                RECT rc;
                ::GetClientRect(m_hWnd, &rc);
                HBRUSH brush = ::CreateSolidBrush(m_colour);
                ::FillRect(dc, &rc, brush);
                ::DeleteObject(brush);
                ::EndPaint(m_hWnd, &ps);
            }
            return 0;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

private:
    COLORREF m_colour;
};

QImage grab(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The screen there as soon as it shows what the test expects, else after a generous bound.
QImage screenWhen(const QRect &area, const std::function<bool(const QImage &)> &shown)
{
    QImage shot;
    QTest::qWaitFor([&] {
        duitest::settle();
        shot = grab(area);
        return shown(shot);
    }, 30000);
    return shot;
}

class OnScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        ASSERT_TRUE(video.Create(0, L"Video", WS_POPUP | WS_VISIBLE, 0, 100, 100, 400, 300));
    }
    void TearDown() override
    {
        ::DestroyWindow(video);
        duitest::settle();
    }
    ColourWnd video{RGB(255, 0, 0)};
};

TEST_F(OnScreenTest, TheCoverLetsTheVideoThroughItsGreyAndLiesOverItAt200)
{
    auto *cover = new CVideoCoverWnd(2, video);
    ASSERT_TRUE(cover->Create(video, L"VideoCoverWnd2", WS_POPUPWINDOW, 0));
    win32::MoveWindow(*cover, 120, 120, 160, 120, TRUE);
    win32::ShowWindow(*cover, SW_SHOW);
    duitest::layout(*cover);
    const QImage shot = screenWhen(QRect(120, 120, 160, 120), [](const QImage &picture) {
        const QRgb bar = picture.pixel(80, 110);
        return picture.pixel(80, 40) == qRgb(255, 0, 0) && qRed(bar) > 0x30 + 20 && qRed(bar) < 140
               && qGreen(bar) < 0x40;
    });
    // The normal page's grey is a hole: the red video shows.
    EXPECT_EQ(shot.pixel(80, 40), qRgb(255, 0, 0));
    // The dark button bar lies over the video at 200/255: mostly its own colour, a little red.
    const QRgb bar = shot.pixel(80, 110);
    EXPECT_GT(qRed(bar), 0x30 + 20);
    EXPECT_LT(qRed(bar), 140);
    EXPECT_LT(qGreen(bar), 0x40);
    cover->Close(0);
}

TEST_F(OnScreenTest, ThePerPixelOverlayShowsOnlyItsGlyphs)
{
    auto *name = new CTransparentCoverWnd(QString(), QStringLiteral("Anna Lee"));
    ASSERT_TRUE(name->createLayered(video, L"ScreenNameWnd", WS_POPUP | WS_VISIBLE, 0, 100, 100, 400, 20));
    name->updateLayered();
    const auto whiteGlyphs = [](const QImage &shot) {
        int white = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 80; ++x)
                white += qGreen(shot.pixel(x, y)) > 200 ? 1 : 0;
        return white;
    };
    const QImage shot = screenWhen(QRect(100, 100, 400, 20), [&](const QImage &picture) {
        return picture.pixel(300, 10) == qRgb(255, 0, 0) && whiteGlyphs(picture) > 5;
    });
    EXPECT_EQ(shot.pixel(300, 10), qRgb(255, 0, 0)) << "clear where there is no glyph";
    EXPECT_GT(whiteGlyphs(shot), 5) << "the name's white glyphs";
    ::DestroyWindow(*name);
}

TEST_F(OnScreenTest, TheMarqueeComesBackOverAnotherWindowOfItsHost)
{
    win32::ManualTickClock clock;
    auto *marquee = new CMarqueeWnd;
    ASSERT_TRUE(marquee->create(video, L"MacqueeWnd"));
    marquee->start(QStringLiteral("Li Wang Li Wang"), 4113, 5000, 4114, 50, 2);
    clock.advance(5000);
    duitest::settle();
    for (int tick = 0; tick < 150; ++tick) { // the text scrolls in
        clock.advance(50);
        duitest::settle();
    }
    ASSERT_TRUE(win32::IsWindowVisible(*marquee));
    RECT rc;
    ::GetWindowRect(*marquee, &rc);
    const QRect area(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    const auto notAllBlue = [](const QImage &shot) {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != qRgb(0, 0, 255))
                    return true;
        return false;
    };
    ColourWnd chat{RGB(0, 0, 255)};
    ASSERT_TRUE(chat.Create(video, L"ChatWnd", WS_POPUP | WS_VISIBLE, 0, 100, 100, 400, 300));
    ::SetWindowPos(chat, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The marquee moves only when it is itself laid behind a window: once the chat shows, it lies over it.
    EXPECT_FALSE(notAllBlue(screenWhen(area, [&](const QImage &shot) { return !notAllBlue(shot); })))
        << "the chat lies over the marquee";
    // Placed behind the chat, the marquee raises itself again: its text shows over the chat.
    ::SetWindowPos(*marquee, chat, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(notAllBlue(screenWhen(area, notAllBlue)));
    ::DestroyWindow(chat);
    marquee->Close(0);
}

} // namespace
