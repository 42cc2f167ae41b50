// The teacher's window of a student against the scripted classroom server: the floor he asked for
// is granted through the speak chooser with his box ticked, and unticked when the speech ends or
// the invitation is withdrawn; the chooser's share button follows the members' shares, and a
// camera taking the main area declines for him.
#include "MainWndTestSupport.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "media/trtc/TRTCCloudJournal.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICommonControls.h"
#include "duilib/WinImplBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace tessaly;
using namespace mainwndtest;

namespace {

class TeacherPublicModeFloorTest : public CMainWndRoomTest
{
protected:
    void SetUp() override
    {
        CMainWndRoomTest::SetUp();
        script({{"action", "join"}, {"role", 1}, {"roomState", 2}});
        ASSERT_TRUE(startAs(teacher_, Self, 2));
        ASSERT_TRUE(waitFor([&] { return (teacher_.flags() & MainWndBase::JoinedFlag) && teacher_.members().find(Self); }));
        apply_ = dynamic_cast<DuiLib::COptionUI *>(teacher_.paintManager().FindControl(L"ApplySpeakCheck"));
        ASSERT_NE(apply_, nullptr);
    }
    void TearDown() override
    {
        if (teacher_.GetHWND())
            teacher_.Close();
        duitest::settle();
        CMainWndRoomTest::TearDown();
    }
    void script(const QJsonObject &action) { ASSERT_TRUE(server_.control(action).value("ok").toBool()); }
    // The server relays a role change of the own user (payload as clients send it, no names).
    void ownRole(int role)
    {
        QByteArray b(9, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((Self >> (8 * i)) & 0xFF);
        b[4] = 21;
        b[6] = char(role);
        b[7] = 1;
        b[8] = 1;
        script({{"action", "send"}, {"user", int(Self)}, {"type", 810}, {"sender", 0},
                {"payload", QString::fromLatin1(b.toHex())}});
    }
    // The roles this client sent for itself, in order.
    std::vector<int> sentRoles()
    {
        std::vector<int> roles;
        for (const QJsonValue &e : sent(810)) {
            const QByteArray payload = QByteArray::fromHex(e.toObject().value("payload").toString().toLatin1());
            if (std::uint32_t(e.toObject().value("user").toInt()) == Self && payload.size() >= 7)
                roles.push_back(std::uint8_t(payload[6]));
        }
        return roles;
    }
    // He asks and is granted the floor; `whileOpen` runs on the speak chooser in its modal loop.
    void grantFloor(std::function<void(DuiLib::WindowImplBase &)> whileOpen)
    {
        apply_->Selected(true);
        ASSERT_TRUE(waitFor([&] { return sentRoles() == std::vector<int>{130}; }));
        ownRole(130);
        ASSERT_TRUE(waitFor([&] { return listed()->role == 130; }));
        bool ran = false;
        duitest::answerNextModal([&, whileOpen](DuiLib::CWindowWnd *box) {
            auto *chooser = dynamic_cast<DuiLib::WindowImplBase *>(box);
            ASSERT_NE(chooser, nullptr);
            duitest::layout(*box);
            whileOpen(*chooser);
            ran = true;
        });
        ownRole(131);
        ASSERT_TRUE(waitFor([&] { return ran; })) << "the speak chooser";
    }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(teacher_.GetHWND(), id, wParam, lParam); }
    void liveCamera(std::uint8_t byte) { send(WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{std::uint16_t(1 | byte << 8)})); }
    int ownRoleNow() const { return CGlobalContext::instance()->userRole(); }
    const UserInfo *listed() const { return teacher_.members().find(Self); }

    static constexpr std::uint32_t Self = 1002;
    CTeacherPublicModeMainWnd teacher_;
    DuiLib::COptionUI *apply_ = nullptr;
};

} // namespace

TEST_F(TeacherPublicModeFloorTest, AGrantedFloorAsksThroughTheChooserAndTheEndOfTheSpeechUnticksTheBox)
{
    // He asks; granted, the chooser comes up with his box ticked and him at 131; he takes sound.
    apply_->Selected(true);
    ASSERT_TRUE(waitFor([&] { return sentRoles() == std::vector<int>{130}; }));
    ownRole(130);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 130; }));
    bool asked = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        auto *chooser = dynamic_cast<DuiLib::WindowImplBase *>(box);
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(apply_->IsSelected());
        EXPECT_EQ(ownRoleNow(), 131);
        asked = duitest::click(box->GetHWND(), chooser->paintManager(), QStringLiteral("AudioSpeakBtn"));
    });
    ownRole(131);
    ASSERT_TRUE(waitFor([&] { return asked; })) << "the speak chooser";
    ASSERT_TRUE(waitFor([&] { return sentRoles() == (std::vector<int>{130, 2}); }));
    ownRole(2);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 2; }));
    EXPECT_TRUE(apply_->IsSelected());

    // The teacher ends the speech: his box unticked without giving the floor back again.
    ownRole(1);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 1; }));
    EXPECT_FALSE(apply_->IsSelected());
    EXPECT_EQ(ownRoleNow(), 1);
    duitest::settle();
    EXPECT_EQ(sentRoles(), (std::vector<int>{130, 2}));
}

// On stage he speaks as an anchor with his microphone; his camera follows his video role.
TEST_F(TeacherPublicModeFloorTest, OnStageHisMicrophoneOpensAndHisCameraFollowsHisVideoRole)
{
    const auto called = [](const std::string &prefix) {
        const auto calls = TRTCTEST::journal();
        return std::any_of(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
    };
    TRTCTEST::clearJournal();
    grantFloor([&](DuiLib::WindowImplBase &chooser) {
        EXPECT_TRUE(duitest::click(chooser.GetHWND(), chooser.paintManager(), QStringLiteral("AudioSpeakBtn")));
    });
    // The server may relay his own choice before the test's change does.
    ASSERT_TRUE(waitFor([&] { return sentRoles() == (std::vector<int>{130, 2}); }));
    ownRole(2);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 2; }));
    EXPECT_EQ(ownRoleNow(), 2);
    EXPECT_TRUE(called("switchRole 20"));
    EXPECT_TRUE(called("startLocalAudio"));

    ownRole(132);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 132; }));
    EXPECT_EQ(ownRoleNow(), 132);
    EXPECT_TRUE(called("startLocalPreview"));
    TRTCTEST::clearJournal();
    ownRole(2);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 2; }));
    EXPECT_EQ(ownRoleNow(), 2);
    EXPECT_TRUE(called("stopLocalPreview"));
}

TEST_F(TeacherPublicModeFloorTest, AnInvitationWithdrawnWhileTheChooserIsOpenClosesItAndUnticksTheBox)
{
    apply_->Selected(true);
    ASSERT_TRUE(waitFor([&] { return sentRoles() == std::vector<int>{130}; }));
    ownRole(130);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 130; }));
    // While the chooser waits, the withdrawal arrives (1 after 131): the chooser goes by itself.
    bool closed = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ownRole(1);
        closed = waitFor([&] { return !::IsWindow(box->GetHWND()); });
    });
    ownRole(131);
    ASSERT_TRUE(waitFor([&] { return closed; })) << "the chooser closed on the withdrawal";
    ASSERT_TRUE(waitFor([&] { return listed()->role == 1; }));
    EXPECT_FALSE(apply_->IsSelected());
    EXPECT_EQ(ownRoleNow(), 1);
}

// A grant repeated while the chooser waits opens no second one, and the open chooser still goes
// with the withdrawal that follows.
TEST_F(TeacherPublicModeFloorTest, ARepeatedGrantKeepsTheOneOpenChooserThatTheWithdrawalCloses)
{
    bool second = false;
    bool closed = false;
    grantFloor([&](DuiLib::WindowImplBase &chooser) {
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            second = true;
            box->Close();
        });
        auto *record = new RoleChangeRecord();
        const std::uint32_t room = CGlobalContext::instance()->roomId();
        std::memcpy(record->roomBlock.data(), &room, sizeof room);
        record->user = *listed();
        record->user.role = 131;
        send(WM_USER_ROLE_CHANGED, 0, LPARAM(record));
        DuiLib::CWindowWnd::SetModalHook(nullptr);
        EXPECT_FALSE(second) << "a second chooser over the open one";
        ownRole(1);
        closed = waitFor([&] { return !::IsWindow(chooser.GetHWND()); });
        if (!closed)
            chooser.Close();
    });
    EXPECT_TRUE(closed) << "the open chooser closed on the withdrawal";
    ASSERT_TRUE(waitFor([&] { return listed()->role == 1; }));
    EXPECT_FALSE(apply_->IsSelected());
}

TEST_F(TeacherPublicModeFloorTest, TheChoosersShareButtonIsOffWhileAMemberSharesAndOddShareNoticesChangeNothing)
{
    // Another member shares when the floor comes: the chooser opens without its share button.
    send(WM_USER_SCREEN_SHARE, 1003, 1);
    grantFloor([&](DuiLib::WindowImplBase &chooser) {
        DuiLib::CControlUI *share = chooser.paintManager().FindControl(L"ScreenShareBtn");
        ASSERT_NE(share, nullptr);
        EXPECT_FALSE(share->IsEnabled()) << "a share is on";
        const struct
        {
            LPARAM notice;
            bool enabled;
        } steps[] = {{7, false}, {0, true}, {7, true}, {1, false}, {0, true}};
        for (const auto &step : steps) {
            send(WM_USER_SCREEN_SHARE, 1003, step.notice);
            EXPECT_EQ(share->IsEnabled(), step.enabled) << "after " << step.notice;
        }
        // Free again, his screen is his choice; the share picker it brings he closes, and gives
        // the floor back.
        answerSharePicker(nullptr);
        EXPECT_TRUE(duitest::click(chooser.GetHWND(), chooser.paintManager(), QStringLiteral("ScreenShareBtn")));
    });
    EXPECT_TRUE(waitFor([&] { return sentRoles() == (std::vector<int>{130, 133, 1}); })) << ::testing::PrintToString(sentRoles());
}

TEST_F(TeacherPublicModeFloorTest, ASpeakersShareOfAWholeScreenIsHighlighted)
{
    TRTCTEST::clearJournal();
    grantFloor([&](DuiLib::WindowImplBase &chooser) {
        answerSharePicker([](const QString &name) { return name.startsWith(QStringLiteral("显示器-")); });
        EXPECT_TRUE(duitest::click(chooser.GetHWND(), chooser.paintManager(), QStringLiteral("ScreenShareBtn")));
    });
    // The journal's fields: type, source, rectangle, mouse, highlight, high performance.
    QStringList target;
    ASSERT_TRUE(waitFor([&] {
        for (const std::string &c : TRTCTEST::journal()) {
            const QStringList fields = QString::fromStdString(c).split(' ');
            if (fields.first() == "selectScreenCaptureTarget" && fields.size() > 9)
                target = fields;
        }
        return !target.isEmpty();
    })) << "the share started";
    EXPECT_EQ(target[1], "1") << "a whole screen";
    EXPECT_EQ(target[7], "1") << "the mouse pointer";
    EXPECT_EQ(target[8], "1") << "highlighted";
}

TEST_F(TeacherPublicModeFloorTest, ACameraTakingTheMainAreaDeclinesForTheOpenChooserOnce)
{
    grantFloor([&](DuiLib::WindowImplBase &chooser) {
        const HWND hwnd = chooser.GetHWND();
        // Beside the documents, live or not, the camera leaves him to choose.
        for (std::uint8_t byte : {std::uint8_t(0x42), std::uint8_t(0x02)}) {
            liveCamera(byte);
            duitest::settle();
            EXPECT_TRUE(::IsWindow(hwnd)) << int(byte);
        }
        // In the main area it declines for him; a second record before the chooser has gone
        // declines nothing more.
        liveCamera(0x41);
        liveCamera(0x01);
        EXPECT_TRUE(waitFor([&] { return !::IsWindow(hwnd); })) << "the chooser closed";
    });
    ASSERT_TRUE(waitFor([&] { return sentRoles() == (std::vector<int>{130, 1}); }));
    ownRole(1);
    ASSERT_TRUE(waitFor([&] { return listed()->role == 1; }));
    EXPECT_FALSE(apply_->IsSelected());
    EXPECT_EQ(ownRoleNow(), 1);
    duitest::settle();
    EXPECT_EQ(sentRoles(), (std::vector<int>{130, 1})) << "one answer";
}
