// The large group class boards inside a started client: users filed into their groups, only the
// stage group's streams played while every stream is recorded, the stage moved on by ">>" and
// the group pages, the name plate, and the start refused more than an hour early.
#include "view/tests/MainWindowFixture.h"

#include "view/classboard/tests/RoleBoardSupport.h"
#include "ChildTestRun.h"

#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "modules/large_group_class/LargeGroupClassGroupNameButton.h"
#include "view/classboard/LargeGroupClassStudentClassBoard.h"
#include "modules/large_group_class/LargeGroupClassNextGroupButton.h"
#include "view/exploreframe/LargeGroupClassTeacherFloatExploreFrame.h"
#include "view/previewcontainer/LargeGroupClassTeacherPreviewFrame.h"
#include "view/classboard/LargeGroupClassTeacherClassBoard.h"
#include "view/classboard/SameCityClassTeacherBoard.h"
#include "adapter/imsession/DefaultImSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "plugins/GroupManager.h"
#include "tests/LogCapture.h"
#include "view/ClassRoomPage.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/devicetest/DeviceTestView.h"
#include "view/dialog/webuidialog/WebUIDialog.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <tuple>

using namespace mainwindowtest;
using namespace roleboardtest;

namespace {

// Brings a user into a large group class through enterLargeGroupClass() and then drives the board
// the class page made: member and stream messages go straight into its slots, stage changes
// through the GroupManager's signals. What a board does is read from its player list, the group
// registry, its log lines, its widgets and, for same-city classes, the messages it sends. The
// student and same-city fixtures derive from this one and add their own board lookup. The
// GroupManager is shared by the whole process, so it is reset after each join and again in
// TearDown.
class LargeGroupTeacherBoardTest : public MainWindowFixture
{
protected:
    LargeGroupClassTeacherClassBoard *board() const
    {
        // Null when no window or page exists, and also when the page holds another kind of board,
        // as the cast then fails. joinClass() asserts it before the tests go on.
        ClassRoomPage *page = window() ? window()->classRoomPage() : nullptr;
        return page ? qobject_cast<LargeGroupClassTeacherClassBoard *>(page->classBoard()) : nullptr;
    }

    void TearDown() override
    {
        GroupManager::instance()->reset();
        MainWindowFixture::TearDown();
    }

    // The user in a large group class (same-city when asked) whose page is ready.
    void enterLargeGroupClass(const QString &role, int status, const QJsonObject &extra = {}, bool sameCity = false)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", role);
        // The class kind goes into three places: the client's configuration, the join reply and
        // the class entry.
        context()->setConfigValue("smallClassMode", "largeGroupClass");
        join->joinReply.status = status;
        join->joinReply.category = QStringLiteral("largeGroupClass");
        QJsonObject entry = classJson(QStringLiteral("c1"), status);
        entry.insert("category", "largeGroupClass");
        // Inserted last, so a value from extra wins over one already in the entry; the start and
        // end times come in this way.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        enterClass(entry);
        context()->updateSmallClassMode();
        // The flag decides which board a teacher gets, a LargeGroupClassTeacherClassBoard without
        // it and a SameCityClassTeacherBoard with it, so it is set before the join.
        context()->getCurrentClass()->setSameCityClass(sameCity);
        ASSERT_TRUE(joinAndWait());
        // Whatever the join itself filed is dropped, so a test counts the groups it makes and no
        // others.
        GroupManager::instance()->reset();
    }

    void joinClass(int status, const QJsonObject &extra = {})
    {
        enterLargeGroupClass(QStringLiteral("teacher"), status, extra);
        ASSERT_NE(board(), nullptr);
    }

    void joinStudent(const QString &id, const QString &groupId, const char *slot = "userJoined")
    {
        // The group name is "G" plus the id, so g1 becomes "Gg1"; the plate tests look for that
        // text. An empty id gives a student who belongs to no group.
        const QJsonObject group{{"groupId", groupId}, {"groupName", "G" + groupId}};
        ASSERT_TRUE(deliverJoin(board(), slot, memberMessage("join", id, "student", group)));
    }

    static QString streamMessage(const QString &id, const QString &url = QString())
    {
        // Without a url the stream is named after its user: s1 publishes "url-s1". Tests therefore
        // see from an address whose stream is played.
        const QJsonObject stream{{"api", "addStream"}, {"roomId", "r1"},   {"actorId", id},
                                 {"actorName", id},    {"actorType", "student"},
                                 {"streamUrl", url.isEmpty() ? "url-" + id : url}, {"streamType", 3}};
        return QString::fromUtf8(QJsonDocument(stream).toJson(QJsonDocument::Compact));
    }

    // The stream addresses the board plays, in order.
    QStringList playing() const
    {
        QStringList urls;
        for (const PlayerEntry *entry : board()->players())
            urls << entry->streamUrl;
        return urls;
    }

    void addStream(const QString &id)
    {
        QMetaObject::invokeMethod(board(), "streamAdded", Qt::DirectConnection, Q_ARG(QString, streamMessage(id)));
    }
};

// Users whose devices are not tested on entering get the implicit results reported instead, and
// no test window opens.
TEST_F(LargeGroupTeacherBoardTest, AStudentAnAssistantAndARejoinOfTheSameClassAreNotOfferedTheDeviceTest)
{
    struct Case
    {
        const char *role;
        bool rejoin;
    };
    for (const Case &c : {Case{"student", false}, Case{"assistant", false}, Case{"teacher", true}}) {
        SCOPED_TRACE(c.role);
        // A fatal assertion in a helper returns from the helper alone; the wrapper ends the test
        // as well, before a null board is used.
        ASSERT_NO_FATAL_FAILURE(enterLargeGroupClass(QString::fromLatin1(c.role), 2));
        ClassBoard *b = window()->classRoomPage()->classBoard();
        ASSERT_NE(b, nullptr);
        DeviceController *devices = context()->getClassController()->getDeviceController();
        // The room entry tests the devices itself: a late one would find the test due and open it.
        ASSERT_TRUE(qortest::waitUntil([&] { return devices->isStreamRoomEntered(); }, 10000));
        DeviceTestManager *tests = DeviceTestManager::instance();
        // Last tested yesterday: the test is due.
        ASSERT_TRUE(qortest::writeFile(DeviceTestManager::settingsPath(),
                                       "[config]\nstartTime=" +
                                           QDate::currentDate().addDays(-1).toString("yyyy-MM-dd").toUtf8() + "\n"));
        // initData() takes in the settings file just written. Without yesterday's date there the
        // test might not be due, and its staying away would prove nothing.
        tests->initData();
        ASSERT_TRUE(tests->isNeedShow());
        tests->setreJoinCurrent(c.rejoin);
        // Cleared so that the true found after the call can come from nowhere but testDevices().
        devices->setDevicesChecked(false);
        LogCapture log;
        ASSERT_TRUE(QMetaObject::invokeMethod(b, "testDevices", Qt::DirectConnection));
        EXPECT_TRUE(log.contains("ClassBoard::reportImplicitDeviceTestResults"));
        EXPECT_TRUE(devices->isDevicesChecked());
        // In the rejoin case this also shows that the flag is used up by the call.
        EXPECT_FALSE(tests->isReJoinCurrent());
        EXPECT_EQ(DeviceTestView::existing(), nullptr);
        EXPECT_TRUE(answerer->texts.isEmpty()) << answerer->texts.join(',').toStdString();
        fresh();
    }
}

TEST_F(LargeGroupTeacherBoardTest, UsersAreFiledIntoTheirGroupsButNotAfterTheEnd)
{
    joinClass(2);
    joinStudent("s1", "g1");
    // s2 comes in by the other slot, userJoinedAck, which has to file him just as userJoined does.
    joinStudent("s2", "g2", "userJoinedAck");
    joinStudent("s3", "g1");
    GroupManager *groups = GroupManager::instance();
    ASSERT_EQ(groups->groupCount(), 2);
    EXPECT_EQ(groups->getStudents("g1").size(), 2);
    EXPECT_EQ(groups->findGroup("g2")->groupName, "Gg2");
    User *user = UserManager::instance()->getUserById("s2");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->getGroupId(), "g2");
    QString left;
    ASSERT_TRUE(deliverLeave(board(), memberMessage("leave", "s2", "student"), &left));
    EXPECT_EQ(left, "s2");
    // s2 was the only student of g2, and a group goes with its last student.
    EXPECT_EQ(groups->findGroup("g2"), nullptr);
    // The board hands out its class as const; the test writes through it to put the class at its
    // end, status 3.
    const_cast<ClassEntry *>(board()->currentClass())->setStatus(3);
    joinStudent("s4", "g3");
    EXPECT_EQ(groups->findGroup("g3"), nullptr);
    EXPECT_EQ(groups->groupOfUser("s4"), nullptr);
}

// The messages are logged as they came, a line break between their members included; the names
// and addresses in them come from other clients. Neither may break a log line in two.
TEST_F(LargeGroupTeacherBoardTest, MessagesAndTheirNamesStayOnTheirLogLines)
{
    joinClass(2);
    const QString groupName = QStringLiteral("Team\nforged: name");
    const QString url = QStringLiteral("url\nforged: stream");
    const QJsonObject join{{"api", "join"},        {"actorId", "s1"},      {"actorName", "s1"},
                           {"actorType", "student"}, {"groupId", "g1"}, {"groupName", groupName}};
    QJsonObject stream = QJsonDocument::fromJson(streamMessage("s1", url).toUtf8()).object();
    // Indented JSON puts real line breaks between the members. The break inside the group name is
    // written as an escape in the text and becomes a real one when the message is parsed, so both
    // ways into a log line are covered.
    const QString joinText = QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Indented));
    const QString streamText = QString::fromUtf8(QJsonDocument(stream).toJson(QJsonDocument::Indented));
    // The object is reused for the removal, so the text of the add message had to be made before
    // this.
    stream.insert("api", "removeStream");
    const QString removeText = QString::fromUtf8(QJsonDocument(stream).toJson(QJsonDocument::Indented));
    LogCapture log;
    ASSERT_TRUE(deliverJoin(board(), "userJoined", joinText));
    QMetaObject::invokeMethod(board(), "streamAdded", Qt::DirectConnection, Q_ARG(QString, streamText));
    QMetaObject::invokeMethod(board(), "streamChanged", Qt::DirectConnection, Q_ARG(QString, streamText));
    // Outside the log the address keeps its line break: the player goes by the address exactly as
    // it came.
    ASSERT_EQ(playing(), QStringList{url});
    // With a single group the step drops s1's player and starts it again, which yields the
    // doRemoveStream and doAddStream lines checked below.
    board()->doNextGroup();
    QMetaObject::invokeMethod(board(), "streamRemoved", Qt::DirectConnection, Q_ARG(QString, removeText));
    const struct
    {
        const char *label;
        QString text;
    } lines[] = {
        {"LargeGroupClassTeacherClassBoard::userJoined: ", loggedMessage(joinText)},
        {"LargeGroupClassTeacherClassBoard::streamAdded: ", loggedMessage(streamText)},
        {"LargeGroupClassTeacherClassBoard::streamChanged: ", loggedMessage(streamText)},
        {"LargeGroupClassTeacherClassBoard::streamRemoved: ", loggedMessage(removeText)},
        {" doRemoveStream:", loggedMessage(url)},
        {" doAddStream:", loggedMessage(url)},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line.label);
        const QStringList found = log.messagesWith(QString::fromLatin1(line.label));
        // A break left in the text would cut the line, and the ending compared next would be
        // missing. One hit also shows that the message was logged a single time.
        ASSERT_EQ(found.size(), 1);
        EXPECT_TRUE(found.first().endsWith(QString::fromLatin1(line.label) + line.text)) << found.first().toStdString();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("groupName=") + loggedMessage(groupName)));
}

TEST_F(LargeGroupTeacherBoardTest, OnlyTheStageGroupIsPlayedAndTheStageMovesOn)
{
    joinClass(2);
    joinStudent("s1", "g1");
    joinStudent("s2", "g1");
    joinStudent("s3", "g2");
    joinStudent("nobody", QString());
    addStream("s1");
    addStream("s3");
    addStream("nobody");
    addStream("s2");
    GroupManager *groups = GroupManager::instance();
    // g1 was the first group and is on stage. The streams came in the order s1, s3, nobody, s2;
    // s3's is filed under g2 but waits, and that of the student without a group is neither filed
    // nor played.
    EXPECT_EQ(playing(), QStringList({"url-s1", "url-s2"}));
    EXPECT_EQ(groups->groupOfStream("url-s3")->groupId, "g2");
    EXPECT_EQ(groups->groupOfStream("url-nobody"), nullptr);

    // ">>": the stage group's players go, the next group's come.
    QSignalSpy seated(groups, &GroupManager::signal_seatUpdated);
    LogCapture log;
    emit groups->signal_onNextGroup();
    EXPECT_EQ(playing(), QStringList({"url-s3"}));
    EXPECT_TRUE(log.contains(" doRemoveStream:url-s1"));
    EXPECT_TRUE(log.contains(" doAddStream:url-s3"));
    // A step sends the signal once, however many players it exchanges: two went and one came here.
    EXPECT_EQ(seated.count(), 1);
    // A group page puts g1 up; "down" moves to the next group whatever it names.
    emit groups->signal_updateSeat("g1", true);
    EXPECT_EQ(playing(), QStringList({"url-s1", "url-s2"}));
    emit groups->signal_updateSeat("g1", false);
    EXPECT_EQ(playing(), QStringList({"url-s3"}));
    // A removed stream leaves the player and the registry.
    QMetaObject::invokeMethod(board(), "streamRemoved", Qt::DirectConnection,
                              Q_ARG(QString, QStringLiteral("{\"api\":\"removeStream\",\"streamUrl\":\"url-s3\"}")));
    EXPECT_TRUE(playing().isEmpty() || !playing().contains("url-s3"));
    EXPECT_EQ(groups->groupOfStream("url-s3"), nullptr);
}

TEST_F(LargeGroupTeacherBoardTest, WithoutGroupsTheStageChangeStillAnnouncesItself)
{
    joinClass(2);
    QSignalSpy seated(GroupManager::instance(), &GroupManager::signal_seatUpdated);
    board()->doNextGroup();
    EXPECT_EQ(seated.count(), 1);
    EXPECT_TRUE(playing().isEmpty());
}

TEST_F(LargeGroupTeacherBoardTest, ThePlateShowsTheStageGroupWhileTheClassRunsAndEmptiesAtTheExit)
{
    joinClass(2);
    LargeGroupClassGroupNameButton *plate = board()->groupNamePlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->parentWidget(), board()->contentWidget());
    joinStudent("s1", "g1");
    joinStudent("s2", "g2");
    addStream("s1");
    addStream("s2");
    EXPECT_TRUE(plate->isVisible());
    // The plate's second label carries the group name; the checks below go by this position among
    // its children.
    EXPECT_TRUE(plate->findChildren<QLabel *>().at(1)->text() == "Gg1");
    emit GroupManager::instance()->signal_onNextGroup();
    EXPECT_TRUE(plate->findChildren<QLabel *>().at(1)->text() == "Gg2");
    const_cast<ClassEntry *>(board()->currentClass())->setStatus(3);
    // The entry has its new status before the slot is called, as the board judges the plate by
    // what the entry says.
    QMetaObject::invokeMethod(board(), "classStatusUpdated", Qt::DirectConnection,
                              Q_ARG(const ClassEntry *, board()->currentClass()));
    EXPECT_FALSE(plate->isVisible());
    board()->exitClassRoom();
    EXPECT_EQ(GroupManager::instance()->groupCount(), 0);
    EXPECT_TRUE(plate->findChildren<QLabel *>().at(1)->text().isEmpty());
}

TEST_F(LargeGroupTeacherBoardTest, WithOneGroupTheStageStaysButItsPlayersAreRenewed)
{
    joinClass(2);
    joinStudent("s1", "g1");
    addStream("s1");
    ASSERT_EQ(playing(), QStringList{"url-s1"});
    LogCapture log;
    // With one group the next one is the same again, so its stream is removed and added in one
    // step; the log is the place where that shows, as the list reads the same before and after.
    emit GroupManager::instance()->signal_onNextGroup();
    EXPECT_TRUE(log.contains(" doRemoveStream:url-s1"));
    EXPECT_TRUE(log.contains(" doAddStream:url-s1"));
    EXPECT_EQ(playing(), QStringList{"url-s1"});
    EXPECT_EQ(board()->groupNamePlate()->findChildren<QLabel *>().at(1)->text(), "Gg1");
}

TEST_F(LargeGroupTeacherBoardTest, ThePlateSitsAtTheRightEdgeOnTheSlider)
{
    joinClass(2);
    board()->resize(1200, 800);
    // The slot is called directly, so the position can be read without waiting for the layout's
    // own resize.
    QMetaObject::invokeMethod(board(), "contentFrameResized", Qt::DirectConnection);
    LargeGroupClassGroupNameButton *plate = board()->groupNamePlate();
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(board()->actorsPreviewFrame(), nullptr);
    // The slider frame below the seats, when there is one, gives the height.
    ASSERT_NE(board()->sliderFrame(), nullptr);
    // x comes to 1070, which follows the board's width of 1200; y is taken from the slider frame
    // and so moves with the height of the seats above it.
    EXPECT_EQ(plate->pos(), QPoint(1200 - 120 - 10, board()->sliderFrame()->y()));
}

TEST_F(LargeGroupTeacherBoardTest, ABoardWithoutAClassSendsAFailureSoTheButtonComesBack)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
    // No class has been entered, so both boards find none when they are asked to start. A result
    // has to go out even then, because the start button waits for it.
    LargeGroupClassTeacherClassBoard lone(nullptr);
    SameCityClassTeacherBoard city(nullptr);
    for (TeacherClassBoard *board : {static_cast<TeacherClassBoard *>(&lone), static_cast<TeacherClassBoard *>(&city)}) {
        SCOPED_TRACE(board->metaObject()->className());
        // A new spy per board, so the count of one holds for that board alone.
        QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
        board->startClass();
        ASSERT_EQ(results.count(), 1);
        // The second argument of the signal carries the result code.
        EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleFailed);
    }
}

TEST_F(LargeGroupTeacherBoardTest, TheStartIsRefusedMoreThanAnHourEarly)
{
    struct Case
    {
        int secondsAhead;
        bool refused;
    };
    // Whole minutes count, cut toward zero: 60 and a half minutes ahead is still allowed.
    for (const Case &c : {Case{62 * 60, true}, Case{59 * 60, false}, Case{61 * 60 + 30, true}, Case{60 * 60 + 30, false}}) {
        SCOPED_TRACE(c.secondsAhead);
        // Two cases sit half a minute past a whole one: 61:30 ahead is cut to 61 and refused,
        // 60:30 to 60 and allowed. Either stays on its minute even if the join takes up to 30
        // seconds.
        const QDateTime start = QDateTime::currentDateTime().addSecs(c.secondsAhead);
        joinClass(1, {{"startTime", start.toString("yyyy-MM-dd HH:mm:ss")},
                      {"endTime", start.addSecs(3600).toString("yyyy-MM-dd HH:mm:ss")}});
        context()->getCurrentClass()->setLocalStartTime(start, QDateTime::currentDateTime());
        context()->getRunTimeState()->setInRoom(true);
        QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
        board()->startClass();
        ASSERT_FALSE(results.isEmpty());
        if (c.refused) {
            EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleTooEarly);
            // A refused start leaves the class as it was, not yet started.
            EXPECT_EQ(board()->currentClass()->getStatus(), 1);
        } else {
            // How an allowed start ends is not this test's matter; it must merely not be turned
            // away as too early.
            EXPECT_NE(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleTooEarly);
        }
        stopClient();
    }
}

} // namespace

namespace {

// Takes the way into the class and the cleanup from the teacher's fixture. The inherited board()
// looks for a teacher's board, so tests here go through studentBoard().
class LargeGroupStudentBoardTest : public LargeGroupTeacherBoardTest
{
protected:
    LargeGroupClassStudentClassBoard *studentBoard() const
    {
        ClassRoomPage *page = window() ? window()->classRoomPage() : nullptr;
        return page ? qobject_cast<LargeGroupClassStudentClassBoard *>(page->classBoard()) : nullptr;
    }

    void joinAsStudent(int status)
    {
        enterLargeGroupClass(QStringLiteral("student"), status);
        ASSERT_NE(studentBoard(), nullptr);
    }
};

// The whiteboard of a large group class is the teacher's: its students get no tool bar even
// though their controller uses the whiteboard.
TEST_F(LargeGroupStudentBoardTest, TheStudentGetsNoWhiteboardToolBar)
{
    // The profile is read once per process: this one runs alone in a child.
    if (!qortest::runningAsTestChild()) {
        // The parent process hands the test over and returns; the body below runs in the child,
        // where no profile has been read yet.
        qortest::runCurrentTestInChild();
        return;
    }
    // The file has to be in place before the client starts, which happens inside joinAsStudent().
    writeAppFile(QStringLiteral("profile.ini"), R"({"default": {"control": {"virovovu": "enabled"}}})");
    ASSERT_NO_FATAL_FAILURE(joinAsStudent(2));
    // Without this the missing tool bar could simply mean that the whiteboard was off for
    // everyone.
    ASSERT_TRUE(context()->getClassController()->isVirovovuEnabled());
    EXPECT_EQ(studentBoard()->virovovuToolBar(), nullptr);
}

TEST_F(LargeGroupStudentBoardTest, TheRankButtonOpensTheGroupRankingPage)
{
    joinAsStudent(2);
    LargeGroupClassStudentClassBoard *board = studentBoard();
    QPushButton *rank = board->rankButton();
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->objectName(), "student_rank_button");
    EXPECT_EQ(rank->size(), QSize(50, 50));
    EXPECT_EQ(rank->parentWidget(), board->contentWidget());
    board->resize(1200, 800);
    QMetaObject::invokeMethod(board, "contentFrameResized", Qt::DirectConnection);
    // The button is 50 by 50, so these offsets leave 40 pixels to its right and 210 below it.
    EXPECT_EQ(rank->pos(), QPoint(board->contentWidget()->width() - 90, board->contentWidget()->height() - 260));

    // The ids go percent-encoded into the query; only "en" exactly gives the English pages.
    struct Case
    {
        const char *language;
        bool english;
    };
    // The token contains & and =, which unescaped would be read as query syntax; encoded it reads
    // t%26k%3D1.
    context()->getCurrentUser()->setToken(QStringLiteral("t&k=1"));
    for (const Case &c : {Case{"en", true}, Case{"EN", false}, Case{"ch", false}}) {
        context()->setRuntimeValue("language", c.language);
        const QString url = LargeGroupClassStudentClassBoard::groupRankUrl();
        // The English pages differ by the "en/" in front, so the check is on the start of the
        // address; "EN" falls back to the pages without it.
        EXPECT_EQ(url.startsWith("en/embedded/grouprank?"), c.english) << url.toStdString();
        EXPECT_TRUE(url.contains("embedded/grouprank?deviceName=pc&lessonId=c1&token=t%26k%3D1")) << url.toStdString();
    }
    // With the web debugging on the page opens without its modal run.
    context()->setConfigValue("enableWebDebug", "true");
    LogCapture log;
    rank->click();
    ASSERT_NE(board->rankPage(), nullptr);
    EXPECT_TRUE(board->rankPage()->url().contains("embedded/grouprank?deviceName=pc&lessonId=c1"));
    EXPECT_EQ(board->rankPage()->geometry(),
              QRect(board->contentWidget()->width() - 520, board->contentWidget()->height() - 550, 420, 590));
    // The token is searched for in its encoded form, the one it has in the address.
    EXPECT_FALSE(log.contains("t%26k%3D1")) << "the token stays out of the log";
}

TEST_F(LargeGroupStudentBoardTest, ThePlateSitsAtTheRightEdgeOnTheSlider)
{
    joinAsStudent(2);
    LargeGroupClassStudentClassBoard *board = studentBoard();
    board->resize(1200, 800);
    QMetaObject::invokeMethod(board, "contentFrameResized", Qt::DirectConnection);
    LargeGroupClassGroupNameButton *plate = board->groupNamePlate();
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(board->actorsPreviewFrame(), nullptr);
    ASSERT_NE(board->sliderFrame(), nullptr);
    EXPECT_EQ(plate->pos(), QPoint(1200 - 120 - 10, board->sliderFrame()->y()));
}

TEST_F(LargeGroupStudentBoardTest, ThePlateShowsTheOwnGroupAndLeavingEmptiesIt)
{
    joinAsStudent(1);
    LargeGroupClassGroupNameButton *plate = studentBoard()->groupNamePlate();
    ASSERT_NE(plate, nullptr);
    QMetaObject::invokeMethod(studentBoard(), "classStatusUpdated", Qt::DirectConnection,
                              Q_ARG(const ClassEntry *, studentBoard()->currentClass()));
    // The class status would allow the plate, so it is the missing name alone that keeps it
    // hidden; the name arriving in the next step shows it with the status unchanged.
    EXPECT_FALSE(plate->isVisible()) << "no group name yet";
    emit GroupManager::instance()->signal_onUpdateGroupName(QStringLiteral("Team Blue"));
    EXPECT_TRUE(plate->isVisible());
    studentBoard()->exitClassRoom();
    EXPECT_TRUE(plate->findChildren<QLabel *>().at(1)->text().isEmpty());
    EXPECT_FALSE(plate->isVisible());
}

TEST_F(LargeGroupStudentBoardTest, ANamedPlateShowsOnlyWhileTheClassRuns)
{
    joinAsStudent(2);
    LargeGroupClassStudentClassBoard *board = studentBoard();
    LargeGroupClassGroupNameButton *plate = board->groupNamePlate();
    ASSERT_NE(plate, nullptr);
    emit GroupManager::instance()->signal_onUpdateGroupName(QStringLiteral("Team Blue"));
    ASSERT_TRUE(plate->isVisible());
    auto *entry = const_cast<ClassEntry *>(board->currentClass());

    // The entry still says status 2 here, so the plate goes because of the classEnd call and not
    // because of the status.
    QMetaObject::invokeMethod(board, "classEnd", Qt::DirectConnection, Q_ARG(const ClassEntry *, entry));
    EXPECT_FALSE(plate->isVisible()) << "hidden at the end";
    QMetaObject::invokeMethod(board, "classStarted", Qt::DirectConnection, Q_ARG(const ClassEntry *, entry));
    EXPECT_TRUE(plate->isVisible()) << "shown again at the start";

    struct Case
    {
        int status;
        bool shown;
    };
    // Shown and hidden alternate, starting from a visible plate, so every step has to change
    // something: 1 and 2 show it, 3 and 0 hide it.
    for (const Case &c : {Case{3, false}, Case{1, true}, Case{0, false}, Case{2, true}}) {
        entry->setStatus(c.status);
        QMetaObject::invokeMethod(board, "classStatusUpdated", Qt::DirectConnection, Q_ARG(const ClassEntry *, entry));
        EXPECT_EQ(plate->isVisible(), c.shown) << "status " << c.status;
    }
}

} // namespace

namespace {

// A same-city class: the teacher switches the main stream for every student.
class SameCityBoardTest : public LargeGroupTeacherBoardTest
{
protected:
    QList<QPair<QString, QString>> sent; // message, receiver

    void TearDown() override
    {
        // The observer captures this fixture, so it is taken off while the fixture still exists.
        // The instance is tested first, as a test that stopped early may have made no session.
        if (DefaultImSession *session = DefaultImSession::instance())
            session->setSendObserver({});
        LargeGroupTeacherBoardTest::TearDown();
    }

    SameCityClassTeacherBoard *cityBoard() const
    {
        ClassRoomPage *page = window() ? window()->classRoomPage() : nullptr;
        return page ? qobject_cast<SameCityClassTeacherBoard *>(page->classBoard()) : nullptr;
    }

    void joinCity(int status, const QJsonObject &extra = {})
    {
        // The last argument marks the class as same-city, which brings up the board that
        // cityBoard() looks for.
        enterLargeGroupClass(QStringLiteral("teacher"), status, extra, true);
        ASSERT_NE(cityBoard(), nullptr);
        DefaultImSession *session = DefaultImSession::instance();
        ASSERT_NE(session, nullptr);
        session->setSendObserver([this](const QString &message, const QString &receiver) {
            sent.append({message, receiver});
        });
        // The channel's login starts the session; there is no channel here.
        session->startSession();
        // What the start of the session sent is forgotten, so the tests count from zero.
        sent.clear();
    }

    // The main-stream messages sent, as api, command and receiver.
    QList<std::tuple<QString, QJsonObject, QString>> streamMessages() const
    {
        QList<std::tuple<QString, QJsonObject, QString>> out;
        for (const auto &item : sent) {
            const QJsonObject message = QJsonDocument::fromJson(item.first.toUtf8()).object();
            const QString api = message.value("api").toString();
            if (api != "streamctrl" && api != "streamsync")
                continue;
            // The command comes either as a JSON object or as a string holding one; both end up as
            // an object here, so the tests read them alike.
            QJsonValue command = message.value("command");
            if (command.isString())
                command = QJsonDocument::fromJson(command.toString().toUtf8()).object();
            out.append({api, command.toObject(), item.second});
        }
        return out;
    }
};

TEST_F(SameCityBoardTest, TheSwitchGoesToTheRoomAndJoinersGetTheState)
{
    joinCity(2);
    SameCityClassTeacherBoard *board = cityBoard();
    ASSERT_NE(board->switchButton(), nullptr);
    EXPECT_EQ(board->switchButton()->objectName(), "startButton");
    // The first call opens the main stream and a second one closes it: the switch toggles.
    board->onSwitchStream();
    EXPECT_TRUE(board->isMainStreamOpen());
    auto messages = streamMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(std::get<0>(messages[0]), "streamctrl");
    EXPECT_EQ(std::get<1>(messages[0]).value("status").toBool(), true);
    EXPECT_EQ(std::get<1>(messages[0]).value("userid").toString(), "u1");
    EXPECT_EQ(std::get<1>(messages[0]).value("roomid").toString(), "r1");
    // An empty receiver addresses the whole room; a joiner's message carries his id instead.
    EXPECT_EQ(std::get<2>(messages[0]), "");

    // A joiner hears the state, shown or hidden.
    sent.clear();
    ASSERT_TRUE(deliverJoin(board, "userJoined", memberMessage("join", "s1", "student", {{"groupId", "g1"}})));
    board->onSwitchStream();
    ASSERT_TRUE(deliverJoin(board, "userJoined", memberMessage("join", "s2", "student", {{"groupId", "g1"}})));
    messages = streamMessages();
    // In order: the shown state for s1, the room-wide message of the switching-off, and the hidden
    // state for s2.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(std::get<0>(messages[0]), "streamsync");
    EXPECT_EQ(std::get<2>(messages[0]), "s1");
    EXPECT_EQ(std::get<1>(messages[0]).value("status").toBool(), true);
    EXPECT_EQ(std::get<1>(messages[0]).value("actorId").toString(), "u1");
    EXPECT_EQ(std::get<1>(messages[2]).value("status").toBool(), false);
    EXPECT_EQ(std::get<2>(messages[2]), "s2");
}

TEST_F(SameCityBoardTest, NoSwitchWhileSharingTheScreenOrAfterTheEnd)
{
    joinCity(2);
    SameCityClassTeacherBoard *board = cityBoard();
    context()->getClassController()->setScreenSharing(true);
    LogCapture log;
    board->onSwitchStream();
    EXPECT_TRUE(log.contains(" cannot switch stream as sharing screen"));
    // Sharing is ended first, so the second refusal can come from the class status alone.
    context()->getClassController()->setScreenSharing(false);
    const_cast<ClassEntry *>(board->currentClass())->setStatus(3);
    board->onSwitchStream();
    EXPECT_TRUE(log.contains(" cannot switch stream as wrong class status"));
    EXPECT_FALSE(board->isMainStreamOpen());
    EXPECT_TRUE(streamMessages().isEmpty());
}

TEST_F(SameCityBoardTest, ALiveMainStreamIsShownAgainOnTheRoomEntry)
{
    joinCity(2);
    SameCityClassTeacherBoard *board = cityBoard();
    // The controller remembers that the main stream of c1 was shown; a board that has just entered
    // the stream room takes this up and announces it to the room.
    context()->getClassController()->setMainStreamShown("c1", true);
    QMetaObject::invokeMethod(board, "enteredStreamRoom", Qt::DirectConnection, Q_ARG(QString, "r1"));
    EXPECT_TRUE(board->isMainStreamOpen());
    const auto messages = streamMessages();
    // Just the last message is judged, so anything sent earlier on the entry does not matter.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(std::get<0>(messages.last()), "streamctrl");
    EXPECT_TRUE(std::get<1>(messages.last()).value("status").toBool());
    // The end broadcasts the shown state only while the class runs.
    sent.clear();
    board->syncClassStatus();
    ASSERT_EQ(streamMessages().size(), 1);
    EXPECT_EQ(std::get<0>(streamMessages()[0]), "streamsync");
    EXPECT_EQ(std::get<2>(streamMessages()[0]), "");
    sent.clear();
    const_cast<ClassEntry *>(board->currentClass())->setStatus(3);
    board->syncClassStatus();
    EXPECT_TRUE(streamMessages().isEmpty());
}

TEST_F(SameCityBoardTest, TheEndIsRefusedBeforeTheEndTime)
{
    const QDateTime now = QDateTime::currentDateTime();
    joinCity(2, {{"startTime", now.addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss")},
                 {"endTime", now.addSecs(600).toString("yyyy-MM-dd HH:mm:ss")}});
    context()->getCurrentClass()->setLocalEndTime(now.addSecs(600));
    context()->getRunTimeState()->setInRoom(true);
    QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
    // startClass() serves both directions: in a running class it asks for the end, here 600
    // seconds too soon.
    cityBoard()->startClass();
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toInt(), SameCityClassTeacherBoard::ToggleBeforeEnd);
    EXPECT_EQ(cityBoard()->currentClass()->getStatus(), 2);
}

// The class start repeats the main stream to the room only while it is shown.
TEST_F(SameCityBoardTest, TheStartRepeatsOnlyAShownMainStream)
{
    joinCity(2);
    SameCityClassTeacherBoard *board = cityBoard();
    const ClassEntry *entry = board->currentClass();
    // The stream has not been switched on yet, so the call has nothing to repeat.
    board->classStarted(entry);
    EXPECT_TRUE(streamMessages().isEmpty());

    board->onSwitchStream();
    ASSERT_TRUE(board->isMainStreamOpen());
    // The switch's own streamctrl message is dropped, which leaves the repeat as the only one to
    // count.
    sent.clear();
    board->classStarted(entry);
    const auto messages = streamMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(std::get<0>(messages[0]), "streamsync");
    EXPECT_EQ(std::get<2>(messages[0]), "");
    EXPECT_TRUE(std::get<1>(messages[0]).value("status").toBool());
    EXPECT_EQ(std::get<1>(messages[0]).value("actorId").toString(), "u1");
    EXPECT_EQ(std::get<1>(messages[0]).value("userid").toString(), "u1");
    EXPECT_EQ(std::get<1>(messages[0]).value("roomid").toString(), "r1");
}

TEST_F(SameCityBoardTest, TheEndGoesAheadAtTheEndTime)
{
    joinCity(2);
    // Going through whole seconds cuts off the milliseconds, so the end lies at or just before now
    // and has been reached when startClass() looks.
    context()->getCurrentClass()->setLocalEndTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
    context()->getRunTimeState()->setInRoom(true);
    QSignalSpy results(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult);
    cityBoard()->startClass();
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(1).toInt(), TeacherClassBoard::ToggleEnded);
    // The request for the end went out exactly once.
    EXPECT_EQ(join->endCalls, 1);
}

} // namespace

namespace {

TEST_F(LargeGroupTeacherBoardTest, TheTeachersStripEndsWithTheNextGroupButton)
{
    joinClass(2);
    auto *strip = qobject_cast<LargeGroupClassTeacherPreviewFrame *>(window()->classRoomPage()->actorsPreviewFrame());
    ASSERT_NE(strip, nullptr);
    LargeGroupClassNextGroupButton *next = strip->nextGroupButton();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->size(), QSize(40, 112));
    EXPECT_TRUE(strip->isAncestorOf(next));
    strip->resize(500, 112);
    strip->adjustPreviewFrameSize();
    // The button may sit inside another widget of the strip, so its corner is mapped first; 40
    // wide, it has to start at x = 460.
    EXPECT_EQ(next->mapTo(strip, QPoint(0, 0)).x() + next->width(), 500) << "at the strip's end";
    EXPECT_EQ(strip->seatSpacing(), 10);
    EXPECT_EQ(strip->extraStripWidth(), 40);
    EXPECT_EQ(strip->changePreviewToFloat("s1", StreamType(3)), nullptr);
    // Two groups show it; a reset hides it again.
    joinStudent("s1", "g1");
    // isVisibleTo() asks for the button's state within the strip, whether or not the strip itself
    // is on screen. One group has no next one to go to, hence the second join.
    EXPECT_FALSE(next->isVisibleTo(strip));
    joinStudent("s2", "g2");
    EXPECT_TRUE(next->isVisibleTo(strip));
    strip->reset();
    EXPECT_FALSE(next->isVisibleTo(strip));
}

TEST_F(LargeGroupTeacherBoardTest, TheToolBarHoldsTheGroupButtonsAndOpensTheGroupPage)
{
    joinClass(2);
    auto *bar = qobject_cast<LargeGroupClassTeacherFloatExploreFrame *>(window()->classRoomPage()->floatExploreFrame());
    ASSERT_NE(bar, nullptr);
    for (const char *name : {"groupSignInButton", "toolcase", "groupManagerButton"})
        EXPECT_NE(bar->findChild<QToolButton *>(name), nullptr) << name;
    QToolButton *group = bar->findChild<QToolButton *>("groupManagerButton");
    ASSERT_NE(group, nullptr);
    // Shown only while the class runs.
    QMetaObject::invokeMethod(bar, "classStatusUpdated", Qt::DirectConnection,
                              Q_ARG(const ClassEntry *, context()->getCurrentClass()));
    EXPECT_TRUE(group->isVisibleTo(bar));
    context()->getCurrentClass()->setStatus(3);
    QMetaObject::invokeMethod(bar, "classStatusUpdated", Qt::DirectConnection,
                              Q_ARG(const ClassEntry *, context()->getCurrentClass()));
    EXPECT_FALSE(group->isVisibleTo(bar));
    EXPECT_FALSE(bar->findChild<QToolButton *>("groupSignInButton")->isVisibleTo(bar));
    // The class runs again for the rest of the test.
    context()->getCurrentClass()->setStatus(2);

    // An unescaped # would end the query and start the fragment; encoded the token reads t%231.
    // The hands-up page's address ends without a token.
    context()->getCurrentUser()->setToken(QStringLiteral("t#1"));
    EXPECT_TRUE(LargeGroupClassTeacherFloatExploreFrame::groupPageUrl().endsWith("embedded/group?lessonId=c1&token=t%231"));
    EXPECT_TRUE(LargeGroupClassTeacherFloatExploreFrame::handsUpPageUrl().endsWith("embedded/handupArea?lessonId=c1"));
    // As with the rank page, web debugging lets the page open without a modal run, so the click
    // returns and the page can be looked at.
    context()->setConfigValue("enableWebDebug", "true");
    LogCapture log;
    // The bar is disabled while the page is not in front here: the button's signal stands for the click.
    QMetaObject::invokeMethod(group, "clicked", Qt::DirectConnection, Q_ARG(bool, false));
    ASSERT_NE(bar->webPage(), nullptr);
    EXPECT_EQ(bar->webPage()->geometry(), QRect(777, 203, 600, 590));
    EXPECT_TRUE(bar->webPage()->url().contains("embedded/group?lessonId=c1"));
    EXPECT_FALSE(log.contains("t%231")) << "the token stays out of the log";
}

} // namespace
