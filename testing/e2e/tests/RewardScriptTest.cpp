// Reward refusals in processes: the teacher's reward-all in a small class when the business server
// fails the award (the net-error tip, no award reaches the student) and while the signalling
// server is down (the teacher is asked to wait in a tip, no business call); after each the next reward
// reaches the student; and a reward given while the teacher shares his screen plays on the
// share's seat strip. The stack program takes the business server's faults and the signalling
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
        const QString wait = uiText("waitforreward");
        if (!qortest::waitUntil([&] { return textsOf(teacher, "ConfirmDialog").contains(wait); }, kWait))
            return "the tip shown is not \"" + wait + "\": " + textsOf(teacher, "ConfirmDialog");
        if (const QString why = closeTip(); !why.isEmpty())
            return why + " (the wait tip)";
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

namespace {

// The visible widget of that name inside the rectangle: its centre, or (-1, -1).
QPoint centreInside(Client &client, const QString &name, const QRect &area)
{
    for (const QJsonValue &row : client.result("find " + name).toArray()) {
        const QJsonObject r = row.toObject();
        const QRect place(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt());
        if (area.contains(place.center()))
            return place.center();
    }
    return QPoint(-1, -1);
}

} // namespace

// A reward given while the teacher shares his screen plays on the rewarded student's seat of the
// share's seat strip (the class windows are hidden meanwhile), and reaches the student.
TEST_F(RewardScript, ARewardWhileSharingPlaysOnTheShareStrip)
{
    // The strip shows seats on the SDK's own screen share only.
    for (const char *role : {"teacher", "student"})
        settingsFor.insert(role, QJsonObject{{"streamService", "zego"},
                                             {"streamSdkAppId", "1"},
                                             {"streamSdkSignKey", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="}});
    if (!step("sign-in", [&] { return signIn(kClass); }))
        return;
    if (!step("teacher-enters-and-starts", [&] { return enterAndStart(kClass); }))
        return;
    if (!step("student-joins", [&] { return enter(student, kClass); }))
        return;
    if (!step("teacher-shares-the-screen", [&]() -> QString {
            // The dock may still slide in under the first click: a person clicks again.
            QRect dialog;
            for (int attempt = 0; attempt < 3 && !dialog.isValid(); ++attempt) {
                if (!teacher.click("shareScreenButton"))
                    return "no share button";
                qortest::waitUntil([&] { return (dialog = teacher.rectOf("ScreenshareDialog")).isValid(); }, 10000);
            }
            if (!dialog.isValid())
                return "the share's source dialog did not open: " + linesWith(teacher, "onShareScreen");
            const QPoint start = centreInside(teacher, "startButton", dialog);
            if (start.x() < 0)
                return "the source dialog has no start button";
            if (!teacher.xdotool({"mousemove", QString::number(start.x()), QString::number(start.y()), "click", "1"}))
                return "the start button could not be clicked";
            if (!qortest::waitUntil([&] { return teacher.centreOf("ScreenshareVideoView").x() >= 0; }, kWait))
                return "the share's seat strip did not show";
            if (!qortest::waitUntil([&] { return teacher.centreOf("studentSeat0").x() >= 0; }, kWait))
                return "the strip shows no student seat";
            return {};
        }))
        return;
    step("reward-plays-on-the-strip", [&]() -> QString {
        Since teacherSince(teacher);
        Since studentSince(student);
        // The class windows' reward-all button is hidden with them: this one is the strip's.
        if (const QString why = clickRewardAll(); !why.isEmpty())
            return why + " on the strip";
        if (!teacherSince.waitLogged(kRewardTaken))
            return "the business server did not take the reward";
        const QString played = QStringLiteral("ScreenshareManager::playRewardAnimation: ids=");
        if (!teacherSince.waitLogged(played))
            return "the reward did not reach the share's seat strip";
        const QString line = linesWith(teacher, played);
        if (!line.contains("2001") || !line.contains("count=1, strip=1"))
            return "the strip played another reward: " + line;
        if (!studentSince.waitLogged(kStudentReward))
            return "the student did not get the reward";
        return {};
    });
}
