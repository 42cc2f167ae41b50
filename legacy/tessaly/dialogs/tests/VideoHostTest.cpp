// The render host (waiting and share pictures by pixels, enter/leave and sizing reports, the drag
// and resize bands) and the layered overlays (nine pieces by pixels, the audio tip's name cut).
#include "dialogs/CAudioTipWnd.h"
#include "dialogs/CTransparentCoverWnd.h"
#include "dialogs/CVideoStreamWnd.h"

#include "common/Utilities.h"
#include "gdi/GdiPlus.h"

#include "duilib/testing/SkinHarness.h"
#include "win/Monitor.h"

#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Receives the reports that a stream sends under message 2042, with the kind of report in WPARAM.
// For kind 7 the LPARAM is a heap record that the receiver owns.
class Target : public CWindowWnd
{
public:
    // The LPARAM kept here for a report of kind 7 is the address of a record already deleted; read
    // the copy in sizing instead.
    QList<std::pair<WPARAM, LPARAM>> got;
    QList<VideoSizingRecord> sizing;

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestVideoTarget"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == 2042) {
            got.append({wParam, lParam});
            if (wParam == 7) {
                auto *record = reinterpret_cast<VideoSizingRecord *>(lParam);
                // Copied before the delete, so the tests can look at the values after the message
                // has been handled.
                sizing.append(*record);
                delete record;
            }
            // The report ends here and is not passed to the base class.
            return 0;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

// What the host posts itself (the system's move and resize loops).
WNDPROC g_streamProc = nullptr;
// Global because a window procedure is a plain function and cannot carry a test's locals; each
// check clears it first.
QList<std::pair<WPARAM, LPARAM>> g_sysCommands;
// Keeps WM_SYSCOMMAND from the window, since a real move or resize loop would wait for mouse input
// that the test does not give. All other messages go on to g_streamProc, which must be set before
// this procedure is installed.
LRESULT recordSysCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SYSCOMMAND) {
        g_sysCommands.append({wParam, lParam});
        return 0;
    }
    return CallWindowProcW(g_streamProc, hwnd, msg, wParam, lParam);
}

class VideoHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        ASSERT_TRUE(target.Create(0, L"Main", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100));
    }
    void TearDown() override
    {
        ::DestroyWindow(target);
        duitest::settle();
    }
    // Makes a popup at (100, 100) that reports to target. The window belongs to the test, which
    // destroys it before TearDown takes the target away.
    CVideoStreamWnd *makeStream(bool interactive, int width = 320, int height = 240)
    {
        auto *stream = new CVideoStreamWnd(interactive);
        EXPECT_TRUE(stream->Create(0, L"LargeVideoWnd", WS_POPUP | WS_VISIBLE, 0, 100, 100, width, height));
        // Set after creation, so nothing that happens during Create is reported.
        stream->setNotify(target, 2042);
        return stream;
    }
    Target target;
};

TEST_F(VideoHostTest, GreyWithTheWaitingTextOrTheSharePictureAboveTheShareText)
{
    // The picture lies beside the program (the program's build copies the skin there).
    const QString beside = QString::fromStdWString(getModuleDir()) + "Skin/ShareScreen.png";
    // Copied only when missing, so a picture put there by the build is left as it is.
    if (!QFile::exists(beside)) {
        QDir().mkpath(QFileInfo(beside).path());
        QFile::copy(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/ShareScreen.png"), beside);
    }
    CVideoStreamWnd *stream = makeStream(false);
    stream->setLoadingText(QStringLiteral("Anna"));
    QImage shot = duitest::grab(*stream);
    EXPECT_EQ(shot.pixel(10, 10), qRgb(128, 128, 128));
    // The waiting text starts at the anchor (160, 180) and is drawn white.
    bool whiteRightOfAnchor = false;
    bool whiteLeftOfAnchor = false;
    // The scan starts 20 pixels left of the anchor. Centred text would reach into those columns,
    // left-aligned text stays at x = 160 and beyond. The background is 128 in every channel, so a
    // value above 220 comes from the glyphs.
    for (int y = 180; y < 200; ++y)
        for (int x = 140; x < 200; ++x)
            if (qRed(shot.pixel(x, y)) > 220 && qBlue(shot.pixel(x, y)) > 220)
                (x >= 160 ? whiteRightOfAnchor : whiteLeftOfAnchor) = true;
    EXPECT_TRUE(whiteRightOfAnchor);
    EXPECT_FALSE(whiteLeftOfAnchor) << "left-aligned at the anchor, not centred";
    // This point lies where the picture will be drawn, so grey here shows that the picture waits
    // for a share text.
    EXPECT_EQ(shot.pixel(160, 100), qRgb(128, 128, 128)) << "no picture without a share text";

    stream->setShareText(QStringLiteral("Sharing the screen"));
    shot = duitest::grab(*stream);
    // The picture's 149 x 122 stands on the anchor: its pale screen at (160 - 74 + 50, 180 - 122 + 40).
    EXPECT_EQ(shot.pixel(160 - 74 + 50, 180 - 122 + 40), qRgb(0xDD, 0xEE, 0xFA));
    // Half of 149 is 74, so the picture's left edge is at x = 86; this reads the column next to
    // it, at (87, 98).
    EXPECT_EQ(shot.pixel(160 - 74 + 1, 180 - 122 + 40), qRgb(0x3A, 0x8E, 0xE6)) << "its frame";
    bool whiteLeft = false;
    // The picture covers rows 58 to 179, so from row 180 down white can only be text. Centred text
    // has to reach left of x = 160, which the left-aligned waiting text did not.
    for (int y = 180; y < 200; ++y)
        for (int x = 90; x < 150; ++x)
            whiteLeft = whiteLeft || (qRed(shot.pixel(x, y)) > 220 && qBlue(shot.pixel(x, y)) > 220);
    EXPECT_TRUE(whiteLeft) << "the share text is centred on the anchor";

    // An empty share text takes away both the picture and its text; no separate call is needed.
    stream->setShareText(QString());
    shot = duitest::grab(*stream);
    EXPECT_EQ(shot.pixel(160 - 74 + 50, 180 - 122 + 40), qRgb(128, 128, 128)) << "back to the waiting text";
    ::DestroyWindow(*stream);
}

TEST_F(VideoHostTest, AnInteractiveHostReportsEnterLeaveAndEveryHostReportsSizing)
{
    // The plain host gets the same mouse messages as the interactive one below, so the difference
    // in the reports comes from the flag alone.
    CVideoStreamWnd *quiet = makeStream(false);
    ::SendMessageW(*quiet, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    ::SendMessageW(*quiet, WM_MOUSELEAVE, 0, 0);
    // Four different values, so a mix-up of the record's fields would show.
    RECT proposed{5, 6, 400, 300};
    ::SendMessageW(*quiet, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&proposed));
    duitest::settle();
    // Fatal, because sizing[0] is read below.
    ASSERT_EQ(target.got.size(), 1) << "a plain host reports sizing only";
    ASSERT_EQ(target.sizing.size(), 1);
    EXPECT_EQ(target.sizing[0].window, quiet->GetHWND());
    EXPECT_EQ(target.sizing[0].left, 5);
    EXPECT_EQ(target.sizing[0].bottom, 300);

    // Drops the plain host's report so that the comparison below sees the preview alone.
    target.got.clear();
    CVideoStreamWnd *preview = makeStream(true);
    ::SendMessageW(*preview, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    ::SendMessageW(*preview, WM_MOUSEMOVE, 0, MAKELPARAM(21, 20));
    EXPECT_TRUE(preview->isMouseInside());
    ::SendMessageW(*preview, WM_MOUSELEAVE, 0, 0);
    ::SendMessageW(*preview, WM_MOUSEMOVE, 0, MAKELPARAM(22, 20));
    duitest::settle();
    const LPARAM self = LPARAM(preview->GetHWND());
    // Kind 1 is enter and 2 is leave, with the sending window as LPARAM. The second move adds
    // nothing because the mouse is already inside; after the leave the next move counts as an
    // enter again.
    EXPECT_EQ(target.got, (QList<std::pair<WPARAM, LPARAM>>{{1, self}, {2, self}, {1, self}}));
    ::DestroyWindow(*quiet);
    ::DestroyWindow(*preview);
}

TEST_F(VideoHostTest, ItsTracesGoToTheDebuggerOutputNotToQtsLog)
{
    CVideoStreamWnd *stream = makeStream(true, 200, 100);
    // With a band of 4 the move to x = 2 lies in the left band of a 200 x 100 host, which is the
    // point and rectangle the trace is expected to name.
    stream->setDragBorder(4);
    // Qt's log is silenced, so only the debugger output reaches standard error.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ::testing::internal::CaptureStderr();
    ::SendMessageW(*stream, WM_MOUSEMOVE, 0, MAKELPARAM(2, 50));
    ::SendMessageW(*stream, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
    ::SendMessageW(*stream, WM_MOUSELEAVE, 0, 0);
    const std::string out = ::testing::internal::GetCapturedStderr();
    // Put back before the checks, so that the silencing handler does not stay in place for other
    // tests.
    qInstallMessageHandler(previous);
    // The move gives the first two traces, the button press the third and the leave the fourth.
    for (const char *trace : {"1---MOUSE Enter###", "point, x=2, y=50, left=0, top=0, right=200, bottom=100",
                              "stream l button down", "2---MOUSE Leave###"})
        EXPECT_NE(out.find(trace), std::string::npos) << trace << " in: " << out;
    ::DestroyWindow(*stream);
}

TEST_F(VideoHostTest, DragAndResizeBandsStartTheSystemLoopsOnlyWithTheLeftButton)
{
    CVideoStreamWnd *stream = makeStream(true, 200, 100);
    // Saved before the swap, because recordSysCommand passes every other message on through it.
    g_streamProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(*stream, GWLP_WNDPROC));
    ::SetWindowLongPtrW(*stream, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordSysCommand));
    RECT rc;
    ::GetWindowRect(*stream, &rc);
    // Mouse moves carry client coordinates, system commands screen coordinates. With the host at
    // (100, 100), client (50, 50) is expected as (150, 150).
    const auto screenAt = [&](int x, int y) { return LPARAM(MAKELPARAM(rc.left + x, rc.top + y)); };

    // The whole inner area drags, with the button only.
    stream->setDragCaptionHeight(-1);
    g_sysCommands.clear();
    ::SendMessageW(*stream, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    ::SendMessageW(*stream, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 50));
    duitest::settle();
    // Two moves but one command: the first had no button down. SC_MOVE | HTCAPTION is 0xF010 | 2,
    // which starts the move as if the caption had been grabbed.
    EXPECT_EQ(g_sysCommands, (QList<std::pair<WPARAM, LPARAM>>{{SC_MOVE | HTCAPTION, screenAt(50, 50)}}));
    // A positive height drags by the top band of that height only.
    stream->setDragCaptionHeight(20);
    g_sysCommands.clear();
    ::SendMessageW(*stream, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 20));
    ::SendMessageW(*stream, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 19));
    duitest::settle();
    // A height of 20 means rows 0 to 19, so y = 20 is just outside and only y = 19 starts a move.
    EXPECT_EQ(g_sysCommands, (QList<std::pair<WPARAM, LPARAM>>{{SC_MOVE | HTCAPTION, screenAt(50, 19)}}));

    struct Case
    {
        int x, y;
        WPARAM edge; // 0: none
        LPCWSTR cursor;
    };
    // A band of 4 and no drag caption: whatever starts a loop now is the resize border, and the
    // inner area must do nothing.
    stream->setDragBorder(4);
    stream->setDragCaptionHeight(0);
    // On a 200 x 100 host the points at 2, 198 and 98 lie within 4 pixels of an edge, and two such
    // edges together make a corner. Column 0 is outside the band, so (0, 2) starts nothing
    // although y = 2 alone would be in the top band.
    for (const Case &c : {Case{2, 2, WMSZ_TOPLEFT, IDC_SIZENWSE}, Case{198, 2, WMSZ_TOPRIGHT, IDC_SIZENESW},
                          Case{100, 2, WMSZ_TOP, IDC_SIZENS}, Case{2, 50, WMSZ_LEFT, IDC_SIZEWE},
                          Case{198, 50, WMSZ_RIGHT, IDC_SIZEWE}, Case{2, 98, WMSZ_BOTTOMLEFT, IDC_SIZENESW},
                          Case{100, 98, WMSZ_BOTTOM, IDC_SIZENS}, Case{198, 98, WMSZ_BOTTOMRIGHT, IDC_SIZENWSE},
                          Case{0, 2, 0, nullptr}, Case{100, 50, 0, nullptr}}) {
        // Commands and cursor are both reset for each case, otherwise the result of the case
        // before could pass for this one.
        g_sysCommands.clear();
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        ::SendMessageW(*stream, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(c.x, c.y));
        duitest::settle();
        // The button state must be the left button and nothing else; with Shift added to it no
        // loop starts, even in a band.
        EXPECT_TRUE(g_sysCommands.isEmpty()) << "another key held: no loop";
        ::SendMessageW(*stream, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        duitest::settle();
        if (c.edge) {
            EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.cursor)) << c.x << "," << c.y;
            // The edge is added to the command: SC_SIZE | WMSZ_TOPLEFT is 0xF000 | 4, and the
            // point is again in screen coordinates.
            EXPECT_EQ(g_sysCommands, (QList<std::pair<WPARAM, LPARAM>>{{SC_SIZE | c.edge, screenAt(c.x, c.y)}}))
                << c.x << "," << c.y;
        } else {
            EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW)) << c.x << "," << c.y;
            EXPECT_TRUE(g_sysCommands.isEmpty()) << c.x << "," << c.y << ": an edge or the inner area without a band";
        }
    }
    // A press in a band only sets the cursor.
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ::SendMessageW(*stream, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
    // The press alone picks the cursor of the left band, without a move before it.
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZEWE));
    ::DestroyWindow(*stream);
}

// A 100 x 30 picture: left 60 columns red, right 40 blue, its top row green.
QString stripPicture(QTemporaryDir &dir)
{
    QImage picture(100, 30, QImage::Format_ARGB32);
    // Every row is alike: columns 0 to 59 are red and 60 to 99 blue, so the colour at a point
    // tells which part of the picture was drawn there.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixel(x, y, x < 60 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    const QString path = dir.filePath("strip.png");
    picture.save(path);
    // The file lives in the caller's folder, which has to outlast each use of the path.
    return path;
}

TEST(Overlays, TheAudioStripStretchesAllButItsRightFortyColumnsAndTheVideoShowsAround)
{
    win32test::useTestRuntimeDir();
    QTemporaryDir dir;
    auto *tip = new CAudioTipWnd(stripPicture(dir));
    ASSERT_TRUE(tip->createLayered(0, L"AudioTipWnd", WS_POPUP | WS_VISIBLE, 0, 10, 10, 300, 30));
    // The 300 pixels split into 260 for the picture's left 60 columns and 40 for its right ones,
    // unstretched; the border between red and blue therefore falls at x = 260.
    tip->rightMargin = 40;
    // Each redraw frees its off-screen bitmap (none left selected into a device context).
    static QStringList warnings;
    // The list is static because a handler without captures can reach it no other way, so it is
    // emptied in case the test runs more than once in a process.
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings.append(text);
    });
    // Drawn twice so that a repeated redraw is covered as well as the first.
    tip->updateLayered();
    tip->updateLayered();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter("DeleteObject").isEmpty()) << warnings.join('\n').toStdString();
    duitest::settle();
    const QImage shot = legacy::hostWidget(*tip)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.size(), QSize(300, 30));
    EXPECT_EQ(shot.pixel(200, 28), qRgb(255, 0, 0)) << "the centre: the picture's left 60 columns over 260";
    EXPECT_EQ(shot.pixel(258, 28), qRgb(255, 0, 0));
    // Points 258 and 261 lie close on either side of the border at 260. Had the whole strip been
    // stretched evenly, red would end at 180 and the check at 200 would already fail.
    EXPECT_EQ(shot.pixel(261, 28), qRgb(0, 0, 255)) << "the right piece keeps its 40 columns";
    EXPECT_EQ(shot.pixel(299, 0), qRgb(0, 0, 255));
    ::DestroyWindow(*tip);

    // Without a picture only the glyphs show: the rest is fully transparent.
    auto *name = new CTransparentCoverWnd(QString(), QStringLiteral("Anna"));
    ASSERT_TRUE(name->createLayered(0, L"ScreenNameWnd", WS_POPUP | WS_VISIBLE, 0, 10, 50, 120, 20));
    name->updateLayered();
    const QImage text = legacy::hostWidget(*name)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(text.pixel(100, 15)), 0);
    int opaqueWhite = 0;
    // Only fully white pixels count, so the softened edges of the glyphs do not; a few inner ones
    // are enough to show the name.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            opaqueWhite += text.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(opaqueWhite, 5) << "the name in opaque white at (1, 1)";
    ::DestroyWindow(*name);
    duitest::settle();
}

// An overlay whose window has no area yet (placed before its owner sizes it, or left at the
// origin by an owner without a video to lay it over) draws nothing and keeps its place and size.
TEST(Overlays, AnEmptyWindowDrawsNothing)
{
    win32test::useTestRuntimeDir();
    QTemporaryDir dir;
    const struct
    {
        // Zero in both directions and zero in the width alone, the latter with a real height, so
        // testing one side only would not be enough.
        int x, y, width, height;
    } cases[] = {{40, 40, 0, 0}, {0, 0, 0, 30}, {0, 0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        // Both a picture and a name are given, so there would be something to draw if the window
        // had an area.
        auto *cover = new CTransparentCoverWnd(stripPicture(dir), QStringLiteral("Anna"));
        ASSERT_TRUE(cover->createLayered(0, L"Empty", WS_POPUP | WS_VISIBLE, 0, c.x, c.y, c.width, c.height));
        cover->updateLayered();
        duitest::settle();
        RECT rc;
        ASSERT_TRUE(::GetWindowRect(*cover, &rc));
        // Giving up the drawing must not move or resize the window, for instance to the size of
        // the picture.
        EXPECT_EQ(rc.left, c.x);
        EXPECT_EQ(rc.top, c.y);
        EXPECT_EQ(rc.right - rc.left, c.width);
        EXPECT_EQ(rc.bottom - rc.top, c.height);
        const QImage shot = legacy::hostWidget(*cover)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int visible = 0;
        // A grab without pixels passes through the loops untouched; if the grab does have some,
        // each must be fully transparent.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                visible += qAlpha(shot.pixel(x, y)) ? 1 : 0;
        EXPECT_EQ(visible, 0);
        ::DestroyWindow(*cover);
        duitest::settle();
    }
}

// A picture that cannot be read leaves only the glyphs; without UpdateLayeredWindow the overlay
// keeps the look it had.
TEST(Overlays, ABadPictureOrAMissingLayeringCallLeavesTheTextOrTheLastLook)
{
    win32test::useTestRuntimeDir();
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    // Counts exact opaque white, which the glyphs give and a transparent background does not.
    const auto opaqueWhite = [](const QImage &shot) {
        int white = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                white += shot.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        return white;
    };
    // The first path does not exist, the second is a file that holds no image; both must end in
    // the same way, with the text alone.
    for (const QString &path : {dir.filePath("missing.png"), garbage.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        auto *name = new CTransparentCoverWnd(path, QStringLiteral("Anna"));
        ASSERT_TRUE(name->createLayered(0, L"ScreenNameWnd", WS_POPUP | WS_VISIBLE, 0, 10, 50, 120, 20));
        name->updateLayered();
        const QImage shot = legacy::hostWidget(*name)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shot.size(), QSize(120, 20));
        EXPECT_EQ(qAlpha(shot.pixel(100, 15)), 0) << "no background";
        EXPECT_GT(opaqueWhite(shot), 5) << "the name is still drawn";
        ::DestroyWindow(*name);
        duitest::settle();
    }

    auto *tip = new CAudioTipWnd(QString());
    ASSERT_TRUE(tip->createLayered(0, L"AudioTipWnd", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 30));
    tip->setTexts(QStringLiteral("\"Anna\""), QStringLiteral("speaking"));
    // The look with the first name is the reference for the two comparisons below.
    const QImage before = legacy::hostWidget(*tip)->grab().toImage();
    // Makes the function look absent for one call only. It is put back before the checks, so a
    // failing one cannot leave it switched off.
    legacy::setUser32ProcAvailable("UpdateLayeredWindow", false);
    tip->setTexts(QStringLiteral("\"Maximiliana\""), QStringLiteral("speaking"));
    legacy::setUser32ProcAvailable("UpdateLayeredWindow", true);
    // The new name is stored although it could not be shown, which is why a later redraw can bring
    // it up.
    EXPECT_EQ(tip->name(), "\"Maximiliana\"");
    EXPECT_EQ(legacy::hostWidget(*tip)->grab().toImage(), before);
    // Redrawn directly: setTexts with the name it already has would change nothing.
    tip->updateLayered();
    EXPECT_NE(legacy::hostWidget(*tip)->grab().toImage(), before) << "found again, the new name shows";
    ::DestroyWindow(*tip);
    duitest::settle();
}

// Nine pieces: corners keep their size, edges stretch one way, the centre both.
TEST(Overlays, NineGridCornersKeepTheirSize)
{
    win32test::useTestRuntimeDir();
    QTemporaryDir dir;
    QImage picture(30, 30, QImage::Format_ARGB32);
    // Red tells the column third and green the row third, each 255, 0 or 80, with blue fixed at
    // 40. All nine pieces thus differ in colour, and a piece drawn in the wrong place shows.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            picture.setPixel(x, y, qRgb(x < 10 ? 255 : (x < 20 ? 0 : 80), y < 10 ? 255 : (y < 20 ? 0 : 80), 40));
    const QString path = dir.filePath("grid.png");
    picture.save(path);
    auto *cover = new CTransparentCoverWnd(path, QString());
    ASSERT_TRUE(cover->createLayered(0, L"Grid", WS_POPUP | WS_VISIBLE, 0, 0, 0, 90, 60));
    // Margins of 10 match the thirds of the 30 x 30 picture. On a 90 x 60 window the corners stay
    // 10 x 10 and the centre grows to 70 x 40.
    cover->leftMargin = cover->topMargin = cover->rightMargin = cover->bottomMargin = 10;
    cover->updateLayered();
    const QImage shot = legacy::hostWidget(*cover)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    struct Case
    {
        int x, y;
        QRgb colour;
    };
    // The first nine points lie one in each piece. The last two are just inside the centre, which
    // runs from (10, 10) to (79, 49), so a corner or edge that had been stretched would cover
    // them.
    for (const Case &c : {Case{5, 5, qRgb(255, 255, 40)}, Case{45, 5, qRgb(0, 255, 40)}, Case{85, 5, qRgb(80, 255, 40)},
                          Case{5, 30, qRgb(255, 0, 40)}, Case{45, 30, qRgb(0, 0, 40)}, Case{85, 30, qRgb(80, 0, 40)},
                          Case{5, 55, qRgb(255, 80, 40)}, Case{45, 55, qRgb(0, 80, 40)}, Case{85, 55, qRgb(80, 80, 40)},
                          Case{11, 11, qRgb(0, 0, 40)}, Case{78, 48, qRgb(0, 0, 40)}})
        EXPECT_EQ(shot.pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    ::DestroyWindow(*cover);
    duitest::settle();
}

TEST(Overlays, TheAudioTipCutsALongNameAndNeverDividesByAnEmptyOne)
{
    win32test::useTestRuntimeDir();
    auto *tip = new CAudioTipWnd(QString());
    ASSERT_TRUE(tip->createLayered(0, L"AudioTipWnd", WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 30));
    tip->rightMargin = 40;
    tip->setTexts(QStringLiteral("\"Li\""), QStringLiteral("speaking"));
    float statusX = 0;
    // Short enough to stay whole; the call also returns where the status text begins.
    EXPECT_EQ(tip->fittedName(200, &statusX), "\"Li\"");
    // Right after the name's outline, to the fraction of a pixel.
    Gdiplus::GraphicsPath path;
    const Gdiplus::FontFamily family(L"Microsoft YaHei");
    const Gdiplus::StringFormat format;
    // The four characters are the name with its two quotes. The same font, weight and size as the
    // tip's own text are needed for the widths to agree.
    path.AddString(L"\"Li\"", 4, &family, Gdiplus::FontStyleBold, 12, Gdiplus::PointF(0, 0), &format);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    ASSERT_GT(bounds.Width, 0);
    // The status follows the measured outline after a gap of 5, not rounded to whole pixels.
    EXPECT_FLOAT_EQ(statusX, bounds.Width + 5);
    EXPECT_LT(statusX, 60);

    tip->setTexts(QStringLiteral("\"Maximiliana Konstantinopolous\""), QStringLiteral("speaking"));
    const QString cut = tip->fittedName(200, &statusX);
    EXPECT_TRUE(cut.startsWith("\"Maxim")) << cut.toStdString();
    // The dots go before the closing quote, so a shortened name still reads as quoted.
    EXPECT_TRUE(cut.endsWith("...\"")) << cut.toStdString();
    // The full name has 31 characters with its quotes; a cut that merely added the dots would be
    // longer than that.
    EXPECT_LT(cut.size(), 30);
    // The status sits at W - w2 - 40: its width ("speaking" in 12 px bold) is between 40 and 100.
    EXPECT_GT(statusX, 200 - 100 - 40);
    // Together with the check above, the status has to start between 60 and 120 of the 200 pixels.
    EXPECT_LT(statusX, 200 - 40 - 40);

    // A tip narrower than its status text with an empty name: nothing cut, nothing divided.
    tip->setTexts(QString(), QStringLiteral("a rather long status text"));
    // The width of 20 leaves no room even for the status, and there is no character whose width
    // could be used to work out a cut.
    EXPECT_EQ(tip->fittedName(20, &statusX), QString());
    // The drawing runs through the same empty name, so it is covered as well as the measuring.
    tip->updateLayered();
    // The same name again changes nothing.
    tip->setTexts(QString(), QStringLiteral("other"));
    // setTexts compares the name alone, so a new status given with an unchanged name is not taken
    // over, even when that name is empty.
    EXPECT_EQ(tip->status(), "a rather long status text");
    ::DestroyWindow(*tip);
    duitest::settle();
}

} // namespace
