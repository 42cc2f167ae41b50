// The teacher board's side of the students' courseware traffic: playback positions, page
// messages and page commands, the page turns of the authorised student, the note board's answer
// to a state request.
#include "TeacherBoardFixture.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/courswarejspenetrate/CourswareJsPenetrateImSession.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "plugins/PluginContext.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/tests/SeatFixture.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

// Keeps the "cmd" of every online-document command the board hands the class's plug-in context.
class CommandsPluginContext : public PluginContext
{
public:
    // Borrowed, not owned: the list belongs to the test, so it has to exist for as long as
    // commands can still reach this context.
    QStringList *cmds;
    explicit CommandsPluginContext(QStringList *log)
        : cmds(log)
    {
    }
    void onOnlineDocCmd(QString cmd, QString version) override
    {
        *cmds << QJsonDocument::fromJson(cmd.toUtf8()).object().value("cmd").toString() + "@" + version;
    }
};

// The tests play the students through receive() and then read three records: the messages the
// board sent, the texts of its tips and the captured log. joinWithFrontPage() has to come first,
// except where a test needs a class that is not running yet.
class TeacherCoursewareTest : public TeacherBoardFixture
{
protected:
    // Id of the document in front. It is empty until joinWithFrontPage() has filled it, so
    // commands built from it earlier would name no document.
    QString front;
    std::vector<std::unique_ptr<seattest::ScriptedPlayer>> players; // outlive the board's seats

    // A running one-to-many class with s1 and s2 present, s1 holding the courseware, the class's
    // whiteboard page in front.
    void joinWithFrontPage(const char *category = "1vsN")
    {
        joinRunningClass({"s1", "s2"}, category);
        // Only s1 gets the courseware. Tests use s2 for a student who is present without that
        // right, and s9 for one who is not in the class at all.
        UserManager::instance()->findUserState(QStringLiteral("s1"))->setCoursewareAuthorized(true);
        // The id may be read only once the whiteboard page is in front; without the wait, the
        // current container could be missing or belong to another document.
        ASSERT_TRUE(waitForFrontDocument(QStringLiteral("0.blank")));
        front = MutiDocManager::instance()->currentContainer()->docId();
        // Drops what joining and opening the page sent, so that later counts cover the test's own
        // traffic alone.
        sent.clear();
    }

    // A seat of that student in the seat container.
    void seat(const QString &userId)
    {
        // The user must already be in the class, so seat() comes after the join. An unknown id
        // ends the helper here, before a player is made for it.
        User *user = UserManager::instance()->getUserById(userId);
        ASSERT_NE(user, nullptr);
        // The seat receives a raw pointer. Because the vector holds unique_ptr, seating a second
        // student may move the pointers but leaves the first player at its address.
        players.push_back(std::make_unique<seattest::ScriptedPlayer>(QStringLiteral("stream-") + userId));
        ASSERT_NE(board()->actorsPreviewFrame()->addActorPreview(user, players.back().get(), VideoSourceRemotePlayer, 3),
                  nullptr);
    }

    // The sender travels beside the command, not in it, so a test can let the "from" field and the
    // real sender disagree. Callers check results right after this call, which relies on the
    // board's slots running during the emit.
    static void receive(const QJsonObject &command, const QString &sender, const QString &version = "1.0")
    {
        emit DefaultImSession::instance()->signal_onRecivedOnlineDocCmd(
            QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)), version, sender);
    }

    // The position is in whole seconds: 125 is shown as "02 : 05".
    static QJsonObject progress(const QString &docId, const QString &from, int position)
    {
        return {{"cmd", "feedbackAVDocProgress"}, {"docID", docId}, {"from", from}, {"position", position}};
    }
};

} // namespace

TEST_F(TeacherCoursewareTest, AStudentsPlaybackPositionShowsWithHisNameInMinutesAndSeconds)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    ASSERT_NO_FATAL_FAILURE(seat("s1"));
    struct Case
    {
        int position;
        const char *shown;
    };
    // Minutes are not folded into hours: 3600 / 60 gives "60 : 00". 59 is the last value before
    // the minute changes, and 0 is a valid position that still gets its tip.
    const Case cases[] = {{125, "s1: 02 : 05"}, {59, "s1: 00 : 59"}, {3600, "s1: 60 : 00"}, {0, "s1: 00 : 00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // Texts pile up across cases, so without this the second comparison would also see the
        // first case's tip.
        answerer->texts.clear();
        receive(progress(front, "s1", c.position), "s1");
        EXPECT_EQ(answerer->texts, QStringList{QString::fromLatin1(c.shown)});
    }
}

TEST_F(TeacherCoursewareTest, APositionIsShownOnlyForAnOpenDocumentFromTheSeatedStudentWhoSentIt)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    ASSERT_NO_FATAL_FAILURE(seat("s1"));
    answerer->texts.clear();
    qortest::LogCapture log;
    // No open document has the id "gone"; the log line shows that the answer arrived and was
    // turned down for that reason.
    receive(progress("gone", "s1", 10), "s1");
    EXPECT_TRUE(log.contains(" -- doc has removed"));
    // Another student's name in the answer, a student without a seat, one not in the class, a
    // negative position and another protocol version show nothing.
    receive(progress(front, "s1", 10), "s2");
    // Sender and "from" agree here and s2 is in the class, so the missing seat is the one thing
    // that rules the answer out.
    receive(progress(front, "s2", 10), "s2");
    receive(progress(front, "s9", 10), "s9");
    receive(progress(front, "s1", -5), "s1");
    // Identical to an answer that would be shown, apart from the version.
    receive(progress(front, "s1", 10), "s1", "2.0");
    // The marker: a good answer after them is the only tip.
    receive(progress(front, "s1", 61), "s1");
    // 61 seconds give one minute and one second. Comparing the whole list also proves that none of
    // the earlier answers left a tip.
    EXPECT_EQ(answerer->texts, QStringList{"s1: 01 : 01"});
}

TEST_F(TeacherCoursewareTest, AnswersArrivingWhileThePositionTipIsOpenJoinItInsteadOfStackingTips)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    ASSERT_NO_FATAL_FAILURE(seat("s1"));
    ASSERT_NO_FATAL_FAILURE(seat("s2"));
    int tips = 0;
    QString shown;
    // Runs while the tip is open, which is the moment the nested answers need. If they opened tips
    // of their own, this hook would be entered again and the count would pass 1.
    answerer->custom = [&](QWidget *dialog) {
        auto *tip = qobject_cast<ConfirmDialog *>(dialog);
        if (!tip)
            return false;
        ++tips;
        // While the first tip is open, s2 answers and s1 answers again.
        receive(progress(front, "s2", 7), "s2");
        receive(progress(front, "s1", 9), "s1");
        // The text is read after both nested answers and before the tip closes, so it holds the
        // joined state.
        const QLabel *label = tip->findChild<QLabel *>(QStringLiteral("text"));
        shown = label ? label->text() : QString();
        // Queued, so that the click is handled after this hook has returned to the dialog and not
        // in the middle of it.
        QMetaObject::invokeMethod(tip, "clickOk", Qt::QueuedConnection);
        return true;
    };
    receive(progress(front, "s1", 5), "s1");
    EXPECT_EQ(tips, 1);
    // There is one line per student: the 9 replaces s1's earlier 5 in the first line, while s2 has
    // a line of his own.
    EXPECT_EQ(shown, "s1: 00 : 09\ns2: 00 : 07");
    // Once closed, the next answer opens a new tip with only its own line.
    answerer->custom = {};
    // With the hook gone, texts are recorded again; the list is emptied so that the next
    // comparison sees the new tip alone.
    answerer->texts.clear();
    receive(progress(front, "s2", 3), "s2");
    EXPECT_EQ(answerer->texts, QStringList{"s2: 00 : 03"});
}

TEST_F(TeacherCoursewareTest, PageMessagesAreTakenOnlyFromStudentsInTheClass)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    const QJsonObject message{{"cmd", "docSendMessage"},
                              {"docID", front},
                              {"content", QJsonObject{{"msg", "m"}, {"body", QJsonObject{{"a", 1}}}}}};
    qortest::LogCapture log;
    receive(message, "s9");
    EXPECT_TRUE(log.contains("TeacherClassBoard::handleDocSendMessageCommand: not from a present student: s9"));
    // The refusal of s9 must leave the log, or the check for its absence below would fail on the
    // old line.
    log.clear();
    receive(message, "s2");
    // This prefix also starts the refusal line, so it proves only that the message was handled;
    // the next check tells acceptance from refusal. s2 does not hold the courseware, so being
    // present is enough.
    EXPECT_TRUE(log.contains("TeacherClassBoard::handleDocSendMessageCommand:"));
    EXPECT_FALSE(log.contains("not from a present student"));
}

TEST_F(TeacherCoursewareTest, APageCommandIsAppliedOnlyToTheFrontDocumentWithItsWhiteboardPage)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    CourswareJsPenetrateImSession *session = board()->jsPenetrateSession();
    ASSERT_NE(session, nullptr);
    qortest::LogCapture log;
    emit session->signal_getjspenetratecmd(QStringLiteral("other"), 2, 0, QStringLiteral("{\"x\":1}"));
    EXPECT_TRUE(log.contains("TeacherClassBoard::slot_receivejspenetratecmd: not the front document, dropped: other"));
    EXPECT_FALSE(log.contains("WhiteBoardPanel::showPage [other,2]"));
    // The received texts cannot break the log line in two.
    emit session->signal_getjspenetratecmd(QStringLiteral("other\nforged"), 2, 0, QStringLiteral("{\"x\":1}\nforged"));
    // The log must hold a backslash followed by the letter n, two characters, in place of the real
    // line break that was sent.
    EXPECT_TRUE(log.contains("dropped: other\\nforged"));
    EXPECT_TRUE(log.contains("{\"x\":1}\\nforged"));
    // The same kind of command with the front document's id is applied: page 3 appears in the
    // whiteboard's log line, which the dropped command for page 2 did not produce.
    emit session->signal_getjspenetratecmd(front, 3, 1, QStringLiteral("{\"x\":1}"));
    EXPECT_TRUE(log.contains(QStringLiteral("WhiteBoardPanel::showPage [%1,3]").arg(front)));
}

TEST_F(TeacherCoursewareTest, AStudentsTurnIsNotSentBackButTheTeachersNextTurnIsEvenWhenTheTurnReportedNothing)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    // Reduces the page turns sent so far to pairs of page and step, in sending order; {5, 0} is
    // page 5 at step 0.
    const auto turnsSent = [this] {
        QList<QPair<int, int>> turns;
        for (const auto &command : commands("onlineDoc", QStringLiteral("gotoDocPage")))
            turns.append({command.first.value("pageIndex").toInt(), command.first.value("stepIndex").toInt()});
        return turns;
    };
    // The whiteboard page reports no turn: the echo mark must not swallow the teacher's next one.
    receive({{"cmd", "gotoDocPage"}, {"docID", front}, {"pageIndex", 2}, {"stepIndex", 0}}, "s1");
    // Page 3 differs from the received page 2, so this report is the teacher's own turn and has to
    // go out, although the mark left by s1's turn was never used up.
    board()->slidePageFlipped(front, 3, 0);
    EXPECT_EQ(turnsSent(), (QList<QPair<int, int>>{{3, 0}}));
    // A turn that does report: its report is held back, the teacher's later turn goes out.
    sent.clear();
    receive({{"cmd", "gotoDocPage"}, {"docID", front}, {"pageIndex", 4}, {"stepIndex", 1}}, "s1");
    // Matches the received page 4, step 1, so it counts as the echo of s1's turn. Sending it would
    // return to the students a turn they made themselves.
    board()->slidePageFlipped(front, 4, 1);
    board()->slidePageFlipped(front, 5, 0);
    EXPECT_EQ(turnsSent(), (QList<QPair<int, int>>{{5, 0}}));
    // The teacher's own negative page is not sent.
    sent.clear();
    board()->slidePageFlipped(front, -1, 0);
    EXPECT_TRUE(turnsSent().isEmpty());
}

TEST_F(TeacherCoursewareTest, AClickNamingAnotherDocumentIsNotReplayed)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    qortest::LogCapture log;
    // s1 holds the courseware, so the foreign document id is what gets the click dropped, not a
    // missing right.
    receive({{"cmd", "mouseEvent"}, {"docID", "other"}, {"type", 1}, {"x", 5}, {"y", 6}, {"w", 10}, {"h", 10}}, "s1");
    EXPECT_TRUE(log.contains("click for another document dropped: other"));
    log.clear();
    // A click without any "docID" is not treated as one for another document.
    receive({{"cmd", "mouseEvent"}, {"type", 1}, {"x", 5}, {"y", 6}, {"w", 10}, {"h", 10}}, "s1");
    EXPECT_FALSE(log.contains("dropped"));
}

TEST_F(TeacherCoursewareTest, AStudentsStateRequestIsAnsweredWithTheNoteBoardsModeAndPlaceToHimOnly)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    ASSERT_NE(board()->noteBoardPanel(), nullptr);
    // As the classroom channel delivers it.
    QMetaObject::invokeMethod(
        ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
        Q_ARG(QString, QStringLiteral(R"({"api":"reqsyncstate","version":"1.0","command":{"cmd":"sync","from":"s2"}})")),
        Q_ARG(QString, QStringLiteral("s2")));
    // The answer arrives some time later, so the test waits for the position. The mode is then
    // read without a wait of its own, which relies on it being sent no later than the position.
    ASSERT_TRUE(qortest::waitUntil([&] { return !commands("onlineDoc", QStringLiteral("syncNotePos")).isEmpty(); },
                                   20000));
    const auto modes = commands("onlineDoc", QStringLiteral("syncNoteMode"));
    ASSERT_EQ(modes.size(), 1);
    // The second part of the pair is the addressee: the answer goes to s2, not to the whole class.
    EXPECT_EQ(modes[0].second, "s2");
    EXPECT_EQ(commands("onlineDoc", QStringLiteral("syncNotePos"))[0].second, "s2");
}

TEST_F(TeacherCoursewareTest, InALargeClassTheTeachersTurnsScrollsAndClicksStayHereWhileHisWhiteboardFollows)
{
    // s1 holds the courseware here as well, so it is the kind of class that keeps the three
    // commands back.
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage("largeClass"));
    qortest::LogCapture log;
    board()->slidePageFlipped(front, 2, 0);
    board()->slidePageScrolled(front, 2, 0.5);
    board()->onSlideMouseMove(1, QPoint(5, 6), QSize(640, 480));
    for (const char *cmd : {"gotoDocPage", "scrollPage", "mouseEvent"}) {
        SCOPED_TRACE(cmd);
        EXPECT_TRUE(commands("onlineDoc", QString::fromLatin1(cmd)).isEmpty());
    }
    // The turn was not ignored: the whiteboard did move to page 2, although no page command was
    // sent.
    EXPECT_TRUE(log.contains(QStringLiteral("WhiteBoardPanel::showPage [%1,2]").arg(front)));
}

TEST_F(TeacherCoursewareTest, EveryCommandOfTheProtocolsVersionReachesThePluginContextAndNoOtherIsHandled)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    QStringList handed;
    // Installed after the join, so the list starts with the commands of this test.
    context()->replacePluginContext(std::make_unique<CommandsPluginContext>(&handed));
    const QJsonObject request{{"cmd", "requestDocSync"}, {"docID", front}, {"aspects", "control"}, {"from", "s2"}};
    receive(request, "s2", "2.0");
    // s1 may turn pages, so under version "1.0" this command would be acted on; the version alone
    // stops it.
    receive({{"cmd", "gotoDocPage"}, {"docID", front}, {"pageIndex", 2}, {"stepIndex", 0}}, "s1", "2.0");
    EXPECT_TRUE(handed.isEmpty()) << handed.join(',').toStdString();
    EXPECT_TRUE(sent.isEmpty());
    // An unknown command is only handed on; a known one is handled and handed on.
    receive({{"cmd", "noSuchCommand"}, {"docID", front}}, "s2");
    EXPECT_TRUE(sent.isEmpty());
    receive(request, "s2");
    EXPECT_EQ(handed, (QStringList{"noSuchCommand@1.0", "requestDocSync@1.0"}));
    // The request's "control" aspect is answered with the page, which shows that the known command
    // was handled as well as handed on.
    EXPECT_EQ(commands("onlineDoc", QStringLiteral("gotoDocPage")).size(), 1);
}

TEST_F(TeacherCoursewareTest, ADocumentsStateGoesOnlyToANamedAskerAndEmptyAspectsIncludeThePage)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    struct Case
    {
        const char *from;
        const char *aspects;
        bool pageSent;
    };
    // The page belongs to "control": "geometry" alone leaves it out, while an empty list or
    // "control|geometry" includes it. The first case asks for "control" but names nobody, so
    // nothing is sent even though its sender s2 is known.
    const Case cases[] = {
        {"", "control", false}, {"s2", "", true}, {"s2", "geometry", false}, {"s2", "control|geometry", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + "/" + c.aspects);
        sent.clear();
        QJsonObject request{{"cmd", "requestDocSync"}, {"docID", front}, {"aspects", c.aspects}};
        // For an empty name the key is left out altogether, so the board sees a request without
        // "from" and not one with an empty text.
        if (*c.from)
            request.insert("from", c.from);
        receive(request, "s2");
        const auto pages = commands("onlineDoc", QStringLiteral("gotoDocPage"));
        // Must be fatal, because the next check reads the first element.
        ASSERT_EQ(pages.size(), c.pageSent ? 1 : 0);
        if (c.pageSent)
            EXPECT_EQ(pages[0].second, "s2");
    }
}

TEST_F(TeacherCoursewareTest, TheNoteBoardIsNotSynchronisedBeforeTheClassHasStarted)
{
    // Joins directly, since joinWithFrontPage() would start from a running class.
    ASSERT_NO_FATAL_FAILURE(joinClassOfStatus(1, {"s1"}));
    NoteBoardPanel *notes = board()->noteBoardPanel();
    ASSERT_NE(notes, nullptr);
    // Both forms of address are tried, the empty one and a named student, and further down the
    // panel's own signal, so that each of these ways is shown to stay silent.
    board()->slot_syncNote(QString());
    board()->slot_syncNote(QStringLiteral("s1"));
    board()->slot_syncNoteBoardMode(QString());
    emit notes->signal_syncNoteBordPos(QString());
    EXPECT_TRUE(commands("onlineDoc", QStringLiteral("syncNoteMode")).isEmpty());
    EXPECT_TRUE(commands("onlineDoc", QStringLiteral("syncNotePos")).isEmpty());
}

// Ids and texts of the students' commands are logged escaped: a line break in them cannot forge
// a log line of its own.
TEST_F(TeacherCoursewareTest, ReceivedIdsAndTextsCannotBreakTheBoardsLogLines)
{
    ASSERT_NO_FATAL_FAILURE(joinWithFrontPage());
    ASSERT_NO_FATAL_FAILURE(seat("s1"));
    // Holds a real line break. An escaped log line contains a backslash and an n instead, so
    // finding this text in a message means that it was written raw.
    const QString forged = QStringLiteral("\nforged");
    struct Case
    {
        const char *label;
        QJsonObject command;
        QString sender;
    };
    // The cases put the break in a sender, a document id, an asker or the aspects, and mix refused
    // commands with accepted ones such as s2's state request, because each path writes its own log
    // lines.
    const Case cases[] = {
        {"unauthorised click", {{"cmd", "mouseEvent"}, {"type", 1}}, "s9" + forged},
        {"click of another document", {{"cmd", "mouseEvent"}, {"docID", "other" + forged}, {"type", 1}}, "s1"},
        {"unauthorised turn", {{"cmd", "gotoDocPage"}, {"docID", front}, {"pageIndex", 1}}, "s9" + forged},
        {"turn of another document", {{"cmd", "gotoDocPage"}, {"docID", "other" + forged}, {"pageIndex", 1}}, "s1"},
        {"state of an absent asker",
         {{"cmd", "requestDocSync"}, {"docID", front}, {"from", "s9" + forged}},
         "s9" + forged},
        {"state aspects",
         {{"cmd", "requestDocSync"}, {"docID", front}, {"aspects", "control" + forged}, {"from", "s2"}},
         "s2"},
        {"position", progress(front, "s1" + forged, 10), "s1" + forged},
        {"page message", {{"cmd", "docSendMessage"}, {"docID", front}}, "s9" + forged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture per case ties a raw line break to the case named in the trace.
        qortest::LogCapture log;
        receive(c.command, c.sender);
        EXPECT_TRUE(log.messagesWith(forged).isEmpty()) << log.messagesWith(forged).join('|').toStdString();
    }
    qortest::LogCapture log;
    // The request names s1 but comes from s2. The log line below shows that the sender gets the
    // answer, and that the name inside the request is only reported, in escaped form.
    const QJsonObject sync{{"cmd", "sync"}, {"from", "s1" + forged}};
    emit DefaultImSession::instance()->signal_onRecievedSyncStateRequest(
        QString::fromUtf8(QJsonDocument(sync).toJson(QJsonDocument::Compact)), QStringLiteral("1.0"),
        QStringLiteral("s2"));
    EXPECT_TRUE(log.contains("asks for s1\\nforged, answered to its sender s2"));
    EXPECT_TRUE(log.messagesWith(forged).isEmpty()) << log.messagesWith(forged).join('|').toStdString();
}
