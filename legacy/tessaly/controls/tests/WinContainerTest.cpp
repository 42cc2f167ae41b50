// The window container: the hosted window follows the container's place and visibility, waits
// for a size before it shows, and is closed with the container.
#include "SkinWindow.h"

#include "duilib/UIManager.h"
#include "win32/msg/WindowState.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The numbers the tests expect come from this layout: a 40 high strip lies above the row and a 30
// wide spacer before "host", so "host" fills 30,40 to 150,140. The floating "empty" takes no part
// in the row, so "hidden" starts at 30 + 120 = 150 once it is shown.
const char kSkin[] = R"(<Window size="300,300"><VerticalLayout bkcolor="#FFFFFFFF">
  <Control height="40"/>
  <HorizontalLayout height="100">
    <Control width="30"/>
    <WinContainer name="host" width="120"/>
    <WinContainer name="empty" float="true" pos="0,0,0,0"/>
    <WinContainer name="hidden" width="60" visible="false"/>
  </HorizontalLayout>
  <HorizontalLayout name="row" height="60">
    <Control width="10"/>
  </HorizontalLayout>
</VerticalLayout></Window>)";

const char kGuest[] = R"(<Window size="50,50"><VerticalLayout bkcolor="#FF0000FF"/></Window>)";

class WinContainerTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(wnd.open(), 0u); }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    // Creates the guest without WS_VISIBLE, so whatever shows it later is the container. As a
    // child it sits in the skin window, as a popup it has no owner. The caller keeps the
    // SkinWindow object alive for as long as the window exists.
    HWND makeGuest(SkinWindow &guest, bool child)
    {
        return guest.Create(child ? HWND(wnd) : HWND(0), L"guest", child ? (WS_CHILD) : WS_POPUP, 0, 0, 0, 50, 50);
    }
    // Where the window lies, in the skin window's client coordinates.
    RECT placeOf(HWND g)
    {
        RECT r;
        ::GetWindowRect(g, &r);
        POINT origin{0, 0};
        ::ClientToScreen(wnd, &origin);
        // GetWindowRect answers in screen coordinates. With the client origin at 200,100 on the
        // screen, a window at 230,140 comes out as 30,40, which compares directly with GetPos().
        return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    }
    SkinWindow wnd{QString::fromUtf8(kSkin)};
};

TEST_F(WinContainerTest, ChildWindowLiesOverTheContainerAndHidesWithIt)
{
    SkinWindow guest{QString::fromUtf8(kGuest)};
    const HWND g = makeGuest(guest, true);
    ASSERT_NE(g, 0u);
    auto *host = wnd.find<CWinContainerUI>("host");
    // No layout pass runs between here and the checks: the container has its place already, so the
    // guest must move and show within this call.
    host->setWindow(g);
    RECT r;
    ::GetWindowRect(g, &r);
    POINT origin{0, 0};
    ::ClientToScreen(wnd, &origin);
    EXPECT_EQ(r.left - origin.x, 30);
    EXPECT_EQ(r.top - origin.y, 40);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 100);
    EXPECT_TRUE(::IsWindowVisible(g));
    host->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(g));
    host->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(g));
    host->setWindow(g); // the same handle again: nothing
    EXPECT_TRUE(::IsWindowVisible(g));
    ::DestroyWindow(g);
}

// A tile made in code hosts a window created shown before the tile joins a tree: the window does
// not stay at its creation place but hides until the tile is laid out, then shows over it.
TEST_F(WinContainerTest, AShownWindowHostedBeforeItsContainerJoinsATreeHidesUntilTheLayout)
{
    SkinWindow guest{QString::fromUtf8(kGuest)};
    const HWND g = guest.Create(wnd, L"guest", WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 50);
    ASSERT_NE(g, 0u);
    ASSERT_TRUE(::IsWindowVisible(g));
    auto *tile = new CWinContainerUI;
    tile->setWindow(g);
    tile->SetFixedWidth(80);
    EXPECT_TRUE(tile->isShowPending());
    ASSERT_TRUE(wnd.find<CContainerUI>("row")->Add(tile));
    // Joining the tree is not enough: the tile has no place until the layout below, and a window
    // left visible would stand at 0,0 with its creation size.
    EXPECT_FALSE(::IsWindowVisible(g));
    duitest::layout(wnd);
    EXPECT_TRUE(::IsWindowVisible(g));
    const RECT at = placeOf(g);
    const RECT place = tile->GetPos();
    EXPECT_EQ(std::make_tuple(at.left, at.top, at.right, at.bottom),
              std::make_tuple(place.left, place.top, place.right, place.bottom));
    ::DestroyWindow(g);
}

TEST_F(WinContainerTest, AWindowWaitsForTheContainersSizeBeforeItShows)
{
    SkinWindow guest{QString::fromUtf8(kGuest)};
    const HWND g = makeGuest(guest, true);
    auto *empty = wnd.find<CWinContainerUI>("empty");
    empty->setWindow(g);
    EXPECT_FALSE(::IsWindowVisible(g));
    EXPECT_TRUE(empty->isShowPending());
    RECT pos = empty->GetPos();
    // The width alone changes here, so the wait ends without the test touching the height.
    pos.right = pos.left + 60;
    empty->SetPos(pos);
    EXPECT_TRUE(::IsWindowVisible(g));
    EXPECT_FALSE(empty->isShowPending());
    ::DestroyWindow(g);
}

TEST_F(WinContainerTest, AParentShownAgainShowsOnlyTheWindowsOfShownContainersWhereTheyLie)
{
    SkinWindow shownGuest{QString::fromUtf8(kGuest)};
    SkinWindow hiddenGuest{QString::fromUtf8(kGuest)};
    const HWND shown = makeGuest(shownGuest, true);
    const HWND hidden = makeGuest(hiddenGuest, true);
    auto *host = wnd.find<CWinContainerUI>("host");
    auto *hiddenHost = wnd.find<CWinContainerUI>("hidden");
    host->setWindow(shown);
    hiddenHost->setWindow(hidden);
    EXPECT_FALSE(::IsWindowVisible(hidden));
    auto *row = static_cast<CContainerUI *>(host->GetParent());
    row->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(shown));
    // Showing the row again must go by the own flag of each container: "host" comes back, "hidden"
    // stays hidden with its guest.
    row->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(shown));
    EXPECT_FALSE(::IsWindowVisible(hidden)) << "its container is still hidden and has no place";
    // Shown, it waits for its place and comes up there.
    hiddenHost->SetVisible(true);
    // The container now counts as shown, but no layout has run since it was hidden, so there is no
    // place to show the guest at.
    EXPECT_FALSE(::IsWindowVisible(hidden));
    duitest::layout(wnd);
    EXPECT_TRUE(::IsWindowVisible(hidden));
    const RECT r = placeOf(hidden);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 60);
    ::DestroyWindow(shown);
    ::DestroyWindow(hidden);
}

// Under a hidden parent the container is not shown, whatever its own flag: its window stays
// hidden until the parent shows, and then comes up over the container.
TEST_F(WinContainerTest, UnderAHiddenParentTheWindowWaitsForTheParent)
{
    // Two orders that lead to the same state, a container with its own flag on below a hidden
    // parent. The first toggles the container while the parent is hidden, the second hosts the
    // window after the parent was hidden.
    const struct
    {
        const char *what;
        std::function<void(CWinContainerUI *, HWND)> host;
    } cases[] = {
        {"shown again", [](CWinContainerUI *c, HWND g) {
             c->setWindow(g);
             c->GetParent()->SetVisible(false);
             c->SetVisible(false);
             c->SetVisible(true);
         }},
        {"hosted", [](CWinContainerUI *c, HWND g) {
             c->GetParent()->SetVisible(false);
             c->setWindow(g);
         }},
    };
    // The cases share one skin window and one container, so a case must leave the parent shown and
    // the container without a window for the next.
    for (const auto &c : cases) {
        SkinWindow guest{QString::fromUtf8(kGuest)};
        const HWND g = makeGuest(guest, true);
        auto *host = wnd.find<CWinContainerUI>("host");
        c.host(host, g);
        EXPECT_FALSE(host->IsVisible()) << c.what;
        EXPECT_FALSE(::IsWindowVisible(g)) << c.what;
        host->GetParent()->SetVisible(true);
        duitest::layout(wnd);
        EXPECT_TRUE(::IsWindowVisible(g)) << c.what;
        const RECT r = placeOf(g);
        EXPECT_EQ(std::make_tuple(r.left, r.top), std::make_tuple(30L, 40L)) << c.what;
        host->setWindow(0);
        ::DestroyWindow(g);
    }
}

TEST_F(WinContainerTest, TopLevelWindowIsPlacedInScreenCoordinatesAndClosedWithTheContainer)
{
    // On the heap, to be deleted after the container has closed its window; the object must
    // outlive the window it handles.
    auto *guest = new SkinWindow{QString::fromUtf8(kGuest)};
    const HWND g = makeGuest(*guest, false);
    ASSERT_NE(g, 0u);
    auto *host = wnd.find<CWinContainerUI>("host");
    host->setWindow(g);
    RECT r;
    ::GetWindowRect(g, &r);
    // A popup is positioned in screen coordinates, so the container's client corner 30,40 is
    // converted to the screen before comparing.
    POINT origin{30, 40};
    ::ClientToScreen(wnd, &origin);
    EXPECT_EQ(r.left, origin.x);
    EXPECT_EQ(r.top, origin.y);
    static_cast<CContainerUI *>(host->GetParent())->Remove(host); // the container goes and closes the guest
    duitest::settle();
    duitest::settle();
    EXPECT_FALSE(::IsWindow(g));
    delete guest;
}

} // namespace
