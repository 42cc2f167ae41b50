// The video cover: its states and pages on hover and press, what it tells the live window, hover
// ignored while zoomed or closed, the grey (204,204,204) key of its layered image, and its
// buttons' skin tag read in any case.
#include "dialogs/CVideoCoverWnd.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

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

class LiveWindowStandIn : public CWindowWnd
{
public:
    QList<std::pair<UINT, WPARAM>> got;

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestLiveWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == 2065 || uMsg == 2066)
            got.append({uMsg, wParam});
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

class VideoCover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    }

    // The cover in that state over the live window, laid out; with `skinFolder`, made from the
    // skin there (the skin is read at creation only).
    void openCover(int state, const QString &skinFolder = QString())
    {
        ASSERT_TRUE(live.Create(0, L"LiveAVWnd", 0x90000000, 0, 0, 0, 400, 300));
        cover = new CVideoCoverWnd(state, live.GetHWND());
        const CDuiString previous = CPaintManagerUI::GetResourcePath();
        if (!skinFolder.isEmpty())
            CPaintManagerUI::SetResourcePath(skinFolder.toStdWString().c_str());
        const bool created = cover->Create(live.GetHWND(), L"VideoCoverWnd", 0x90000000, 0);
        CPaintManagerUI::SetResourcePath(previous);
        ASSERT_TRUE(created);
        duitest::layout(*cover);
    }

    LiveWindowStandIn live;
    CVideoCoverWnd *cover = nullptr;
};

TEST_F(VideoCover, HoverAndPressesMoveTheStateAndTellTheLiveWindow)
{
    ASSERT_NO_FATAL_FAILURE(openCover(16));
    CPaintManagerUI &pm = cover->paintManager();
    auto page = [&] { return static_cast<CTabLayoutUI *>(pm.FindControl(L"ItemTab"))->GetCurSel(); };
    auto send = [&](const wchar_t *control, const wchar_t *type) { pm.SendNotify(pm.FindControl(control), type); };
    EXPECT_EQ(page(), 4);
    send(L"ZoominBtn", L"mouseenter"); // ignored while closed
    EXPECT_EQ(cover->state(), 16);
    send(L"OpenVideoBtn", L"buttondown");
    EXPECT_EQ(cover->state(), 2);
    EXPECT_EQ(page(), 0);
    send(L"ZoominBtn", L"mouseenter");
    EXPECT_EQ(cover->state(), 128);
    EXPECT_EQ(page(), 1);
    send(L"ZoominBtn", L"mouseleave");
    send(L"CloseVideoBtn", L"mouseenter");
    EXPECT_EQ(cover->state(), 64);
    EXPECT_EQ(page(), 2);
    send(L"ZoominBtn", L"buttondown");
    EXPECT_EQ(cover->state(), 32);
    EXPECT_EQ(page(), 3);
    send(L"CloseVideoBtn", L"mouseenter"); // ignored while zoomed
    EXPECT_EQ(cover->state(), 32);
    cover->setState(2);
    duitest::layout(*cover);
    send(L"CloseVideoBtn", L"buttondown");
    EXPECT_EQ(cover->state(), 16);
    duitest::settle();
    EXPECT_EQ(live.got, (QList<std::pair<UINT, WPARAM>>{{2065, 1}, {2066, 0}, {2065, 0}}));

    // The grey of the normal page is a hole; the rest shows at 200/255.
    cover->setState(2);
    duitest::layout(*cover);
    const QImage shot = duitest::grab(*cover);
    EXPECT_EQ(qAlpha(shot.pixel(80, 40)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(80, 110)), 255);
    EXPECT_NEAR(legacy::hostWidget(*cover)->windowOpacity(), 200 / 255.0, 0.01);
    cover->Close(0);
    duitest::settle();
}

// Only its live window closes the cover: after a press on it, Escape and Enter leave it there
// with its buttons.
TEST_F(VideoCover, EscapeAndEnterLeaveItToItsLiveWindow)
{
    ASSERT_NO_FATAL_FAILURE(openCover(16));
    const HWND hwnd = cover->GetHWND();
    ASSERT_TRUE(duitest::click(hwnd, cover->paintManager(), "OpenVideoBtn"));
    duitest::settle();
    EXPECT_EQ(dialogtest::keyThatCloses(hwnd), WPARAM(0));
    if (::IsWindow(hwnd)) {
        cover->Close(0);
        duitest::settle();
    }
}

TEST_F(VideoCover, ItsButtonTagIsReadInAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Skin"));
    QFile in(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/VideoCoverWnd.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray xml = in.readAll();
    xml.replace("TQMouseMoveCtrl", "tqmousemovectrl");
    QFile out(dir.filePath("Skin/VideoCoverWnd.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    ASSERT_NO_FATAL_FAILURE(openCover(2, dir.path()));
    CControlUI *zoom = cover->paintManager().FindControl(L"ZoominBtn");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetClass(), CDuiString(L"MouseMoveCtrlUI"));
    cover->paintManager().SendNotify(zoom, L"buttondown");
    duitest::settle();
    EXPECT_EQ(live.got, (QList<std::pair<UINT, WPARAM>>{{2066, 0}}));
    cover->Close(0);
    duitest::settle();
}

} // namespace
