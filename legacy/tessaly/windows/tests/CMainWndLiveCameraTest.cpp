// The classic window's own camera and share around the documents: a camera in the main area is
// docked beside them before a picture set or a whiteboard takes the area, and the class end takes
// the camera and the share off the view as well as off the air.
#include "MainWndTestSupport.h"

#include "controls/CTQMenuComboUI.h"
#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"
#include "mfc/FileDialog.h"

#include <QImage>
#include <QFile>
#include <QTemporaryDir>

using namespace tessaly;
using namespace mainwndtest;

namespace {

// Runs a teacher's class with a live camera or screen share and checks where the presenter window
// lies as documents arrive and as the class ends. SetUp() brings every case to the same start:
// joined as role 3, class begun, and a whiteboard filling the main area. The helpers then move the
// camera between the side container and the main area and wait for the window's live state to
// confirm it. The order matters: cameraOnAir() must come before cameraIntoTheMainArea(), which
// works through the presenter window's menu.
class CMainWndLiveCameraTest : public MainWndFixture
{
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        TRTCTEST::reset();
        TRTCTEST::clearJournal();
        CGlobalContext *context = CGlobalContext::instance();
        context->userInfo().role = 3;
        context->userInfo().screenName = L"teacher";
        win32::MoveWindow(window_->GetHWND(), 100, 50, 1280, 720, TRUE);
        window_->setScreenArea(RECT{0, 0, 1920, 1080});
        join(3, 4);
        beginClass();
        // The class shows its first whiteboard in the main area.
        send(WM_USER_LIVE_WB, 0, LPARAM(new LiveWbRecord{1, 0x41}));
        // The precondition of all the cases. A fatal failure during SetUp() keeps the test body
        // from running.
        ASSERT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND());
    }
    void TearDown() override
    {
        // The answerers capture locals of the test body, which are gone by now, so they are
        // dropped before the window is torn down.
        mfc::setDialogAnswerer({});
        MainWndFixture::TearDown();
    }
    // Answers null when the control is missing. Callers dereference the result at once, so they
    // must pass the name of a real container.
    CWinContainerUI *container(const wchar_t *name)
    {
        DuiLib::CControlUI *c = control(name);
        return c ? static_cast<CWinContainerUI *>(c->GetInterface(L"WinContainer")) : nullptr;
    }
    CLiveAVWnd *live() { return window_->presenterWindow(); }
    HWND presenter() { return live() ? live()->GetHWND() : HWND(0); }
    // Byte 16 joins two facts: 0x40 is set while the camera is on the air, and the low bits give
    // its place, 2 beside the documents and 1 in the main area. So 0x42 is live and docked.
    std::uint8_t cameraByte() const { return window_->liveState()[16]; }
    // The presenter window's own video menu, as the teacher picks an item of it.
    void chooseVideoItem(const wchar_t *item)
    {
        auto *menu = static_cast<CTQMenuComboUI *>(live()->paintManager().FindControl(L"VideoOptionCombo"));
        ASSERT_NE(menu, nullptr);
        // The notification carries the element's index, so the name is first turned into one. An
        // unknown name sends nothing, and the wait in the caller then fails.
        for (int i = 0; i < menu->GetCount(); ++i)
            if (menu->GetItemAt(i)->GetName() == item)
                live()->paintManager().SendNotify(menu, L"itemselect", WPARAM(i), 0);
    }
    // Expects the camera to come up beside the documents. A failed assertion leaves only this
    // helper, not the test that called it.
    void cameraOnAir()
    {
        option(L"VideoCheck")->Selected(true);
        ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x42; }));
        duitest::layout(*window_);
    }
    void cameraIntoTheMainArea()
    {
        chooseVideoItem(L"EmbedVideoWnd");
        ASSERT_TRUE(waitFor([&] { return cameraByte() == 0x41; }));
        ASSERT_EQ(container(L"DocTabWndContainer")->window(), presenter());
    }
    void beginClass()
    {
        // The box is made visible before it is ticked; the room state must then read 2, and it
        // reads 4 once the class has ended.
        option(L"ClassStateCheck")->SetVisible(true);
        option(L"ClassStateCheck")->Selected(true);
        ASSERT_EQ(CGlobalContext::instance()->roomState(), 2u);
    }
    void click(const wchar_t *name) { window_->paintManager().SendNotify(control(name), L"click"); }
    // Docked needs all three: the live state says so, the side container holds the presenter
    // window, and the main area is back with the tab window.
    bool docked()
    {
        return cameraByte() == 0x42 && container(L"PresenterVideoWndContainer")->window() == presenter() &&
               container(L"DocTabWndContainer")->window() == window_->tabWindow()->GetHWND();
    }
};

} // namespace

TEST_F(CMainWndLiveCameraTest, NewDocumentsDockACameraThatFillsTheMainArea)
{
    ASSERT_NE(window_->tabWindow(), nullptr);
    cameraOnAir();
    cameraIntoTheMainArea();

    QTemporaryDir dir;
    QStringList chosen;
    for (const char *name : {"one.png", "two.png"}) {
        QImage picture(32, 24, QImage::Format_RGB32);
        // The second letter tells the names apart: one.png becomes red and two.png blue.
        picture.fill(name[1] == 'n' ? Qt::red : Qt::blue);
        chosen << dir.filePath(name);
        ASSERT_TRUE(picture.save(chosen.back()));
    }
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &) { return chosen; });
    click(L"UploadImageBtn");
    ASSERT_TRUE(waitFor([&] { return docked(); })) << "the picture set takes the area, the camera goes beside it";
    // Two pictures chosen together make a single tab.
    EXPECT_EQ(window_->tabWindow()->imageTabCount(), 1);
    // The presenter's menu offers only the move that is possible: once docked, docking is hidden
    // and embedding is shown.
    EXPECT_FALSE(live()->paintManager().FindControl(L"DockVideoWnd")->IsVisible());
    EXPECT_TRUE(live()->paintManager().FindControl(L"EmbedVideoWnd")->IsVisible());

    // A deck chosen for upload docks it too.
    cameraIntoTheMainArea();
    const QString deck = dir.filePath("lesson.pptx");
    QFile deckFile(deck);
    ASSERT_TRUE(deckFile.open(QIODevice::WriteOnly));
    // The content is no real deck; the case only needs a file with this extension to be chosen.
    deckFile.write("slides");
    deckFile.close();
    mfc::setDialogAnswerer([&](const mfc::DialogRequest &) { return QStringList{deck}; });
    click(L"UploadFileBtn");
    ASSERT_TRUE(waitFor([&] { return docked(); })) << "the deck takes the area, the camera goes beside it";

    cameraIntoTheMainArea();
    // Counted after the uploads, so the whiteboard checks hold however many tabs those made.
    const int tabs = window_->tabWindow()->tabCount();
    click(L"NewWbBtn");
    ASSERT_TRUE(waitFor([&] { return docked(); })) << "so does a new whiteboard";
    EXPECT_EQ(window_->tabWindow()->tabCount(), tabs + 1);

    // Beside the documents already, the camera stays where it is.
    click(L"NewWbBtn");
    // The camera is docked from the start here, so waiting for docked() would pass at once; the
    // tab count shows that the click was handled.
    EXPECT_TRUE(waitFor([&] { return window_->tabWindow()->tabCount() == tabs + 2; }));
    EXPECT_TRUE(docked());
    EXPECT_EQ(window_->tabWindow()->tabCount(), tabs + 2);
}

TEST_F(CMainWndLiveCameraTest, TheClassEndTakesTheCameraOffTheViewWhereverItLies)
{
    struct Case
    {
        const char *place;
        bool embedded;
    };
    // Both rows share one window. The first leaves the place at 2, which the second relies on,
    // since cameraOnAir() waits for 0x42.
    for (const Case &c : {Case{"beside the documents", false}, Case{"in the main area", true}}) {
        SCOPED_TRACE(c.place);
        cameraOnAir();
        if (c.embedded)
            cameraIntoTheMainArea();
        ASSERT_TRUE(::IsWindowVisible(presenter()));

        option(L"ClassStateCheck")->Selected(false);
        duitest::settle();
        EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
        EXPECT_FALSE(option(L"VideoCheck")->IsSelected());
        // Only the 0x40 bit goes: 0x41 becomes 0x01 and 0x42 becomes 0x02.
        EXPECT_EQ(cameraByte(), c.embedded ? 0x01 : 0x02) << "off the air, its place kept";
        EXPECT_FALSE(::IsWindowVisible(presenter()));
        EXPECT_FALSE(live()->isVideoAreaShown());
        EXPECT_FALSE(control(L"PresenterVideoWndContainer")->IsVisible());
        EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), HWND(0));
        EXPECT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND())
            << "the live whiteboard has the main area again";
        // Takes the room from state 4 back to 2, so the next row can go on the air again.
        beginClass();
    }
}

TEST_F(CMainWndLiveCameraTest, TheClassEndTakesTheOwnShareOffTheView)
{
    // Must be in place before the box is ticked, because ticking it brings up the picker. The name
    // chosen is that of a whole display.
    answerSharePicker([](const QString &name) { return name.startsWith(QStringLiteral("显示器-")); });
    option(L"ScreenShareCheck")->Selected(true);
    // Bit 0x04 of the first state byte stands for the own share and must clear when the class
    // ends.
    ASSERT_TRUE(window_->liveState()[0] & 0x04);
    ASSERT_TRUE(window_->compactMode());
    ASSERT_NE(window_->shareVideoWindow(), nullptr);
    ASSERT_TRUE(::IsWindowVisible(window_->shareVideoWindow()->GetHWND()));

    option(L"ClassStateCheck")->Selected(false);
    duitest::settle();
    EXPECT_FALSE(option(L"ScreenShareCheck")->IsSelected());
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_FALSE(window_->compactMode());
    // The share window is hidden, not dropped, so its pointer can still be used after the class
    // end.
    EXPECT_FALSE(::IsWindowVisible(window_->shareVideoWindow()->GetHWND())) << "the share view is hidden";
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND());
    EXPECT_TRUE(::IsWindowVisible(window_->tabWindow()->GetHWND()));
}
