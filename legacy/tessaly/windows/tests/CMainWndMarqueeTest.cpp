// The marquee: the classic window's follows the room's bit for a student and keeps to the document
// area when the area alone changes size, and to its place over it when the window moves; the
// publish windows follow the room's bit; a teacher's switch tells the room without a marquee of
// his own.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "app/CGlobalContext.h"
#include "dialogs/CMarqueeWnd.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"

#include "MainWndTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

class MarqueeFixture : public mainwndtest::PointerWindowFixture
{
protected:
    // Without the marquee, for the user li.wang.
    template <typename W>
    W *shownWithoutMarquee(int role)
    {
        CGlobalContext::instance()->userInfo().userName = L"li.wang";
        CGlobalContext::instance()->setActFlags(0);
        return shown<W>(role);
    }
    void roomMarquee(bool on)
    {
        auto *r = new RoomStateRecord();
        r->roomState = 2;
        r->actFlags = on ? 0x0008 : 0;
        send(WM_USER_ROOM_STATE, 0, LPARAM(r));
    }
};

using PublishMarqueeTest = MarqueeFixture;

class CMainWndMarqueeTest : public MarqueeFixture
{
protected:
    // A student's classic window, the room's marquee switched on.
    CMarqueeWnd *marqueeOn()
    {
        shownWithoutMarquee<CMainWnd>(1);
        roomMarquee(true);
        return window_->marquee();
    }
    static int widthOf(HWND w) { return rectOf(w).right - rectOf(w).left; }
};

} // namespace

TEST_F(CMainWndMarqueeTest, AStudentsMarqueeFollowsTheRoomBitAndATeachersGoesToTheRoom)
{
    CMarqueeWnd *first = marqueeOn();
    ASSERT_NE(first, nullptr);
    roomMarquee(true);
    EXPECT_EQ(window_->marquee(), first) << "one marquee window";
    EXPECT_TRUE(CGlobalContext::instance()->actFlags() & 0x0008);
    roomMarquee(false);
    EXPECT_EQ(window_->marquee(), nullptr);
    EXPECT_FALSE(CGlobalContext::instance()->actFlags() & 0x0008);

    // A teacher switches it for the room: stored and sent, no marquee of his own.
    CGlobalContext::instance()->setUserRole(3);
    option(L"MarqueeCheck")->Selected(true);
    EXPECT_TRUE(CGlobalContext::instance()->actFlags() & 0x0008);
    EXPECT_EQ(window_->marquee(), nullptr);
}

TEST_F(CMainWndMarqueeTest, TheMarqueeNarrowsWithTheDocumentAreaWhenTheMonitorOpensBesideIt)
{
    CMarqueeWnd *marquee = marqueeOn();
    ASSERT_NE(marquee, nullptr);
    DuiLib::CControlUI *area = control(L"DocTabWndContainer");
    DuiLib::CControlUI *monitor = control(L"MonitorWndContainer");
    ASSERT_TRUE(area && monitor);
    const int wide = area->GetPos().right - area->GetPos().left;

    monitor->SetVisible(true);
    duitest::layout(*window_);
    const int narrow = area->GetPos().right - area->GetPos().left;
    ASSERT_LT(narrow, wide);
    EXPECT_EQ(widthOf(marquee->GetHWND()), narrow);

    monitor->SetVisible(false);
    duitest::layout(*window_);
    EXPECT_EQ(widthOf(marquee->GetHWND()), wide);
}

TEST_F(CMainWndMarqueeTest, TheMarqueeKeepsItsPlaceOverTheDocumentsWhenTheWindowMoves)
{
    CMarqueeWnd *marquee = marqueeOn();
    ASSERT_NE(marquee, nullptr);
    // Where the marquee lies in the window's client area.
    auto placeInClient = [&] {
        RECT rc{};
        ::GetWindowRect(marquee->GetHWND(), &rc);
        POINT at{rc.left, rc.top};
        ::ScreenToClient(window_->GetHWND(), &at);
        return QPoint(at.x, at.y);
    };
    win32::MoveWindow(window_->GetHWND(), 200, 100, 1280, 720, TRUE);
    duitest::settle();
    const QPoint first = placeInClient();
    EXPECT_EQ(first, QPoint(marquee->position().x, marquee->position().y));
    win32::MoveWindow(window_->GetHWND(), 40, 300, 1280, 720, TRUE);
    duitest::settle();
    EXPECT_EQ(placeInClient(), first);
}

// Without its skin file the marquee cannot be made: the room's bit is kept, the window runs on
// without one, and the marquee object, gone with its destroyed window, is not deleted again.
TEST_F(CMainWndMarqueeTest, AMarqueeWithoutItsSkinIsLeftOutAndTheWindowRunsOn)
{
    shownWithoutMarquee<CMainWnd>(1);
    QTemporaryDir skin;
    const QDir source(QStringLiteral(TESSALY_SKIN_DIR));
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = source.relativeFilePath(it.next());
        if (relative == QStringLiteral("Skin/MarqueeWnd.xml"))
            continue;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(skin.filePath(relative)).path()));
        ASSERT_TRUE(QFile::copy(it.filePath(), skin.filePath(relative)));
    }
    DuiLib::CPaintManagerUI::SetResourcePath(skin.path().toStdWString().c_str());
    qortest::LogCapture log;
    roomMarquee(true);
    duitest::settle();
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    EXPECT_TRUE(log.contains("cannot load the skin")) << log.text().toStdString();
    EXPECT_EQ(window_->marquee(), nullptr);
    EXPECT_TRUE(CGlobalContext::instance()->actFlags() & 0x0008);
    EXPECT_TRUE(::IsWindow(window_->GetHWND()));
}

TEST_F(PublishMarqueeTest, EachViewerRunsTheMarqueeOverItsDocumentsWhileTheRoomHasItOn)
{
    const std::pair<const char *, std::function<MainWndBase *()>> viewers[] = {
        {"assistant", [&] { return shownWithoutMarquee<CAssistantPublicModeMainWnd>(5); }},
        {"student", [&] { return shownWithoutMarquee<CStudentPublicModeMainWnd>(1); }},
    };
    for (const auto &[name, openViewer] : viewers) {
        SCOPED_TRACE(name);
        MainWndBase *window = openViewer();
        roomMarquee(true);
        ASSERT_NE(window->marquee(), nullptr);
        EXPECT_TRUE(CGlobalContext::instance()->actFlags() & 0x0008);
        // Its band is the document area, at every size.
        for (const SIZE size : {SIZE{1600, 900}, SIZE{1100, 700}}) {
            win32::MoveWindow(window->GetHWND(), 100, 50, size.cx, size.cy, TRUE);
            duitest::layout(*window);
            duitest::settle();
            const RECT area = control(L"DocTabWndContainer")->GetPos();
            RECT band{};
            ::GetWindowRect(window->marquee()->GetHWND(), &band);
            EXPECT_EQ(band.right - band.left, area.right - area.left) << size.cx;
        }
        roomMarquee(true);
        EXPECT_NE(window->marquee(), nullptr) << "one marquee";
        roomMarquee(false);
        EXPECT_EQ(window->marquee(), nullptr);
        close();
    }
}

TEST_F(PublishMarqueeTest, TheTeachersSwitchSetsTheRoomsBitAndTellsItWithoutAMarqueeOfHisOwn)
{
    mainwndtest::LanguageFile language({{350, QStringLiteral("marquee on")}, {351, QStringLiteral("marquee off")}});
    MainWndBase *window = shownWithoutMarquee<CTeacherPublicModeMainWnd>(3);
    const int logStart = mainwndtest::logText().size();
    option(L"MarqueeCheck")->Selected(true);
    EXPECT_TRUE(CGlobalContext::instance()->actFlags() & 0x0008);
    EXPECT_EQ(window->marquee(), nullptr);
    option(L"MarqueeCheck")->Selected(false);
    EXPECT_FALSE(CGlobalContext::instance()->actFlags() & 0x0008);
    const QString log = mainwndtest::logText().mid(logStart);
    EXPECT_TRUE(log.contains("capture tip: marquee on")) << log.toStdString();
    EXPECT_TRUE(log.contains("capture tip: marquee off"));
}
