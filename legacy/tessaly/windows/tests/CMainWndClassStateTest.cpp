// The classic window's class boxes against the scripted classroom server: the teacher's and the
// assistant's class begin and end, the request for the floor (also in the teacher's window), and
// the request for more time.
#include "MainWndTestSupport.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "media/TRTCCloudCore.h"
#include "media/engine/MediaEngine.h"

#include "duilib/UICommonControls.h"

#include <string>

using namespace tessaly;
using namespace mainwndtest;

namespace {

constexpr std::uint32_t Invented = 900000; // the server's first invented member, role 1

QString rolePayload(std::uint32_t userId, int role)
{
    QByteArray b(9, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((userId >> (8 * i)) & 0xFF);
    b[4] = 21;
    b[6] = char(role);
    b[7] = 1;
    b[8] = 1;
    return QString::fromLatin1(b.toHex());
}

class CMainWndClassStateTest : public CMainWndRoomTest
{
protected:
    void SetUp() override
    {
        CMainWndRoomTest::SetUp();
        logStart_ = logText().size();
    }
    void TearDown() override
    {
        CMainWndRoomTest::TearDown();
        for (const Removed &d : removed_)
            mediaengine::Control::addDevice(d.kind, d.id, d.name);
    }
    void join(std::uint32_t userId, int role, int roomState)
    {
        script({{"action", "join"}, {"role", role}, {"roomState", roomState}});
        script({{"action", "members"}, {"extra", 1}});
        ASSERT_TRUE(start(userId, 1));
        ASSERT_TRUE(waitFor([&] {
            return (window_->flags() & CMainWnd::JoinedFlag) && window_->members().present().size() == 2;
        }));
        self_ = userId;
    }
    void script(const QJsonObject &action) { ASSERT_TRUE(server_.control(action).value("ok").toBool()); }
    void roleChange(std::uint32_t userId, int role)
    {
        script({{"action", "send"}, {"user", int(self_)}, {"type", 810}, {"sender", 0},
                {"payload", rolePayload(userId, role)}});
    }
    // The roles this client sent for the user, in order.
    std::vector<int> sentRoles(std::uint32_t userId)
    {
        std::vector<int> roles;
        for (const QJsonValue &e : sent(810)) {
            const QJsonObject o = e.toObject();
            const QByteArray payload = QByteArray::fromHex(o.value("payload").toString().toLatin1());
            if (std::uint32_t(o.value("user").toInt()) != self_ || payload.size() < 7)
                continue;
            std::uint32_t id = 0;
            for (int i = 0; i < 4; ++i)
                id |= std::uint32_t(std::uint8_t(payload[i])) << (8 * i);
            if (id == userId)
                roles.push_back(std::uint8_t(payload[6]));
        }
        return roles;
    }
    DuiLib::COptionUI *box(const wchar_t *name)
    {
        return dynamic_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(name));
    }
    void removeDevices(mediaengine::DeviceKind kind, const std::vector<MediaDeviceInfo> &devices)
    {
        for (const MediaDeviceInfo &d : devices) {
            removed_.push_back({kind, d.id.toQString().toStdString(), d.name.toQString().toStdString()});
            mediaengine::Control::removeDevice(kind, removed_.back().id);
        }
    }
    QString newLog() const { return logText().mid(logStart_); }
    // Begins the class with the box as `role`, puts a member on the stage and ends it again: the
    // room record goes with each, the live state with the begin, the speaker back to role 1.
    void beginAndEnd(int role, const wchar_t *name, std::uint32_t running, const char *beginLine)
    {
        join(1001, role, 4);
        const int rooms = sent(811).size();
        box(name)->SetVisible(true);
        box(name)->Selected(true);
        EXPECT_EQ(CGlobalContext::instance()->roomState(), running);
        ASSERT_TRUE(waitFor([&] { return sent(811).size() == rooms + 1 && sent(828).size() >= 1; }))
            << "the room record, then the live state";
        EXPECT_TRUE(newLog().contains(beginLine)) << newLog().toStdString();
        EXPECT_TRUE(newLog().contains("Info : mute local video state = 0"));

        roleChange(Invented, 2);
        ASSERT_TRUE(waitFor([&] {
            const UserInfo *u = window_->members().find(Invented);
            return u && u->role == 2;
        }));
        box(name)->Selected(false);
        EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
        ASSERT_TRUE(waitFor([&] { return sent(811).size() == rooms + 2; }));
        ASSERT_TRUE(waitFor([&] { return sentRoles(Invented) == std::vector<int>{1}; }));
        EXPECT_TRUE(newLog().contains("info : class over"));
    }

    // Ticked, the box asks for the floor (130) and unticked gives it back (1); without a
    // microphone it says so (text 115), goes back and sends nothing.
    void askForTheFloor(DuiLib::COptionUI *apply)
    {
        ASSERT_NE(apply, nullptr);
        apply->Selected(true);
        ASSERT_TRUE(waitFor([&] { return sentRoles(self_) == std::vector<int>{130}; }));
        apply->Selected(false);
        ASSERT_TRUE(waitFor([&] { return sentRoles(self_) == (std::vector<int>{130, 1}); }));

        LanguageFile language({{110, QStringLiteral("提示")}, {115, QStringLiteral("没有麦克风")}});
        removeDevices(mediaengine::DeviceKind::Microphone, TRTCCloudCore::instance()->micDevices());
        int boxes = 0;
        duitest::answerNextModal([&](DuiLib::CWindowWnd *w) {
            ++boxes;
            w->Close(IDOK);
        });
        apply->Selected(true);
        ASSERT_TRUE(waitFor([&] { return boxes == 1; })) << "the message box";
        EXPECT_FALSE(apply->IsSelected());
        EXPECT_EQ(sentRoles(self_).size(), 2u);
    }

    struct Removed
    {
        mediaengine::DeviceKind kind;
        std::string id;
        std::string name;
    };
    std::vector<Removed> removed_;
    std::uint32_t self_ = 0;
    int logStart_ = 0;
};

TEST_F(CMainWndClassStateTest, TeacherBeginsAndEndsTheClass)
{
    beginAndEnd(3, L"ClassStateCheck", 2, "Infor : class begin---wb(live--");
}

TEST_F(CMainWndClassStateTest, AssistantBeginsAndEndsHisClass)
{
    beginAndEnd(5, L"AssistantStateCheck", 5, "Infor : assistant class begin---wb(live--");
}

TEST_F(CMainWndClassStateTest, StudentAsksForTheFloorOnlyWithHisDevices)
{
    join(1002, 1, 2);
    askForTheFloor(box(L"ApplySpeakCheck"));
}

TEST_F(CMainWndClassStateTest, ExtendTimeBoxOpensTheRequestAboveItAndAGrantClosesIt)
{
    join(1001, 128, 2);
    auto *extend = box(L"ExtendTimeCheck");
    ASSERT_NE(extend, nullptr);
    extend->Selected(true);
    const HWND request = window_->extendTimeWindow();
    ASSERT_TRUE(request);
    RECT r{};
    ::GetWindowRect(request, &r);
    POINT top{extend->GetPos().left, extend->GetPos().top};
    ::ClientToScreen(window_->GetHWND(), &top);
    EXPECT_EQ(r.left, top.x);
    EXPECT_EQ(r.bottom, top.y - 1);
    extend->Selected(false);
    EXPECT_FALSE(window_->extendTimeWindow());

    // Granted more time: the request closes and the box is held.
    extend->Selected(true);
    ASSERT_TRUE(window_->extendTimeWindow());
    ::SendMessageW(window_->GetHWND(), WM_USER_EXTEND_TIME, 0, 3600);
    EXPECT_FALSE(window_->extendTimeWindow());
    EXPECT_FALSE(extend->IsEnabled());
}

} // namespace

// The teacher's publish window for a user whose own role is no longer a teacher's.
TEST_F(CMainWndClassStateTest, TheTeachersWindowOffersTheFloorWithTheRoomState)
{
    script({{"action", "join"}, {"role", 1}, {"roomState", 2}});
    CTeacherPublicModeMainWnd teacher;
    ASSERT_TRUE(startAs(teacher, 1002, 2, QStringLiteral("&publishMode=1")));
    self_ = 1002;
    ASSERT_TRUE(waitFor([&] { return teacher.flags() & MainWndBase::MediaResultSeen; }));
    auto *apply = dynamic_cast<DuiLib::COptionUI *>(teacher.paintManager().FindControl(L"ApplySpeakCheck"));
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->IsVisible()) << "a student of a publish-mode class enters without it";
    const auto roomState = [&](int state) {
        auto *r = new RoomStateRecord();
        r->roomState = std::uint8_t(state);
        r->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
        ::SendMessageW(teacher.GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
    };
    roomState(5);
    EXPECT_TRUE(apply->IsVisible()) << "the assistant's class offers the floor";
    askForTheFloor(apply);
    roomState(4);
    EXPECT_FALSE(apply->IsVisible()) << "the class is over";
    teacher.Close();
    duitest::settle();
}
