// The teacher's publish window for a user whose own role is no longer a teacher's, against the
// scripted classroom server: "ApplySpeakCheck" follows the room state, asks for the floor only
// with the devices to speak and gives it back.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "media/TRTCCloudCore.h"
#include "media/engine/MediaEngine.h"

#include "duilib/UICommonControls.h"
#include "duilib/testing/SkinHarness.h"

#include <QJsonArray>

#include <string>

using namespace tessaly;
using namespace mainwndtest;

namespace {

class TeacherPublicModeSpeakTest : public CMainWndRoomTest
{
protected:
    void TearDown() override
    {
        if (teacher_ && teacher_->GetHWND())
            teacher_->Close();
        duitest::settle();
        teacher_.reset();
        CMainWndRoomTest::TearDown();
        for (const Removed &d : removed_)
            mediaengine::Control::addDevice(d.kind, d.id, d.name);
    }
    void join(int role, int roomState)
    {
        script({{"action", "join"}, {"role", role}, {"roomState", roomState}});
        teacher_ = std::make_unique<CTeacherPublicModeMainWnd>();
        ASSERT_TRUE(startAs(*teacher_, 1002, 2, QStringLiteral("&publishMode=1")));
        ASSERT_TRUE(waitFor([&] { return teacher_->flags() & MainWndBase::MediaResultSeen; }));
    }
    void script(const QJsonObject &action) { ASSERT_TRUE(server_.control(action).value("ok").toBool()); }
    void roomState(int state)
    {
        auto *r = new RoomStateRecord();
        r->roomState = std::uint8_t(state);
        r->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
        ::SendMessageW(teacher_->GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
    }
    // The roles user 1002 sent for himself, in order.
    std::vector<int> ownRoles()
    {
        std::vector<int> roles;
        for (const QJsonValue &e : sent(810)) {
            const QJsonObject o = e.toObject();
            const QByteArray payload = QByteArray::fromHex(o.value("payload").toString().toLatin1());
            if (o.value("user").toInt() == 1002 && payload.size() >= 7 && std::uint8_t(payload[0]) == 1002 % 256)
                roles.push_back(std::uint8_t(payload[6]));
        }
        return roles;
    }
    DuiLib::COptionUI *apply()
    {
        return dynamic_cast<DuiLib::COptionUI *>(teacher_->paintManager().FindControl(L"ApplySpeakCheck"));
    }
    void removeDevices(mediaengine::DeviceKind kind, const std::vector<MediaDeviceInfo> &devices)
    {
        for (const MediaDeviceInfo &d : devices) {
            removed_.push_back({kind, d.id.toQString().toStdString(), d.name.toQString().toStdString()});
            mediaengine::Control::removeDevice(kind, removed_.back().id);
        }
    }

    struct Removed
    {
        mediaengine::DeviceKind kind;
        std::string id;
        std::string name;
    };
    std::vector<Removed> removed_;
    std::unique_ptr<CTeacherPublicModeMainWnd> teacher_;
};

TEST_F(TeacherPublicModeSpeakTest, AStudentAsksForTheFloorWhileTheClassRunsAndOnlyWithHisDevices)
{
    join(1, 2);
    ASSERT_NE(apply(), nullptr);
    EXPECT_FALSE(apply()->IsVisible()) << "a student of a publish-mode class enters without it";
    roomState(5);
    EXPECT_TRUE(apply()->IsVisible()) << "the assistant's class offers the floor";

    apply()->Selected(true);
    ASSERT_TRUE(waitFor([&] { return ownRoles() == std::vector<int>{130}; }));
    apply()->Selected(false);
    ASSERT_TRUE(waitFor([&] { return ownRoles() == (std::vector<int>{130, 1}); }));

    // Without a microphone the box says so (text 115) and goes back; nothing is sent.
    LanguageFile language({{110, QStringLiteral("提示")}, {115, QStringLiteral("没有麦克风")}});
    removeDevices(mediaengine::DeviceKind::Microphone, TRTCCloudCore::instance()->micDevices());
    int boxes = 0;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *w) {
        ++boxes;
        w->Close(IDOK);
    });
    apply()->Selected(true);
    ASSERT_TRUE(waitFor([&] { return boxes == 1; })) << "the message box";
    EXPECT_FALSE(apply()->IsSelected());
    EXPECT_EQ(ownRoles().size(), 2u);

    roomState(4);
    EXPECT_FALSE(apply()->IsVisible()) << "the class is over";
}

} // namespace
