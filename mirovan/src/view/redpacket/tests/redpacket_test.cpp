// The red packet with its test pages: the service's start, award and stop reach the pages and
// the reward counters once per accepted award, a teacher gets a running packet back after a
// rejoin within 180 seconds, and students' messages change nothing.
#include "adapter/imsession/NotificationCenter.h"
#include "model/serialization/StateLocalSaver.h"
#include "modules/red_packet/RedPacketImSession.h"
#include "view/redpacket/RedPacketDialog.h"
#include "view/webtools/ClassWebTools.h"
#include "view/webtools/tests/ToolPageFixture.h"

#include <QSignalSpy>

using namespace browsertest;

namespace {

// Sender of the messages that are meant to count. The tests send the same envelopes under a
// student's id where a message has to be dropped.
const char kService[] = "redpacket-service";

// The command is nested as a JSON object, not as a text holding JSON; the last test shows that the
// textual form gives no signal and is logged as malformed.
QString envelope(const QString &cmd, const QJsonObject &args)
{
    return contexttest::jsonText({{"api", "redEnvelope"}, {"command", QJsonObject {{"cmd", cmd}, {"args", args}}}});
}

class RedPacketTest : public tooltest::ToolPageTest
{
protected:
    // The dialog goes before the board it may have been opened over, and both go before the base
    // class takes down its own part. The QPointers turn null when a test or the dialog itself has
    // already done the deleting, and deleting null does nothing, so this works after each test.
    void TearDown() override
    {
        delete dialog.data();
        delete board.data();
        ToolPageTest::TearDown();
    }

    // The board is really shown, at a fixed size, because the students' tests compare the dialog's
    // geometry with the board's place on the screen.
    ClassWebTools *makeBoard()
    {
        board = new QWidget;
        board->resize(800, 600);
        board->show();
        return new ClassWebTools(board);
    }

    // Score "5", rcnt 2 and times 3.7 are the same for each award, so the expected values below
    // can be read off here: 5 and 2 in the reward signal, "3" as the time on the page. The
    // interaction is a QJsonValue so that a test can send the id as text or as a number.
    void award(const QJsonValue &interaction, const QString &student, const QString &sender = kService)
    {
        receive(envelope("award", {{"interactionId", interaction}, {"studentId", student}, {"score", "5"},
                                   {"rcnt", 2}, {"times", 3.7}}),
                sender);
    }

    // QPointer rather than a plain pointer: a closed dialog deletes itself, and the tests must not
    // be left with a dangling address.
    QPointer<RedPacketDialog> dialog;
    QPointer<QWidget> board;
};

// Takes one packet through the teacher's client from the set-up page over start, awards and stop
// to the next start and the closing. The steps build on each other: the signal spies and the page
// log keep counting through the whole test.
TEST_F(RedPacketTest, TheTeachersPageCountsEachAwardOfTheRunningPacketOnce)
{
    joinClass("teacher", "t1");
    startLocalStore();
    addOnlineStudent("11");
    addOnlineStudent("12");
    context()->setConfigValue("redPacketUrl", pages->url("/tools/redpacket/"));
    ClassWebTools *tools = makeBoard();
    tools->openRedPacket();
    dialog = tools->redPacketDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->pageUrl().endsWith("/tools/redpacket/view/lmvRedPacket.html?step=1"));
    EXPECT_EQ(dialog->size(), QSize(390, 580));
    ASSERT_TRUE(qortest::waitUntil([&] { return evalValue(dialog->webView(), "typeof window.classInfo").isValid(); }, 20000));
    const QJsonObject info = pageJson(dialog->webView(), "window.classInfo");
    QVariantList ids = info.value("studentList").toArray().toVariantList();
    // The order of the student list is no part of the check, so the ids are sorted, as numbers and
    // not as texts.
    std::sort(ids.begin(), ids.end(), [](const QVariant &a, const QVariant &b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(ids, (QVariantList {11, 12}));
    // No packet has started yet; the dialog's initial interaction "0" reaches the page as the
    // number 0.
    EXPECT_EQ(info.value("interactionId"), 0);
    EXPECT_EQ(info.value("teacherId"), 0);

    // This spy is not cleared until the end, so its size is the number of awards accepted so far:
    // 1 after the first round and 2 after the award that names "0".
    QSignalSpy rewards(session, &ImSession::signal_rewardCountChanged);
    QSignalSpy ranks(NotificationCenter::instance(), &NotificationCenter::signal_studentRankUpdatedScore);
    // A student's red-packet message is dropped; the service's start counts.
    receive(envelope("start", {{"interactionId", 99}}), "11");
    receive(envelope("start", {{"type", 1}, {"interactionId", 12}, {"cover", "3"},
                               {"option", QJsonArray {QJsonObject {{"score", 5}, {"studentId", 11}}}}}),
            kService);
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog->step() == "2"; }));
    // The service sent the number 12; the dialog keeps the id as text. The dropped message from
    // student "11" would have left 99 here.
    EXPECT_EQ(dialog->interactionId(), "12");
    // The id and the begin time are the two stored entries that restoreLastInteractive works from
    // after a rejoin.
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("redPacketId"), "12");
    EXPECT_FALSE(StateLocalSaver::getDataBindCourse("redPacketBeginTime").isEmpty());

    // The three awards that must fail are sent ahead of the good one. Once the good one has been
    // signalled, a count of exactly 1 shows that none of the others got through.
    award("13", "11");       // another interaction
    award("12", "77");       // no such student
    award("12", "11", "12"); // sent by a student
    award("12", "11");       // counts
    ASSERT_TRUE(rewards.wait(5000));
    EXPECT_EQ(rewards.size(), 1);
    // The values are student, score and rcnt: the text "5" sent by award() arrives as the number
    // 5. The rank signal carries the student and rcnt without the score.
    EXPECT_EQ(rewards.first(), (QVariantList {"11", 5, 2}));
    EXPECT_EQ(ranks.first(), (QVariantList {"11", 2}));
    ASSERT_TRUE(waitForLog(dialog->webView(), 1));
    // The page gets the score as text, the student's name looked up for the id, and the time cut
    // to whole seconds: 3.7 becomes "3", not "4".
    EXPECT_EQ(pageLog(dialog->webView()).first().toArray(),
              (QJsonArray {"score", QJsonObject {{"score", "5"}, {"studentId", "11"}, {"studentName", "Name 11"}, {"time", "3"}}}));

    // After the stop the stored interaction is "0": the packet's awards are dropped, one naming
    // "0" counts.
    receive(envelope("stop", {}), kService);
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog->step() == "1"; }));
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("redPacketId"), "-1");
    award("12", "11");
    award("0", "11");
    // This start also serves as a marker: when its id 13 shows in the dialog, the two awards sent
    // before it have been handled, so the count checked next is final.
    receive(envelope("start", {{"interactionId", 13}}), kService);
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog->interactionId() == "13"; }));
    EXPECT_EQ(rewards.size(), 2);
    ASSERT_TRUE(waitForLog(dialog->webView(), 2));
    // Two entries for two accepted awards: the dropped award for packet 12 left no trace on the
    // page either.
    EXPECT_EQ(pageLog(dialog->webView()).size(), 2);

    // Closing forgets the dialog at once.
    dialog->webView()->executeJavaScript("closeTool();");
    ASSERT_TRUE(qortest::waitUntil([&] { return tools->redPacketDialog() == nullptr; }, 10000));
}

// Tries both sides of the limit: a packet 179 seconds old is to come back, one of 180 seconds is
// to be cleared. What is expected follows from the age measured around the restore, not from the
// nominal number, because the clock runs on during the test.
TEST_F(RedPacketTest, ATeacherRejoiningWithin180SecondsGetsTheRunningPacketBack)
{
    joinClass("teacher", "t1");
    startLocalStore();
    context()->setConfigValue("redPacketUrl", pages->url("/tools/redpacket/"));
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    for (const int secondsAgo : {179, 180}) {
        SCOPED_TRACE(secondsAgo);
        // The store keeps whole seconds: the packet's age is the stored time's, read just before
        // and just after the restore, so a second that ends in between decides nothing here.
        const QDateTime begin =
            QDateTime::fromString(QDateTime::currentDateTime().addSecs(-secondsAgo).toString(format), format);
        StateLocalSaver::saveDataBindCourse("redPacketBeginTime", begin.toString(format), false);
        StateLocalSaver::saveDataBindCourse("redPacketId", "21", false);
        // A new dialog stands for the client after a rejoin: it knows nothing of the packet except
        // what the store holds.
        dialog = new RedPacketDialog(nullptr);
        const qint64 before = begin.secsTo(QDateTime::currentDateTime());
        dialog->restoreLastInteractive();
        const qint64 after = begin.secsTo(QDateTime::currentDateTime());
        if ((before < 180) != (after < 180)) {
            // The restore read the clock as the packet turned 180 s old: either outcome is right.
            delete dialog.data();
            continue;
        }
        const bool restored = before < 180;
        EXPECT_EQ(dialog->isVisible(), restored) << before;
        if (restored) {
            const QString url = dialog->pageUrl();
            // The query ends in "time=" and the packet's running time in seconds, so the text
            // after the last "=" is the number the page counts on from, such as 179.
            const qint64 shown = url.mid(url.lastIndexOf(QLatin1Char('=')) + 1).toLongLong();
            EXPECT_TRUE(url.contains("lmvRedPacket.html?step=2&time=")) << url.toStdString();
            // The restore read the clock somewhere between the two measurements, so the time it
            // passed on must lie between them, both ends included.
            EXPECT_TRUE(shown >= before && shown <= after) << url.toStdString();
            EXPECT_EQ(dialog->interactionId(), "21");
        } else {
            // "-1" marks that no packet is running. An expired packet is cleared from the store as
            // well as not shown, so a later rejoin does not find it again.
            EXPECT_EQ(StateLocalSaver::getDataBindCourse("redPacketBeginTime"), "-1");
            EXPECT_EQ(StateLocalSaver::getDataBindCourse("redPacketId"), "-1");
        }
        delete dialog.data();
    }
}

// Checks the query of the teacher's page for two languages and for stored begin times that are
// missing, in the future or unreadable. Language "en" adds "lang=en" while "ch" adds nothing, and
// a restored packet gives step 2 with its time where a fresh page gives step 1.
TEST_F(RedPacketTest, TheTeachersPageCarriesTheLanguageAndOnlyAPlausibleRunningTime)
{
    joinClass("teacher", "t1");
    startLocalStore();
    context()->setConfigValue("redPacketUrl", pages->url("/tools/redpacket/"));
    // A whole minute ahead, so the clock does not catch up with it before the case has run.
    const QString inAMinute = QDateTime::currentDateTime().addSecs(60).toString("yyyy-MM-dd hh:mm:ss");
    struct Case {
        const char *language;
        QString savedBegin; // empty: opened from the tool case with no packet running
        const char *query;
        const char *interactionId;
        // Null where the case leaves the store unchecked, as for a page opened with no packet
        // running.
        const char *savedId;
    };
    const Case cases[] = {
        {"en", QString(), "?lang=en&step=1", "0", nullptr},
        {"ch", QString(), "?step=1", "0", nullptr},
        // A begin time ahead of the clock: no packet can be running, the page starts afresh.
        {"en", inAMinute, "?lang=en&step=1", "0", "-1"},
        // A begin time that cannot be read counts as just begun.
        {"ch", QStringLiteral("not a time"), "?step=2&time=0", "21", "21"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        context()->setRuntimeValue("language", c.language);
        // A new capture for each case, so a message logged by one case cannot be found by the
        // next.
        qortest::LogCapture log;
        dialog = new RedPacketDialog(nullptr);
        if (c.savedBegin.isEmpty()) {
            dialog->teacherStart();
        } else {
            StateLocalSaver::saveDataBindCourse("redPacketBeginTime", c.savedBegin, false);
            StateLocalSaver::saveDataBindCourse("redPacketId", "21", false);
            dialog->restoreLastInteractive();
        }
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->pageUrl().endsWith(QStringLiteral("/view/lmvRedPacket.html") + c.query))
            << dialog->pageUrl().toStdString();
        EXPECT_EQ(dialog->interactionId(), c.interactionId);
        // Only the begin time ahead of the clock is reported as an error; the unreadable one is
        // taken as time 0 without that message.
        EXPECT_EQ(log.contains("red packet time error"), c.savedBegin == inAMinute);
        if (c.savedId)
            EXPECT_EQ(StateLocalSaver::getDataBindCourse("redPacketId"), c.savedId);
        delete dialog.data();
    }
}

// On a student's client the start message itself opens the dialog; openRedPacket is not called
// here. The test then follows the award, the stop and a second packet in the same dialog.
TEST_F(RedPacketTest, APushedPacketOpensTheStudentsPageWithTheStudentsPoint)
{
    joinClass("student", "11");
    addOnlineStudent("11");
    context()->setConfigValue("redPacketUrl", pages->url("/tools/redpacket/"));
    ClassWebTools *tools = makeBoard();
    QSignalSpy rewards(session, &ImSession::signal_rewardCountChanged);
    receive(envelope("start", {{"type", "2"}, {"interactionId", "12"}, {"cover", 1},
                               {"option", QJsonArray {QJsonObject {{"score", "8"}, {"studentId", "11"}}}}}),
            kService);
    ASSERT_TRUE(qortest::waitUntil([&] { return tools->redPacketDialog() != nullptr; }));
    dialog = tools->redPacketDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->pageUrl().endsWith("/tools/redpacket/view/lmvInteraction.html?interactionName=redPacket"));
    // No content areas have been set on the tools, so the dialog covers the whole board, in screen
    // coordinates.
    EXPECT_EQ(dialog->geometry(), QRect(board->mapToGlobal(QPoint(0, 0)), board->size()));
    const QJsonObject packet = pageJson(dialog->webView(), "window.packet");
    // The point is the score of the option entry that names this student. The texts "8", "11",
    // "12" and "2" from the message reach the page as numbers, while the teacher's id stays a
    // text.
    EXPECT_EQ(packet.value("point"), 8);
    EXPECT_EQ(packet.value("studentId"), 11);
    EXPECT_EQ(packet.value("interactionId"), 12);
    EXPECT_EQ(packet.value("type"), 2);
    EXPECT_EQ(packet.value("teacherId"), "t1");
    // The student's page gets no class information (the token stays on the teacher's client).
    EXPECT_EQ(dialog->getClassInfo(), QString());

    // The id goes out as a number here although the start sent "12" as text; both must name the
    // same packet.
    award(12, "11");
    ASSERT_TRUE(rewards.wait(5000));
    receive(envelope("stop", {}), kService);
    ASSERT_TRUE(waitForLog(dialog->webView(), 1));
    // The first call the page logs is the stop: on a student's client the award reaches the reward
    // counters but not the page.
    EXPECT_EQ(pageLog(dialog->webView()).first().toArray(), QJsonArray {"stop"});
    EXPECT_EQ(rewards.size(), 1);

    // A later packet that leaves this student out gives the earlier packet's point.
    receive(envelope("start", {{"interactionId", "13"},
                               {"option", QJsonArray {QJsonObject {{"score", 3}, {"studentId", "12"}}}}}),
            kService);
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog->interactionId() == "13"; }));
    EXPECT_EQ(QJsonDocument::fromJson(dialog->StartRedPacket().toUtf8()).object().value("point"), 8);
}

// The content areas are tried in the order of the list and hidden ones are passed over, both when
// the packet opens and on a later fit.
TEST_F(RedPacketTest, AStudentsPacketCoversTheFirstVisibleOfTheBoardsContentAreas)
{
    joinClass("student", "11");
    addOnlineStudent("11");
    context()->setConfigValue("redPacketUrl", pages->url("/tools/redpacket/"));
    ClassWebTools *tools = makeBoard();
    // The document area is hidden while the video is shown in its place.
    auto *document = new QWidget(board);
    document->setGeometry(10, 20, 300, 200);
    document->hide();
    auto *video = new QWidget(board);
    video->setGeometry(40, 50, 320, 240);
    video->show();
    // The document stands first, so the video is chosen only because the document is hidden.
    tools->setRedPacketAreas({document, video});
    receive(envelope("start", {{"type", "2"}, {"interactionId", "12"}, {"cover", 1},
                               {"option", QJsonArray {QJsonObject {{"score", "8"}, {"studentId", "11"}}}}}),
            kService);
    ASSERT_TRUE(qortest::waitUntil([&] { return tools->redPacketDialog() != nullptr; }));
    dialog = tools->redPacketDialog();
    EXPECT_EQ(dialog->geometry(), QRect(video->mapToGlobal(QPoint(0, 0)), video->size()));

    // The document back in view: the next fit covers it.
    video->hide();
    document->show();
    // The visible area is looked up again by this call, after both widgets have changed places.
    tools->fitRedPacket();
    EXPECT_EQ(dialog->geometry(), QRect(document->mapToGlobal(QPoint(0, 0)), document->size()));
}

// Feeds the session object directly, without a dialog or a page, and counts its three signals. An
// unknown cmd such as "open" is dropped without the malformed message; a missing command, a
// command given as text and broken JSON are logged.
TEST_F(RedPacketTest, OnlyACommandObjectWithAKnownCmdBecomesASignalAndTheRestIsLogged)
{
    joinClass("teacher", "t1");
    RedPacketImSession redPacket;
    QSignalSpy starts(&redPacket, &RedPacketImSession::signal_redPacketStart);
    QSignalSpy awards(&redPacket, &RedPacketImSession::signal_redPacketAward);
    QSignalSpy stops(&redPacket, &RedPacketImSession::signal_redPacketStop);
    struct Case {
        const char *message;
        int start, award, stop;
        bool loggedAsMalformed;
    };
    const Case cases[] = {
        {R"({"api":"redEnvelope","command":{"cmd":"start","args":{"interactionId":7}}})", 1, 0, 0, false},
        {R"({"api":"redEnvelope","command":{"cmd":"award","args":{"score":"2"}}})", 0, 1, 0, false},
        {R"({"api":"redEnvelope","command":{"cmd":"stop"}})", 0, 0, 1, false},
        {R"({"api":"redEnvelope","command":{"cmd":"open","args":{}}})", 0, 0, 0, false},
        {R"({"api":"redEnvelope"})", 0, 0, 0, true},
        {R"({"api":"redEnvelope","command":"{\"cmd\":\"stop\"}"})", 0, 0, 0, true},
        {"not json", 0, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The spies outlive the loop's single cases, so each case has to start from zero for its
        // counts to hold.
        starts.clear();
        awards.clear();
        stops.clear();
        qortest::LogCapture log;
        redPacket.dealRecvMessage(QString::fromUtf8(c.message), QString());
        EXPECT_EQ(starts.size(), c.start);
        EXPECT_EQ(awards.size(), c.award);
        EXPECT_EQ(stops.size(), c.stop);
        EXPECT_EQ(log.contains("no command object"), c.loggedAsMalformed);
    }
    // The signals carry the command's "args" as compact JSON, an empty object when there are none.
    redPacket.dealRecvMessage(QString::fromUtf8(cases[0].message), QString());
    EXPECT_EQ(starts.last().first().toString(), QStringLiteral(R"({"interactionId":7})"));
    redPacket.dealRecvMessage(QString::fromUtf8(cases[2].message), QString());
    EXPECT_EQ(stops.last().first().toString(), QStringLiteral("{}"));
}

} // namespace
