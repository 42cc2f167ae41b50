// The member list: placement by role, counts, search, offline rows, the microphone buttons and
// the member menu, seen by a teacher (or assistant) in a small window.
#include "SkinWindow.h"

#include "controls/CRoomListMenuWnd.h"
#include "controls/ControlHelpers.h"

#include "app/CGlobalContext.h"

#include "duilib/UIManager.h"
#include "win/Monitor.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The list fills the whole client area, so its view height is the window's. Its parent, the
// VerticalLayout, stands for the page that one test hides through GetParent().
const char kSkin[] = R"(<Window size="300,400"><VerticalLayout bkcolor="#FFFFFFFF">
  <TQRoomList name="members" itemfont="0"/>
</VerticalLayout></Window>)";

// Gives each member the same serverId, 7, so a record built anew with the same id matches the row
// added earlier, and removeUser can be called with a second member() call. The user name comes
// from the id ("user2" for 2), which the search test relies on. Flags are left alone; a test that
// needs them sets them on the result.
UserInfo member(std::uint32_t id, int role, const char *nick, std::uint8_t online = 1)
{
    UserInfo u;
    u.userId = id;
    u.serverId = 7;
    u.role = std::uint8_t(role);
    u.userName = CString(QStringLiteral("user%1").arg(id));
    u.screenName = CString(QString::fromUtf8(nick));
    u.state2 = online;
    return u;
}

// The member count of the last "listcountchanged" (wParam 0) the recorder heard, -1 for none.
int lastMemberCount(const duitest::NotificationRecorder &rec)
{
    // -1 keeps "nothing heard" apart from a real count of zero, which a list holding only a hidden
    // administrator does send.
    int shown = -1;
    // Later entries overwrite earlier ones, so the last count wins. Entries with wParam 1 carry
    // the speaker count and are passed over.
    for (const auto &e : rec.entries)
        if (e.type == "listcountchanged" && e.wParam == 0)
            shown = int(e.lParam);
    return shown;
}

// Builds a new window and list for each test, while the global context is one object that outlives
// them. Whatever a test changes in that context stays until the next SetUp writes it again, so a
// new test that depends on another context value should have it set there too.
class RoomListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path must be set before the window opens, because the skin's pictures are looked up
        // under it.
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        CGlobalContext *ctx = CGlobalContext::instance();
        // An id that none of the members added by the tests has, so no row is the viewer's own.
        ctx->userInfo().userId = 1000;
        // Role 3 with room state 2 is a pair under which the microphone buttons show. The button
        // test ends with the viewer in role 1, so both values have to be set again for each test.
        ctx->setUserRole(3);
        ctx->setRoomState(2);
        ctx->roomInfo().publishMode = 0;
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use list without
        // checking it for null.
        ASSERT_NE(wnd.open(), 0u);
        list = wnd.find<CTQRoomListUI>("members");
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        // Lets what the destruction left pending run while the fixture still exists, so that it
        // doesn't spill over into the next test.
        duitest::settle();
    }
    // The nicknames from the top row down. Hidden rows are included, since GetCount counts them
    // too.
    QStringList order() const
    {
        QStringList out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.append(list->rowAt(i)->user()->screenName.toQString());
        return out;
    }
    // The records of the "micstatechanged" notifications (freed here, as the receiver does).
    QList<int> micRoles(duitest::NotificationRecorder &rec)
    {
        // Returns the roles asked for in the order they were sent. A test that causes such
        // notifications has to call this before it ends, or their records are never freed.
        QList<int> roles;
        for (const auto &e : rec.entries) {
            if (e.type == "micstatechanged") {
                // lParam carries a pointer to a heap record that belongs to the receiver, so it
                // has to be deleted exactly once.
                auto *u = reinterpret_cast<UserInfo *>(e.lParam);
                roles.append(u->role);
                delete u;
            }
        }
        // The entries still hold the pointers just deleted. Without this a second call on the same
        // recorder would free them again, and it would also return the old roles together with the
        // new ones.
        rec.entries.clear();
        return roles;
    }
    // Clicks a row either in the middle of its microphone button or 60 pixels in from its left
    // edge at half height. With onButton the row must be showing its button, otherwise the
    // rectangle gives no useful point.
    void clickRow(int index, bool onButton)
    {
        // Rows just added have no final position yet, so the layout has to run before the
        // rectangles are read.
        duitest::layout(wnd);
        CTQRoomListElementUI *row = list->rowAt(index);
        const RECT pos = row->GetPos();
        const RECT b = row->buttonRect();
        const POINT pt = onButton ? POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2}
                                  : POINT{pos.left + 60, (pos.top + pos.bottom) / 2};
        duitest::clickAt(wnd, pt);
        duitest::settle();
    }

    SkinWindow wnd{QString::fromUtf8(kSkin)};
    // Points into the window's control tree and is looked up in SetUp. It isn't owned here and is
    // of no use once TearDown has destroyed the window.
    CTQRoomListUI *list = nullptr;
};

// Adds the rows in an order that differs from the expected one, so that a list which merely
// appended them would fail. From the top the places are 129, 3, 5, 131, 132, 130 and 1.
TEST_F(RoomListTest, RowsArePlacedByRole)
{
    for (const UserInfo &u : {member(1, 1, "student"), member(2, 3, "teacher"), member(3, 5, "assistant"),
                              member(4, 130, "hand"), member(5, 131, "speaker")})
        ASSERT_TRUE(list->addUser(u));
    EXPECT_EQ(order(), (QStringList{"teacher", "assistant", "speaker", "hand", "student"}));
    EXPECT_TRUE(list->addUser(member(6, 132, "video")));
    // Teacher 0, assistant 1, speaker 2, so the video row lands at 3 and pushes the hand-up row to
    // 4.
    EXPECT_EQ(order().indexOf("video"), 3); // before the hand-up row
    EXPECT_TRUE(list->addUser(member(7, 129, "pinned")));
    EXPECT_EQ(order().first(), "pinned");
    // The teacher is found by role and not by place: the pinned row is first by now, yet user 2
    // comes back.
    UserInfo teacher;
    EXPECT_TRUE(list->findTeacher(teacher));
    EXPECT_EQ(teacher.userId, 2u);
    // The last rows went in at the middle and the top, so the rows below them must have been
    // renumbered for the stored index to equal the place.
    for (int i = 0; i < list->GetCount(); ++i)
        EXPECT_EQ(list->rowAt(i)->index(), i);
}

// The teacher is added after the pinned row and still goes to index 1, so role 3 doesn't simply
// mean the top. Role 4 is pinned here, as role 129 is in the test before.
TEST_F(RoomListTest, TeacherGoesBelowAPinnedRow)
{
    ASSERT_TRUE(list->addUser(member(1, 4, "pinned")));
    ASSERT_TRUE(list->addUser(member(2, 3, "teacher")));
    EXPECT_EQ(order(), (QStringList{"pinned", "teacher"}));
}

TEST_F(RoomListTest, DuplicatesAndUnknownRolesAreRefusedAndAdministratorsHidden)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    ASSERT_TRUE(list->addUser(member(1, 1, "a")));
    ASSERT_TRUE(list->addUser(member(2, 131, "b")));
    // The counts of the two good additions are let through and dropped first. Otherwise they would
    // arrive later and break the check that refused rows send none.
    duitest::settle();
    rec.entries.clear();
    // Same id and server under another nickname: it is still the same member and is refused.
    EXPECT_FALSE(list->addUser(member(1, 1, "again")));
    EXPECT_FALSE(list->addUser(member(3, 6, "unknown")));
    duitest::settle();
    EXPECT_TRUE(rec.summary().filter("listcountchanged").isEmpty());
    rec.entries.clear();

    // An administrator is not refused like role 6. His row goes in at the end, hidden, and is
    // tallied in hiddenCount().
    ASSERT_TRUE(list->addUser(member(9, 250, "admin")));
    duitest::settle();
    EXPECT_FALSE(list->rowAt(list->GetCount() - 1)->IsVisible());
    EXPECT_EQ(list->hiddenCount(), 1);
    QList<duitest::NotificationRecorder::Entry> counts;
    for (const auto &e : rec.entries)
        if (e.type == "listcountchanged")
            counts.append(e);
    // One addition sends exactly two counts, the members first (wParam 0) and then the speakers
    // (wParam 1).
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].wParam, 0u);
    EXPECT_EQ(counts[0].lParam, 2); // three rows less the hidden one
    EXPECT_EQ(counts[1].wParam, 1u);
    EXPECT_EQ(counts[1].lParam, 1); // one speaker
}

// A row handed to the container again is refused and leaves every count and index as it was.
TEST_F(RoomListTest, ARowAddedAgainChangesNoCount)
{
    for (const UserInfo &u : {member(1, 131, "speaker"), member(2, 1, "student"), member(9, 250, "admin")})
        ASSERT_TRUE(list->addUser(u));
    CTQRoomListElementUI *speaker = list->rowAt(0);
    CTQRoomListElementUI *admin = list->rowAt(2);
    // Add is called on the container directly, without addUser and its lookup by user. A refused
    // row must stay alive and in its place, since both pointers are read again below.
    EXPECT_FALSE(list->Add(speaker));
    EXPECT_FALSE(list->Add(admin));
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->speakerCount(), 1);
    EXPECT_EQ(list->hiddenCount(), 1);
    EXPECT_EQ(speaker->index(), 0);
    EXPECT_EQ(admin->index(), 2);
    // Had the refused Add counted the speaker a second time, this removal would leave 1 and not 0.
    ASSERT_TRUE(list->removeUser(member(1, 131, "speaker")));
    EXPECT_EQ(list->speakerCount(), 0);
    EXPECT_FALSE(list->findUser(1));
}

// The page of the list hidden (the chat tab shown): its rows are still members to count.
TEST_F(RoomListTest, RowsAddedWhileThePageIsHiddenAreCounted)
{
    // DuiLib's IsVisible() is false for a control whose parent is hidden. A hidden count that went
    // by it would take in all five rows here.
    list->GetParent()->SetVisible(false);
    duitest::NotificationRecorder rec(wnd.paintManager());
    for (const UserInfo &u : {member(1, 1, "student"), member(2, 3, "teacher"), member(3, 5, "assistant"),
                              member(4, 131, "speaker"), member(9, 250, "admin")})
        ASSERT_TRUE(list->addUser(u));
    EXPECT_EQ(list->hiddenCount(), 1); // the administrator only
    ASSERT_TRUE(list->removeUser(member(2, 3, "teacher")));
    // The teacher's row is invisible too, but only because of the page, so its removal must not
    // lower the count.
    EXPECT_EQ(list->hiddenCount(), 1);
    duitest::settle();
    const int shown = lastMemberCount(rec);
    // Five rows added, one removed and one hidden administrator: 5 - 1 - 1 = 3.
    EXPECT_EQ(shown, 3); // student, assistant, speaker
    list->GetParent()->SetVisible(true);
    // With the page shown again, the administrator's removal still takes back the one that his
    // addition counted while the page was hidden.
    ASSERT_TRUE(list->removeUser(member(9, 250, "admin")));
    EXPECT_EQ(list->hiddenCount(), 0);
}

// Shown or hidden after it was added, a row leaves the hidden count as it found it when it goes.
TEST_F(RoomListTest, RemovingARowShownOrHiddenLaterTakesBackOnlyWhatItsAdditionCounted)
{
    for (const UserInfo &u : {member(1, 1, "student"), member(8, 250, "admin8"), member(9, 250, "admin9")})
        ASSERT_TRUE(list->addUser(u));
    ASSERT_EQ(list->hiddenCount(), 2);
    // Turns both rows round: the student, not counted as hidden, is now hidden, and the first
    // administrator, counted as hidden, is now shown. The count stays at 2 because it records how
    // a row was added.
    list->rowAt(0)->SetVisible(false);
    list->rowAt(1)->SetVisible(true);
    EXPECT_EQ(list->hiddenCount(), 2);
    duitest::NotificationRecorder rec(wnd.paintManager());
    ASSERT_TRUE(list->removeUser(member(1, 1, "student")));
    // This check in between is the telling one. Going by visibility at removal would give 2 - 1 =
    // 1 here and again 1 after the shown administrator goes, the same end result as the right
    // rule.
    EXPECT_EQ(list->hiddenCount(), 2);
    ASSERT_TRUE(list->removeUser(member(8, 250, "admin8")));
    EXPECT_EQ(list->hiddenCount(), 1);
    duitest::settle();
    const int shown = lastMemberCount(rec);
    EXPECT_EQ(shown, 0); // only the hidden administrator is left
}

TEST_F(RoomListTest, OfflineRowIsDisabledPrefixedAndNeitherSelectableNorMenuOpening)
{
    // The last argument, 0, marks the member as offline; the other tests rely on the default of 1.
    ASSERT_TRUE(list->addUser(member(1, 1, "gone", 0)));
    CTQRoomListElementUI *row = list->rowAt(0);
    EXPECT_FALSE(row->IsEnabled());
    // selectItem refuses the row and reports it, so callers can't take a selection for granted
    // after the call.
    EXPECT_FALSE(list->selectItem(0));
    clickRow(0, false);
    EXPECT_EQ(row->menuWindow(), 0u);
    // No icon: the first 28 pixels show the disabled background only.
    const QImage shot = duitest::grab(wnd);
    const RECT pos = row->GetPos();
    // Samples eight pixels along the height at which the next test finds an online member's icon.
    // The mask drops the alpha byte, so only the colour is compared.
    for (int x = pos.left; x < pos.left + 8; ++x)
        EXPECT_EQ(shot.pixel(x, pos.top + 14) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(RoomListTest, OnlineStudentShowsItsIconFromTheSprite)
{
    ASSERT_TRUE(list->addUser(member(1, 1, "s")));
    duitest::layout(wnd);
    const QImage sprite(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/Icons_new.png"));
    const QImage shot = duitest::grab(wnd);
    const RECT pos = list->rowAt(0)->GetPos();
    // The expected colour is read from the sprite file itself, so the test follows a change of the
    // picture. What it fixes is the place in the sprite that an online student's icon is drawn
    // from.
    EXPECT_EQ(shot.pixel(pos.left + 14, pos.top + 14) & 0xFFFFFF, sprite.pixel(74, 464) & 0xFFFFFF);
}

TEST_F(RoomListTest, RemovalMatchesServerIdAndKeepsTheSelectedRow)
{
    for (const UserInfo &u : {member(1, 1, "a"), member(2, 1, "b"), member(3, 1, "c"), member(4, 1, "d")})
        ASSERT_TRUE(list->addUser(u));
    // Selects "c", whose index changes as rows above it go while the user stays the same.
    ASSERT_TRUE(list->selectItem(2));
    UserInfo other = member(1, 1, "a");
    // The id matches a row but the server does not, so nothing may be removed.
    other.serverId = 8;
    EXPECT_FALSE(list->removeUser(other));
    EXPECT_TRUE(list->removeUser(member(1, 1, "a")));
    // A row above the selection went, so the index drops from 2 to 1 and still means user 3. The
    // removal of "d" below it then changes nothing.
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->rowAt(1)->user()->userId, 3u);
    EXPECT_TRUE(list->removeUser(member(4, 1, "d")));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->rowAt(1)->index(), 1);
}

TEST_F(RoomListTest, SearchTrimsAndIgnoresLetterCase)
{
    for (const UserInfo &u : {member(1, 1, "Alice"), member(2, 1, "bob"), member(3, 1, "ALINA")})
        ASSERT_TRUE(list->addUser(u));
    std::vector<UserInfo *> found;
    // The blanks are cut off, and "ali" matches the start of both "Alice" and "ALINA". The matches
    // come in row order.
    ASSERT_TRUE(list->filterUsers(L"  ali ", found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->userId, 1u);
    EXPECT_EQ(found[1]->userId, 3u);
    EXPECT_TRUE(list->filterUsers(L"USER2", found)); // the user name counts too
    // The vector is refilled and not appended to: the two earlier matches are gone and only
    // "user2", nicknamed bob, is left.
    EXPECT_EQ(found.size(), 1u);
    // Blanks alone leave nothing to look for. The answer is false and the vector keeps its old
    // content, so a caller has to test the result before using what was found.
    EXPECT_FALSE(list->filterUsers(L"   ", found));
    EXPECT_EQ(found.size(), 1u); // left as it was
    EXPECT_FALSE(list->filterUsers(nullptr, found));
}

// A click on the button only asks: the wanted role travels in the notification's record. A raised
// hand (130) asks for 131, a sharing member (133) for the plain role 1.
TEST_F(RoomListTest, MicrophoneButtonsAskForTheRoleChange)
{
    ASSERT_TRUE(list->addUser(member(1, 130, "hand")));
    ASSERT_TRUE(list->addUser(member(2, 133, "share")));
    duitest::NotificationRecorder rec(wnd.paintManager());
    duitest::layout(wnd);
    // hand (130) sits below share (133)
    ASSERT_EQ(order(), (QStringList{"share", "hand"}));
    clickRow(1, true);
    EXPECT_EQ(micRoles(rec), QList<int>{131});
    clickRow(0, true);
    EXPECT_EQ(micRoles(rec), QList<int>{1});
    list->revokeAllSpeakers();
    // One call sends two records, both with role 1, from a list of two rows.
    EXPECT_EQ(micRoles(rec), (QList<int>{1, 1}));
}

// The role and the state count only as a pair: role 3 needs state 2 and role 5 needs state 5.
// Crossing them hides the button, and so does role 1 with state 2.
TEST_F(RoomListTest, ButtonsShowOnlyWhileTheViewerRunsTheClass)
{
    ASSERT_TRUE(list->addUser(member(1, 130, "hand")));
    CGlobalContext *ctx = CGlobalContext::instance();
    const struct
    {
        int role;
        int state;
        bool button;
    } cases[] = {{3, 2, true}, {3, 5, false}, {5, 5, true}, {5, 2, false}, {1, 2, false}};
    for (const auto &c : cases) {
        ctx->setUserRole(c.role);
        ctx->setRoomState(c.state);
        // The rectangle is read only after a fresh picture of the window, so that it answers to
        // the role and state just set. With no button it is empty.
        duitest::grab(wnd);
        const RECT button = list->rowAt(0)->buttonRect();
        EXPECT_EQ(!IsRectEmpty(&button), c.button) << c.role << "/" << c.state;
    }
}

TEST_F(RoomListTest, TheButtonHighlightsOnlyUnderThePointer)
{
    ASSERT_TRUE(list->addUser(member(1, 130, "hand")));
    duitest::grab(wnd);
    const RECT b = list->rowAt(0)->buttonRect();
    // An empty rectangle would make the points below meaningless, so the test stops here if the
    // button isn't shown.
    ASSERT_FALSE(IsRectEmpty(&b));
    // Pressed on the button and let go beside it, with no move in between: the pushed bit stays.
    const POINT inside{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    // 20 pixels left of the button at the same height, so only the horizontal distance decides
    // between the two colours.
    const POINT beside{b.left - 20, inside.y};
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(beside.x, beside.y));
    duitest::settle();
    // The same row is painted twice with only the pointer moved. The plain colour is expected
    // first, although the button was pressed and never properly released over it.
    const struct
    {
        POINT at;
        QRgb fill;
    } cases[] = {{beside, 0xFF3894E5}, {inside, 0xFF31A4E0}};
    for (const auto &c : cases) {
        POINT screen = c.at;
        ::ClientToScreen(wnd, &screen);
        // The override takes screen coordinates, while the two points are in the window's client
        // area, hence the conversion.
        legacy::setCursorPosForTesting(screen);
        const QImage shot = duitest::grab(wnd);
        // A point near the button's top left corner and not the pointer's own position, so both
        // cases sample the same pixel.
        EXPECT_EQ(shot.pixel(b.left + 6, b.top + 4) & 0xFFFFFF, c.fill & 0xFFFFFF) << c.at.x;
    }
    // The override isn't tied to this window. Left over the button's place, it could change how
    // later tests paint.
    legacy::setCursorPosForTesting(POINT{-1, -1});
}

TEST_F(RoomListTest, ClickingAStudentRowOpensTheMenuAndItsCommandsReachTheWindow)
{
    ASSERT_TRUE(list->addUser(member(1, 1, "student")));
    duitest::NotificationRecorder rec(wnd.paintManager());
    clickRow(0, false);
    CTQRoomListElementUI *row = list->rowAt(0);
    const HWND menu = row->menuWindow();
    ASSERT_NE(menu, 0u);
    RECT client;
    ::GetClientRect(menu, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 25 * 3 + 2); // forbid text, kick out, speak
    duitest::layout(menu);
    // y = 38: one pixel of border, the first entry of 25, then 12 into the second, which covers 26
    // to 50.
    duitest::clickAt(menu, POINT{50, 1 + 25 + 12}); // kick out
    duitest::settle();
    duitest::settle();
    // The menu has to close by itself after a choice; the test never destroys it.
    EXPECT_FALSE(::IsWindow(menu));
    const QStringList s = rec.summary();
    ASSERT_TRUE(s.contains("kickout:"));
    for (const auto &e : rec.entries)
        if (e.type == "kickout")
            EXPECT_EQ(e.lParam, 1);
}

TEST_F(RoomListTest, MenuOffersAllowTextForABannedStudentAndSpeakCarriesTheRow)
{
    UserInfo banned = member(1, 1, "banned");
    // Set before addUser, since the menu is made up from the row's record when the row is clicked.
    banned.flags = 0x80;
    ASSERT_TRUE(list->addUser(banned));
    duitest::NotificationRecorder rec(wnd.paintManager());
    clickRow(0, false);
    CTQRoomListElementUI *row = list->rowAt(0);
    const HWND menu = row->menuWindow();
    ASSERT_NE(menu, 0u);
    duitest::layout(menu);
    // y = 63 falls in the third entry, which covers 51 to 75. Speak is found there only if the
    // first two entries are both present.
    duitest::clickAt(menu, POINT{50, 1 + 50 + 12}); // allow text, kick out, speak
    duitest::settle();
    duitest::settle();
    // Without this flag the loop would also pass when no "speak" arrived at all.
    bool sawSpeak = false;
    for (const auto &e : rec.entries) {
        if (e.type == "speak") {
            sawSpeak = true;
            // Unlike "kickout", this one carries the row itself, so a receiver may use it only
            // while the row is still in the list.
            EXPECT_EQ(e.lParam, reinterpret_cast<LPARAM>(row));
        }
    }
    EXPECT_TRUE(sawSpeak);
}

// Builds the menu directly from a set of bits, without a click on a row. Each entry adds 25 to the
// height and the frame 2: two entries give 52, three give 77.
TEST_F(RoomListTest, MenuSizesFollowItsEntries)
{
    ASSERT_TRUE(list->addUser(member(1, 1, "s")));
    const struct
    {
        UINT bits;
        int height;
        // The expected texts go through uiText with the same kind of fallback, so the comparison
        // holds with or without an installed language file.
        QStringList buttons; // top to bottom, name and text
    } cases[] = {{0x11, 52, {"forbidtext:" + uiText(800, L"Forbid Text"), "kickout:" + uiText(35, L"Kick Out")}},
                 {0x61, 77,
                  {"allowtext:" + uiText(801, L"Allow Text"), "kickout:" + uiText(35, L"Kick Out"),
                   "speak:" + uiText(802, L"speak")}}};
    // The texts are the program folder's language texts, when one is installed there.
    for (const auto &c : cases) {
        auto *menu = new CRoomListMenuWnd(list->rowAt(0), c.bits);
        // No size is passed, so the client area measured below is the one the menu gave itself.
        const HWND h = menu->Create(wnd, L"RoomListMenu", WS_POPUP, 0, 0, 0);
        ASSERT_NE(h, 0u);
        RECT client;
        ::GetClientRect(h, &client);
        EXPECT_EQ(client.right, 100);
        EXPECT_EQ(client.bottom, c.height);
        // GetInterface returns an untyped pointer, so the cast is right only for the type that
        // goes with the name asked for. The result is null when the root is no container.
        auto *root = static_cast<CContainerUI *>(menu->paintManager().GetRoot()->GetInterface(L"Container"));
        ASSERT_NE(root, nullptr);
        QStringList buttons;
        for (int i = 0; i < root->GetCount(); ++i) {
            CControlUI *b = root->GetItemAt(i);
            buttons.append(QString::fromWCharArray(b->GetName()) + ':' + QString::fromWCharArray(b->GetText()));
        }
        EXPECT_EQ(buttons, c.buttons) << c.bits;
        ::DestroyWindow(h);
        duitest::settle();
    }
}

TEST_F(RoomListTest, AChoiceForAUserWithoutAnIdSendsNothingAndStillClosesTheMenu)
{
    ASSERT_TRUE(list->addUser(member(1, 1, "student")));
    clickRow(0, false);
    CTQRoomListElementUI *row = list->rowAt(0);
    const HWND menu = row->menuWindow();
    ASSERT_NE(menu, 0u);
    // The id is cleared in the row's live record after the menu has opened, so the choice itself
    // has to look at the id again and can't rely on what held at opening.
    row->user()->userId = 0;
    duitest::NotificationRecorder rec(wnd.paintManager());
    duitest::layout(menu);
    duitest::clickAt(menu, POINT{50, 1 + 25 + 12}); // kick out
    duitest::settle();
    duitest::settle();
    EXPECT_FALSE(::IsWindow(menu));
    // Nothing may be sent for id 0, but the menu has to close all the same, as checked just above.
    for (const auto &e : rec.entries)
        EXPECT_NE(e.type, QStringLiteral("kickout"));
}

TEST_F(RoomListTest, AChoiceAfterItsRowIsGoneSendsNothingAndClosesTheMenu)
{
    // A copy kept apart from the row, because the row's own record goes away with the removal.
    const UserInfo student = member(1, 1, "student");
    ASSERT_TRUE(list->addUser(student));
    clickRow(0, false);
    // The handle must be fetched now: after the removal there is no row left to ask for it.
    const HWND menu = list->rowAt(0)->menuWindow();
    ASSERT_NE(menu, 0u);
    // The layout is done ahead of the removal, so that nothing but the click follows it and the
    // menu is still open when the click arrives.
    duitest::layout(menu);
    // The member leaves while his menu is open; the click comes before the menu's close.
    ASSERT_TRUE(list->removeUser(student));
    // Proves that the click below really reaches an open menu whose row is gone. With the menu
    // already closed the test would show nothing.
    ASSERT_TRUE(::IsWindow(menu));
    duitest::NotificationRecorder rec(wnd.paintManager());
    duitest::clickAt(menu, POINT{50, 1 + 25 + 12}); // kick out
    duitest::settle();
    duitest::settle();
    EXPECT_FALSE(::IsWindow(menu));
    EXPECT_FALSE(rec.summary().contains("kickout:"));
}

TEST_F(RoomListTest, ReplaceKeepsTheSelectedUserAndSendsTheCount)
{
    for (const UserInfo &u : {member(1, 1, "a"), member(2, 1, "b")})
        ASSERT_TRUE(list->addUser(u));
    ASSERT_TRUE(list->selectItem(1));
    // Lets the counts of the two additions go out before the recorder starts, so the single count
    // expected below belongs to the replacement.
    duitest::settle();
    duitest::NotificationRecorder rec(wnd.paintManager());
    // The teacher is given last and stays last: replacing takes the order as it comes, unlike
    // addUser, which places by role.
    ASSERT_TRUE(list->replaceUsers({member(3, 1, "c"), member(2, 1, "b"), member(4, 3, "t")}));
    EXPECT_EQ(order(), (QStringList{"c", "b", "t"})); // the given order
    EXPECT_EQ(list->GetCurSel(), 1);
    duitest::settle();
    // Three rows are put in, but the count is sent once for the whole replacement and not once a
    // row.
    EXPECT_EQ(rec.summary().filter("listcountchanged").size(), 1);
}

TEST_F(RoomListTest, ReplacingTheRowsHidesAnAdministratorAndLeavesHimOutOfTheCount)
{
    duitest::NotificationRecorder rec(wnd.paintManager());
    // The administrator is given in the middle and keeps that place, so a hidden row isn't
    // necessarily the last one.
    ASSERT_TRUE(list->replaceUsers({member(1, 1, "a"), member(9, 250, "admin"), member(2, 1, "b")}));
    EXPECT_EQ(order(), (QStringList{"a", "admin", "b"}));
    EXPECT_FALSE(list->rowAt(1)->IsVisible());
    EXPECT_EQ(list->hiddenCount(), 1);
    duitest::settle();
    const auto counts = rec.entries;
    const auto it = std::find_if(counts.begin(), counts.end(), [](const auto &e) { return e.type == "listcountchanged"; });
    ASSERT_NE(it, counts.end());
    // Three rows less the hidden one: 3 - 1 = 2.
    EXPECT_EQ(it->lParam, 2);
}

TEST_F(RoomListTest, KeysMoveTheSelectionOverOfflineAndHiddenRows)
{
    // Rows 0 to 3 are online, offline, online and hidden, so only 0 and 2 can be selected.
    for (const UserInfo &u : {member(1, 1, "a"), member(2, 1, "gone", 0), member(3, 1, "c"), member(4, 250, "admin")})
        ASSERT_TRUE(list->addUser(u));
    duitest::layout(wnd);
    ASSERT_TRUE(list->selectItem(0, true));
    duitest::key(wnd, VK_DOWN);
    EXPECT_EQ(list->GetCurSel(), 2) << "the offline row is passed over";
    duitest::key(wnd, VK_DOWN);
    EXPECT_EQ(list->GetCurSel(), 2) << "nothing selectable below: the hidden administrator";
    duitest::key(wnd, VK_UP);
    EXPECT_EQ(list->GetCurSel(), 0);
    // The search starts at row 3, which is hidden, and goes up to row 2.
    duitest::key(wnd, 0x23); // End: the last selectable row backwards from the end
    EXPECT_EQ(list->GetCurSel(), 2);
    duitest::key(wnd, 0x24); // Home
    EXPECT_EQ(list->GetCurSel(), 0);
}

// With no selectable row at or above the place looked from, the first selectable row below it is
// taken: Home over an offline first row, and the removal of the selected top row.
TEST_F(RoomListTest, SelectionFallsToTheFirstSelectableRowBelowWhenNoneIsAbove)
{
    // replaceUsers keeps the given order, which puts the offline row first without any rule of
    // placement coming in.
    ASSERT_TRUE(list->replaceUsers({member(1, 1, "gone", 0), member(2, 1, "b"), member(3, 1, "c")}));
    duitest::layout(wnd);
    ASSERT_TRUE(list->selectItem(2, true));
    duitest::key(wnd, 0x24); // Home
    EXPECT_EQ(list->GetCurSel(), 1) << "the offline first row is passed over";

    // After "top" goes, the offline row is 0 and "f" is 1. Nothing selectable lies at or above
    // place 0, so the selection falls to "f".
    ASSERT_TRUE(list->replaceUsers({member(4, 1, "top"), member(5, 1, "gone", 0), member(6, 1, "f")}));
    ASSERT_TRUE(list->selectItem(0));
    EXPECT_TRUE(list->removeUser(member(4, 1, "top")));
    EXPECT_EQ(list->GetCurSel(), 1);
    ASSERT_NE(list->rowAt(1), nullptr);
    // The row's own mark is checked besides the list's index, since the two are kept separately
    // and must agree.
    EXPECT_TRUE(list->rowAt(1)->isSelected());
}

TEST_F(RoomListTest, SelectionScrollsIntoViewAndPageKeysPage)
{
    // The skin doesn't ask for a scroll bar, so it is turned on here before the rows are added.
    list->EnableScrollBar(true);
    for (std::uint32_t i = 1; i <= 40; ++i)
        ASSERT_TRUE(list->addUser(member(i, 1, QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData())));
    duitest::layout(wnd);
    // Read once, as scrolling moves the rows and not the list. Rows and list share the window's
    // coordinates, so their edges can be compared directly.
    const RECT view = list->GetPos();
    ASSERT_GT(list->GetScrollRange().cy, 0) << "forty rows overflow the list";
    ASSERT_TRUE(list->selectItem(0, true));
    EXPECT_EQ(list->GetScrollPos().cy, 0);

    duitest::key(wnd, 0x23); // End: the last row comes up to the bottom edge
    ASSERT_EQ(list->GetCurSel(), 39);
    EXPECT_EQ(list->rowAt(39)->GetPos().bottom, view.bottom);
    EXPECT_EQ(list->GetScrollPos().cy, list->GetScrollRange().cy);
    duitest::key(wnd, VK_UP); // already in view: nothing moves
    EXPECT_EQ(list->GetScrollPos().cy, list->GetScrollRange().cy);

    duitest::key(wnd, 0x24); // Home: the first row back at the top edge
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    EXPECT_EQ(list->rowAt(0)->GetPos().top, view.top);

    const int page = view.bottom - view.top;
    duitest::key(wnd, 0x22); // Page Down
    // A page is the height of the view, cut off at the end of the range. With a page of 400, a
    // range of 700 would give 400 and a range of 300 would give 300.
    EXPECT_EQ(list->GetScrollPos().cy, qMin(page, int(list->GetScrollRange().cy)));
    EXPECT_EQ(list->GetCurSel(), 0) << "paging moves the view, not the selection";
    duitest::key(wnd, 0x21); // Page Up
    EXPECT_EQ(list->GetScrollPos().cy, 0);

    // Selecting a row below the view scrolls by its bottom; one above by its top.
    ASSERT_TRUE(list->selectItem(30, false));
    // Page Up left the view at the top, so row 30 is below it and comes in by the shortest way,
    // its bottom on the view's bottom edge. Row 5 is then above the view and comes in at the top
    // edge.
    EXPECT_EQ(list->rowAt(30)->GetPos().bottom, view.bottom);
    ASSERT_TRUE(list->selectItem(5, false));
    EXPECT_EQ(list->rowAt(5)->GetPos().top, view.top);
}

TEST_F(RoomListTest, UpdateKeepsThePlaceAndRecountsSpeakers)
{
    for (const UserInfo &u : {member(1, 3, "t"), member(2, 1, "s")})
        ASSERT_TRUE(list->addUser(u));
    EXPECT_EQ(list->speakerCount(), 0);
    // The record of user 2 is replaced in its row, so the speaker count has to be worked out from
    // the old and new roles: 1 to 131 raises it from 0 to 1.
    ASSERT_TRUE(list->updateUser(member(2, 131, "s")));
    EXPECT_EQ(list->speakerCount(), 1);
    EXPECT_EQ(order(), (QStringList{"t", "s"}));
    std::list<UserInfo> linked;
    // A speaker with role 131 is not collected; the same user is once his role becomes 132.
    EXPECT_EQ(list->collectLinkedUsers(linked), 0);
    ASSERT_TRUE(list->updateUser(member(2, 132, "s")));
    EXPECT_EQ(list->collectLinkedUsers(linked), 1);
    EXPECT_TRUE(list->setUserFlags(2, 0x80, true));
    UserInfo out;
    ASSERT_TRUE(list->findUser(2, &out));
    EXPECT_EQ(out.flags, 0x80);
    // No row has id 99, so there is nothing to change and the answer is false.
    EXPECT_FALSE(list->setUserFlags(99, 0x80, true));
}

} // namespace
