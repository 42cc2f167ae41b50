// Class scripts of the large class and of the class start: a teacher takes a watching student of
// a large class into the real-time stream (video chat) and loses him when his client dies; a
// teacher's starts that the business server refuses, fails or leaves unanswered. The local stack
// takes the business server's replacements on its standard input, so the script makes one start
// fail at a time in the stack's own process.
#include "ClassScriptFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

namespace {

using classscript::ClassScript;
using classscript::Client;
using classscript::kWait;
using classscript::logLinesWith;
using classscript::Since;
using classscript::showsUser;
using classscript::textsOf;
using classscript::uiText;

// The watching student's first picture of the class's mixed stream: he plays it on the line the
// line manager chose, the stack's CDN address (empty here) followed by the stream id.
const QString kClassStreamDecoded = QStringLiteral("StudentClassBoard::onFirstVideoFrameDecoded:/demo_5004_1001_7");

class LargeClassScript : public ClassScript
{
protected:
    LargeClassScript()
    {
        artefactPrefix = QStringLiteral("large");
    }

    // A failed script keeps every client's whole log beside its screenshots.
    void TearDown() override
    {
        if (HasFailure()) {
            QString dir = qEnvironmentVariable("QOR_ARTEFACT_DIR");
            if (dir.isEmpty())
                dir = qortest::binDir() + "/../artefacts";
            for (Client *client : clients) {
                if (QDir().mkpath(dir))
                    qortest::writeFile(QDir(dir).filePath(artefactPrefix + "-" + client->role() + ".log"),
                                       client->log().toUtf8());
            }
        }
        ClassScript::TearDown();
    }
};

// The video chat over either signalling carrier ("imSdkType": "0" the hidden page, "1" the
// signalling library): the pings and their answers go on the low-priority path, whose sender
// each carrier names.
class LargeClassTalkScript : public LargeClassScript, public ::testing::WithParamInterface<const char *>
{
protected:
    LargeClassTalkScript()
    {
        for (const char *role : {"teacher", "student"})
            settingsFor.insert(role, QJsonObject{{"imSdkType", GetParam()}});
        artefactPrefix = QStringLiteral("large-carrier") + GetParam();
    }
};

} // namespace

// The large class with video chat: the teacher switches the chat on and invites the watching
// student from the member list, the student agrees in his prompt with a real click and
// publishes; each reads the other's id in his seats. The chat outlives the pings' ten-second
// allowance. Then the student's client dies without a word: the teacher's pings go unanswered
// and he ends the chat himself.
TEST_P(LargeClassTalkScript, StudentTalksThenDiesAndThePingsEndTheChat)
{
    const QString klass = "5004"; // the large class with video chat of the demo data
    const QString studentId = "2001";
    const QString teacherId = "1001";
    QElapsedTimer linkedUp;

    if (!step("sign-in", [&] { return signIn(klass); }))
        return;
    // The student waits in the class before it starts, as the students of a large class do.
    if (!step("both-enter", [&] { return enterWithWatcher(klass); }))
        return;
    if (!step("teacher-starts-student-watches", [&]() -> QString {
            if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
                return why;
            if (!teacher.waitLogged("TeacherClassBoard::toggleClassResult: 1"))
                return "the class did not start";
            // The class's mixed picture from the CDN line: the teacher's camera is scaled into it,
            // so no seat reads his id until the student is linked up.
            if (!student.waitLogged(kClassStreamDecoded))
                return "the student does not play the class's mixed stream";
            return {};
        }))
        return;

    if (!step("teacher-invites-student-prompted", [&]() -> QString {
            Since since(teacher);
            if (!teacher.command("talkswitch 1").value("ok").toBool())
                return "the teacher's member list did not take the switch";
            if (!student.waitLogged("StudentClassBoard::onEnableStreamTalk: true"))
                return "the student did not hear that video chat is on";
            if (!teacher.command(R"(talk {"uid":"2001","type":"1"})").value("ok").toBool())
                return "the teacher's member list did not take the invitation";
            if (!since.waitLogged(",waitAcceptStreamTalkInvite"))
                return "the teacher shows no waiting toast";
            if (!qortest::waitUntil([&] { return textsOf(student, "ConfirmDialog").contains(uiText("streamTalkInvitePrompt")); },
                                    kWait))
                return "the student shows no invitation prompt: " + textsOf(student, "ConfirmDialog");
            return {};
        }))
        return;

    if (!step("student-agrees-and-publishes", [&]() -> QString {
            if (!student.click("okButton"))
                return "no agree button";
            if (!student.waitLogged("StudentClassBoard::waitStreamTalkPrompt: ret =  0"))
                return "the prompt did not take the agreement";
            if (!student.waitLogged("-- add stream"))
                return "the student did not publish";
            linkedUp.start();
            if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), studentId); }, kWait))
                return "the teacher's seats do not show the student";
            if (!qortest::waitUntil([&] { return showsUser(student.seats(), teacherId) && showsUser(student.seats(), studentId); },
                                    kWait))
                return "the student's seats do not show the teacher and himself";
            return {};
        }))
        return;

    // The teacher pings again only after an answer he took: more pings than the first prove
    // that the student's answers count, and the chat outlives the first allowance.
    if (!step("pings-answered", [&]() -> QString {
            const auto pings = [&] { return logLinesWith(teacher, "DefaultStreamSession::pingStreamTalker:"); };
            if (!qortest::waitUntil([&] { return pings() >= 3 || !teacher.running(); }, kWait) || pings() < 3)
                return QStringLiteral("the teacher sent %1 pings: the student's answers did not count").arg(pings());
            // Past the ten seconds an unanswered ping is given.
            if (!qortest::waitUntil([&] { return linkedUp.elapsed() > 12000 || !teacher.running(); }, kWait))
                return "the chat did not last";
            if (teacher.logged("TeacherClassBoard::onPingStreamTalkerTimeout:"))
                return "the pings timed out while the student answered";
            if (!showsUser(teacher.seats(), studentId))
                return "the teacher's seats no longer show the student";
            return {};
        }))
        return;

    if (!step("student-dies-pings-end-the-chat", [&]() -> QString {
            Since since(teacher);
            if (!student.killAtOnce())
                return "the student's client did not end";
            if (!since.waitLogged("TeacherClassBoard::onPingStreamTalkerTimeout:" + studentId))
                return "the teacher's pings did not time out";
            if (!since.waitLogged(",lianMaiPingStudentTimeout"))
                return "the teacher shows no time-out toast";
            if (!since.waitLogged("TeacherClassBoard::stopCurrentStreamTalkToUser:" + studentId))
                return "the teacher did not end the chat";
            if (!since.waitLogged(R"(DefaultStreamSession::authorizeStream:{"actorId":"2001","api":"authorizeStream","prompt":0,"streamType":0)"))
                return "the teacher did not withdraw the student's stream from the class";
            if (!qortest::waitUntil([&] { return !showsUser(teacher.seats(), studentId); }, kWait))
                return "the teacher's seats still show the student";
            return {};
        }))
        return;
}

INSTANTIATE_TEST_SUITE_P(Carriers, LargeClassTalkScript, ::testing::Values("0", "1"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param[0] == '0' ? "PageCarrier" : "NativeCarrier");
                         });

// A student who enters the large class with video chat after it started: the teacher's client
// answers his join with the streams that play, so he plays the class's mixed stream at once and
// shows no "no stream" toast while it plays.
TEST_F(LargeClassScript, ALateJoinerPlaysTheRunningClassAtOnce)
{
    const QString klass = "5004";
    if (!step("sign-in", [&] { return signIn(klass); }))
        return;
    if (!step("teacher-enters-and-starts", [&] { return enterAndStart(klass); }))
        return;
    if (!step("student-enters-late-and-plays", [&]() -> QString {
            if (const QString why = enterWatching(student, klass); !why.isEmpty())
                return why;
            if (!student.waitLogged(kClassStreamDecoded))
                return "the student plays nothing of the running class";
            if (!student.logged("ClassBoard::doAddStream:teacher stream:demo_5004_1001_7"))
                return "the student plays a stream the teacher did not announce to him";
            return {};
        }))
        return;
    if (!step("no-stream-toast-gone", [&]() -> QString {
            // Whatever the player said before the first frame, the toast goes with it.
            const auto lastError = [&] {
                const QStringList lines = student.log().split('\n').filter("StudentClassBoard::onLargeClassPlayError:");
                return lines.isEmpty() ? QString() : lines.last().trimmed();
            };
            if (!qortest::waitUntil([&] { return !lastError().endsWith(" 2"); }, 2000))
                return "the no-stream toast stays while the class plays: " + lastError();
            const QString shown = QJsonDocument(student.result("texts tipTextLabel").toArray()).toJson(QJsonDocument::Compact);
            if (shown.contains(uiText("largeClassPlayError_NoStream")))
                return "the student shows the no-stream toast: " + shown;
            return {};
        }))
        return;
    // The teacher writes the class's notice in his column and publishes it; the student's column
    // shows it above his chat, without an edit button.
    if (!step("teacher-notice-on-students-board", [&]() -> QString {
        const QString notice = QStringLiteral("Bring your book");
        if (!teacher.click("notice_editbtn"))
            return "the teacher's column offers no notice edit";
        if (!teacher.click("NoticeEdit"))
            return "the teacher's notice has no edit box";
        if (!teacher.xdotool({"type", notice}))
            return "no typing";
        if (!teacher.click("noticesavebtn"))
            return "the teacher's notice has no save button";
        const auto studentNotice = [&] {
            return QString::fromUtf8(
                QJsonDocument(student.result("plaintexts NoticeEdit").toArray()).toJson(QJsonDocument::Compact));
        };
        if (!qortest::waitUntil([&] { return studentNotice().contains(notice); }, kWait))
            return "the student's column does not show the notice: " + studentNotice();
        if (student.centreOf("notice_editbtn").x() >= 0)
            return "the student's notice board offers an edit";
        return {};
    }))
        return;
    step("class-texts-readable", [&] { return textsReadable(); });
}

// Starts the business server refuses as too early, refuses otherwise, fails with 500 or leaves
// unanswered: each shows its tip and gives its result, the class stays unstarted, and the next
// start succeeds.
TEST_F(LargeClassScript, RefusedStartsGiveTheirTipsAndResults)
{
    const QString klass = "5003"; // the large class of the demo data
    clients = {&teacher};
    artefactPrefix = QStringLiteral("refused-start");

    if (!step("sign-in", [&] { return signIn(klass); }))
        return;
    if (!step("teacher-enters", [&] { return enterAsTeacher(klass); }))
        return;

    struct Case
    {
        const char *name;
        QString command;
        // How the client read the answer, as it logs it.
        const char *reading;
        const char *tipKey;
        int result;
    };
    const Case cases[] = {
        {"too-early", R"(reply /brisova/class/start 1 {"status":"error","message":"lesson date > today"})",
         "API:startClass:lesson date > today", "coursestilearly", 6},
        {"refused", R"(reply /brisova/class/start 1 {"status":"error","message":"teacher not allowed"})",
         "API:startClass:teacher not allowed", "startclassfailed", 5},
        {"server-fails", "fault /brisova/class/start error500 1", "start class API : BSRC_NETWORK_ERROR",
         "startclassfailed", 5},
        {"times-out", "fault /brisova/class/start hang 1", "start class API : timeout", "startclassfailed", 5},
    };
    for (const Case &c : cases) {
        if (!step(c.name, [&]() -> QString {
                if (const QString why = stackCommand(c.command); !why.isEmpty())
                    return why;
                Since since(teacher);
                if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
                    return why;
                if (!since.waitLogged(QString::fromLatin1(c.reading)))
                    return QStringLiteral("the client did not read the answer as \"%1\"").arg(c.reading);
                const QString tip = uiText(c.tipKey);
                if (!since.waitLogged("TeacherClassBoard::popTipBox:" + tip))
                    return "the teacher's board did not give the tip " + tip;
                if (!qortest::waitUntil([&] { return textsOf(teacher, "ConfirmDialog").contains(tip); }, kWait))
                    return "the tip shown is not " + tip + ": " + textsOf(teacher, "ConfirmDialog");
                if (since.logged("TeacherClassBoard::toggleClassResult:"))
                    return "a result came before the tip was closed";
                if (!teacher.click("okButton"))
                    return "the tip has no button";
                if (!since.waitLogged(QStringLiteral("TeacherClassBoard::toggleClassResult: %1").arg(c.result)))
                    return QStringLiteral("the toggle did not give result %1").arg(c.result);
                if (since.logged("ClassBoard::classStarted"))
                    return "the class started all the same";
                return {};
            }))
            return;
    }

    step("then-starts", [&]() -> QString {
        Since since(teacher);
        if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
            return why + " after the refused starts";
        if (!since.waitLogged("TeacherClassBoard::toggleClassResult: 1"))
            return "the class did not start";
        if (!since.waitLogged(",classStartedTip"))
            return "the teacher shows no started toast";
        return {};
    });
}
