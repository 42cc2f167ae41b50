// Reward refusals the client decides itself, in processes: in a running one-to-one class whose
// business server counts 1000 stars for the class, the reward button of the student's seat is
// refused as the limit reached; in a large class, whose teacher has no rewards, the same button
// of a student linked up in video chat is refused as not supported. Each says so in a tip and
// never reaches the business server. The stack program takes the business server's replies on
// its standard input.
#include "ClassScriptFixture.h"

namespace {

using namespace classscript;

const QString kStudentId = QStringLiteral("2001");
const QString kBusinessCall = QStringLiteral("DefaultBusinessService::sendClassReward:roomId");

class RewardRefusalScript : public ClassScript
{
protected:
    RewardRefusalScript()
    {
        artefactPrefix = QStringLiteral("rewardrefusal");
    }

    // The reward button of the student's seat bar, which shows under the pointer: clicked until
    // the teacher's board has the refusal (a second try when the first click brings nothing).
    QString clickSeatRewardUntilRefused(int code)
    {
        Since teacherSince(teacher);
        const int callsBefore = logLinesWith(teacher, kBusinessCall);
        const QString refused = "onSendClassRewardFailed: code=" + QString::number(code);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QRect seat;
            if (!qortest::waitUntil([&] {
                    seat = QRect();
                    for (const Client::Seat &s : teacher.seats()) {
                        if (showsUser({s}, kStudentId))
                            seat = s.place;
                    }
                    return seat.isValid() || !teacher.running();
                }, kWait) || !seat.isValid())
                return "the teacher shows no seat of the student";
            if (!teacher.xdotool({"mousemove", QString::number(seat.center().x()), QString::number(seat.center().y())}))
                return "no pointer move";
            QPoint button(-1, -1);
            if (!qortest::waitUntil([&] {
                    const QJsonObject r = teacher.result("find rewardButton").toArray().first().toObject();
                    button = r.value("enabled").toBool()
                                 ? QPoint(r.value("x").toInt() + r.value("w").toInt() / 2,
                                          r.value("y").toInt() + r.value("h").toInt() / 2)
                                 : QPoint(-1, -1);
                    return button.x() >= 0 || !teacher.running();
                }, kWait) || button.x() < 0)
                return "the student's seat bar shows no reward button under the pointer";
            if (!teacher.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
                return "no click on the reward button";
            if (teacherSince.waitLogged(refused))
                break;
            if (attempt == 2)
                return "the teacher's board got no refusal with code " + QString::number(code) +
                       ", after a second click on the reward button";
        }
        if (logLinesWith(teacher, kBusinessCall) != callsBefore)
            return "the refused reward reached the business service";
        return {};
    }

    // The refusal's tip, closed with its button.
    QString tipShownAndClosed(const QString &key)
    {
        const QString tip = uiText(key);
        if (!qortest::waitUntil([&] { return textsOf(teacher, "ConfirmDialog").contains(tip) || !teacher.running(); }, kWait))
            return "the tip shown is not \"" + tip + "\": " + textsOf(teacher, "ConfirmDialog");
        if (!teacher.click("okButton"))
            return "the tip has no button";
        if (!qortest::waitUntil([&] { return teacher.centreOf("ConfirmDialog").x() < 0 || !teacher.running(); }, kWait) ||
            !teacher.running())
            return "the tip stays";
        return {};
    }
};

} // namespace

TEST_F(RewardRefusalScript, TheOneToOneClassAtItsLimitRefusesTheSeatReward)
{
    // The running one-to-one class of the demo data: its teacher asks for the class's count as he
    // joins, and the count is at the limit.
    const QString klass = QStringLiteral("5006");
    if (!step("class-count-at-the-limit", [&] {
            return stackCommand("reply /kelvo/lesson/" + klass +
                                R"(/award -1 {"status":"1","data":{"total":1000,"count":[]}})");
        }))
        return;
    if (!step("sign-in", [&] { return signIn(klass); }))
        return;
    if (!step("teacher-enters-the-running-class", [&] { return enterAsTeacher(klass); }))
        return;
    if (!step("student-joins", [&] { return enter(student, klass); }))
        return;
    step("seat-reward-refused-as-the-limit", [&]() -> QString {
        if (const QString why = clickSeatRewardUntilRefused(2); !why.isEmpty())
            return why;
        return tipShownAndClosed(QStringLiteral("classreward_max_reward"));
    });
}

TEST_F(RewardRefusalScript, TheLargeClassRefusesTheSeatRewardOfAStudentInVideoChat)
{
    const QString klass = QStringLiteral("5004"); // the large class with video chat of the demo data
    if (!step("sign-in", [&] { return signIn(klass); }))
        return;
    if (!step("both-enter", [&] { return enterWithWatcher(klass); }))
        return;
    if (!step("teacher-starts", [&]() -> QString {
            if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
                return why;
            if (!teacher.waitLogged("TeacherClassBoard::toggleClassResult: 1"))
                return "the class did not start";
            return {};
        }))
        return;
    if (!step("student-linked-up", [&]() -> QString {
            if (!teacher.command("talkswitch 1").value("ok").toBool())
                return "the teacher's member list did not take the switch";
            if (!student.waitLogged("StudentClassBoard::onEnableStreamTalk: true"))
                return "the student did not hear that video chat is on";
            if (!teacher.command(R"(talk {"uid":"2001","type":"1"})").value("ok").toBool())
                return "the teacher's member list did not take the invitation";
            if (!qortest::waitUntil([&] { return textsOf(student, "ConfirmDialog").contains(uiText("streamTalkInvitePrompt")); },
                                    kWait))
                return "the student shows no invitation prompt: " + textsOf(student, "ConfirmDialog");
            if (!student.click("okButton"))
                return "no agree button";
            if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), kStudentId); }, kWait))
                return "the teacher's seats do not show the student";
            return {};
        }))
        return;
    step("seat-reward-refused-as-not-supported", [&]() -> QString {
        if (const QString why = clickSeatRewardUntilRefused(3); !why.isEmpty())
            return why;
        return tipShownAndClosed(QStringLiteral("classreward_not_supported"));
    });
}
