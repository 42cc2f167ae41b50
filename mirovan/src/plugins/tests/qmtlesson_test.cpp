// The interactive lesson on the teacher's client: the "interactiveCmd" envelope in and out, the
// groups formed at the start and for latecomers, praise merged into one update, the online
// count, quiz ranks and scores, the final standings, and the senders whose commands count.
#include "adapter/imsession/tests/SessionFixture.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "tests/LogCapture.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"
#include "model/ClassEntry.h"
#include "plugins/QMT/QMTTeacherClassBoard.h"
#include "plugins/QMTPluginContext.h"
#include "plugins/QMT/QMTKVRDocJSSDK.h"
#include "pages/PageServer.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "plugins/QMT/ClassBoardInfo.h"
#include "view/classboard/StudentClassBoard.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/dialog/webuidialog/WebUIDialog.h"
#include "view/memberlist/UserListAdapter.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace sessiontest;

namespace {

// One recorded message taken apart. `target` is empty when the message goes to the whole class,
// and `api` keeps the envelope's kind, because some lesson commands, such as "syncOrderGroupList",
// travel as "onlineDoc" and not as "interactiveCmd".
struct Command
{
    QJsonObject command;
    QString target;
    QString api;
};

// A test calls teach() first; until then `board`, `plugin` and `logic` are null. The fixture owns
// `streams` and `board` only. `plugin` belongs to the class context, and `logic` is handed out by
// the plug-in and is destroyed when another teacher board replaces the first.
class QMTLessonTest : public SessionFixture
{
protected:
    std::unique_ptr<DefaultStreamSession> streams;
    std::unique_ptr<TeacherClassBoard> board;
    QMTPluginContext *plugin = nullptr;
    QMTTeacherClassBoard *logic = nullptr;

    void SetUp() override
    {
        SessionFixture::SetUp();
        streams = std::make_unique<DefaultStreamSession>();
        StreamSession::setInstance(streams.get());
    }

    void TearDown() override
    {
        // The order matters: the board goes while the session is still up, and the global
        // StreamSession pointer is cleared before the object behind it is deleted, so nothing can
        // reach a dead stream session through it.
        board.reset();
        StreamSession::setInstance(nullptr);
        streams.reset();
        SessionFixture::TearDown();
        // The lesson's model saves once more as the context ends it: that save lands in this
        // test's folder before the folder is removed.
        ClassBoardInfo::waitForWrites();
    }

    // The teacher t1 in an interactive lesson whose status was `initial` when it was entered.
    void teach(int initial = 1, const QString &groupCount = QString())
    {
        joinClass(QStringLiteral("teacher"), QStringLiteral("t1"), QStringLiteral("QMT"));
        session->classStarted(true);
        // Passed on as plain text, so that a test can also give values that are no usable group
        // size, such as "0" or "many".
        context()->setConfigValue(QStringLiteral("groupCount"), groupCount);
        // A page that needs no server. The quiz test later finds this address with the quiz's
        // query appended to it.
        context()->setConfigValue(QStringLiteral("onlinetestAnswerUrl"), QStringLiteral("about:blank"));
        // Both the current status and the status at the join are set. startClass() later changes
        // only the current one, so teach(1) followed by startClass() is a class that started under
        // the teacher's eyes, while teach(2) is one already running when he came in.
        entry()->setStatus(initial);
        entry()->setInitialStatus(initial);
        plugin = qobject_cast<QMTPluginContext *>(context()->getPluginContext());
        ASSERT_NE(plugin, nullptr);
        plugin->attachStreamSession(streams.get());
        board = std::make_unique<TeacherClassBoard>(nullptr);
        // The teacher's logic comes into being with a teacher board, so the board has to be set
        // before teacherLogic() is asked for, and both before onJoinClassRoom(), which fills in
        // the class info checked below.
        plugin->setClassBoard(board.get());
        logic = plugin->teacherLogic();
        ASSERT_NE(logic, nullptr);
        logic->setSyncDelays(200, 10);
        plugin->onJoinClassRoom(entry());
        ASSERT_NE(logic->classInfo(), nullptr);
        // Whatever the join itself sent is forgotten, so tests can compare exact counts of what
        // went out afterwards.
        sent.clear();
    }

    ClassEntry *entry() { return context()->getCurrentClass(); }

    static OnlineMemberItem member(const QString &id)
    {
        OnlineMemberItem item;
        item.userId = id;
        item.userName = QStringLiteral("Name ") + id;
        item.avatar = QStringLiteral("http://a/") + id;
        return item;
    }

    // Ids are numbered from `first`, so members(3) gives s1, s2, s3 and members(2, 4) would give
    // s4, s5. Tests rely on this to work out ids from an index.
    static QVector<OnlineMemberItem> members(int count, int first = 1)
    {
        QVector<OnlineMemberItem> list;
        for (int i = first; i < first + count; ++i)
            list << member(QStringLiteral("s%1").arg(i));
        return list;
    }

    void startClass()
    {
        entry()->setStatus(2);
        plugin->onClassStarted(entry());
    }

    // What went out, as commands: the "interactiveCmd" ones and the online-document ones.
    QList<Command> commands(const QString &cmd = QString()) const
    {
        // The list is rebuilt from everything recorded since the last sent.clear(), in sending
        // order. Tests that check order or exact counts therefore clear `sent` just before the
        // step they look at.
        QList<Command> out;
        for (const Sent &item : sent) {
            const QJsonObject message = object(item.message);
            const QString api = message.value("api").toString();
            if (api != "interactiveCmd" && api != "onlineDoc")
                continue;
            const QJsonObject command = message.value("command").toObject();
            // An empty `cmd` matches every command of the two kinds, which is how a test shows
            // that nothing at all went out.
            if (cmd.isEmpty() || command.value("cmd").toString() == cmd)
                out.append({command, item.target, api});
        }
        return out;
    }

    void receive(const QString &message, const QString &sender)
    {
        // Raises the channel's signal by name, as if the message had just arrived. With the
        // channel in the test's own thread the call is direct, so tests look at logs and spies
        // right after it without waiting.
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }

    // `command` is pasted in as JSON text, so a string command must bring its own quotes. The
    // two-argument arg() fills both places in one pass, so a percent sign inside the command is
    // not taken for a place marker.
    void receiveInteractive(const QString &command, const QString &sender, const QString &version = "1.0")
    {
        receive(QStringLiteral("{\"api\":\"interactiveCmd\",\"command\":%1,\"version\":\"%2\"}").arg(command, version),
                sender);
    }

    // A student's courseware score, as his client sends it; the board hands every received
    // document command to the plug-in context.
    void receiveScore(const QString &sender, const QString &from, int tid, int score)
    {
        // `sender` is who the channel says sent the message, `from` is who the body claims the
        // score belongs to. They are separate so that a test can make them differ:
        // receiveScore("s2", "s1", 3, 100) is s2 reporting 100 points for s1.
        const QString body = QStringLiteral("{\"score\":%1,\"tid\":%2,\"maxscore\":100,\"from\":\"%3\"}")
                                 .arg(score)
                                 .arg(tid)
                                 .arg(from);
        receive(QStringLiteral("{\"api\":\"onlineDoc\",\"command\":{\"cmd\":\"docSendMessage\",\"docID\":\"d1\","
                               "\"content\":{\"msg\":\"report.test.score\",\"body\":%1}},\"version\":\"1.0\"}")
                    .arg(body),
                sender);
    }

    void forwardDocCommands()
    {
        // Needs teach() first, for the board and the plug-in. The board is the connection's
        // context object, so the link ends by itself when TearDown() deletes the board.
        QObject::connect(session, &ImSession::signal_onRecivedOnlineDocCmd, board.get(),
                         [this](const QString &msg, const QString &version) { plugin->onOnlineDocCmd(msg, version); });
    }

    bool waitForCommands(const QString &cmd, int count)
    {
        // Waits for at least `count` commands and gives false if they do not come within the
        // limit. More than `count` also passes, so a test that needs an exact number checks the
        // size afterwards.
        return qortest::waitUntil([&] { return commands(cmd).size() >= count; }, 20000);
    }
};

// The sent text is compared as a whole and not as parsed JSON, so a change in the envelope's key
// order, spacing or version text fails here too.
TEST_F(QMTLessonTest, TheEnvelopeCarriesTheCommandUnchangedAndBadCommandsAreDropped)
{
    teach();
    plugin->sendInteractiveCmd(QStringLiteral("{\"cmd\":\"updatePraiseCnt\",\"count\":3}"), QStringLiteral("s1"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].message,
              "{\"api\":\"interactiveCmd\",\"command\":{\"cmd\":\"updatePraiseCnt\",\"count\":3},\"version\":\"1.0\"}");
    EXPECT_EQ(sent[0].target, "s1");
    LogCapture log;
    // Pasted into the envelope as it stands, this text would close the command early and add a
    // second "api" key with the value "leave". The next one is valid JSON but a string, not an
    // object. Neither may go out, so the count stays at 1.
    plugin->sendInteractiveCmd(QStringLiteral("{\"cmd\":1},\"api\":\"leave\""), QString());
    plugin->sendInteractiveCmd(QStringLiteral("\"text\""), QString());
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(log.contains("QMTPluginContext::sendInteractiveCmd: not a JSON object, dropped"));
}

// Five messages come in and three signals go out: an array and another "api" are passed over. A
// string command arrives without its quotes, and a missing command still signals, with empty text.
// Version "2.0" passes at this level; it is the teacher's logic that turns it away, as the praise
// test shows.
TEST_F(QMTLessonTest, ReceivedCommandsReachTheSignalAsTheirText)
{
    teach();
    QSignalSpy spy(plugin, &PluginContext::signal_onRecivedInteractiveCmd);
    receiveInteractive(QStringLiteral("{\"cmd\":\"praise\",\"uid\":\"s1\"}"), "s1");
    receiveInteractive(QStringLiteral("\"plain text\""), "s2", "2.0");
    receive(QStringLiteral("{\"api\":\"interactiveCmd\",\"version\":\"1.0\"}"), "s3");
    receive(QStringLiteral("[1,2]"), "s4");
    receive(QStringLiteral("{\"api\":\"other\",\"command\":{}}"), "s5");
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(object(spy[0][0].toString()).value("uid").toString(), "s1");
    EXPECT_EQ(spy[0][1].toString(), "1.0");
    EXPECT_EQ(spy[0][2].toString(), "s1");
    EXPECT_EQ(spy[1][0].toString(), "plain text");
    EXPECT_EQ(spy[1][1].toString(), "2.0");
    EXPECT_EQ(spy[2][0].toString(), "");
}

TEST_F(QMTLessonTest, GroupsAtTheStartAndLatecomers)
{
    // `sizes` lists the groups expected at the start, and is empty when the group size is
    // unusable. `latecomerGroup` is the id of the group that one more student must get.
    struct Case
    {
        int students;
        QString groupCount;
        QList<int> sizes;
        QString latecomerGroup;
    };
    // An empty groupCount means 20 to a group: 45 students make 20 + 20 + 5, and the latecomer
    // fits into group 3. With 60 students at 20 all three groups are full, so he opens group 4.
    // "0" and "many" form no group at the start, so he opens group 1.
    const Case cases[] = {
        {45, "", {20, 20, 5}, "3"},
        {60, "20", {20, 20, 20}, "4"},
        {7, "3", {3, 3, 1}, "3"},
        {4, "0", {}, "1"},
        {4, "many", {}, "1"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(QString("%1 students, groupCount \"%2\"").arg(item.students).arg(item.groupCount).toStdString());
        teach(1, item.groupCount);
        LogCapture log;
        logic->onRecivedMemberList(members(item.students));
        startClass();
        const auto groups = logic->classInfo()->groups();
        ASSERT_EQ(groups.size(), item.sizes.size());
        for (int i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i]->id(), QString::number(i + 1));
            EXPECT_EQ(groups[i]->name(), QString("Team%1").arg(i + 1));
            EXPECT_EQ(groups[i]->students().size(), item.sizes[i]);
        }
        const auto told = commands("groupMsg");
        // Each student is told his group once, in list order. For 45 students that makes 45
        // messages, the last one to s45 with gid "3" and gname "Team3". With an unusable size
        // nobody is told anything and the log says why.
        ASSERT_EQ(told.size(), item.sizes.isEmpty() ? 0 : item.students);
        if (!told.isEmpty()) {
            EXPECT_EQ(told.last().target, QString("s%1").arg(item.students));
            EXPECT_EQ(told.last().command.value("gid").toString(), QString::number(item.sizes.size()));
            EXPECT_EQ(told.last().command.value("gname").toString(), QString("Team%1").arg(item.sizes.size()));
        } else {
            EXPECT_TRUE(log.contains("Wrong quantity."));
        }
        // A latecomer joins the last group, or a new one when it is full.
        sent.clear();
        logic->onMemberEnterRoom(member("late"));
        const auto late = commands("groupMsg");
        ASSERT_EQ(late.size(), 1);
        EXPECT_EQ(late[0].target, "late");
        EXPECT_EQ(late[0].command.value("gid").toString(), item.latecomerGroup);
        EXPECT_EQ(late[0].command.value("gname").toString(), "Team" + item.latecomerGroup);
        fresh();
    }
}

// Groups restored with the saved class keep their students; the new groups are numbered after
// them, so no group id is used twice.
TEST_F(QMTLessonTest, RestoredGroupsKeepTheirStudentsAndNewGroupsFollowThem)
{
    teach(1, "2");
    logic->onRecivedMemberList(members(5));
    ClassBoardInfo *info = logic->classInfo();
    // The member list has to come first, since the saved group takes its student from the class
    // info. The group has room for 2 and holds only s3, yet the start does not fill it up: s1, s2,
    // s4 and s5 go two by two into the new groups "2" and "3".
    const auto saved = QSharedPointer<GroupInfo>::create("1", "Team1", 2);
    saved->addStudent(info->student("s3"));
    ASSERT_TRUE(info->addGroup(saved));
    startClass();
    const auto groups = info->groups();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0]->students().size(), 1);
    EXPECT_EQ(groups[1]->id(), "2");
    EXPECT_EQ(groups[2]->id(), "3");
    EXPECT_EQ(groups[2]->students().size(), 2);
    EXPECT_EQ(info->student("s3")->group().toStrongRef(), saved);
    // His group did not change at the start, so s3 is not told about it again.
    for (const auto &told : commands("groupMsg"))
        EXPECT_NE(told.target, "s3");
}

TEST_F(QMTLessonTest, AClassRunningAtTheJoinKeepsItsStudentsUngroupedUntilTheyCome)
{
    // Status 2 at the join makes the arriving member list do the grouping at once: three students,
    // the default size of 20, one group. The onClassStarted() call further down then finds nothing
    // left to do and sends nothing.
    teach(2);
    logic->onRecivedMemberList(members(3));
    // Already running: each student is placed as he comes, none at the teacher's start.
    ASSERT_EQ(logic->classInfo()->groups().size(), 1);
    EXPECT_EQ(logic->classInfo()->groups()[0]->students().size(), 3);
    sent.clear();
    plugin->onClassStarted(entry());
    EXPECT_TRUE(commands("groupMsg").isEmpty());
    EXPECT_EQ(logic->classInfo()->groups().size(), 1);
    // A repeated list places nobody twice.
    logic->onRecivedMemberList(members(3));
    EXPECT_TRUE(commands("groupMsg").isEmpty());
    EXPECT_EQ(logic->classInfo()->groups()[0]->students().size(), 3);
}

// The count follows each student's state and not the number of calls. A repeated list keeps it at
// 4; s1 leaving twice and an unknown id bring it to 3; the other three, with s4 named twice, bring
// it to 0 and not below; s2 coming back makes it 1.
TEST_F(QMTLessonTest, TheOnlineCountIsTheNumberOfStudentsOnline)
{
    teach();
    QSignalSpy listChanged(logic, &QMTTeacherClassBoard::signal_studentListChanged);
    logic->onRecivedMemberList(members(4));
    logic->onRecivedMemberList(members(4));
    EXPECT_EQ(logic->classInfo()->onlineCount(), 4);
    logic->onMemberOffline("s1", false);
    logic->onMemberOffline("s1", false);
    logic->onMemberOffline("nobody", false);
    EXPECT_EQ(logic->classInfo()->onlineCount(), 3);
    for (const QString &id : {"s2", "s3", "s4", "s4"})
        logic->onMemberOffline(id, false);
    EXPECT_EQ(logic->classInfo()->onlineCount(), 0);
    logic->onMemberEnterRoom(member("s2"));
    EXPECT_EQ(logic->classInfo()->onlineCount(), 1);
    // wait() sees only signals raised from here on. The list update must therefore come later,
    // through the event loop, and not from inside the calls above.
    ASSERT_TRUE(listChanged.wait(20000));
}

// The flag of onMemberOffline() tells a logout (true) from a lost connection (false). Before the
// start a logout removes the student from the class info, while a lost connection only marks him
// offline. After the start both keep him in his group, so its size stays 2 and only the status
// differs.
TEST_F(QMTLessonTest, StudentsWhoLeaveBeforeAndAfterTheStart)
{
    teach();
    logic->onRecivedMemberList(members(3));
    logic->onMemberOffline("s1", false);
    logic->onMemberOffline("s2", true);
    ClassBoardInfo *info = logic->classInfo();
    ASSERT_TRUE(info->student("s1"));
    EXPECT_EQ(info->student("s1")->status(), QMTTeacherClassBoard::Offline);
    EXPECT_FALSE(info->student("s2"));
    logic->onMemberEnterRoom(member("s1"));
    startClass();
    ASSERT_EQ(info->groups().size(), 1);
    EXPECT_EQ(info->groups()[0]->students().size(), 2);
    logic->onMemberOffline("s1", false);
    logic->onMemberOffline("s3", true);
    EXPECT_EQ(info->student("s1")->status(), QMTTeacherClassBoard::Offline);
    EXPECT_EQ(info->student("s3")->status(), QMTTeacherClassBoard::LoggedOut);
    EXPECT_EQ(info->groups()[0]->students().size(), 2);
}

// Praise counts only from a student of the class who is online, and only in version "1.0"; a
// burst gives one update to everybody.
TEST_F(QMTLessonTest, PraiseBurstsGiveOneUpdateAndOnlyStudentsPraise)
{
    teach();
    logic->onRecivedMemberList(members(3));
    QSignalSpy listed(logic, &QMTTeacherClassBoard::signal_studentListChanged);
    logic->onMemberOffline("s3", false);
    // The member list's own update carries the praise total too: let it pass first.
    ASSERT_TRUE(listed.wait(20000));
    QSignalSpy reward(logic, &QMTTeacherClassBoard::signal_classRewardUpdated);
    LogCapture log;
    const QString praise = QStringLiteral("{\"cmd\":\"praise\",\"uid\":\"s1\"}");
    // None of these five may count: the teacher, a stranger, a student who is offline, an empty
    // sender, and an online student with version "2.0". Had one slipped through, the first total
    // below would be more than 5.
    receiveInteractive(praise, "t1");
    receiveInteractive(praise, "stranger");
    receiveInteractive(praise, "s3");
    receiveInteractive(praise, "");
    receiveInteractive(praise, "s2", "2.0");
    EXPECT_TRUE(log.contains("interactive lesson command protocal version not match"));
    EXPECT_TRUE(log.contains("\"praise\" not from a student of the class, dropped: sender=stranger"));
    for (int i = 0; i < 5; ++i)
        receiveInteractive(praise, "s2");
    ASSERT_TRUE(waitForCommands("updatePraiseCnt", 1));
    // A later praise is the marker: everything of the burst went out before it.
    receiveInteractive(praise, "s1");
    ASSERT_TRUE(waitForCommands("updatePraiseCnt", 2));
    const auto updates = commands("updatePraiseCnt");
    ASSERT_EQ(updates.size(), 2);
    // The count sent is the running total of the class, not what was added since the last update:
    // five from s2 give 5, and one more gives 6.
    EXPECT_EQ(updates[0].command.value("count").toInt(), 5);
    EXPECT_EQ(updates[0].target, "");
    EXPECT_EQ(updates[1].command.value("count").toInt(), 6);
    // The praise goes to the "uid" named in the command and not to its sender. All six name s1,
    // five of them sent by s2 and one by s1 himself.
    EXPECT_EQ(logic->classInfo()->student("s1")->praise(), 6);
    QList<int> counts;
    for (const auto &args : reward)
        counts << args[0].toInt();
    // Other values may be signalled too; the test asks only that each of the two totals was
    // announced exactly once.
    EXPECT_EQ(counts.count(5), 1);
    EXPECT_EQ(counts.count(6), 1);
}

TEST_F(QMTLessonTest, QuizScoresRanksAndTheResultPage)
{
    // Five to a group puts all five students into one group, so the group's ranking and the
    // class's ranking are the same here.
    teach(1, "5");
    forwardDocCommands();
    logic->onRecivedMemberList(members(5));
    startClass();
    plugin->onDocPrivateMessage("start.test", "{\"tid\":3}");
    EXPECT_TRUE(logic->isQuizRunning());
    QSignalSpy scored(logic, &QMTTeacherClassBoard::signal_setClassScore);
    LogCapture log;
    const int scores[] = {10, 50, 30, 40, 20};
    for (int i = 0; i < 5; ++i)
        receiveScore(QString("s%1").arg(i + 1), QString("s%1").arg(i + 1), 3, scores[i]);
    // A resent score replaces the first; a score for somebody else is not credited.
    receiveScore("s1", "s1", 3, 60);
    receiveScore("s2", "s1", 3, 100);
    EXPECT_TRUE(log.contains("score of \"s1\" not sent by that student, dropped: sender=s2"));
    // Five first scores and the resent one make six signals; the score s2 reported for s1 raises
    // none.
    ASSERT_EQ(scored.count(), 6);
    ClassBoardInfo *info = logic->classInfo();
    EXPECT_EQ(info->student("s1")->totalScore(), 60);
    const auto group = info->groups().at(0);
    // s1 counts with his second score of 60, not with 10 + 60, so the group has 200 for quiz 3. As
    // this is the only quiz so far, the group's total is 200 as well.
    EXPECT_EQ(group->scores().value(3), 60 + 50 + 30 + 40 + 20);
    EXPECT_EQ(group->totalScore(), 200);
    // Two of the top three are offline: only the online ones are named, ranked among themselves.
    logic->onMemberOffline("s1", false);
    logic->onMemberOffline("s2", false);
    sent.clear();
    // Stopping ends the quiz at once, but the ranks go out with a delay, so the test waits for
    // them.
    plugin->onDocPrivateMessage("stop.test", "{\"tid\":3}");
    EXPECT_FALSE(logic->isQuizRunning());
    ASSERT_TRUE(waitForCommands("updateRank", 5));
    const auto ranks = commands("updateRank");
    QStringList targets;
    for (const auto &item : ranks)
        targets << item.target;
    // Messages follow the scores 60, 50, 40, 30, 20, and the two offline students get theirs as
    // well. Being offline keeps a student out of the list of names only.
    EXPECT_EQ(targets, QStringList({"s1", "s2", "s4", "s3", "s5"}));
    const QJsonObject rank = ranks[0].command;
    EXPECT_EQ(rank.value("gid").toString(), "1");
    EXPECT_EQ(rank.value("qid").toInt(), 3);
    // The best three who are online, with ranks counted among them and written as text: s4 is "1"
    // here although two offline students scored more.
    const QJsonArray best = rank.value("members").toArray();
    ASSERT_EQ(best.size(), 3);
    EXPECT_EQ(best[0].toObject().value("uid").toString(), "s4");
    EXPECT_EQ(best[0].toObject().value("rank").toString(), "1");
    EXPECT_EQ(best[0].toObject().value("uname").toString(), "Name s4");
    EXPECT_EQ(best[1].toObject().value("uid").toString(), "s3");
    EXPECT_EQ(best[2].toObject().value("uid").toString(), "s5");
    EXPECT_EQ(best[2].toObject().value("rank").toString(), "3");
    // The rank kept with the student does count everybody, so s1 stays first for quiz 3 even
    // though the message leaves him out of the list.
    EXPECT_EQ(info->student("s1")->rank(3), 1);
    const auto *page = qobject_cast<WebUIDialog *>(logic->resultPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->url(), "about:blank?quizid=3&showtype=quiz");
    EXPECT_EQ(page->size(), QSize(510, 360));
    // The result page reads the students and groups of this lesson through its student list object.
    ASSERT_EQ(page->pageObjects().size(), 1);
    const auto *list = qobject_cast<UserListAdapter *>(page->pageObjects().at(0).data());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->board(), logic);
    EXPECT_EQ(list->webView(), page->webView());
}

TEST_F(QMTLessonTest, FinalStandingsReachEveryStudentAndLatecomers)
{
    // Two to a group: s1 and s2 are Team1 with 10 + 20 = 30, s3 and s4 are Team2 with 70 + 5 = 75.
    // Neither the group order nor the order inside Team1 follows the ids, so a list left unsorted
    // would be noticed.
    teach(1, "2");
    forwardDocCommands();
    logic->onRecivedMemberList(members(4));
    startClass();
    const int scores[] = {10, 20, 70, 5};
    for (int i = 0; i < 4; ++i)
        receiveScore(QString("s%1").arg(i + 1), QString("s%1").arg(i + 1), 1, scores[i]);
    sent.clear();
    logic->sendFinalScore();
    // The document counts as served as soon as the call returns, while the messages to the
    // students are still on their way. "d1" is the document id that receiveScore() puts into each
    // score.
    EXPECT_TRUE(logic->isFinalScoreSent("d1"));
    ASSERT_TRUE(waitForCommands("syncOrderGroupList", 4));
    const auto finals = commands("syncOrderGroupList");
    ASSERT_EQ(finals.size(), 4);
    // Team2 (75) first, then Team1 (30); within each group by total.
    QStringList order;
    for (const auto &item : finals) {
        order << item.target;
        EXPECT_EQ(item.api, "onlineDoc");
    }
    EXPECT_EQ(order, QStringList({"s3", "s4", "s2", "s1"}));
    const QJsonObject first = finals[0].command;
    EXPECT_EQ(first.value("groups").toArray()[0].toObject().value("name").toString(), "Team2");
    EXPECT_EQ(first.value("group").toObject().value("name").toString(), "Team2");
    EXPECT_EQ(first.value("student").toObject().value("withinGroupRank").toInt(), 1);
    EXPECT_EQ(finals[1].command.value("student").toObject().value("withinGroupRank").toInt(), 2);
    EXPECT_EQ(first.value("students").toArray().size(), 2);
    // The courseware page gets the standings under the same command name as the students, with the
    // leading student first and both groups listed.
    const QJsonObject page = object(logic->finalScorePageData());
    EXPECT_EQ(page.value("cmd").toString(), "syncOrderGroupList");
    EXPECT_EQ(page.value("students").toArray()[0].toObject().value("id").toString(), "s3");
    EXPECT_EQ(page.value("groups").toArray().size(), 2);

    // A student who comes back gets the praise total and his standing; an unknown one empty parts.
    sent.clear();
    plugin->onUserJoined(UserManager::instance()->addOrUpdateUser("s2", "Name s2", "student", "", ""));
    plugin->onUserJoined(UserManager::instance()->addOrUpdateUser("s9", "Name s9", "student", "", ""));
    // These replies are sent inside onUserJoined() itself, so there is no wait: one praise total
    // and one standing for each of the two.
    ASSERT_EQ(commands("updatePraiseCnt").size(), 2);
    const auto back = commands("syncOrderGroupList");
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].target, "s2");
    EXPECT_EQ(back[0].command.value("group").toObject().value("name").toString(), "Team1");
    EXPECT_EQ(back[0].command.value("student").toObject().value("id").toString(), "s2");
    EXPECT_EQ(back[1].target, "s9");
    EXPECT_TRUE(back[1].command.value("student").toObject().isEmpty());
    // For s9, who is in no group, the list is still an array, so a page can go through it without
    // checking first.
    EXPECT_TRUE(back[1].command.value("students").isArray());
}

TEST_F(QMTLessonTest, CoursewareMessagesWithoutTheirPartsReachNobody)
{
    teach();
    forwardDocCommands();
    logic->onRecivedMemberList(members(1));
    QSignalSpy scored(logic, &QMTTeacherClassBoard::signal_setClassScore);
    // Each entry lacks one thing: the first has no "body", the second an empty "docID", the third
    // another "cmd".
    const QStringList bad = {
        "{\"cmd\":\"docSendMessage\",\"docID\":\"d1\",\"content\":{\"msg\":\"report.test.score\"}}",
        "{\"cmd\":\"docSendMessage\",\"docID\":\"\",\"content\":{\"msg\":\"report.test.score\",\"body\":{}}}",
        "{\"cmd\":\"other\",\"docID\":\"d1\",\"content\":{\"msg\":\"report.test.score\",\"body\":{}}}",
    };
    for (const QString &command : bad)
        receive(QString("{\"api\":\"onlineDoc\",\"command\":%1,\"version\":\"1.0\"}").arg(command), "s1");
    // One complete score after the bad ones shows that the path from channel to logic is
    // connected. The count of exactly 1 then means that the others were dropped, not that nothing
    // was listening.
    receiveScore("s1", "s1", 1, 9);
    ASSERT_EQ(scored.count(), 1);
    // "start.test" without "tid" starts quiz 0.
    plugin->onDocPrivateMessage("start.test", "{}");
    EXPECT_TRUE(logic->isQuizRunning());
}

TEST_F(QMTLessonTest, LatencyTestAndItsClock)
{
    teach();
    logic->onRecivedMemberList(members(1));
    logic->startLatencyTest();
    const auto tests = commands("latencyTest");
    ASSERT_EQ(tests.size(), 1);
    EXPECT_EQ(tests[0].target, "");
    EXPECT_TRUE(tests[0].command.value("ST").isDouble());
    // Looks at the raw text because a JSON number may also be written with a fraction or an
    // exponent. Only plain digits up to the closing brace are accepted.
    EXPECT_TRUE(QRegularExpression("\"ST\":[0-9]+}").match(sent[0].message).hasMatch()) << sent[0].message.toStdString();
    LogCapture log;
    receiveInteractive("{\"cmd\":\"latencyTestAck\",\"ST\":5}", "s1");
    EXPECT_TRUE(log.contains("Latency Result: {\"ET\":"));
    // The last two digits are cut off, not rounded: 123456 gives "1234", where rounding would give
    // "1235".
    EXPECT_EQ(QMTTeacherClassBoard::latencyTimeText(123456), "1234");
}

TEST_F(QMTLessonTest, OnlyATeacherBoardGetsTheLogicAndANewOneReplacesIt)
{
    teach();
    // A QPointer turns null when its object is deleted, so the check below proves that the old
    // logic is gone, not merely replaced. A student board, by contrast, leaves the present logic
    // alone.
    QPointer<QMTTeacherClassBoard> first = logic;
    StudentClassBoard studentBoard(nullptr);
    plugin->setClassBoard(&studentBoard);
    EXPECT_EQ(plugin->teacherLogic(), first.data());
    TeacherClassBoard second(nullptr);
    plugin->setClassBoard(&second);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(plugin->teacherLogic(), nullptr);
    // A new logic starts without class info; teach() shows that onJoinClassRoom() is what provides
    // it.
    EXPECT_EQ(plugin->teacherLogic()->classInfo(), nullptr);
    // The boards are locals of this test, so the plug-in lets go of them before they are destroyed
    // at the end of the body.
    plugin->setClassBoard(nullptr);
}

// teach() is not used, since it insists on a teacher's logic. Joining, the member list, a quiz
// stop and the class start must all pass without that logic and send no lesson command.
TEST_F(QMTLessonTest, AStudentsClientNeverHasTheLogic)
{
    joinClass(QStringLiteral("student"), QStringLiteral("s1"), QStringLiteral("QMT"));
    plugin = qobject_cast<QMTPluginContext *>(context()->getPluginContext());
    ASSERT_NE(plugin, nullptr);
    StudentClassBoard studentBoard(nullptr);
    plugin->setClassBoard(&studentBoard);
    EXPECT_EQ(plugin->teacherLogic(), nullptr);
    plugin->onJoinClassRoom(entry());
    // Called by name, so the compiler does not check it; the assertion catches a slot that was
    // renamed or takes another argument type.
    ASSERT_TRUE(QMetaObject::invokeMethod(plugin, "onRecvOnlineMembers", Q_ARG(QVector<OnlineMemberItem>, members(2))));
    plugin->onDocPrivateMessage("stop.test", "{\"tid\":1}");
    plugin->onClassStarted(entry());
    EXPECT_TRUE(commands().isEmpty());
    plugin->setClassBoard(nullptr);
}

// Unlike the light-weight context, an assistant's client asks for the start of a running class too.
TEST_F(QMTLessonTest, TheRoomCheckAsksForTheStartOfARunningClassWhateverTheRole)
{
    joinClass(QStringLiteral("assistant"), QStringLiteral("a1"), QStringLiteral("QMT"));
    plugin = qobject_cast<QMTPluginContext *>(context()->getPluginContext());
    ASSERT_NE(plugin, nullptr);
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy started(hub, &NotificationCenter::signal_startClassReq);
    QSignalSpy updated(hub, &NotificationCenter::signal_classStatusUpdated);
    // Without a class there is nothing to report, so neither signal may come.
    plugin->checkRoomStatus(nullptr);
    EXPECT_EQ(started.count() + updated.count(), 0);
    const struct
    {
        int status;
        bool startRequested;
    } cases[] = {{2, true}, {1, false}, {3, false}, {4, false}};
    // Exactly one of the two signals is raised for each status: the start request for 2, the plain
    // status update for the others.
    for (const auto &item : cases) {
        SCOPED_TRACE(item.status);
        started.clear();
        updated.clear();
        entry()->setStatus(item.status);
        plugin->checkRoomStatus(entry());
        EXPECT_EQ(started.count(), item.startRequested ? 1 : 0);
        EXPECT_EQ(updated.count(), item.startRequested ? 0 : 1);
    }
}

} // namespace

namespace {

class QMTCoursewareTest : public QMTLessonTest
{
protected:
    qortest::PageServer pages;
    WebKitView view;
    // Declared after `view`, so it is destroyed before the view it was created for.
    std::unique_ptr<KVRDocJSSDK> bridge;

    // The bridge is created before the page is loaded, and hasBridge() confirms that the page can
    // see it. The spy is set up before load() so that a quick finish is not missed.
    void openPage()
    {
        ASSERT_TRUE(pages.start());
        bridge.reset(context()->getPluginContext()->createDocJSSDK(&view, nullptr));
        ASSERT_NE(qobject_cast<QMTKVRDocJSSDK *>(bridge.get()), nullptr);
        QSignalSpy loaded(&view, &WebKitView::loadFinished);
        view.load(QUrl(pages.url("/webkit/qmtlesson.html")));
        ASSERT_TRUE(qortest::waitUntil([&] { return !loaded.isEmpty(); }));
        ASSERT_TRUE(run("hasBridge()").toBool());
    }

    QVariant run(const QString &script) { return view.page()->mainFrame()->evaluateJavaScript(script); }
};

TEST_F(QMTCoursewareTest, TheCoursewarePageRunsQuizzesAndGetsTheFinalScoresThroughItsCallback)
{
    teach();
    logic->onRecivedMemberList(members(2));
    startClass();
    openPage();
    sent.clear();
    // The page's call runs through the bridge to the logic before evaluateJavaScript() returns, so
    // the result can be checked at once.
    run("quiz('start.test', 3)");
    EXPECT_TRUE(logic->isQuizRunning());
    // The page's message goes to the class too, as the courseware's own command.
    ASSERT_EQ(commands("docSendMessage").size(), 1);
    const QJsonObject content = commands("docSendMessage").first().command.value("content").toObject();
    EXPECT_EQ(content.value("msg").toString(), "start.test");
    EXPECT_EQ(content.value("body").toObject().value("tid").toInt(), 3);
    run("quiz('stop.test', 3)");
    EXPECT_FALSE(logic->isQuizRunning());

    sent.clear();
    run("askFinal('onFinal')");
    EXPECT_EQ(qobject_cast<QMTKVRDocJSSDK *>(bridge.get())->finalScoreCallback(), "onFinal");
    // The page's own list of what its callback received. One entry means that the standings were
    // handed to the named function once.
    const QVariantList finals = run("finals").toList();
    ASSERT_EQ(finals.size(), 1);
    const QVariantMap data = finals.first().toMap();
    EXPECT_EQ(data.value("cmd").toString(), "syncOrderGroupList");
    EXPECT_EQ(data.value("students").toList().size(), 2);
    EXPECT_TRUE(waitForCommands("syncOrderGroupList", 2));

    // A callback that is not a function name runs nothing.
    qortest::LogCapture log;
    // The text would be valid script if it were put in front of a call's brackets. The list
    // keeping its single entry shows that no part of it ran.
    run("askFinal('onFinal(1);window.finals.push')");
    EXPECT_EQ(run("finals").toList().size(), 1);
    EXPECT_TRUE(log.contains("not a function name"));

    sent.clear();
    const QString clock = run("latency()").toString();
    EXPECT_FALSE(clock.isEmpty());
    EXPECT_TRUE(QRegularExpression("^[0-9]+$").match(clock).hasMatch()) << clock.toStdString();
    EXPECT_EQ(commands("latencyTest").size(), 1);
}

TEST_F(QMTCoursewareTest, TheQuizResultPageReadsTheLessonsStudentsAsItsPageObject)
{
    teach();
    ASSERT_TRUE(pages.start());
    // Replaces the blank address set by teach(). It has to happen before "stop.test", which
    // creates the result page with the address then configured.
    context()->setConfigValue(QStringLiteral("onlinetestAnswerUrl"), pages.url("/webkit/group.html"));
    logic->onRecivedMemberList(members(2));
    plugin->onDocPrivateMessage("stop.test", "{\"tid\":3}");
    auto *page = qobject_cast<WebUIDialog *>(logic->resultPage());
    ASSERT_NE(page, nullptr);
    const auto js = [page](const QString &script) {
        return page->webView()->page()->mainFrame()->evaluateJavaScript(script).toString();
    };
    // `seen` is a variable of the test page; once it is a string, the page's script has run and
    // its objects can be asked.
    ASSERT_TRUE(qortest::waitUntil([&] { return js("typeof seen") == "string"; }, 20000));
    EXPECT_EQ(js("typeof window.userListAdapter"), "object");
    const QJsonArray students = QJsonDocument::fromJson(js("userListAdapter.getStudents()").toUtf8()).array();
    EXPECT_EQ(students.size(), 2);
}

TEST_F(QMTCoursewareTest, AStudentsCoursewarePageAsksForNothingAndOtherKindsGetThePlainObject)
{
    joinClass(QStringLiteral("student"), QStringLiteral("s1"), QStringLiteral("QMT"));
    session->classStarted(true);
    openPage();
    sent.clear();
    // On a student's client both requests stay without effect: no standings reach the page and no
    // latency test goes out. The quiz message below is still passed on as an ordinary document
    // command.
    run("askFinal('onFinal')");
    run("latency()");
    EXPECT_TRUE(run("finals").toList().isEmpty());
    EXPECT_TRUE(commands("latencyTest").isEmpty());
    run("quiz('start.test', 1)");
    EXPECT_EQ(commands("docSendMessage").size(), 1);

    // The base context makes the plain bridge under its usual script name, so the lesson's extra
    // calls belong to the QMT context alone.
    PluginContext plain;
    std::unique_ptr<KVRDocJSSDK> other(plain.createDocJSSDK(&view, nullptr));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(qobject_cast<QMTKVRDocJSSDK *>(other.get()), nullptr);
    EXPECT_EQ(other->jsObjectName(), "KVRDocJSSDK");
}

} // namespace
