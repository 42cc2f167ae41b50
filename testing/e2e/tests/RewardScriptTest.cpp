// Reward refusals in processes: the teacher's reward-all in a small class when the business server
// fails the award (the net-error tip, no award reaches the student) and while the signalling
// server is down (the teacher is asked to wait, no business call); after each the next reward
// reaches the student. The stack program takes the business server's faults and the signalling
// server's actions on its standard input.
#include "ClassScriptFixture.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

using namespace classscript;

const QString kClass = QStringLiteral("5002"); // the small class of the demo data
const QString kStudentReward = QStringLiteral("DefaultImSession::Reward,targetid=2001");
const QString kRewardTaken = QStringLiteral("DefaultBusinessService::sendClassReward:sendClassRewardFinished succeed");

class RewardScript : public ClassScript
{
protected:
    RewardScript()
    {
        artefactPrefix = QStringLiteral("reward");
    }

    // The teacher's reward-all, one star, with real clicks. The amounts' pop-up is asked for a
    // second time when it does not come after the first click.
    QString clickRewardAll()
    {
        // The amounts' pop-up refuses a second reward-all within two seconds as too frequent: the
        // script keeps to the client's own rule, it waits for no event.
        if (lastReward_.isValid() && lastReward_.elapsed() < kRepeatGuardMs)
            QThread::msleep(kRepeatGuardMs - lastReward_.elapsed());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (!teacher.click("rewardAllButton"))
                return "no reward button";
            if (qortest::waitUntil([&] { return teacher.centreOf("rewardCount1").x() >= 0 || !teacher.running(); }, kWait / 3))
                break;
            if (attempt == 2)
                return "no reward amount, after a second click on the reward button";
        }
        if (!teacher.click("rewardCount1"))
            return "no reward amount";
        lastReward_.start();
        return {};
    }

    // The teacher's tip closed with its button; gone from the display before anything else is
    // clicked (a modal tip takes the clicks while it closes).
    QString closeTip()
    {
        if (!teacher.click("okButton"))
            return "the tip has no button";
        if (!qortest::waitUntil([&] { return teacher.centreOf("ConfirmDialog").x() < 0 || !teacher.running(); }, kWait) ||
            !teacher.running())
            return "the tip stays";
        return {};
    }

    // A reward-all that passes: the business server takes it and the student gets it.
    QString rewardPasses()
    {
        Since teacherSince(teacher);
        Since studentSince(student);
        if (const QString why = clickRewardAll(); !why.isEmpty())
            return why;
        if (!teacherSince.waitLogged(kRewardTaken))
            return "the business server did not take the reward";
        if (!studentSince.waitLogged(kStudentReward))
            return "the student did not get the reward";
        return {};
    }

private:
    static constexpr qint64 kRepeatGuardMs = 2500;
    QElapsedTimer lastReward_;
};

} // namespace

TEST_F(RewardScript, FailedAndChannelDownRewardsGiveTheirResults)
{
    if (!step("sign-in", [&] { return signIn(kClass); }))
        return;
    if (!step("teacher-enters-and-starts", [&] { return enterAndStart(kClass); }))
        return;
    if (!step("student-joins", [&] { return enter(student, kClass); }))
        return;

    // The business server fails the award once with 500: code 4, its tip, nothing passed on; the
    // next reward passes.
    if (!step("business-error-net-error-tip", [&]() -> QString {
            if (const QString why = stackCommand("fault /kelvo/lesson/" + kClass + "/new/award error500 1"); !why.isEmpty())
                return why;
            Since teacherSince(teacher);
            Since studentSince(student);
            if (const QString why = clickRewardAll(); !why.isEmpty())
                return why;
            if (!teacherSince.waitLogged("onSendClassRewardFailed: code=4"))
                return "the teacher's board got no net-error result";
            const QString tip = uiText("classreward_neterror");
            if (!qortest::waitUntil([&] { return textsOf(teacher, "ConfirmDialog").contains(tip); }, kWait))
                return "the tip shown is not \"" + tip + "\": " + textsOf(teacher, "ConfirmDialog");
            // The failure came with the server's answer: no award was sent on to the room.
            if (teacherSince.logged(kRewardTaken) || studentSince.logged(kStudentReward))
                return "the failed reward was passed on as taken";
            if (const QString why = closeTip(); !why.isEmpty())
                return why;
            if (const QString why = rewardPasses(); !why.isEmpty())
                return why + " after the failed one";
            return {};
        }))
        return;

    // The signalling server goes down for a while: the teacher's reward is refused at once (code 5,
    // asked to wait) without a business call; once the channel is back the next one passes.
    step("channel-down-asks-to-wait", [&]() -> QString {
        Since teacherSince(teacher);
        Since studentSince(student);
        const QString businessCall = QStringLiteral("DefaultBusinessService::sendClassReward:roomId");
        const int callsBefore = logLinesWith(teacher, businessCall);
        const QString restart = R"(signalling {"action":"restart","downMs":15000})";
        const int answers = postStackCommand(restart);
        if (!teacherSince.waitLogged("channellog:slot_onDisconnect"))
            return "the teacher's channel did not go down";
        if (const QString why = clickRewardAll(); !why.isEmpty())
            return why + " while the channel is down";
        if (!teacherSince.waitLogged("ClassReward::sendReward: reward-but-channel-disconnect"))
            return "the reward was not refused for the channel";
        if (const QString why = stackAnswer(answers, restart); !why.isEmpty())
            return why;
        // Both back in the room, or the award would pass the student by.
        if (!teacherSince.waitLogged("channellog:control loginResponse"))
            return "the teacher's channel did not come back";
        if (!studentSince.waitLogged("channellog:control loginResponse"))
            return "the student's channel did not come back";
        if (logLinesWith(teacher, businessCall) != callsBefore)
            return "the refused reward reached the business service";
        if (const QString why = rewardPasses(); !why.isEmpty())
            return why + " after the channel came back";
        return {};
    });
}
