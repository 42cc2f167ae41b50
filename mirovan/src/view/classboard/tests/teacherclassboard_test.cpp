// The teacher's board inside a started client: the start/end toggle and its results, the
// to-start reminder, the users it follows, the media service a joining student needs, the stage
// and the stream-talk invitation of a large class.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/imsession/streamsession/StreamTalkerMonitor.h"
#include "controller/classcontroller/ClassController.h"
#include "model/RunTimeState.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "plugins/PluginContext.h"
#include "report/AVQualityReporter.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "modules/screenshare/ScreenMask.h"
#include "tests/LogCapture.h"
#include "mirovan/ReportBeacons.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/common/ToastTipManager.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/redpacket/RedPacketDialog.h"
#include "view/webtools/ClassWebTools.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace roleboardtest;
using namespace teacherboardtest;

namespace {

// Notes, at each class hook of the board, what the board had done by then.
class HookProbePlugin : public PluginContext
{
public:
    // Must be set before the plugin can hear of a class event: every hook calls it
    // unconditionally, and calling an empty std::function throws std::bad_function_call. It runs
    // inside the hook, so its text describes the board at that moment and not after the event is
    // finished.
    std::function<QString()> probe;
    // Entries in the order the hooks ran: "started:" or "ended:" followed by the probe's text, and
    // "joined:" followed by the user id, a colon and that text. A probe that returns an empty
    // string leaves the bare "started:" or "ended:".
    QStringList seen;
    void onClassStarted(ClassEntry *) override { seen << "started:" + probe(); }
    void onClassEnd(ClassEntry *) override { seen << "ended:" + probe(); }
    void onUserJoined(User *user) override { seen << "joined:" + user->getId() + ":" + probe(); }
};

// Common base of the suites that need a joined class. The helpers split toggles by when their
// result arrives: toggle() collects what is sent during the call, toggleLightWeight() hands back a
// spy that goes on listening. In the calls here status 1 is a waiting class, 2 a running one and 3
// an ended one.
class TeacherClassBoardTest : public TeacherBoardFixture
{
protected:
    // Returns void because the ASSERT macros leave a function with a plain return. A failure
    // therefore ends this helper alone and not its caller; a caller that goes on to use the board
    // has to look at HasFatalFailure() or check the board itself, as runningClassWith() does.
    void joinClass(int status, const QJsonObject &extra = {}, const char *category = "1vsN")
    {
        answerLightWeightStarts();
        ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), status, category, extra));
        ASSERT_NE(board(), nullptr);
    }

    // A running class whose board knows the students as joined.
    TeacherClassBoard *runningClassWith(const QStringList &students, const QJsonObject &extra = {},
                                        const char *category = "1vsN")
    {
        // The join is checked before any student is delivered, and the deliveries are checked
        // again for the return value, since either helper can fail fatally without stopping this
        // one. The null result carries the failure on, so each caller starts with ASSERT_NE on the
        // returned board.
        joinClass(2, extra, category);
        if (!HasFatalFailure())
            deliverJoins(students);
        return HasFatalFailure() ? nullptr : board();
    }

    // A light-weight class (of an institution) in that status, toggled once: its answer comes later.
    std::unique_ptr<QSignalSpy> toggleLightWeight(int status)
    {
        // The institution id is what makes this class a light-weight one. The other toggles join
        // without it and get their result while startClass() is still running.
        joinClass(status, {{"institutionId", 5}});
        setInRoom(true);
        // Connected before startClass(), so a result sent too early is counted as well and the
        // callers can prove that there was none. It lives on the heap because a QSignalSpy is a
        // QObject, which can be neither copied nor moved, and it has to go on recording after this
        // function returns.
        auto results = std::make_unique<QSignalSpy>(NotificationCenter::instance(),
                                                    &NotificationCenter::signal_toggleClassResult);
        board()->startClass();
        return results;
    }

    // The results the toggle sent, in order.
    QList<int> toggle()
    {
        // The spy lives for this one call, so the list holds just the results sent before
        // startClass() returned. Comparing it with a list of one code therefore checks three
        // things at once: that a result came, that it came once, and that it came synchronously.
        QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
        board()->startClass();
        QList<int> codes;
        for (const QList<QVariant> &result : results)
            codes << result.at(1).toInt();
        return codes;
    }

    // The student's state with his hand raised; null, and a failure, when he is not known.
    static UserState *raiseHand(const QString &id)
    {
        // The lookup may find nobody, for instance when the student's join was not delivered.
        // ADD_FAILURE does not leave the function, hence the explicit return before the state is
        // used; callers wrap the call in ASSERT_NE to stop there.
        UserState *state = UserManager::instance()->findUserState(id);
        if (!state) {
            ADD_FAILURE() << "no state of " << id.toStdString();
            return nullptr;
        }
        // The hand goes up through the same kind of state message that lowers it: the board's own
        // lowering carries the command "handup" with result 0, this one result 1.
        state->applyStates(R"({"cmd":"handup","result":1})", id);
        return state;
    }

    // The stream message of student s1's camera with sound.
    static QString studentStream(const char *api)
    {
        // The adding and the removing message differ in "api" alone. The stream URL has to be the
        // same in both, because the tests look up the player and the mixed stream names under
        // "app1_c1_s1_1" and expect the removal to end exactly that entry.
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"api", api},
                                                           {"roomId", "c1"},
                                                           {"actorId", "s1"},
                                                           {"actorName", "s1"},
                                                           {"actorType", "student"},
                                                           {"streamUrl", "app1_c1_s1_1"},
                                                           {"streamType", 3},
                                                           {"playMode", 2},
                                                           {"streamService", "rtc"}})
                                     .toJson(QJsonDocument::Compact));
    }

    static bool toastShown(const QString &key, const QString &text)
    {
        // Accepts a toast found under its key or under its text. For the callers this means that
        // EXPECT_FALSE proves both are absent, while EXPECT_TRUE is satisfied by one of them.
        ToastTipManager *toasts = ToastTipManager::instance();
        return toasts->isToastShown(key) || toasts->isToastShown(text);
    }
};

} // namespace

// The plain path of a start: the question is confirmed, the service is asked once, the class is
// announced once and its status goes from 1 to 2, all before toggle() returns. The spy on the
// announcement is set up after the join, so it counts the toggle's announcement alone.
TEST_F(TeacherClassBoardTest, StartingAWaitingClassSendsOneAndShowsTheStartedTip)
{
    joinClass(1);
    setInRoom(true);
    QSignalSpy started(NotificationCenter::instance(), &NotificationCenter::signal_classStarted);
    EXPECT_EQ(toggle(), QList<int>{TeacherClassBoard::ToggleStarted});
    EXPECT_EQ(join->startCalls, 1);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(board()->currentClass()->getStatus(), 2);
    EXPECT_TRUE(toastShown("classStartedTip", "class started"));
    // Asserted and not just expected, because last() on an empty list is not allowed; without a
    // question the test has to stop here.
    ASSERT_FALSE(answerer->texts.isEmpty());
    EXPECT_EQ(answerer->texts.last(), "Are you sure you want to start class now?");
}

// The same startClass() call ends the class here: the status at the time of the call picks the
// direction. Status 2 leads to one end request and to status 3, and the question warns that the
// class cannot be continued.
TEST_F(TeacherClassBoardTest, EndingARunningClassSendsTwo)
{
    joinClass(2);
    setInRoom(true);
    EXPECT_EQ(toggle(), QList<int>{TeacherClassBoard::ToggleEnded});
    EXPECT_EQ(join->endCalls, 1);
    EXPECT_EQ(board()->currentClass()->getStatus(), 3);
    ASSERT_FALSE(answerer->texts.isEmpty());
    EXPECT_EQ(answerer->texts.last(),
              "Once you end the class you can't continue the current class.Are you sure to end the class?");
}

// One way in which a toggle comes to nothing. The toggle can stop at the room, at the question, at
// the service's answer or at the class's status; a row sets all of these inputs, so the ones it
// does not aim at have to let the toggle through.
struct RefusedToggleCase
{
    const char *name;
    int status;
    bool inRoom;
    bool confirm;
    // The rows use 1 where something other than the service stops the toggle, 2 together with a
    // message for the wrong date, and 3 or 4 where the result is ToggleFailed.
    int replyCode;         // the business answer's code
    // Goes into the start reply alone; the end reply gets just the code. The wrong-date row needs
    // it, since code 2 by itself does not mean a refusal: with a reported status of 2 and no text
    // the same code counts as a started class in TeacherAnnouncedToggles.
    const char *replyText; // and message
    int expected;
    const char *tip; // the tip dialog's text, empty when none
};

class TeacherToggleRefusals : public TeacherClassBoardTest, public ::testing::WithParamInterface<RefusedToggleCase>
{
};

// Each row is played against a newly joined class. Start and end replies both get the row's code,
// and the class's status decides which of them is asked for. The last check holds for every row: a
// toggle that did not succeed must leave the status it found.
TEST_P(TeacherToggleRefusals, GiveTheirResultAndTip)
{
    const RefusedToggleCase &c = GetParam();
    joinClass(c.status);
    setInRoom(c.inRoom);
    answerer->confirm = c.confirm;
    join->startReply.code = c.replyCode;
    join->startReply.message = QString::fromLatin1(c.replyText);
    join->endReply.code = c.replyCode;
    // Drops whatever dialogs the join may have raised, so that a matching text can come from this
    // toggle alone.
    answerer->texts.clear();
    EXPECT_EQ(toggle(), QList<int>{c.expected});
    // contains() and not an exact comparison, because a confirmation question may stand in the
    // list before the tip. Rows with an empty tip are judged by their result and the unchanged
    // status.
    if (*c.tip) {
        EXPECT_TRUE(answerer->texts.contains(QString::fromUtf8(c.tip))) << answerer->texts.join('|').toStdString();
    }
    // Nothing changed the class's status.
    EXPECT_EQ(board()->currentClass()->getStatus(), c.status);
}

// Take "TooEarly": the class waits (1), the teacher is in the room and confirms, the service
// answers code 2 with "lesson date > today". The result is ToggleTooEarly with the wrong-date tip,
// and the status is still 1. The last argument turns each row's name into the test's suffix, so
// names must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Toggle, TeacherToggleRefusals,
    ::testing::Values(
        RefusedToggleCase{"NotInRoomWaiting", 1, false, true, 1, "", TeacherClassBoard::ToggleNotInRoom,
                          "We are preparing the course for you,please try again later."},
        RefusedToggleCase{"NotInRoomRunning", 2, false, true, 1, "", TeacherClassBoard::ToggleNotInRoom,
                          "We are preparing the course for you,please try again later."},
        RefusedToggleCase{"StartCancelled", 1, true, false, 1, "", TeacherClassBoard::ToggleCancelled, ""},
        RefusedToggleCase{"EndCancelled", 2, true, false, 1, "", TeacherClassBoard::ToggleCancelled, ""},
        RefusedToggleCase{"TooEarly", 1, true, true, 2, "lesson date > today", TeacherClassBoard::ToggleTooEarly,
                          "Class can not start in wrong date."},
        RefusedToggleCase{"StartNetworkError", 1, true, true, 3, "", TeacherClassBoard::ToggleFailed,
                          "start class failed,please make sure the net is well and try again"},
        RefusedToggleCase{"StartTimeout", 1, true, true, 4, "", TeacherClassBoard::ToggleFailed,
                          "start class failed,please make sure the net is well and try again"},
        RefusedToggleCase{"EndNetworkError", 2, true, true, 3, "", TeacherClassBoard::ToggleFailed,
                          "end class failed,please make sure the net is well and try again"},
        RefusedToggleCase{"Ended", 3, true, true, 1, "", TeacherClassBoard::ToggleWrongStatus, ""}),
    [](const ::testing::TestParamInfo<RefusedToggleCase> &info) { return std::string(info.param.name); });

// Toggles whose start or end the class announces while the call is still running.
struct AnnouncedToggleCase
{
    const char *name;
    int status;
    int lessonType;  // 2: an experience lesson, started and ended without the business service
    // Read in the rows with lesson type 0; for lesson type 2 the toggle goes past the business
    // service, and the 1 there is just a filler.
    int replyCode;   // the business answer's code
    // Makes the difference between a refusal and a success for answer code 2: when the reported
    // status is already the one the teacher asked for, the toggle counts as done.
    int replyStatus; // and the class status it reports
    int expected;
};

class TeacherAnnouncedToggles : public TeacherClassBoardTest, public ::testing::WithParamInterface<AnnouncedToggleCase>
{
};

// Two paths could send a result here, the class's announcement and the return of the call that
// caused it. The comparison with a list of exactly one code fails if both do, and also if neither
// does.
TEST_P(TeacherAnnouncedToggles, SendTheirResultOnce)
{
    const AnnouncedToggleCase &c = GetParam();
    joinClass(c.status, {{"lessonType", c.lessonType}});
    setInRoom(true);
    // Both replies are filled alike, because the row does not say which one will be asked for;
    // that follows from the class's status. A new row needs no extra case here.
    join->startReply.code = c.replyCode;
    join->startReply.status = c.replyStatus;
    join->endReply.code = c.replyCode;
    join->endReply.status = c.replyStatus;
    EXPECT_EQ(toggle(), QList<int>{c.expected});
    // The rows expect either ToggleStarted or ToggleEnded, so everything that is not a start must
    // leave the class at 3.
    EXPECT_EQ(board()->currentClass()->getStatus(), c.expected == TeacherClassBoard::ToggleStarted ? 2 : 3);
}

// "EndFoundEndedByTheServer" as an example: the class runs (2), the service answers code 2 and
// reports status 3. The wanted state is already reached, so the teacher gets ToggleEnded and the
// board's class goes to 3, although the answer's code is not the usual 1.
INSTANTIATE_TEST_SUITE_P(
    Toggle, TeacherAnnouncedToggles,
    ::testing::Values(
        AnnouncedToggleCase{"ExperienceLessonStart", 1, 2, 1, 0, TeacherClassBoard::ToggleStarted},
        AnnouncedToggleCase{"ExperienceLessonEnd", 2, 2, 1, 0, TeacherClassBoard::ToggleEnded},
        AnnouncedToggleCase{"StartFoundRunningByTheServer", 1, 0, 2, 2, TeacherClassBoard::ToggleStarted},
        AnnouncedToggleCase{"EndFoundEndedByTheServer", 2, 0, 2, 3, TeacherClassBoard::ToggleEnded}),
    [](const ::testing::TestParamInfo<AnnouncedToggleCase> &info) { return std::string(info.param.name); });

struct ConfirmButtonCase
{
    const char *name;
    const char *category;
    int status;
    // A key and not the text itself: the expectation is resolved through UISettings when the test
    // runs, so rewording the button does not break the rows.
    const char *okKey; // the UI text the OK button shows
};

class TeacherConfirmButton : public TeacherClassBoardTest, public ::testing::WithParamInterface<ConfirmButtonCase>
{
};

// The button is read while the question is open, since the dialog is gone once toggle() returns.
// The question is then cancelled, so the rows need no service answer and all end in
// ToggleCancelled.
TEST_P(TeacherConfirmButton, ReadsConfirmStartOnlyForAWaitingClassOutsideTheLargeClass)
{
    const ConfirmButtonCase &c = GetParam();
    joinClass(c.status, {}, c.category);
    setInRoom(true);
    QString okText;
    // Takes over ConfirmDialogs alone and returns true for them; any other widget gets false. If
    // the button cannot be found, okText stays empty and the comparison at the end fails, instead
    // of a null pointer being used here.
    answerer->custom = [&okText](QWidget *dialog) {
        auto *confirm = qobject_cast<ConfirmDialog *>(dialog);
        if (!confirm)
            return false;
        if (const auto *ok = confirm->findChild<QPushButton *>(QStringLiteral("okButton")))
            okText = ok->text();
        // Queued, so the cancel runs from the event loop after this function has returned, and not
        // while the dialog is still being handled here.
        QMetaObject::invokeMethod(confirm, "clickCancel", Qt::QueuedConnection);
        return true;
    };
    EXPECT_EQ(toggle(), QList<int>{TeacherClassBoard::ToggleCancelled});
    EXPECT_EQ(okText, UISettings::instance()->getString(QString::fromLatin1(c.okKey)));
}

// The rows cover both conditions: two categories with status 1 give "confirmstartClass", the large
// class with the same status gives "ok", and so does the first category once its status is 2.
INSTANTIATE_TEST_SUITE_P(
    Toggle, TeacherConfirmButton,
    ::testing::Values(ConfirmButtonCase{"WaitingGroupClass", "1vsN", 1, "confirmstartClass"},
                      ConfirmButtonCase{"WaitingSmallClass", "smallClass", 1, "confirmstartClass"},
                      ConfirmButtonCase{"WaitingLargeClass", "largeClass", 1, "ok"},
                      ConfirmButtonCase{"RunningGroupClass", "1vsN", 2, "ok"}),
    [](const ::testing::TestParamInfo<ConfirmButtonCase> &info) { return std::string(info.param.name); });

// A light-weight start has two halves. startClass() sends a request and returns; the result, the
// tip and the new status follow from the response signal. The first group of checks proves that
// nothing was promised early, the second that the success response does all three.
TEST_F(TeacherClassBoardTest, ALightWeightStartSendsItsResultOnlyWithTheLaterAnswer)
{
    // Has to exist before toggleLightWeight(), because the request goes out inside that call.
    QSignalSpy requests(NotificationCenter::instance(), &NotificationCenter::signal_startClassReq);
    const auto spy = toggleLightWeight(1);
    QSignalSpy &results = *spy;
    NotificationCenter *hub = NotificationCenter::instance();
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(results.count(), 0);
    EXPECT_FALSE(toastShown("classStartedTip", "class started"));

    emit hub->signal_lightweight_startClassResponse(QStringLiteral("c1"), true, QString());
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleStarted);
    EXPECT_TRUE(toastShown("classStartedTip", "class started"));
    EXPECT_EQ(board()->currentClass()->getStatus(), 2);
}

// The later refusal must undo nothing, because nothing was done yet: the class is still waiting
// with status 1. The server's own words become the text of the tip dialog, in place of a fixed
// one.
TEST_F(TeacherClassBoardTest, ALightWeightStartThatFailsLaterSendsFiveWithTheServersText)
{
    const auto spy = toggleLightWeight(1);
    QSignalSpy &results = *spy;
    NotificationCenter *hub = NotificationCenter::instance();
    // Removes the start question's text, so that what is found afterwards belongs to the refusal.
    answerer->texts.clear();
    emit hub->signal_lightweight_startClassResponse(QStringLiteral("c1"), false, QStringLiteral("no room"));
    // Waited for, unlike in the success case, where the result is read straight after the signal:
    // a refusal also brings up a tip dialog, and the test does not rely on the result being there
    // when the emit returns.
    ASSERT_TRUE(qortest::waitUntil([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleFailed);
    EXPECT_TRUE(answerer->texts.contains("no room")) << answerer->texts.join('|').toStdString();
    EXPECT_EQ(board()->currentClass()->getStatus(), 1);
}

// The server's answer and the class's id come from outside: each stays on its own log line.
TEST_F(TeacherClassBoardTest, TheServersFailureTextAndTheClassIdCannotBreakTheToggleLogLines)
{
    const auto spy = toggleLightWeight(1);
    QSignalSpy &results = *spy;
    // Starts after the toggle, so the log holds the answer's lines and those of the two direct
    // calls below, not the join's.
    LogCapture log;
    emit NotificationCenter::instance()->signal_lightweight_startClassResponse(QStringLiteral("c1"), false,
                                                                               QStringLiteral("no room\nforged"));
    ASSERT_TRUE(qortest::waitUntil([&] { return results.count() == 1; }));
    // The expected text holds a backslash and the letter n, two visible characters, where the
    // server's text held a real line break. The content is kept for whoever reads the log, but it
    // can no longer begin a new line.
    EXPECT_TRUE(log.contains("TeacherClassBoard::popTipBox:no room\\nforged"));

    // A class id with a line break in it cannot be had from the fixture's joined class, so a
    // second class entry is built from JSON and handed straight to the two log-writing steps. Each
    // of them writes the id once, hence the two messages expected below.
    QJsonObject other = classJson(QStringLiteral("c2\nforged"), 2);
    other.insert("category", "1vsN");
    ClassEntry stranger(QString::fromUtf8(QJsonDocument(other).toJson(QJsonDocument::Compact)));
    board()->postClassStarted(&stranger);
    board()->postClassEnd(&stranger);
    EXPECT_EQ(log.messagesWith("classId=c2\\nforged").size(), 2);
    // Checked for all of the board's lines and not just for the two known ones, so a further line
    // written on the way is held to the same rule.
    for (const QString &line : log.messagesWith("TeacherClassBoard::"))
        EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
    for (const QString &line : log.messagesWith("classId="))
        EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
}

// The counterpart of the light-weight start: the question is confirmed, yet no result is sent
// until the response signal arrives. The success is read directly after the emit, so the board has
// to send it within that signal.
TEST_F(TeacherClassBoardTest, ALightWeightEndSendsTwoOnlyWithTheLaterAnswer)
{
    const auto spy = toggleLightWeight(2);
    QSignalSpy &results = *spy;
    NotificationCenter *hub = NotificationCenter::instance();
    EXPECT_EQ(results.count(), 0);
    // The signal is declared with this spelling, which differs from that of the start response.
    emit hub->sinnal_lightweight_endClassResponse(QStringLiteral("c1"), true, QString());
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleEnded);
}

// Proves an order by sampling the same state twice: once inside the hook, through the probe, and
// once after the toggle. A step missing in the first sample and present in the second came after
// the hook; a step present in both came before it.
TEST_F(TeacherClassBoardTest, TheClassHooksComeBetweenTheBoardsOwnStartAndEndSteps)
{
    auto owned = std::make_unique<HookProbePlugin>();
    // Taken before the pointer is moved away. From then on the context owns the plugin, so this
    // raw pointer is good for as long as the context keeps it, and the test must not delete it.
    HookProbePlugin *plugin = owned.get();
    LogCapture log;
    // Lists the steps found done, in the fixed order of the checks below and not in the order they
    // happened. After a start the text is "post+note"; at the end hook it is "documentsReset", and
    // after the end "documentsReset+postEnd". That is why the order has to be shown by sampling at
    // two moments.
    const auto done = [&] {
        QStringList steps;
        if (log.contains("TeacherClassBoard::postClassStarted:"))
            steps << "post";
        if (!commands("onlineDoc", QStringLiteral("syncNoteMode")).isEmpty())
            steps << "note";
        if (!board()->docManager())
            steps << "documentsReset";
        if (log.contains("TeacherClassBoard::postEndClass:"))
            steps << "postEnd";
        return steps.join('+');
    };
    plugin->probe = done;
    answerLightWeightStarts();
    // The plugin goes in through the callback that joinClassAs() takes, so it is part of the
    // client by the time the class is toggled. The probe is set before this call for the same
    // reason: a hook may run during the join.
    ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), 1, "1vsN", {},
                                        [&] { context()->replacePluginContext(std::move(owned)); }));
    setInRoom(true);
    ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
    ASSERT_NE(board()->noteBoardPanel(), nullptr);
    // The documents must be there now, or "documentsReset" would show up in the samples without
    // the end having done anything.
    ASSERT_NE(board()->docManager(), nullptr);
    // What was logged while joining must not count as a step of the start. The sent messages and
    // the log are cleared once more before the end, which is why neither "post" nor "note" appears
    // in the last sample.
    log.clear();

    // Started: the hook before the class-start report and the note board's synchronisation.
    EXPECT_EQ(toggle(), QList<int>{TeacherClassBoard::ToggleStarted});
    EXPECT_EQ(plugin->seen, QStringList{"started:"});
    EXPECT_EQ(done(), "post+note");

    // Ended: the documents are reset before the hook, the class-end report comes after it.
    sent.clear();
    log.clear();
    EXPECT_EQ(toggle(), QList<int>{TeacherClassBoard::ToggleEnded});
    EXPECT_EQ(plugin->seen, (QStringList{"started:", "ended:documentsReset"}));
    EXPECT_EQ(done(), "documentsReset+postEnd");
}

// The end is delivered by calling classEnd() after the leave has begun. The sign-in view is still
// told to close, but neither the plugin's hook nor the board's own closing report may follow.
TEST_F(TeacherClassBoardTest, AnEndArrivingWhileTheBoardLeavesOnlyClosesTheSignInView)
{
    auto owned = std::make_unique<HookProbePlugin>();
    HookProbePlugin *plugin = owned.get();
    // Its text is not looked at, but it must not be left empty, since a start, an end or a join
    // that reaches the plugin would call it.
    plugin->probe = [] { return QString(); };
    ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), 2, "1vsN", {},
                                        [&] { context()->replacePluginContext(std::move(owned)); }));
    setInRoom(true);
    ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
    // A guarded pointer, because leaving may take the board away. The assertion after the leave
    // stops the test before a deleted board is used.
    QPointer<TeacherClassBoard> b = board();
    b->exitClassRoom(LeaveFromNormal);
    ASSERT_FALSE(b.isNull());
    // Still a class on the board and in the client: only the leave stops the end's work.
    ASSERT_NE(b->currentClass(), nullptr);
    ASSERT_NE(context()->getCurrentClass(), nullptr);

    QSignalSpy signIn(NotificationCenter::instance(), &NotificationCenter::signal_CloseLargeClassSignInView);
    LogCapture log;
    b->classEnd(b->currentClass());
    // This proves that classEnd() really ran; without it the two negative checks below would also
    // pass if the call had done nothing at all.
    EXPECT_EQ(signIn.count(), 1);
    EXPECT_TRUE(plugin->seen.filter("ended:").isEmpty()) << plugin->seen.join('|').toStdString();
    EXPECT_FALSE(log.contains("TeacherClassBoard::postEndClass:"));
}

// The leave happens in the middle of the toggle, from inside the service call. Whoever waits for
// the toggle's result still gets exactly one, and it says ended, because the service accepted the
// request.
TEST_F(TeacherClassBoardTest, AnEndTheServiceAcceptsWhileTheBoardLeavesStillSendsItsResult)
{
    joinClass(2);
    setInRoom(true);
    QPointer<TeacherClassBoard> b = board();
    // The teacher leaves while the service is asked: the board's end work stops, not the answer.
    join->whileEndAsked = [b] { b->exitClassRoom(LeaveFromNormal); };
    QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
    b->startClass();
    // The hook has done its work; cleared, it cannot make the board leave a second time if an end
    // is asked for later.
    join->whileEndAsked = nullptr;
    ASSERT_FALSE(b.isNull());
    // The leave sits inside the end request, so without this one call it would not have taken
    // place and the result below would say nothing about it.
    ASSERT_EQ(join->endCalls, 1);
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleEnded);
}

// Compares two ways in which the board hears of a start. The report belongs to a class the teacher
// saw waiting; for one that was already running when he entered, the same signal must bring no
// report.
class TeacherStartAnnouncement : public TeacherClassBoardTest, public ::testing::WithParamInterface<int>
{
};

// The parameter is the class's status when the teacher entered it.
TEST_P(TeacherStartAnnouncement, ComesOnlyForAClassThatWaitedWhenEntered)
{
    const int initialStatus = GetParam();
    joinClass(initialStatus);
    setInRoom(true);
    // Created after the join and before the start is heard, so the count covers just that step.
    ReportBeacons beacons;
    if (initialStatus == 1) {
        EXPECT_EQ(toggle(), QList<int>{TeacherClassBoard::ToggleStarted});
    } else {
        // A teacher back in a running class hears of its start again.
        emit NotificationCenter::instance()->signal_classStarted(board()->currentClass());
    }
    // One report for status 1 and none for status 2. The second case cannot use toggle(), since
    // that would end a running class; the signal is sent by hand instead.
    EXPECT_EQ(beacons.with(QStringLiteral("opt"), QStringLiteral("start_class_ret")).size(),
              initialStatus == 1 ? 1 : 0);
}

// Without a naming function the two instances are told apart by their index, 0 for status 1 and 1
// for status 2.
INSTANTIATE_TEST_SUITE_P(EnteredStatus, TeacherStartAnnouncement, ::testing::Values(1, 2));

// A plugin that wants to know whether a user is new has to be asked before the mark is set. The
// probe reads the mark inside the hook, and the last line shows that it was set by the time the
// join was through.
TEST_F(TeacherClassBoardTest, ThePluginHearsOfAJoinBeforeTheUserIsMarkedInTheRoom)
{
    auto owned = std::make_unique<HookProbePlugin>();
    HookProbePlugin *plugin = owned.get();
    // The state is looked up again each time, because at the first hook there may be none yet. No
    // state and a state that is not joined both count as "new".
    plugin->probe = [] {
        const UserState *state = UserManager::instance()->findUserState("s1");
        return QString::fromLatin1(state && state->isJoined() ? "inRoom" : "new");
    };
    ASSERT_NO_FATAL_FAILURE(joinClassAs(QStringLiteral("teacher"), 2, "1vsN", {},
                                        [&] { context()->replacePluginContext(std::move(owned)); }));
    setInRoom(true);
    ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
    ASSERT_TRUE(deliverJoin(board(), "userJoined", memberMessage("join", "s1", "student")));
    // Looked for among the entries and not compared with the whole list, so joins of other members
    // do not disturb the check.
    EXPECT_TRUE(plugin->seen.contains("joined:s1:new")) << plugin->seen.join('|').toStdString();
    EXPECT_TRUE(UserManager::instance()->findUserState("s1")->isJoined());
}

TEST_F(TeacherClassBoardTest, TheToStartReminderShowsOnceWhenTheStartTimeHasCome)
{
    // The fixture's class started in the morning: its start time is past.
    joinClass(1);
    TeacherClassBoard *b = board();
    // The reminder does not have to be there when the join returns, so the test polls for up to
    // ten seconds. A positive id means that the reminder is up, and -1, checked after the start,
    // that the board has let go of it.
    ASSERT_TRUE(qortest::waitUntil([&] { return b->toStartHintToastId() > 0; }, 10000));
    const int id = b->toStartHintToastId();
    const QString text = QStringLiteral("Time for class. Please click 'Start' first.");
    EXPECT_TRUE(toastShown("toStartClassHint", text));
    EXPECT_GT(id, 0);
    // Starting the class closes it.
    setInRoom(true);
    EXPECT_EQ(toggle(), QList<int>{TeacherClassBoard::ToggleStarted});
    EXPECT_EQ(b->toStartHintToastId(), -1);
    EXPECT_FALSE(toastShown("toStartClassHint", text));
}

// A student's list of services, the class's present service, and the one the class should use for
// both.
struct ServiceCase
{
    const char *supported;
    const char *current;
    const char *expected;
};

// The list is split at semicolons and names are compared without regard to case. An empty list
// keeps the present service, and so does a list that holds it. Otherwise another known name is
// taken: "foo;agora;zego" passes over foo and gives agora, ";;km;" passes over the empty parts,
// and "foo;bar" gives an empty string, which means there is no common service.
TEST(TeacherStreamServiceChoice, NamesAreComparedWhole)
{
    const ServiceCase cases[] = {
        {"", "rtc", "rtc"},
        {"zego;rtc", "rtc", "rtc"},
        {"ZEGO;Rtc", "rtc", "rtc"},
        // "trtc" holds "rtc" as a part of the word only.
        {"trtc", "rtc", "trtc"},
        {"foo;agora;zego", "rtc", "agora"},
        {";;km;", "rtc", "km"},
        {"foo;bar", "rtc", ""},
    };
    for (const ServiceCase &c : cases) {
        // Names the list in the failure message, since all rows report from the same line.
        SCOPED_TRACE(c.supported);
        EXPECT_EQ(TeacherClassBoard::chooseStreamService(QLatin1String(c.supported), QLatin1String(c.current)),
                  QLatin1String(c.expected));
    }
}

// The state pointer fetched after the join is read again after the leave. The leave has to clear
// the two marks in that same object and keep it, not delete it.
TEST_F(TeacherClassBoardTest, AJoiningStudentIsMarkedInTheRoomAndOnlineAndLeavingClearsBoth)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    ASSERT_NE(UserManager::instance()->getUserById("s1"), nullptr);
    UserState *state = UserManager::instance()->findUserState("s1");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->isJoined());
    EXPECT_TRUE(state->isOnline());
    QString left;
    ASSERT_TRUE(deliverLeave(b, memberMessage("leave", "s1", "student"), &left));
    EXPECT_EQ(left, "s1");
    EXPECT_FALSE(state->isJoined());
    EXPECT_FALSE(state->isOnline());
}

TEST_F(TeacherClassBoardTest, AStudentGoingOfflineHasHisHandLowered)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    UserState *state = raiseHand("s1");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->isHandUp());
    // Set up after the hand is raised, so that the one state message it counts is the lowering.
    QSignalSpy lowered(DefaultImSession::instance(), &ImSession::signal_onReceivedUserState);
    b->slotMemberOffline("s1", false);
    ASSERT_EQ(lowered.count(), 1);
    EXPECT_EQ(lowered.at(0).at(0).toString(), "s1");
    // Compared as parsed JSON, so the order of the keys in the sent text does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(lowered.at(0).at(1).toString().toUtf8()).object(),
              (QJsonObject{{"cmd", "handup"}, {"needAck", 0}, {"result", 0}}));
    EXPECT_FALSE(state->isHandUp());
    EXPECT_FALSE(state->isOnline());
}

// Two different reasons for the same refusal are taken apart. First the student is offline; then
// he is set online again, so that the second refusal can come from nothing but the missing seat.
// Taking somebody down who is not up counts as done and gives true.
TEST_F(TeacherClassBoardTest, AnOfflineStudentCannotBeSeatedUpAndOneWithoutASeatNeither)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    b->slotMemberOffline("s1", false);
    EXPECT_FALSE(b->seatUp("s1", true));
    EXPECT_FALSE(b->isUserOnStage("s1"));
    // Online again but without a seat.
    UserManager::instance()->findUserState("s1")->setOnline(true);
    EXPECT_FALSE(b->seatUp("s1", true));
    // Taking down who is not on stage changes nothing.
    EXPECT_TRUE(b->seatUp("s1", false));
    // Nobody is on stage while the primary view shows nobody.
    EXPECT_FALSE(b->isUserOnStage("u1"));
}

// The number passed is the one shown, except that 0 falls back to 8: the two calls with 0 and 6
// give "(8)" and "(6)", each in a dialog of its own.
TEST_F(TeacherClassBoardTest, TheLimitTipNamesTheMaximum)
{
    joinClass(2);
    answerer->texts.clear();
    board()->showAuthorizedStreamLimitTip(0);
    board()->showAuthorizedStreamLimitTip(6);
    EXPECT_EQ(answerer->texts, (QStringList{"Out of max student num(8)", "Out of max student num(6)"}));
}

// The fallbacks worked out: with a prompt (10 + 2) seconds make 12000 ms, without one (1 + 2)
// seconds make 3000 ms. The two seconds are added to the fallback just as to a configured value.
TEST(TeacherStreamTalkWait, SettingsGiveTheirSecondsPlusTwo)
{
    // Without a client context the settings are absent.
    EXPECT_EQ(TeacherClassBoard::streamTalkWaitMs(true), 12000);
    EXPECT_EQ(TeacherClassBoard::streamTalkWaitMs(false), 3000);
}

// Zero, a negative number and a text that is no number are all treated like a missing setting. So
// "abc" gives 12000 and "-1" gives 3000, while "20" gives (20 + 2) * 1000 = 22000 and "5" gives
// 7000.
TEST_F(TeacherClassBoardTest, TheWaitForAnInvitationTakesOnlyAPositiveSettingPlusTwoSeconds)
{
    joinClass(2);
    const struct {
        const char *key;
        const char *value;
        bool prompt;
        int ms;
    } cases[] = {
        {"lianMaiPromptTime", "10", true, 12000},  {"lianMaiPromptTime", "0", true, 12000},
        {"lianMaiPromptTime", "abc", true, 12000}, {"lianMaiPromptTime", "20", true, 22000},
        {"lianMaiConnectingTime", "5", false, 7000}, {"lianMaiConnectingTime", "-1", false, 3000},
    };
    for (const auto &c : cases) {
        // Each row overwrites the value the row before left under the same key, so no row depends
        // on an earlier one.
        context()->setConfigValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_EQ(TeacherClassBoard::streamTalkWaitMs(c.prompt), c.ms) << c.key << "=" << c.value;
    }
}

TEST_F(TeacherClassBoardTest, SwitchingStreamTalkOffEndsTheLinkUpsOnlyWhileFewHandsAreUp)
{
    const QStringList students{"s1", "s2", "s3", "s4", "s5"};
    TeacherClassBoard *b = runningClassWith(students);
    ASSERT_NE(b, nullptr);
    // The limit is compared with the raised hands plus one. With 5 as the limit, three hands give
    // 4 and four hands give 5, which still withdraws; five hands give 6 and the linked student
    // stays.
    context()->setConfigValue(QStringLiteral("large_stop_connect_student"), QStringLiteral("5"));
    ClassController *controller = context()->getClassController();
    // Hands go up one by one: up to four hands (plus one at most five) the switch-off withdraws.
    const struct {
        int hands;
        bool withdrawn;
    } cases[] = {{3, true}, {4, true}, {5, false}};
    // Counts across the rows: hands are not lowered in between, so the rows must stay sorted by
    // their number of hands. The loop raises three, then one, then one more.
    int raised = 0;
    for (const auto &c : cases) {
        while (raised < c.hands)
            ASSERT_NE(raiseHand(students.at(raised++)), nullptr);
        // The row before has switched stream talk off and may have emptied the authorised
        // students, so both are put back before every switch-off.
        controller->setStreamTalkEnabled(true);
        b->authorizedStreams.insert("s1", StreamTypeVideoAudio);
        // Called by name through the meta-object system. The direct connection makes it run to its
        // end before the next line reads the result.
        QMetaObject::invokeMethod(b, "onEnableStreamTalk", Qt::DirectConnection, Q_ARG(bool, false));
        EXPECT_FALSE(controller->isStreamTalkEnabled());
        EXPECT_EQ(b->authorizedStreams.isEmpty(), c.withdrawn) << c.hands << " hands";
    }
}

// The reason picks the toast: "notSupport" blames the microphone, "timeout" the time, and an empty
// reason reads as a refusal. Whatever the reason, the listeners are told once that the student now
// has StreamTypeNone.
TEST_F(TeacherClassBoardTest, ARejectionTellsTheTeacherItsReason)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    context()->getClassController()->setStreamTalkEnabled(true);
    QSignalSpy accepted(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept);
    const struct {
        const char *reason;
        const char *key;
        const char *text;
    } cases[] = {
        {"notSupport", "streamTalkInviteIsDeviceError", "Student's microphone is not available"},
        {"timeout", "streamTalkInviteIsTimeout", "invitation timeout"},
        {"", "streamTalkInviteIsRejected", "Student refused the invitation"},
    };
    for (const auto &c : cases) {
        accepted.clear();
        b->authorizedStreams.insert("s1", StreamTypeVideoAudio);
        // An invitation has to be pending, or the rejection is ignored. Each rejection ends it, so
        // every row opens a new one.
        b->waitStreamTalkAnswer("s1", true);
        b->onRejectStreamTalk("s1", "s1", QString::fromLatin1(c.reason));
        EXPECT_TRUE(toastShown(c.key, c.text)) << c.reason;
        ASSERT_EQ(accepted.count(), 1);
        EXPECT_EQ(accepted.at(0).at(1).value<StreamType>(), StreamTypeNone);
    }
}

TEST_F(TeacherClassBoardTest, ARejectedInvitationWaitsForTheNextRequestAndATimedOutOneIsWithdrawn)
{
    TeacherClassBoard *b = runningClassWith({"s1", "s2"});
    ASSERT_NE(b, nullptr);
    context()->getClassController()->setStreamTalkEnabled(true);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy accepted(hub, &NotificationCenter::signal_userStreamAuthorizationAccept);

    // A rejection ends the invitation; the entry stays for the next control request to withdraw.
    b->authorizedStreams.insert("s1", StreamTypeVideoAudio);
    b->waitStreamTalkAnswer("s1", true);
    b->onRejectStreamTalk("s1", "s1", "busy");
    EXPECT_TRUE(b->authorizedStreams.contains("s1"));
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(0).toString(), "s1");
    EXPECT_TRUE(toastShown("streamTalkInviteIsRejected", "Student refused the invitation"));
    // The next request for this student clears the entry that the rejection left behind; asking
    // for StreamTypeNone withdraws it.
    b->controlUserStream("s1", StreamTypeNone);
    EXPECT_FALSE(b->authorizedStreams.contains("s1"));

    // A time-out withdraws the invited student.
    b->authorizedStreams.insert("s2", StreamTypeVideoAudio);
    b->waitStreamTalkAnswer("s2", false);
    // Calls the handler itself instead of waiting for the timer, which would take three seconds
    // here. AnUnansweredInvitationTimesOutOnItsOwn lets the real timer run.
    QMetaObject::invokeMethod(b, "pendingStreamTalkTimeout", Qt::DirectConnection, Q_ARG(QString, "s2"));
    EXPECT_TRUE(b->authorizedStreams.isEmpty());
    EXPECT_TRUE(toastShown("pendingStreamTalkTimeout",
                           "Timeout to wait the invited user to connect, have cancelled the video-chat."));
}

// There is one pending invitation at a time. The second wait takes the place of the first, so the
// answer of s1 finds nobody waiting for it and shows no toast; the answer of s2 then does.
TEST_F(TeacherClassBoardTest, ANewInvitationReplacesThePendingOneAndOnlyItsStudentsRejectionEndsIt)
{
    TeacherClassBoard *b = runningClassWith({"s1", "s2"});
    ASSERT_NE(b, nullptr);
    context()->getClassController()->setStreamTalkEnabled(true);
    ToastTipManager *toasts = ToastTipManager::instance();
    b->waitStreamTalkAnswer("s1", true);
    b->waitStreamTalkAnswer("s2", true);
    // s1 is no longer waited for; its answer leaves s2's invitation pending.
    b->onRejectStreamTalk("s1", "s1", "busy");
    EXPECT_FALSE(toasts->isToastShown("streamTalkInviteIsRejected"));
    b->onRejectStreamTalk("s2", "s2", "busy");
    EXPECT_TRUE(toasts->isToastShown("streamTalkInviteIsRejected"));
}

TEST_F(TeacherClassBoardTest, EndingAStreamTalkDropsTheTalkersPlayerHereAndClearsTheQualityReportersTalker)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    const QString url = QStringLiteral("app1_c1_s1_1");
    // Puts in the player of a linked student directly, without the checks an arriving stream
    // message goes through. The quality reporter takes over the URL as its talker, which gives the
    // end of the talk something to clear.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "doAddStream", Qt::DirectConnection, Q_ARG(QString, "c1"),
                                          Q_ARG(QString, "s1"), Q_ARG(QString, "s1"), Q_ARG(QString, "student"),
                                          Q_ARG(QString, url), Q_ARG(StreamType, StreamTypeVideoAudio),
                                          Q_ARG(StreamPlayMode, 2), Q_ARG(QString, context()->getStreamService())));
    ASSERT_NE(b->findPlayerEntry(url), nullptr);
    EXPECT_EQ(AVQualityReporter::instance()->talkStreamId(), url);
    // Guarded, so the test can see that the player object itself was deleted and not merely taken
    // out of the board's list.
    QPointer<QObject> player = b->findPlayerEntry(url)->player.data();
    // These three lines build by hand what a running link-up leaves on the board: the
    // authorisation, the name in the mix and the monitor. Ending the talk clears the last two and
    // must leave the first alone.
    b->authorizedStreams.insert("s1", StreamTypeVideoAudio);
    b->streamTalkStreamNames << url;
    b->startStreamTalkerMonitor("s1");
    QSignalSpy accepted(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept);

    b->stopCurrentStreamTalkToUser("s1");
    EXPECT_EQ(b->findPlayerEntry(url), nullptr);
    EXPECT_TRUE(player.isNull());
    EXPECT_TRUE(b->streamTalkStreamNames.isEmpty());
    EXPECT_EQ(b->streamTalkerMonitor(), nullptr);
    EXPECT_TRUE(AVQualityReporter::instance()->talkStreamId().isEmpty());
    // Dropped without the stream-removal path, which would withdraw the student once more.
    EXPECT_TRUE(b->authorizedStreams.contains("s1"));
    EXPECT_EQ(accepted.count(), 0);
}

// The two rows differ in whether the user is known. For "zz" the call stops at the lookup and
// writes its log line, with the mix and the monitor as they were. For s1 the missing player is no
// reason to stop, and both are cleared.
TEST_F(TeacherClassBoardTest, EndingAStreamTalkWithoutAPlayerStillClearsTheMixAndMonitorButAnUnknownUserOnlyLogs)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    const struct {
        const char *userId;
        bool ended;
    } cases[] = {{"zz", false}, {"s1", true}};
    for (const auto &c : cases) {
        // Set up anew for each row, since the row that ends the talk clears the names and the
        // monitor.
        b->streamTalkStreamNames = QStringList{QStringLiteral("app1_c1_s1_1")};
        b->startStreamTalkerMonitor("s1");
        LogCapture log;
        b->stopCurrentStreamTalkToUser(QString::fromLatin1(c.userId));
        EXPECT_EQ(b->streamTalkStreamNames.isEmpty(), c.ended) << c.userId;
        EXPECT_EQ(b->streamTalkerMonitor() == nullptr, c.ended) << c.userId;
        EXPECT_EQ(log.contains("--user is null"), !c.ended) << c.userId;
    }
}

TEST_F(TeacherClassBoardTest, AnUnansweredInvitationTimesOutOnItsOwn)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    b->authorizedStreams.insert("s1", StreamTypeVideoAudio);
    b->waitStreamTalkAnswer("s1", false);
    // The limit is the real waiting time plus a margin: 3000 + 5000 = 8000 ms when no setting
    // changes it. It follows streamTalkWaitMs(), so another fallback there needs no change here.
    ASSERT_TRUE(qortest::waitUntil([&] { return b->authorizedStreams.isEmpty(); },
                                   TeacherClassBoard::streamTalkWaitMs(false) + 5000));
}

// When the talker stops answering, the monitor goes, the authorisation goes and the teacher is
// told. All three are read straight after the call, so none of them may be left for later.
TEST_F(TeacherClassBoardTest, ALostTalkerIsWithdrawnAndItsMonitorStopped)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    b->authorizedStreams.insert("s1", StreamTypeVideoAudio);
    b->startStreamTalkerMonitor("s1");
    ASSERT_NE(b->streamTalkerMonitor(), nullptr);
    b->onPingStreamTalkerTimeout("s1");
    EXPECT_EQ(b->streamTalkerMonitor(), nullptr);
    EXPECT_TRUE(b->authorizedStreams.isEmpty());
    EXPECT_TRUE(toastShown("lianMaiPingStudentTimeout",
                           "The student has exception, so it's video-chat has been disconnected"));
}

// Here no student is authorised, so there is nothing to withdraw and no toast for the teacher. The
// monitor must stop all the same, and the time-out is still reported, naming the student as the
// guest.
TEST_F(TeacherClassBoardTest, APingTimeOutOfAnAlreadyWithdrawnTalkerIsStillReportedAndStopsTheMonitor)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    b->startStreamTalkerMonitor("s1");
    ASSERT_NE(b->streamTalkerMonitor(), nullptr);
    ReportBeacons beacons;
    b->onPingStreamTalkerTimeout("s1");
    EXPECT_EQ(b->streamTalkerMonitor(), nullptr);
    EXPECT_FALSE(toastShown("lianMaiPingStudentTimeout",
                            "The student has exception, so it's video-chat has been disconnected"));
    const QList<qortest::Beacon> tips = beacons.with(QStringLiteral("code"), QStringLiteral("1012"));
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips.first().value("module"), "media");
    EXPECT_EQ(tips.first().value("guestid"), "s1");
    EXPECT_EQ(tips.first().value("reason"), "3");
}

TEST_F(TeacherClassBoardTest, SwitchingStreamTalkOnTwiceSendsOnce)
{
    joinClass(2);
    ASSERT_NO_FATAL_FAILURE(startSession("teacher"));
    sent.clear();
    // The "enabled" values of the switches sent to the whole class.
    const auto switches = [this] {
        QList<int> values;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api") == "enableTalk" && message.second.isEmpty())
                values << json.value("enabled").toInt();
        }
        return values;
    };
    TeacherClassBoard *b = board();
    ClassController *controller = context()->getClassController();
    QMetaObject::invokeMethod(b, "onEnableStreamTalk", Qt::DirectConnection, Q_ARG(bool, true));
    EXPECT_TRUE(controller->isStreamTalkEnabled());
    // Repeats the switch while it is already on. The state stays on and no second message goes
    // out, so the list below holds a single 1.
    QMetaObject::invokeMethod(b, "onEnableStreamTalk", Qt::DirectConnection, Q_ARG(bool, true));
    EXPECT_TRUE(controller->isStreamTalkEnabled());
    EXPECT_EQ(switches(), QList<int>{1});
    // Off without "large_stop_connect_student" leaves the linked student linked.
    b->authorizedStreams.insert("s1", StreamTypeVideoAudio);
    QMetaObject::invokeMethod(b, "onEnableStreamTalk", Qt::DirectConnection, Q_ARG(bool, false));
    EXPECT_FALSE(controller->isStreamTalkEnabled());
    EXPECT_TRUE(b->authorizedStreams.contains("s1"));
    EXPECT_EQ(switches(), (QList<int>{1, 0}));

    // A switch message reaching the teacher (his own, replayed or from his other device) is not his switch.
    StreamSession *session = StreamSession::instance();
    ASSERT_NE(session, nullptr);
    // This arrives from the session and not from the teacher's button. If it were followed, the
    // switch just turned off would come on again and another message would go to the class.
    emit session->signal_enableTalk(true);
    EXPECT_FALSE(controller->isStreamTalkEnabled());
    EXPECT_EQ(switches(), (QList<int>{1, 0}));
}

// Follows the authorised students through a chain of requests. With the talk on, s1 is let in, s2
// takes his place with sound alone, and a request with another type changes the entry of s2.
// Repeating that same type empties the list, so a second identical request works as an off switch.
TEST_F(TeacherClassBoardTest, TheLargeClassPolicyAuthorisesOneStudentAtATime)
{
    TeacherClassBoard *b = runningClassWith({"s1", "s2"});
    ASSERT_NE(b, nullptr);
    ClassController *controller = context()->getClassController();

    // With stream talk off nobody is authorised.
    b->controlUserStream("s1", StreamTypeVideoAudio);
    EXPECT_TRUE(b->authorizedStreams.isEmpty());

    controller->setStreamTalkEnabled(true);
    b->controlUserStream("s1", StreamTypeVideoAudio);
    EXPECT_EQ(b->authorizedStreams.keys(), QStringList{"s1"});
    EXPECT_TRUE(toastShown("waitAcceptStreamTalkInvite", "Waiting to accept the invitation"));
    // A second student takes the first one's place.
    b->controlUserStream("s2", StreamTypeAudio);
    EXPECT_EQ(b->authorizedStreams.keys(), QStringList{"s2"});
    // Another type re-authorises; the same type or 0 withdraws.
    b->controlUserStream("s2", StreamTypeVideoAudio);
    EXPECT_EQ(b->authorizedStreams.value("s2"), StreamTypeVideoAudio);
    b->controlUserStream("s2", StreamTypeVideoAudio);
    EXPECT_TRUE(b->authorizedStreams.isEmpty());
    // An empty id does nothing.
    b->controlUserStream(QString(), StreamTypeVideoAudio);
    EXPECT_TRUE(b->authorizedStreams.isEmpty());
}

// A student who raised his hand has already asked, so the board goes straight to connecting. The
// toast tells the two ways apart: "connectingStreamTalk" here, "waitAcceptStreamTalkInvite" for a
// student whose hand is down.
TEST_F(TeacherClassBoardTest, ARaisedHandIsInvitedWithoutAPrompt)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    ASSERT_NE(raiseHand("s1"), nullptr);
    context()->getClassController()->setStreamTalkEnabled(true);
    b->controlUserStream("s1", StreamTypeVideoAudio);
    EXPECT_TRUE(toastShown("connectingStreamTalk", "Creating video-chat"));
}

TEST_F(TeacherClassBoardTest, NoStudentIsAuthorisedOutsideTheRunningClass)
{
    joinClass(1);
    TeacherClassBoard *b = board();
    // Switched on so that the refusal below can come from nothing but the class's status of 1;
    // with it off nobody would be authorised anyway.
    context()->getClassController()->setStreamTalkEnabled(true);
    answerer->texts.clear();
    b->controlUserStream("s1", StreamTypeVideoAudio);
    EXPECT_TRUE(b->authorizedStreams.isEmpty());
    EXPECT_EQ(answerer->texts, QStringList{"the course is not ongoing"});
}

// The hand is raised first, so that the leave has something to take back. The state object is read
// after the leave and has to outlive it.
TEST_F(TeacherClassBoardTest, LeavingARunningClassEndsTheStudentsRights)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    UserState *state = raiseHand("s1");
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->isHandUp());
    b->exitClassRoom(eLeaveFrom(0));
    EXPECT_FALSE(state->isHandUp());
    EXPECT_FALSE(state->isAuthorized());
}

TEST_F(TeacherClassBoardTest, LosingTheNetworkLowersEveryRaisedHand)
{
    TeacherClassBoard *b = runningClassWith({"s1", "s2"});
    ASSERT_NE(b, nullptr);
    UserManager *users = UserManager::instance();
    ASSERT_NE(raiseHand("s1"), nullptr);
    ASSERT_NE(raiseHand("s2"), nullptr);
    QMetaObject::invokeMethod(b, "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, false));
    EXPECT_FALSE(users->findUserState("s1")->isHandUp());
    EXPECT_FALSE(users->findUserState("s2")->isHandUp());
    // Reports the network as back, so the board does not go into the rest of the test's clean-up
    // believing that it is offline.
    QMetaObject::invokeMethod(b, "onNetworkStateChanged", Qt::DirectConnection, Q_ARG(bool, true));
}

// Coming online updates a state that exists and does not create one. For s1 the mark returns; for
// x9, whose join was never delivered, the lookup still gives null.
TEST_F(TeacherClassBoardTest, AMemberComingBackOnlineIsOnlineAgain)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    b->slotMemberOffline("s1", false);
    OnlineMemberItem member;
    member.userId = QStringLiteral("s1");
    b->slotMemberEnterRoom(member);
    EXPECT_TRUE(UserManager::instance()->findUserState("s1")->isOnline());
    // A member the class does not know stays unknown.
    member.userId = QStringLiteral("x9");
    b->slotMemberEnterRoom(member);
    EXPECT_EQ(UserManager::instance()->findUserState("x9"), nullptr);
}

// Goes through a change of service that fails. The first student holds it up, the second finds it
// under way, and the service's refusal ends it and hides the mask. After that the board must be
// able to take in a student as before.
TEST_F(TeacherClassBoardTest, AStudentWithoutTheClasssServiceHasTheClassMovedAndTheMaskLiftedOnTheAnswer)
{
    joinClass(2);
    TeacherClassBoard *b = board();
    LogCapture log;
    // This student offers just zego while the class runs on another service, so the delivery
    // succeeds but the join is held back until the change is answered.
    ASSERT_TRUE(deliverJoin(b, "userJoined", memberMessage("join", "s1", "student", {{"supportStreamServices", "zego"}})));
    // The join waits for the class to move to the student's service.
    const UserState *state = UserManager::instance()->findUserState("s1");
    // Either form of not being in the room will do: no state at all, or a state that is not marked
    // as joined.
    EXPECT_TRUE(!state || !state->isJoined());
    ASSERT_NE(window()->screenMask(), nullptr);
    // The change is under way: a second such student waits for its answer and asks for none.
    ClassController *controller = context()->getClassController();
    // This flag is what keeps a second request from going out. It has to be cleared on a failed
    // answer too, or no later change could begin.
    EXPECT_TRUE(controller->isChangingStreamService());
    ASSERT_TRUE(deliverJoin(b, "userJoined", memberMessage("join", "s3", "student", {{"supportStreamServices", "zego"}})));
    EXPECT_TRUE(log.contains("ClassBoard::doChangeStreamSdk:is changing now,ignore"));
    // The scripted business service refuses: the mask goes again and the change is over.
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::onChangeStreamSdkAPIFailed"); }));
    EXPECT_FALSE(window()->screenMask()->isVisible());
    EXPECT_FALSE(controller->isChangingStreamService());
    // A student who has the class's service joins as usual.
    ASSERT_TRUE(deliverJoin(b, "userJoined", memberMessage("join", "s2", "student", {{"supportStreamServices", "zego;rtc"}})));
    EXPECT_TRUE(UserManager::instance()->findUserState("s2")->isJoined());
}

TEST_F(TeacherClassBoardTest, ALineChosenInTheNetworkPopupAsksToMoveTheClassToItsService)
{
    joinClass(2);
    const QString current = StreamContextManager::instance()->getStreamService();
    // A change to the service already in use would prove nothing, so the test stops if the
    // fixture's default should ever become zego.
    ASSERT_NE(current, QStringLiteral("zego"));
    LogCapture log;
    emit NotificationCenter::instance()->signal_changeStreamService(current, QStringLiteral("zego"));
    EXPECT_TRUE(log.contains("ClassBoard::onChangeStreamSdk:" + current + " to zego"));
    ASSERT_NE(window()->screenMask(), nullptr);
    // The scripted business service refuses: the mask goes again.
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("ClassBoard::onChangeStreamSdkAPIFailed"); }));
    EXPECT_FALSE(window()->screenMask()->isVisible());
}

// The recorder's codes sort into four groups here. Desktop code 4 and document-area code 1 show
// the server tip, document-area code 2 the microphone tip, and desktop code 6 asks in a dialog,
// but just when the backup recorder has run. Document-area code 3 and desktop code 5 bring no
// reaction.
TEST_F(TeacherClassBoardTest, RecorderFailuresGiveTheirTipsAndTheLastServerIsKept)
{
    joinClass(2);
    TeacherClassBoard *b = board();
    ToastTipManager *toasts = ToastTipManager::instance();
    answerer->texts.clear();
    // Failures without a reaction, and a start failure before the backup recorder ran.
    b->onDocAreaRecordFailed(3, "x");
    b->onDesktopRecordFailed(5, "x");
    b->onDesktopRecordFailed(6, "x", false);
    // Asks whether the toast exists at all, which is stricter than asking whether it is visible
    // now.
    EXPECT_EQ(toasts->findToast("obs_failedToConnectRTMPServer"), nullptr);
    EXPECT_EQ(toasts->findToast("km_failedToOpenMicrophoneOrSpeaker"), nullptr);
    EXPECT_TRUE(answerer->texts.isEmpty());

    b->onDesktopRecordFailed(4, "rtmp");
    EXPECT_TRUE(toasts->isToastShown("obs_failedToConnectRTMPServer"));
    b->onDocAreaRecordFailed(2, "mic");
    EXPECT_TRUE(toasts->isToastShown("km_failedToOpenMicrophoneOrSpeaker"));
    // A recording that starts withdraws the server tip; the next failure shows it again.
    b->onRecordStarted(LocalObsRecord);
    EXPECT_FALSE(toasts->isToastShown("obs_failedToConnectRTMPServer"));
    b->onDocAreaRecordFailed(1, "rtmp");
    EXPECT_TRUE(toasts->isToastShown("obs_failedToConnectRTMPServer"));

    // The start failure on the backup recorder asks over the middle of the board.
    QPoint dialogCentre;
    // Notes where the dialog stands while it is open and then returns false, since the test wants
    // to observe the dialog and not to answer it. Its text is still recorded, as the next check
    // shows.
    answerer->custom = [&](QWidget *dialog) {
        dialogCentre = dialog->frameGeometry().center();
        return false;
    };
    b->onDesktopRecordFailed(6, "start", true);
    ASSERT_EQ(answerer->texts.size(), 1);
    EXPECT_TRUE(answerer->texts.first().startsWith("The recorder failed to start"));
    // The board's rectangle is brought into screen coordinates first, because the dialog's frame
    // is measured in those. Two pixels of distance are allowed for halves lost in whole-number
    // centres.
    const QPoint boardCentre = QRect(b->mapToGlobal(QPoint()), b->size()).center();
    EXPECT_LE((dialogCentre - boardCentre).manhattanLength(), 2)
        << dialogCentre.x() << "," << dialogCentre.y() << " board " << boardCentre.x() << "," << boardCentre.y();

    b->onRecordServerChanged("rtmp://a.example/live");
    // The second address replaces the first, both on the board and in the context's runtime value
    // "recordServerUrl".
    b->onRecordServerChanged("rtmp://b.example/live");
    EXPECT_EQ(b->recordServerUrl(), "rtmp://b.example/live");
    EXPECT_EQ(context()->getRuntimeValue(QStringLiteral("recordServerUrl")), "rtmp://b.example/live");
}

TEST_F(TeacherClassBoardTest, TheRecordersTextsAreLoggedEachOnItsOwnLine)
{
    joinClass(2);
    TeacherClassBoard *b = board();
    // The recorder programs' texts reach the log: a line break in one must not forge a line.
    const QString forged = QStringLiteral("lost\nTeacherClassBoard::forged");
    // One row for each of the two functions that log a text coming from outside. The lambdas hold
    // references to the board and the forged text, so they may run only while this test is on the
    // stack.
    const struct
    {
        const char *label;
        std::function<void()> report;
    } cases[] = {
        {"TeacherClassBoard::onDesktopRecordFailed:", [&] { b->onDesktopRecordFailed(5, forged); }},
        {"TeacherClassBoard::onRecordServerChanged:", [&] { b->onRecordServerChanged("rtmp://a/" + forged); }},
    };
    for (const auto &c : cases) {
        LogCapture log;
        c.report();
        const QStringList lines = log.messagesWith(QString::fromLatin1(c.label));
        // Without a matching line the loop below would have nothing to check and would pass, so a
        // line has to be there first.
        ASSERT_FALSE(lines.isEmpty()) << c.label;
        for (const QString &line : lines)
            EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
    }
}

// Sends the same stream twice. Before the invitation it gets no player, and the listeners are told
// StreamTypeNone; after it the stream is played, mixed and watched. The removal then has to take
// all of that back, including the authorisation.
TEST_F(TeacherClassBoardTest, InALinkUpClassOnlyTheInvitedStudentsStreamIsPlayedAndWatched)
{
    joinClass(2, {{"needLianMai", 1}}, "largeClass");
    TeacherClassBoard *b = board();
    // The needLianMai flag and the large-class category together bring the board into this mode;
    // asserted first, because everything below depends on it.
    ASSERT_TRUE(TeacherClassBoard::isMixedLinkUpMode());
    ASSERT_TRUE(deliverJoin(b, "userJoined", memberMessage("join", "s1", "student")));
    // A plain function pointer, since studentStream() is static; it just shortens the calls below.
    const auto stream = &TeacherClassBoardTest::studentStream;
    QSignalSpy accepted(NotificationCenter::instance(), &NotificationCenter::signal_userStreamAuthorizationAccept);
    // Not invited: the stream is refused.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection, Q_ARG(QString, stream("addStream"))));
    EXPECT_EQ(b->findPlayerEntry("app1_c1_s1_1"), nullptr);
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.at(0).at(1).value<StreamType>(), StreamTypeNone);

    ClassController *controller = context()->getClassController();
    controller->setStreamTalkEnabled(true);
    b->controlUserStream("s1", StreamTypeVideoAudio);
    ASSERT_TRUE(b->authorizedStreams.contains("s1"));
    // Lets the updates asked for so far run out. Otherwise one of them could still be pending
    // further down and be taken for the one that the student's stream asks for.
    ASSERT_TRUE(qortest::waitUntil([&] { return !b->isMixUpdatePending(); }));
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection, Q_ARG(QString, stream("addStream"))));
    ASSERT_NE(b->findPlayerEntry("app1_c1_s1_1"), nullptr);
    EXPECT_EQ(b->streamTalkStreamNames, QStringList{"app1_c1_s1_1"});
    // His stream goes into the mix.
    EXPECT_TRUE(b->isMixUpdatePending());
    EXPECT_TRUE(controller->isStreamTalking());
    EXPECT_NE(b->streamTalkerMonitor(), nullptr);

    // His stream going ends the link-up.
    ASSERT_TRUE(QMetaObject::invokeMethod(b, "streamRemoved", Qt::DirectConnection,
                                          Q_ARG(QString, stream("removeStream"))));
    // The withdrawal does not have to be done when the slot returns, so it is waited for. The
    // monitor, the names and the talking state are read once it is through.
    EXPECT_TRUE(qortest::waitUntil([&] { return b->authorizedStreams.isEmpty(); }));
    EXPECT_EQ(b->streamTalkerMonitor(), nullptr);
    EXPECT_TRUE(b->streamTalkStreamNames.isEmpty());
    EXPECT_FALSE(controller->isStreamTalking());
}

namespace {

struct LinkUpPlacement : TeacherClassBoard
{
    using TeacherClassBoard::adjustFloatPreviewFramePos;
};

} // namespace

// Checks two sides of the student's floating window: the message with its place, whose recipient
// must be s1 and not the whole class, and its size and position on the teacher's screen.
TEST_F(TeacherClassBoardTest, TheLinkUpWindowSitsAtTheDocumentsCornerAndItsPlaceGoesToTheStudentAlone)
{
    joinClassOfStatus(2, {"s1"}, "largeClass", {{"needLianMai", 1}});
    TeacherClassBoard *b = board();
    ASSERT_TRUE(TeacherClassBoard::isMixedLinkUpMode());
    context()->getClassController()->setStreamTalkEnabled(true);
    b->controlUserStream("s1", StreamTypeVideoAudio);
    ASSERT_TRUE(b->authorizedStreams.contains("s1"));
    // Leaves in the list just the messages that the arriving stream causes.
    sent.clear();
    ASSERT_TRUE(
        QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection, Q_ARG(QString, studentStream("addStream"))));
    FloatPreviewFrame *window = b->actorsPreviewFrame()->getFloatPreviewFrameByID("s1");
    ASSERT_NE(window, nullptr);
    const auto places = commands("onlineDoc", QStringLiteral("floatPreviewGeometryChanged"));
    ASSERT_FALSE(places.isEmpty());
    for (const auto &place : places)
        EXPECT_EQ(place.second, "s1");

    // A quarter of the document area's width in steps of four pixels, at 4:3.
    b->sliderFrame()->setFixedSize(1000, 750);
    static_cast<LinkUpPlacement *>(b)->adjustFloatPreviewFramePos();
    EXPECT_EQ(window->size(), QSize(248, 186));
    // The window is placed in screen coordinates, so the corner of the document area has to be
    // mapped to the screen before the two can be compared.
    EXPECT_EQ(window->pos(), b->sliderFrame()->mapToGlobal(QPoint(0, 0)));
}

// Outside the link-up the mix holds no student: another student's stream leaves it as it is.
TEST_F(TeacherClassBoardTest, AStudentsStreamOutsideTheLinkUpAsksNoNewMix)
{
    TeacherClassBoard *b = runningClassWith({"s1"});
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(TeacherClassBoard::isMixStreamEnabled());
    // The join itself may have asked for a new mix. That has to be over, or the last check could
    // not tell whose update is pending.
    ASSERT_TRUE(qortest::waitUntil([&] { return !b->isMixUpdatePending(); }));
    ASSERT_TRUE(
        QMetaObject::invokeMethod(b, "streamAdded", Qt::DirectConnection, Q_ARG(QString, studentStream("addStream"))));
    const PlayerEntry *entry = b->findPlayerEntry("app1_c1_s1_1");
    // The stream must really have been taken in with a player; had it been refused, a missing mix
    // update would prove nothing.
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->playMode, 0);
    EXPECT_FALSE(b->isMixUpdatePending());
}

// A client is started but no class is joined, so startClass() finds no class to toggle. It still
// has to send a result, because the button waits for one; a silent return would leave it disabled.
TEST_F(TeacherClassBoardTest, ABoardWithoutAClassSendsFiveSoTheButtonComesBack)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
    TeacherClassBoard lone(nullptr);
    QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
    lone.startClass();
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleFailed);
}

// Leaving, rejoining or logging out deletes the classroom page while one of the board's dialogs
// may still be open: the dialog goes with the page, and the question ends without an answer and
// without touching the board or the dialog again.
TEST_F(TeacherClassBoardTest, ADialogGoneWithTheClassroomPageWhileOpenEndsItsQuestionCleanly)
{
    // A row says which class to join and how to bring up the dialog. Rows that need no service
    // answer can be added without touching the loop.
    struct Case {
        const char *name;
        int status;
        std::function<void(TeacherClassBoard *)> open;
    };
    const Case cases[] = {
        {"start question", 1, [](TeacherClassBoard *b) { b->startClass(); }},
        {"end question", 2, [](TeacherClassBoard *b) { b->startClass(); }},
        {"leave question", 2,
         [](TeacherClassBoard *b) {
             ASSERT_TRUE(QMetaObject::invokeMethod(b->headerBar(), "exitClassRoom", Qt::DirectConnection));
         }},
        {"reward refusal tip", 2,
         [](TeacherClassBoard *b) { b->onSendClassRewardFailed(ClassReward::RewardNetError); }},
        {"red-packet tip before a share", 2,
         [](TeacherClassBoard *b) {
             // The red-packet dialog has to be open first, since it is what makes the share bring
             // up a tip.
             b->webTools()->openRedPacket();
             ASSERT_TRUE(QMetaObject::invokeMethod(b, "onShareScreen", Qt::DirectConnection));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        joinClass(c.status);
        setInRoom(true);
        bool asked = false;
        // Lets the page go at the moment a ConfirmDialog is shown, and notes in asked that one
        // was. Without that note a row whose dialog did not appear would look like a success.
        answerer->custom = mainwindowtest::pageGoesWhenShown<ConfirmDialog>(asked);
        QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
        QSignalSpy leaves(NotificationCenter::instance(), &NotificationCenter::signal_leaveRoom);
        c.open(board());
        // The page may go after the opening call has returned, so its end is waited for before
        // anything is checked.
        ASSERT_TRUE(qortest::waitUntil([&] { return !window()->classRoomPage(); }));
        answerer->custom = nullptr;
        EXPECT_TRUE(asked);
        // A dialog that vanishes is neither a yes nor a no. So no toggle result, no leave and no
        // request to the service may follow, and no modal dialog may stay behind to block the
        // window.
        EXPECT_TRUE(results.isEmpty());
        EXPECT_TRUE(leaves.isEmpty());
        EXPECT_EQ(join->startCalls + join->endCalls, 0);
        EXPECT_TRUE(window()->hasNoModalDialog());
        // Every row destroys its page, so the next one needs a new start before it can join a
        // class.
        fresh();
    }
}
