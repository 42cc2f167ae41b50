// The classic window's room-wide switches as the scripted classroom server hears them: the marquee
// box and the chat menu send the room record only when its word changes, and forbidding speech
// takes the own user off the floor only from a speaking role.
#include "MainWndTestSupport.h"

#include "controls/CTQMenuComboUI.h"

#include "duilib/UICommonControls.h"

using namespace tessaly;
using namespace mainwndtest;

namespace {

class CMainWndRoomMenusTest : public CMainWndStageTest
{
protected:
    void enter(int role, int roleType)
    {
        ASSERT_NO_FATAL_FAILURE(join(1001, role, 2, 0, roleType));
        ASSERT_TRUE(waitFor([&] { return window_->flags() & MainWndBase::MediaResultSeen; }));
    }
    void choose(const wchar_t *combo, int index) { find<CTQMenuComboUI>(combo)->SelectItem(index, true); }
    // Once the server has a member query sent after them, whatever the choices sent has come too.
    void drain()
    {
        const int queries = sent(804).size();
        window_->protocol().queryMembers();
        ASSERT_TRUE(waitFor([&] { return sent(804).size() > queries; }));
    }
    // The activity words of the room records sent from `from` on.
    std::vector<std::uint16_t> sentWords(int from)
    {
        std::vector<std::uint16_t> words;
        const QJsonArray records = sent(811);
        for (int i = from; i < records.size(); ++i) {
            const QByteArray room = QByteArray::fromHex(records[i].toObject().value("payload").toString().toLatin1());
            words.push_back(room.size() >= 35 ? std::uint16_t(std::uint8_t(room[33]) | (std::uint8_t(room[34]) << 8)) : 0);
        }
        return words;
    }
};

} // namespace

TEST_F(CMainWndRoomMenusTest, ATeachersSwitchesGoToTheRoomOnlyWhenTheWordChanges)
{
    ASSERT_NO_FATAL_FAILURE(enter(3, 1));
    LanguageFile language({{200, QStringLiteral("chat allowed")}, {350, QStringLiteral("marquee on")}});
    CGlobalContext *context = CGlobalContext::instance();
    ASSERT_EQ(context->actFlags() & 0x000A, 0x0002u) << "chat allowed, no marquee";
    const std::uint16_t start = std::uint16_t(context->actFlags());
    const int from = sent(811).size();

    auto *marquee = find<DuiLib::COptionUI>(L"MarqueeCheck");
    ASSERT_NE(marquee, nullptr);
    marquee->Selected(true);
    EXPECT_EQ(window_->marquee(), nullptr) << "the teacher runs none of his own";
    EXPECT_TRUE(newLog().contains("capture tip: marquee on")) << newLog().toStdString();
    // On again: the word stays, nothing more is sent.
    marquee->Selected(false, false);
    marquee->Selected(true);
    // Chat already allowed: the input and the notice come, the room hears nothing; forbidding it
    // changes the word and is sent.
    find<CTQMenuComboUI>(L"ChatOptionCombo")->SelectItem(1, false);
    choose(L"ChatOptionCombo", 0);
    EXPECT_EQ(newLog().count("Infor : system line: chat allowed"), 1) << newLog().toStdString();
    choose(L"ChatOptionCombo", 1);
    ASSERT_NO_FATAL_FAILURE(drain());

    const std::vector<std::uint16_t> expected = {std::uint16_t(start | 0x0008), std::uint16_t((start | 0x0008) & ~0x0002)};
    EXPECT_EQ(sentWords(from), expected);
}

TEST_F(CMainWndRoomMenusTest, ForbiddingSpeechTakesOnlyASpeakingOwnRoleOffTheFloor)
{
    const struct
    {
        int role;
        int roleType;
        bool leavesFloor;
    } cases[] = {{2, 4, true}, {130, 4, true}, {131, 4, true}, {132, 4, true}, {133, 4, true}, {1, 4, false}, {3, 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role);
        closeWindow(window_);
        ASSERT_NO_FATAL_FAILURE(enter(c.role, c.roleType));
        LanguageFile language({{201, QStringLiteral("chat forbidden")}});
        ASSERT_EQ(CGlobalContext::instance()->userRole(), c.role);
        const size_t before = sentRoles(1001).size();
        choose(L"SpeakOptionCombo", 0);
        choose(L"SpeakOptionCombo", 1);
        ASSERT_NO_FATAL_FAILURE(drain());
        const std::vector<int> roles = sentRoles(1001);
        const std::vector<int> changed(roles.begin() + std::ptrdiff_t(before), roles.end());
        EXPECT_EQ(changed, c.leavesFloor ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_FALSE(CGlobalContext::instance()->actFlags() & 0x0001);
        EXPECT_FALSE(find<DuiLib::COptionUI>(L"ApplySpeakCheck")->IsEnabled());
    }
}
