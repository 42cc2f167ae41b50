// Every main window offscreen on its skin, resized in place: the class-end cover, the capture tip,
// the start-class tip and the chat output's jump button follow the controls they belong to; moved:
// the gift window and the emoticon picker follow the window.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "dialogs/CGiftWnd.h"
#include "store/CSqliteMgr.h"

#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Window.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include "LegacyRewardService.h"

#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>

using namespace tessaly;

namespace {

// Each test opens the four kinds of main window in turn, or just the two it names, and calls
// close() before the next, so that hwnd(), control() and window_ refer to the window under test.
// Expected places are worked out afresh from the controls after every change rather than from
// fixed coordinates.
class MainWndControlPosTest : public mainwndtest::PointerWindowFixture
{
protected:
    struct Kind
    {
        // The open function takes the fixture as an argument because kinds() is static and has no
        // test object to capture. The name goes into the trace of a failure, and viewer selects
        // which capture tip rule applies.
        const char *name;
        std::function<MainWndBase *(MainWndControlPosTest &)> open;
        bool viewer;
    };
    static std::vector<Kind> kinds()
    {
        return {{"classic", [](MainWndControlPosTest &t) { return t.shown<CMainWnd>(1); }, false},
                {"teacher", [](MainWndControlPosTest &t) { return t.shown<CTeacherPublicModeMainWnd>(3); }, false},
                {"assistant", [](MainWndControlPosTest &t) { return t.shown<CAssistantPublicModeMainWnd>(5); }, true},
                {"student", [](MainWndControlPosTest &t) { return t.shown<CStudentPublicModeMainWnd>(1); }, true}};
    }
    // The size changes, the place does not: only the controls' own moves can re-place the pop-ups.
    void resize(int width, int height)
    {
        // Every call passes the same origin, 100,50, so from the second call on only width and
        // height differ. The layout and settling come before the return, so callers can read
        // rectangles at once.
        win32::MoveWindow(hwnd(), 100, 50, width, height, TRUE);
        duitest::layout(*window_);
        duitest::settle();
    }
    RECT clientOnScreen(RECT r) const
    {
        // Control positions are relative to the client area while pop-up rectangles are on the
        // screen, so the two can only be compared after this. With the client area's corner at
        // 108,80 on the screen, {10,20,110,70} becomes {118,100,218,150}: shifted, its size
        // unchanged.
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ::ClientToScreen(hwnd(), &a);
        ::ClientToScreen(hwnd(), &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    // The scroll code the chat output reports when the reader moves it.
    void scrollOutput(int code)
    {
        // The notification goes out through the paint manager with the code in wParam. The scroll
        // bar itself is not touched, so a test can set the held state and the bar's value
        // independently of each other.
        DuiLib::TNotifyUI msg;
        msg.sType = L"scrollchanged";
        msg.pSender = control(L"OutputEdit");
        msg.wParam = WPARAM(code);
        window_->paintManager().SendNotify(msg);
    }
    // Right and bottom lie just outside a RECT, so plain differences give the size: {10,20,110,70}
    // becomes 100 by 50 at 10,20. QRect also brings the equality and size comparisons the tests
    // use.
    static QRect qrect(const RECT &r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    // After each of two moves of the window the pop-up's right edge is the client area's and its
    // bottom a pixel above the box, its size as it was.
    void expectAboveBoxAtRightEdgeAfterMoves(HWND popup, const DuiLib::CControlUI &box)
    {
        // Taken once, before the first move, so a size that drifts a little with each move is
        // still measured against the original.
        const RECT opened = rectOf(popup);
        // The second target lies up and to the left of the first, so the pop-up has to follow in
        // both directions.
        for (const POINT to : {POINT{300, 200}, POINT{20, 10}}) {
            win32::MoveWindow(hwnd(), to.x, to.y, 1280, 720, TRUE);
            duitest::settle();
            RECT client{};
            ::GetClientRect(hwnd(), &client);
            const int boxTop = box.GetPos().top;
            // A rectangle without width or height carries the single point where the client's
            // right edge meets the box's top. With the client area at 300,200 on the screen, 1280
            // wide, and the box's top at 600, that point is 1580,800, so the pop-up must end at
            // right 1580 and bottom 799.
            const RECT edge = clientOnScreen(RECT{client.right, boxTop, client.right, boxTop});
            const RECT now = rectOf(popup);
            EXPECT_EQ(now.right, edge.right) << to.x;
            EXPECT_EQ(now.bottom, edge.top - 1) << to.x;
            EXPECT_EQ(qrect(now).size(), qrect(opened).size()) << "its size kept";
        }
    }
};

} // namespace

TEST_F(MainWndControlPosTest, TheClassEndCoverCoversEverythingBelowTheDocumentAreasTopAtAnySize)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        k.open(*this);
        // The countdown starts at zero and the tick is sent by hand, so the cover is due at once
        // and the test waits for no real timer. The number is allocated for the message, and the
        // test keeps no pointer to it.
        send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
        send(WM_TIMER, MainWndBase::CountdownTimer, 0);
        DuiLib::CControlUI *cover = control(L"CoverClassEnd");
        ASSERT_TRUE(cover && cover->IsVisible());
        // One size up and then one below the first, so the cover has to shrink as well as grow.
        for (const SIZE size : {SIZE{1280, 720}, SIZE{1600, 900}, SIZE{1024, 640}}) {
            resize(size.cx, size.cy);
            RECT client{};
            ::GetClientRect(hwnd(), &client);
            const RECT got = cover->GetPos();
            EXPECT_EQ(got.left, 0) << size.cx;
            EXPECT_EQ(got.top, control(L"DocTabWndContainer")->GetPos().top) << size.cx;
            EXPECT_EQ(got.right, client.right) << size.cx;
            EXPECT_EQ(got.bottom, client.bottom) << size.cx;
        }
        close();
    }
}

TEST_F(MainWndControlPosTest, TheCaptureTipFollowsTheDocumentAreaOrTheViewersWindowEdge)
{
    QTemporaryDir dir;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        MainWndBase *window = k.open(*this);
        OptionInfo options = CGlobalContext::instance()->options();
        // A folder for each kind keeps the count of pictures below at exactly one; in a shared
        // folder the second window would find two.
        const QString shots = dir.path() + "/shots-" + QString::fromLatin1(k.name);
        options.capturepath = CString(shots);
        CGlobalContext::instance()->setOptions(options);
        // The window's "CaptureBtn" writes the picture and shows the tip.
        window->paintManager().SendNotify(control(L"CaptureBtn"), L"click");
        EXPECT_EQ(QDir(shots).entryList({"*.bmp"}, QDir::Files).size(), 1);
        const HWND tip = win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd"));
        ASSERT_NE(tip, HWND(0));
        // Measured before any resize: the tip's width follows the window, but its height has to
        // stay what it was when the tip was shown.
        const int height = rectOf(tip).bottom - rectOf(tip).top;
        for (const SIZE size : {SIZE{1600, 900}, SIZE{1100, 700}}) {
            resize(size.cx, size.cy);
            const RECT got = rectOf(tip);
            RECT expected{};
            if (k.viewer) {
                // Along the window's top left, 250 pixels short of its right edge.
                const RECT frame = rectOf(hwnd());
                // The frame is already in screen coordinates, unlike the document area in the
                // other branch. At 1600 by 900 from 100,50 it ends at 1700, so the tip runs from
                // 110 to 1450 with its top at 130.
                expected = RECT{frame.left + 10, frame.top + 80, frame.right - 250, frame.top + 80 + height};
            } else {
                // Over the documents, 10 pixels in, up to 10 before their right edge.
                const RECT area = clientOnScreen(control(L"DocTabWndContainer")->GetPos());
                expected = RECT{area.left + 10, area.top + 10, area.right - 10, area.top + 10 + height};
            }
            EXPECT_EQ(got.left, expected.left) << size.cx;
            EXPECT_EQ(got.top, expected.top) << size.cx;
            EXPECT_EQ(got.right, expected.right) << size.cx;
            EXPECT_EQ(got.bottom, expected.bottom) << size.cx;
        }
        close();
    }
}

TEST_F(MainWndControlPosTest, TheStartClassTipFollowsItsBoxWhenOnlyTheBoxMoves)
{
    const std::pair<const char *, std::function<MainWndBase *()>> teachers[] = {
        {"classic", [&] { return shown<CMainWnd>(3); }},
        {"teacher", [&] { return shown<CTeacherPublicModeMainWnd>(3); }},
    };
    for (const auto &[name, openTeacher] : teachers) {
        SCOPED_TRACE(name);
        MainWndBase *window = openTeacher();
        // The room state is set before the tick, since the tip is expected as soon as this one
        // FollowUpTimer message has been handled.
        CGlobalContext::instance()->setRoomState(1);
        send(WM_TIMER, MainWndBase::FollowUpTimer, 0);
        const HWND tip = window->startClassTip();
        ASSERT_NE(tip, HWND(0));
        const RECT made = rectOf(tip);
        DuiLib::CControlUI *box = control(L"ClassStateCheck");
        ASSERT_NE(box, nullptr);
        box->SetVisible(true);
        // Floating lets the pos attribute place the box instead of its parent's layout. The four
        // numbers are left, top, right and bottom, so both places give a box of 80 by 30 and only
        // its position changes.
        box->SetFloat(true);
        for (const char *pos : {"600,520,680,550", "700,560,780,590"}) {
            box->SetAttribute(L"pos", QString::fromLatin1(pos).toStdWString().c_str());
            duitest::layout(*window);
            duitest::settle();
            const RECT b = clientOnScreen(box->GetPos());
            // Guards the comparison below: a box that ignored the attribute and stayed further
            // left would otherwise let a tip that never moved pass.
            ASSERT_GT(box->GetPos().left, 500);
            const RECT now = rectOf(tip);
            EXPECT_EQ(now.left, b.left) << pos;
            EXPECT_EQ(now.bottom, b.top) << pos;
            EXPECT_EQ(now.right - now.left, made.right - made.left) << "its size kept";
        }
        close();
    }
}

TEST_F(MainWndControlPosTest, TheJumpButtonFloatsInTheOutputsCornerAndBringsTheHeldOutputBackToItsEnd)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        k.open(*this);
        control(L"DisucssPage")->SetVisible(true);
        duitest::layout(*window_);
        duitest::settle();
        auto *output = static_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
        DuiLib::CControlUI *jump = control(L"JumpToLastMsgBtn");
        ASSERT_TRUE(output && output->editor() && jump);
        ASSERT_TRUE(jump->IsFloat()) << "placed by the window, not by the page's layout";
        const QSize size(jump->GetFixedWidth(), jump->GetFixedHeight());
        ASSERT_FALSE(size.isEmpty());
        QString lines;
        // Enough lines to overflow the view. Without a scroll range, top and end would both be 0
        // and the checks on the bar's value would prove nothing.
        for (int i = 0; i < 80; ++i)
            lines += QStringLiteral("line %1\n").arg(i);
        output->SetText(CString(lines));
        QScrollBar *bar = output->editor()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        const RECT before = output->GetPos();

        // Codes 0 to 3 and 6 hold the view and show the button; 7 releases it; 4 and 5 change nothing.
        for (const bool held : {false, true}) {
            // Each pass first puts the view in a known state, released or held, so codes 4 and 5
            // are tried against both.
            scrollOutput(held ? 0 : 7);
            for (const int code : {4, 5}) {
                scrollOutput(code);
                EXPECT_EQ(bool(window_->flags() & MainWndBase::OutputHeld), held) << code;
                EXPECT_EQ(jump->IsVisible(), held) << code;
            }
        }
        for (const int code : {0, 1, 2, 3, 6}) {
            // Released before each code, so that the hold left by the previous one cannot make
            // this one pass.
            scrollOutput(7);
            scrollOutput(code);
            EXPECT_TRUE(window_->flags() & MainWndBase::OutputHeld) << code;
            EXPECT_TRUE(jump->IsVisible()) << code;
        }
        bar->setValue(0);
        duitest::layout(*window_);
        duitest::settle();
        EXPECT_EQ(qrect(output->GetPos()), qrect(before)) << "the shown button leaves the output's place";
        EXPECT_EQ(bar->value(), 0) << "the reader keeps his place";
        // Over the output's bottom right, seen and clicked there rather than the editor under it.
        auto corner = [&] {
            // Read anew at each call, so the same lambda serves after the resize. For an output
            // ending at 1200,700 and a button of 100 by 30, the button's top left is 1088,650.
            const RECT out = output->GetPos();
            return QRect(out.right - 12 - size.width(), out.bottom - 20 - size.height(), size.width(), size.height());
        };
        EXPECT_EQ(qrect(jump->GetPos()), corner());
        QWidget *under = legacy::hostWidget(hwnd())->childAt(corner().center());
        EXPECT_FALSE(under && (under == output->editor() || output->editor()->isAncestorOf(under)));

        // The output moved by the layout: the button follows and the output goes to its end.
        resize(1600, 900);
        // Unless the output's rectangle really changed, the next two checks would say nothing. The
        // view is still held here from code 6: a layout that left the output in place kept the bar
        // at 0, while one that moves it sends the bar to the end.
        ASSERT_NE(qrect(output->GetPos()), qrect(before));
        EXPECT_EQ(qrect(jump->GetPos()), corner());
        EXPECT_EQ(bar->value(), bar->maximum());

        // Its click: the end, the view released, the button gone.
        scrollOutput(2);
        // The resize left the bar at its end, so it is put back to the top; otherwise the click
        // would have nothing to scroll.
        bar->setValue(0);
        duitest::layout(*window_);
        ASSERT_TRUE(jump->IsVisible());
        EXPECT_TRUE(duitest::click(hwnd(), window_->paintManager(), QStringLiteral("JumpToLastMsgBtn")));
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_FALSE(window_->flags() & MainWndBase::OutputHeld);
        EXPECT_FALSE(jump->IsVisible());
        close();
    }
}

TEST_F(MainWndControlPosTest, TheOpenGiftWindowKeepsToTheClientAreasRightEdgeAboveItsBoxWhenTheWindowMoves)
{
    qortest::LegacyRewardService service(web_);
    service.setGifts({{1, "鲜花", 1, "rose.png"}});
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        k.open(*this);
        CSqliteMgr::instance()->open(1001);
        auto *check = option(L"GiftCheck");
        ASSERT_NE(check, nullptr);
        check->SetVisible(true);
        check->SetEnabled(true);
        // The box has only just been made visible, so it is laid out before its selection opens
        // the gift window above it.
        duitest::layout(*window_);
        check->Selected(true);
        duitest::settle();
        const HWND gift = win32::findOwnWindow(QStringLiteral("__TessalyCGiftWnd__"), QStringLiteral("GiftWnd"));
        ASSERT_NE(gift, HWND(0));
        // The search goes by names that are the same for each kind, so the parent shows that the
        // pop-up found is not one left from an earlier window.
        ASSERT_EQ(::GetParent(gift), hwnd()) << "this window's";
        expectAboveBoxAtRightEdgeAfterMoves(gift, *check);
        close();
    }
}

TEST_F(MainWndControlPosTest, TheOpenEmoticonPickerKeepsToTheClientAreasRightEdgeAboveItsBoxWhenTheWindowMoves)
{
    // Loaded once into the global context, before the first window opens, and shared by all four
    // kinds.
    CGlobalContext::instance()->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        k.open(*this);
        auto *face = option(L"FaceCheck");
        ASSERT_NE(face, nullptr);
        face->SetVisible(true);
        duitest::layout(*window_);
        face->Selected(true);
        duitest::settle();
        const HWND picker = win32::findOwnWindow(QString(), QStringLiteral("EmotionWnd"));
        ASSERT_NE(picker, HWND(0));
        ASSERT_EQ(::GetParent(picker), hwnd()) << "this window's";
        expectAboveBoxAtRightEdgeAfterMoves(picker, *face);
        EXPECT_TRUE(::IsWindow(picker)) << "a move leaves it open";
        close();
    }
}
