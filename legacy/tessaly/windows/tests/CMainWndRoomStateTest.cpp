// The classic window's class controls against the scripted classroom server: at the media room's
// entry and at every room state the server reports, the class boxes, the teaching buttons and the
// request for the floor follow the room state and the own role.
#include "MainWndTestSupport.h"

#include "duilib/UICommonControls.h"

#include <functional>

using namespace tessaly;
using namespace mainwndtest;

namespace {

// The tests enter through the scripted server and then hand later room states straight to the
// window. What the controls show is read by name from the skin.
class CMainWndRoomStateTest : public CMainWndStageTest
{
protected:
    void enter(std::uint32_t userId, int role, int roomState)
    {
        ASSERT_NO_FATAL_FAILURE(join(userId, role, roomState, 0));
        // The class controls are set when the media room's answer arrives, so checks made before
        // this flag is set would look at the window too early.
        ASSERT_TRUE(waitFor([&] { return window_->flags() & MainWndBase::MediaResultSeen; }));
    }
    void roomState(int state)
    {
        auto *r = new RoomStateRecord();
        r->roomState = std::uint8_t(state);
        // The present word goes along, so the message changes the state alone. A word left at its
        // default could switch chat or the marquee as well.
        r->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
        ::SendMessageW(window_->GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
    }

public:
    // These readers are public because the check functions get the fixture by reference. Code in a
    // test's derived class may not reach protected members through a reference to the base.
    DuiLib::CControlUI *own(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    // A control that the skin lacks counts as not shown, so a misspelt name gives false and not a
    // crash. enabled() and ticked() work the same way.
    bool shown(const wchar_t *name) { return own(name) && own(name)->IsVisible(); }
    bool enabled(const wchar_t *name) { return own(name) && own(name)->IsEnabled(); }
    bool ticked(const wchar_t *name)
    {
        auto *box = dynamic_cast<DuiLib::COptionUI *>(own(name));
        return box && box->IsSelected();
    }
    QString label() { return own(L"ClassStateLb") ? own(L"ClassStateLb")->GetText().toQString() : QString(); }
};

// What one room state shows the own role.
struct Expected
{
    int state;
    // A function object lets one check serve both at the entry and as a later step.
    std::function<void(CMainWndRoomStateTest &)> check;
};

TEST_F(CMainWndRoomStateTest, TheTeachersControlsFollowHisAndTheAssistantsClass)
{
    LanguageFile language({{409, QStringLiteral("助教上课中")}});
    ASSERT_NO_FATAL_FAILURE(enter(1001, 3, 4));
    // Used at the entry and again after state 5, so everything the assistant's class changed has
    // to come back.
    const auto notRunning = [](CMainWndRoomStateTest &t) {
        EXPECT_FALSE(t.ticked(L"ClassStateCheck"));
        EXPECT_TRUE(t.enabled(L"UploadFileBtn"));
        EXPECT_TRUE(t.enabled(L"VideoCheck"));
        EXPECT_FALSE(t.enabled(L"ScreenShareCheck")) << "no share before the class";
        EXPECT_TRUE(t.label().isEmpty());
    };
    notRunning(*this);
    // The entry is logged as a change even though the state was 4 before and after.
    EXPECT_TRUE(newLog().contains("Info : change room state : form 4 to  = 4, ACT from")) << "at the entry";
    const Expected steps[] = {
        {5,
         [](CMainWndRoomStateTest &t) {
             EXPECT_TRUE(t.enabled(L"UploadFileBtn"));
             EXPECT_FALSE(t.enabled(L"VideoCheck")) << "the assistant runs the class";
             EXPECT_FALSE(t.enabled(L"ScreenShareCheck"));
             EXPECT_EQ(t.label(), QStringLiteral("助教上课中"));
         }},
        {4, notRunning},
    };
    for (const Expected &e : steps) {
        SCOPED_TRACE(e.state);
        roomState(e.state);
        // The window must also store the state in the context, where other code reads it.
        EXPECT_EQ(CGlobalContext::instance()->roomState(), std::uint32_t(e.state));
        e.check(*this);
    }
}

TEST_F(CMainWndRoomStateTest, ATeacherEnteringHisRunningClassBeginsItAgain)
{
    ASSERT_NO_FATAL_FAILURE(enter(1001, 3, 2));
    EXPECT_TRUE(ticked(L"ClassStateCheck"));
    EXPECT_TRUE(enabled(L"VideoCheck"));
    EXPECT_TRUE(enabled(L"ScreenShareCheck"));
    // The records travel to the server and are counted there, so their arrival has to be waited
    // for.
    ASSERT_TRUE(waitFor([&] { return sent(811).size() >= 1 && sent(828).size() >= 1; }))
        << "the room record and the live state go again";
}

TEST_F(CMainWndRoomStateTest, TheAssistantsClassBoxGivesWayWhileTheTeachersClassRuns)
{
    ASSERT_NO_FATAL_FAILURE(enter(1001, 5, 4));
    // In state 4 the assistant sees his own class box in place of the teacher's. The same check
    // runs after state 2, so the box must also return.
    const auto ownClass = [](CMainWndRoomStateTest &t) {
        EXPECT_TRUE(t.shown(L"AssistantStateCheck"));
        EXPECT_FALSE(t.shown(L"ClassStateCheck"));
        EXPECT_FALSE(t.ticked(L"AssistantStateCheck"));
        EXPECT_TRUE(t.enabled(L"VideoCheck"));
    };
    ownClass(*this);
    const Expected steps[] = {
        {2,
         [](CMainWndRoomStateTest &t) {
             EXPECT_FALSE(t.shown(L"AssistantStateCheck")) << "he cannot begin his own class";
             EXPECT_TRUE(t.enabled(L"UploadFileBtn"));
             EXPECT_FALSE(t.enabled(L"VideoCheck"));
             EXPECT_FALSE(t.enabled(L"ScreenShareCheck"));
         }},
        {4, ownClass},
    };
    for (const Expected &e : steps) {
        SCOPED_TRACE(e.state);
        roomState(e.state);
        e.check(*this);
    }
}

TEST_F(CMainWndRoomStateTest, AStudentIsOfferedTheFloorWhileAClassRuns)
{
    const struct
    {
        int entered;
        bool offered;
    } entries[] = {{4, false}, {2, true}};
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.entered);
        // Each case needs an entry of its own, so the window of the case before is closed first.
        closeWindow(window_);
        ASSERT_NO_FATAL_FAILURE(enter(1002, 1, entry.entered));
        EXPECT_EQ(shown(L"ApplySpeakCheck"), entry.offered) << "at the entry";
        // States 5 and 2 are each followed by 4, so the offer has to appear and go again for
        // either kind of class, whichever state was entered.
        for (const int state : {5, 4, 2, 4}) {
            SCOPED_TRACE(state);
            roomState(state);
            EXPECT_EQ(shown(L"ApplySpeakCheck"), state != 4);
        }
    }
}

// A manager's marquee box sends the room record back when a room state switches it; the record
// must carry the word received, or the bits that changed with the marquee go back to the room.
TEST_F(CMainWndRoomStateTest, TheRecordSentBackForTheMarqueeCarriesTheReceivedWord)
{
    // In two cases the state stays at the entered 4 and only the word changes. In the other, both
    // change in one message.
    const struct
    {
        int role;
        int state;
    } cases[] = {{3, 4}, {3, 5}, {5, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << ", state " << c.state);
        closeWindow(window_);
        ASSERT_NO_FATAL_FAILURE(enter(1001, c.role, 4));
        CGlobalContext *context = CGlobalContext::instance();
        ASSERT_EQ(context->actFlags() & 0x000A, 0x0002u) << "chat allowed, no marquee";
        // Two bits change at once: marquee goes on and chat goes off, so 0x0002 becomes 0x0008 in
        // these bits. A record made from the old word plus the marquee would carry 0x000A and be
        // caught.
        const std::uint16_t received = std::uint16_t((context->actFlags() | 0x0008) & ~0x0002u);
        // The entry may have sent room records already, so only a higher count shows an answer to
        // this message.
        const int before = sent(811).size();
        auto *r = new RoomStateRecord();
        r->roomState = std::uint8_t(c.state);
        r->actFlags = received;
        ::SendMessageW(window_->GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
        ASSERT_TRUE(waitFor([&] { return sent(811).size() > before; }));
        const QByteArray room = QByteArray::fromHex(sent(811).last().toObject().value("payload").toString().toLatin1());
        // The word lies in bytes 33 and 34, so a shorter record must stop the test before they are
        // read.
        ASSERT_GE(room.size(), 35);
        // The low byte comes first: 08 00 reads as 0x0008. Each byte is made unsigned before it is
        // widened, or one from 0x80 up could spill its sign into the other half.
        EXPECT_EQ(std::uint16_t(std::uint8_t(room[33]) | (std::uint8_t(room[34]) << 8)), received);
        EXPECT_EQ(context->actFlags(), received);
    }
}

} // namespace
