// The capture tip (its text and link, the eleven-second count-down restarted by a new text, the
// link opened once, the close) and the recording frame (its border width, none without a border).
#include "dialogs/CCaptureWndTIP.h"
#include "dialogs/ChooseRecorderWnd.h"

#include "duilib/UIControl.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/Timers.h"
#include "win32/shell/Shell.h"

#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Each test calls this before it creates a window, because the resource path is process-wide and
// the recording frame test leaves it on a temporary folder.
void useSkin()
{
    win32test::useTestRuntimeDir();
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
}

// The second text comes 5 seconds after the first. The tip must still be visible 10 seconds later,
// at second 15, and be hidden at second 16. Had the first count-down gone on, the tip would have
// vanished at second 11.
TEST(CaptureTip, ANewTextKeepsTheTipElevenMoreSecondsAndTheLinkOpensOnce)
{
    useSkin();
    QStringList opened;
    // Replaces the real shell, so nothing is launched. The last argument is recorded as the folder
    // that was to be opened.
    win32::setShellRunnerForTesting([&](const QString &, const QStringList &args, bool) {
        opened.append(args.value(args.size() - 1));
        return 0;
    });
    win32::ManualTickClock clock;
    auto *tip = new CCaptureWndTIP;
    ASSERT_TRUE(tip->Create(0, L"CapTipWnd", 0x90000000, 0x00000008));
    duitest::layout(*tip);
    // The whole window is translucent: 160 / 255 is about 0.627, and the tolerance absorbs the
    // rounding of the stored opacity.
    EXPECT_NEAR(legacy::hostWidget(*tip)->windowOpacity(), 160 / 255.0, 0.01);
    // Advances one second at a time and settles after each, so that every timer tick is handled
    // before the next one falls due.
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1000);
            duitest::settle();
        }
    };
    tip->setCaptureText(QStringLiteral("录制已开始"), "/tmp/recordings/");
    CControlUI *label = tip->paintManager().FindControl(L"CaptureLabel");
    // The text and the folder are separate runs with their own fonts; only the folder stands
    // inside the link tags.
    EXPECT_EQ(label->GetText().toQString(), QStringLiteral("{f 2}录制已开始{/f} {a}{f 1}{u}/tmp/recordings/{/u}{/f}{/a}"));
    EXPECT_GT(label->GetFixedWidth(), 0);
    tick(5);
    QTemporaryDir shots;
    tip->setCaptureText(QStringLiteral("截图已保存"), shots.path());
    tick(10);
    EXPECT_TRUE(::IsWindowVisible(*tip));
    tick(1);
    EXPECT_FALSE(::IsWindowVisible(*tip));

    tip->ShowWindow(true);
    // Sends the notification directly, without a mouse. Comparing the whole list then proves both
    // that one folder was opened and that it was the latest one.
    tip->paintManager().SendNotify(label, L"link");
    EXPECT_EQ(opened, QStringList{shots.path()});
    EXPECT_FALSE(::IsWindowVisible(*tip));
    // The runner holds a reference to the local list, so it has to be removed before the test
    // ends.
    win32::setShellRunnerForTesting(nullptr);

    tip->setBackColor(0xFFFE4D4D);
    EXPECT_EQ(tip->paintManager().FindControl(L"CaptureHrz")->GetBkColor(), 0xFFFE4D4Du);
    tip->setCaptureText(QStringLiteral("网络较差"), QString());
    tip->ShowWindow(true);
    duitest::layout(*tip);
    ASSERT_TRUE(duitest::click(*tip, tip->paintManager(), "CloseCapture"));
    EXPECT_FALSE(::IsWindowVisible(*tip));
    tip->Close(0);
    duitest::settle();
}

TEST(CaptureTip, AFolderThatLooksLikeMarkupShowsAndOpensAsTyped)
{
    useSkin();
    QStringList opened;
    win32::setShellRunnerForTesting([&](const QString &, const QStringList &args, bool) {
        opened.append(args.value(args.size() - 1));
        return true;
    });
    auto *tip = new CCaptureWndTIP;
    ASSERT_TRUE(tip->Create(0, L"CapTipWnd", 0x90000000, 0x00000008));
    QTemporaryDir base;
    // The folder name holds tags for bold, colour and a line break. Its inner slash makes two
    // directory levels, hence mkpath.
    const QString folder = base.path() + QStringLiteral("/{b}课<c #FFFF0000>/{n}x");
    ASSERT_TRUE(QDir().mkpath(folder));
    tip->setCaptureText(QStringLiteral("录制已开始"), folder);
    CControlUI *label = tip->paintManager().FindControl(L"CaptureLabel");
    QString shown;
    QString linkShown;
    // Reads the label back with the renderer's own parser. A bold, coloured or broken run would
    // mean that part of the folder name had been taken as markup.
    for (const TextRun &run : CRenderEngine::parseMarkup(label->GetText().toQString())) {
        EXPECT_FALSE(run.lineBreak || run.bold || run.color) << run.text.toStdString();
        shown += run.text;
        // The parser may split the link into several runs, so their texts are joined before the
        // comparison.
        if (!run.link.isEmpty())
            linkShown += run.text;
    }
    EXPECT_EQ(shown, QStringLiteral("录制已开始 ") + folder);
    EXPECT_EQ(linkShown, folder);
    tip->ShowWindow(true);
    tip->paintManager().SendNotify(label, L"link");
    // The folder has to arrive as typed, without whatever escaping the label needed.
    EXPECT_EQ(opened, QStringList{folder});
    win32::setShellRunnerForTesting(nullptr);
    tip->Close(0);
    duitest::settle();
}

// The pixels of one colour, exactly, inside the control's rectangle.
QRect pixelsOf(const QImage &shot, const RECT &rc, QRgb colour)
{
    // Grows into the bounding box of all matches: hits at (3,4) and (10,6) give a rectangle from
    // one to the other. It stays empty when nothing matches, which the tests use as "colour not
    // drawn".
    QRect found;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                found |= QRect(x, y, 1, 1);
    return found;
}

TEST(CaptureTip, TheLinkTakesItsHoverColourWhileTheMouseIsOverIt)
{
    useSkin();
    auto *tip = new CCaptureWndTIP;
    ASSERT_TRUE(tip->Create(0, L"CapTipWnd", 0x90000000, 0x00000008));
    tip->setCaptureText(QStringLiteral("Saved"), "/tmp/shots/");
    tip->ShowWindow(true);
    duitest::layout(*tip);
    const RECT label = tip->paintManager().FindControl(L"CaptureLabel")->GetPos();
    // The link is located by its drawn colour, since its place in the label depends on the font
    // and the text before it.
    const QRect link = pixelsOf(duitest::grab(*tip), label, 0xE5E5E5);
    ASSERT_FALSE(link.isEmpty()) << "the link is drawn in its colour";
    EXPECT_TRUE(pixelsOf(duitest::grab(*tip), label, 0x4DBBF4).isEmpty());

    duitest::hoverAt(*tip, POINT{link.center().x(), link.center().y()});
    duitest::settle();
    EXPECT_FALSE(pixelsOf(duitest::grab(*tip), label, 0x4DBBF4).isEmpty()) << "the hovered link";
    // No pixel of the normal colour may remain, so the link has to change as a whole.
    EXPECT_TRUE(pixelsOf(duitest::grab(*tip), label, 0xE5E5E5).isEmpty());

    // This corner is still inside the label but off the link, so the colour must follow the link's
    // own area and not the label's.
    duitest::hoverAt(*tip, POINT{label.left + 1, label.top + 1});
    duitest::settle();
    EXPECT_TRUE(pixelsOf(duitest::grab(*tip), label, 0x4DBBF4).isEmpty()) << "the mouse left the link";
    tip->Close(0);
    duitest::settle();
}

// The tip is kept by its main window for the next text and the frame lives while a recording
// runs: neither goes away on Escape or Enter.
TEST(CaptureTip, TheTipAndTheRecordingFrameStayThroughEscapeAndEnter)
{
    useSkin();
    struct Case
    {
        WindowImplBase *window;
        const wchar_t *name;
        DWORD style;
        DWORD exStyle;
    };
    for (const Case &c : {Case{new CCaptureWndTIP, L"CapTipWnd", 0x90000000, 0x00000008},
                          Case{new ChooseRecorderWnd, L"ChooseRecorderWnd", 0x94000000, 0x88}}) {
        ASSERT_TRUE(c.window->Create(0, c.name, c.style, c.exStyle));
        duitest::layout(*c.window);
        // Taken before the keys are sent: if one of them closed the window, the handle could still
        // be tested while the object might be gone.
        const HWND hwnd = c.window->GetHWND();
        EXPECT_EQ(dialogtest::keyThatCloses(hwnd), WPARAM(0)) << QString::fromWCharArray(c.name).toStdString();
        if (::IsWindow(hwnd)) {
            c.window->Close(0);
            duitest::settle();
        }
    }
}

TEST(RecordingFrame, ReportsItsSkinBorderAndZeroWithoutOne)
{
    useSkin();
    auto *frame = new ChooseRecorderWnd;
    ASSERT_TRUE(frame->Create(0, L"ChooseRecorderWnd", 0x94000000, 0x88));
    duitest::layout(*frame);
    EXPECT_EQ(frame->borderWidth(), 3);
    const QImage shot = duitest::grab(*frame);
    // The border is 3 wide, so x = 1 falls on it and x = 200 well inside. The window's opacity is
    // checked below as 1, so the transparency comes from the pixels, unlike the tip's.
    EXPECT_EQ(qAlpha(shot.pixel(200, 150)), 0);   // the inside is see-through
    EXPECT_EQ(qAlpha(shot.pixel(1, 150)), 255);   // the border is opaque
    EXPECT_NEAR(legacy::hostWidget(*frame)->windowOpacity(), 1.0, 0.01);
    frame->Close(0);
    duitest::settle();

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("skin"));
    QFile out(dir.filePath("skin/ChooseRecorderWnd.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"100,100\"><VerticalLayout/></Window>");
    // Closing flushes the file, so the complete skin is on disk before the next window loads it.
    out.close();
    CPaintManagerUI::SetResourcePath(dir.path().toStdWString().c_str());
    auto *bare = new ChooseRecorderWnd;
    ASSERT_TRUE(bare->Create(0, L"ChooseRecorderWnd", 0x94000000, 0x88));
    duitest::layout(*bare);
    EXPECT_EQ(bare->borderWidth(), 0);
    bare->Close(0);
    duitest::settle();
}

} // namespace
