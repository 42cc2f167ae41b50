// The student group window on a teacher's small class: the full list and the objects it pushes,
// the fourteen page methods of "groupWebAdapter", the group reward's cooldown and saving a grouping.
#include "view/tests/MainWindowFixture.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-view/CefApiAdapter.h"
#include "view/studentgroup/StudentGroupDialog.h"
#include "tests/LogCapture.h"
#include "utils/uisettings/UISettings.h"
#include "view/common/ToastTipManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

class StudentGroupDialogTest : public MainWindowFixture
{
protected:
    QPointer<StudentGroupDialog> dialog;

    void TearDown() override
    {
        delete dialog.data();
        SmallClassGroupManager::instance()->clear();
        MainWindowFixture::TearDown();
    }

    // The teacher in a small class with three students in two groups; the room is joined unless
    // only the class data is looked at.
    void teach(const QJsonObject &extra = {}, bool joinRoom = true)
    {
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
        join->joinReply.category = QStringLiteral("smallClass");
        QJsonObject entry = classJson(QStringLiteral("1001"), 2);
        entry.insert("category", "smallClass");
        for (auto it = extra.begin(); it != extra.end(); ++it)
            entry.insert(it.key(), it.value());
        enterClass(entry);
        if (joinRoom)
            ASSERT_TRUE(joinAndWait());
        UserManager *users = UserManager::instance();
        for (const char *id : {"11", "12", "13"}) {
            users->addStudent(id, QString("Name %1").arg(id), "http://a/" + QString(id), QString());
            users->getOrCreateUserState(id)->setOnline(QLatin1String(id) != QLatin1String("13"));
        }
        SmallClassGroupManager *groups = SmallClassGroupManager::instance();
        groups->addUser("7", "Blue", "3", "11");
        groups->addUser("7", "Blue", "3", "13");
        groups->addUser("8", "Red", "1", "12");
        dialog = new StudentGroupDialog(window());
        if (joinRoom)
            dialog->openUrl(QStringLiteral("about:blank"), QStringLiteral("groupUrl"));
    }

    // The page's call of a method reaches the slot of the same name.
    template <typename... Args>
    bool call(const char *method, Args... args)
    {
        return QMetaObject::invokeMethod(dialog.data(), method, Qt::DirectConnection, args...);
    }
};

TEST_F(StudentGroupDialogTest, TheFullListNamesTheClassItsStudentsAndGroups)
{
    // An institution's class: the class id goes out, not 0 for the unique id "1001_5".
    teach({{"institutionId", 5}}, false);
    const QJsonObject list = dialog->studentList();
    EXPECT_EQ(list.value("lesson_id").toInt(), 1001);
    EXPECT_EQ(list.value("token_small_class").toInt(), 0);
    const QJsonArray students = list.value("data").toObject().value("students").toArray();
    QStringList names;
    for (const QJsonValue &student : students)
        names << student.toObject().value("name").toString();
    EXPECT_TRUE(names.contains("Name 11") && names.contains("Name 13"));
    const QJsonObject first = StudentGroupDialog::studentObject("11");
    EXPECT_EQ(first.value("user_id").toInt(), 11);
    EXPECT_EQ(first.value("group_id").toInt(), 7);
    EXPECT_TRUE(first.value("online").toBool());
    EXPECT_FALSE(first.value("seat_up").toBool());
    bool known = true;
    EXPECT_TRUE(StudentGroupDialog::studentObject("nobody", &known).isEmpty());
    EXPECT_FALSE(known);
    const QJsonObject blue = StudentGroupDialog::groupObject("7");
    EXPECT_EQ(blue.value("group_name").toString(), "Blue");
    EXPECT_EQ(blue.value("total_num").toInt(), 3);
    EXPECT_EQ(blue.value("online").toInt(), 1) << "13 is offline";
    EXPECT_TRUE(blue.value("mic").toBool());
}

TEST_F(StudentGroupDialogTest, AStudentInTheRoomIsShownFromTheClassRoster)
{
    teach({}, false);
    UserManager *users = UserManager::instance();
    users->getStudent("11")->setOrder(4);
    // The student's record of the room carries no order number and a name of its own.
    users->addUser(R"({"type":"student","id":"11","name":"Room name","avatar":"http://room/11"})");
    const QJsonObject student = StudentGroupDialog::studentObject("11");
    EXPECT_EQ(student.value("order").toInt(), 4);
    EXPECT_EQ(student.value("name").toString(), "Name 11");
    EXPECT_EQ(student.value("avatar").toString(), "http://a/11");
    // A room member who is no student of the class is left out.
    users->addUser(R"({"type":"student","id":"99","name":"Guest"})");
    bool known = true;
    EXPECT_TRUE(StudentGroupDialog::studentObject("99", &known).isEmpty());
    EXPECT_FALSE(known);
}

TEST_F(StudentGroupDialogTest, ThePageReachesEveryMethodAndTheGroupRewardCoolsDown)
{
    teach();
    for (const char *method : {"getStudentList", "changeMic", "changeMicForGroup", "changeCamera", "rewardToStudent",
                               "rewardToGroup", "authorize", "authorizeCoursware", "seatUp", "seatUpForGroup",
                               "saveGroup", "resize", "updateGroupInfo", "updateStudentsinfo"})
        EXPECT_NE(dialog->adapter()->methods().count(std::string("groupWebAdapter.") + method), 0u) << method;

    // A group's microphone switch marks the group whatever its members' devices do.
    EXPECT_TRUE(call("changeMicForGroup", Q_ARG(QString, "7"), Q_ARG(bool, false)));
    EXPECT_FALSE(StudentGroupDialog::groupObject("7").value("mic").toBool());

    answerer->texts.clear();
    EXPECT_TRUE(call("rewardToGroup", Q_ARG(QString, "7"), Q_ARG(int, 1)));
    EXPECT_TRUE(dialog->isRewardCoolingDown());
    EXPECT_TRUE(call("rewardToGroup", Q_ARG(QString, "7"), Q_ARG(int, 1)));
    ASSERT_TRUE(qortest::waitUntil([&] { return !answerer->texts.isEmpty(); }, 20000));
    EXPECT_EQ(answerer->texts.last(), UISettings::instance()->getString("classreward_too_frequency"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !dialog->isRewardCoolingDown(); }, 20000));
    // An unknown group still starts the cooldown.
    EXPECT_TRUE(call("rewardToGroup", Q_ARG(QString, "99"), Q_ARG(int, 1)));
    EXPECT_TRUE(dialog->isRewardCoolingDown());
}

// A group's microphone switch reaches every member, the offline one too, and names the group.
TEST_F(StudentGroupDialogTest, AGroupsMicrophoneSwitchReachesEveryMember)
{
    teach();
    qortest::LogCapture log;
    EXPECT_TRUE(call("changeMicForGroup", Q_ARG(QString, "7"), Q_ARG(bool, false)));
    const QStringList toggles = log.messagesWith("toggle close mic from webpage,userId=");
    ASSERT_EQ(toggles.size(), 2) << log.text().toStdString();
    EXPECT_TRUE(toggles.at(0).endsWith("userId=11")) << toggles.at(0).toStdString();
    EXPECT_TRUE(toggles.at(1).endsWith("userId=13")) << toggles.at(1).toStdString();
    const QString closed = UISettings::instance()->getString("groupMicClosed");
    ASSERT_TRUE(closed.contains("%1"));
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown(closed.arg("Blue")));
}

// A single student's switch toggles the device only when it is not yet as asked; an id that
// names no student of the class toggles nothing. A toggle may change the status, so each
// student's already-as-asked case comes first.
TEST_F(StudentGroupDialogTest, AStudentsSwitchTogglesOnlyADeviceNotYetAsAsked)
{
    teach();
    DeviceController *devices = ClientContext::instance()->getClassController()->getDeviceController();
    ASSERT_NE(devices, nullptr);
    devices->setRemoteDeviceStatus("12", StreamTypeAudio, StreamDeviceStatusMuted);
    devices->setRemoteDeviceStatus("12", StreamTypeVideo, StreamDeviceStatusNoDevice);
    struct Case {
        const char *method;
        const char *id;
        bool flag;
        const char *logged; // empty: nothing is toggled
    };
    const Case cases[] = {
        {"changeMic", "11", true, ""},
        {"changeMic", "11", false, "toggle close mic from webpage,userId="},
        {"changeMic", "12", false, ""},
        {"changeMic", "12", true, "toggle open mic from webpage,userId="},
        {"changeMic", "nobody", true, ""},
        {"changeCamera", "11", true, ""},
        {"changeCamera", "11", false, "toggle close Camera from webpage,userId="},
        {"changeCamera", "12", false, ""},
        {"changeCamera", "12", true, "toggle open Camera from webpage,userId="},
        {"changeCamera", "nobody", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.id + (c.flag ? " on" : " off"));
        qortest::LogCapture log;
        EXPECT_TRUE(call(c.method, Q_ARG(QString, c.id), Q_ARG(bool, c.flag)));
        const QStringList toggles = log.messagesWith("from webpage,userId=");
        if (*c.logged) {
            ASSERT_EQ(toggles.size(), 1) << log.text().toStdString();
            EXPECT_TRUE(toggles.first().contains(c.logged)) << toggles.first().toStdString();
        } else {
            EXPECT_TRUE(toggles.isEmpty()) << toggles.join('\n').toStdString();
        }
    }
}

// Eight authorised students in the room are the most without the setting; withdrawing is never
// refused; a student client of version 3 or older gets no courseware authorisation either way.
TEST_F(StudentGroupDialogTest, AuthorisationKeepsToItsLimits)
{
    teach();
    UserManager *users = UserManager::instance();
    for (int i = 0; i < 8; ++i) {
        const QString id = QString::number(100 + i);
        users->addOrUpdateUser(id, id, "student", QString(), QString());
        UserState *state = users->getOrCreateUserState(id);
        state->setJoined(true);
        state->setAuthorized(true, true, false);
    }
    users->addOrUpdateUser("12", "Name 12", "student", QString(), QString());
    answerer->texts.clear();
    EXPECT_TRUE(call("authorize", Q_ARG(QString, "12"), Q_ARG(bool, true)));
    ASSERT_TRUE(qortest::waitUntil([&] { return !answerer->texts.isEmpty(); }, 20000));
    EXPECT_TRUE(answerer->texts.last().contains("8")) << answerer->texts.last().toStdString();
    EXPECT_FALSE(users->getOrCreateUserState("12")->isAuthorized());
    EXPECT_TRUE(call("authorize", Q_ARG(QString, "100"), Q_ARG(bool, false)));
    EXPECT_EQ(answerer->texts.size(), 1);

    users->getUserById("12")->setVersion(3);
    const QString lowVersion = UISettings::instance()->getString("authorizeCourswareStudentVersionlower");
    for (bool flag : {true, false}) {
        EXPECT_TRUE(call("authorizeCoursware", Q_ARG(QString, "12"), Q_ARG(bool, flag)));
        EXPECT_TRUE(ToastTipManager::instance()->isToastShown(lowVersion));
    }
    EXPECT_FALSE(users->getOrCreateUserState("12")->isCoursewareAuthorized());
}

// The courseware goes to one student at a time through the teacher's board: the hand-over and
// its withdrawal reach the class, the page hears of the student, a second holder is refused.
TEST_F(StudentGroupDialogTest, TheCoursewareGoesToOneStudentThroughTheTeachersBoard)
{
    teach();
    QList<QJsonObject> handOvers;
    DefaultImSession *session = DefaultImSession::instance();
    ASSERT_NE(session, nullptr);
    session->classStarted(true);
    session->startSession();
    session->setSendObserver([&](const QString &message, const QString &) {
        const QJsonObject json = QJsonDocument::fromJson(message.toUtf8()).object();
        if (json.value("api").toString() == QLatin1String("authorizeCoursware"))
            handOvers << json.value("command").toObject();
    });
    UserManager *users = UserManager::instance();
    for (const char *id : {"11", "12"})
        users->addOrUpdateUser(id, QString("Name %1").arg(id), "student", QString(), QString())->setVersion(5);
    QSignalSpy updated(dialog.data(), &StudentGroupDialog::signal_notifyUpdateUI);

    EXPECT_TRUE(call("authorizeCoursware", Q_ARG(QString, "11"), Q_ARG(bool, true)));
    EXPECT_TRUE(users->getOrCreateUserState("11")->isCoursewareAuthorized());
    ASSERT_EQ(handOvers.size(), 1);
    EXPECT_EQ(handOvers.last().value("studentidlist").toArray(), QJsonArray{"11"});
    EXPECT_EQ(updated.count(), 1);

    const QString maxOne = UISettings::instance()->getString("authorizeCourswareMaxNum").arg(1);
    EXPECT_TRUE(call("authorizeCoursware", Q_ARG(QString, "12"), Q_ARG(bool, true)));
    EXPECT_TRUE(ToastTipManager::instance()->isToastShown(maxOne));
    EXPECT_FALSE(users->getOrCreateUserState("12")->isCoursewareAuthorized());
    EXPECT_EQ(handOvers.size(), 1);

    EXPECT_TRUE(call("authorizeCoursware", Q_ARG(QString, "11"), Q_ARG(bool, false)));
    session->setSendObserver({});
    EXPECT_FALSE(users->getOrCreateUserState("11")->isCoursewareAuthorized());
    ASSERT_EQ(handOvers.size(), 2);
    EXPECT_EQ(handOvers.last().value("studentidlist").toArray(), QJsonArray{""}); // nobody holds it
}

TEST_F(StudentGroupDialogTest, ASavedGroupingReplacesTheGroupsAndGoesToTheRoom)
{
    teach();
    QStringList sent;
    DefaultImSession *session = DefaultImSession::instance();
    ASSERT_NE(session, nullptr);
    session->startSession();
    session->setSendObserver([&](const QString &message, const QString &) { sent << message; });
    qortest::LogCapture log;
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    // A page with no groups keeps the grouping, which still goes to the room as a first one.
    EXPECT_TRUE(call("saveGroup", Q_ARG(QString, R"({"groups":[]})")));
    EXPECT_EQ(groups->groupIds(), (QStringList{"7", "8"}));
    ASSERT_FALSE(sent.isEmpty());
    const QJsonObject kept = QJsonDocument::fromJson(sent.last().toUtf8()).object();
    EXPECT_EQ(kept.value("api").toString(), "group");
    EXPECT_EQ(kept.value("first").toString(), "true");
    sent.clear();
    EXPECT_TRUE(call("saveGroup", Q_ARG(QString, R"({"groups":[{"group_id":5,"group_name":"Green","total_num":2,)"
                                                  R"("group_users":[{"user_id":11},{"user_id":12}]}]})")));
    session->setSendObserver({});
    EXPECT_EQ(groups->groupIds(), QStringList{"5"});
    ASSERT_FALSE(sent.isEmpty());
    const QJsonObject group = QJsonDocument::fromJson(sent.last().toUtf8()).object();
    EXPECT_EQ(group.value("api").toString(), "group");
    EXPECT_EQ(group.value("first").toString(), "true");
    // A page that asks after the window began to close gets no list.
    dialog->close();
    log.clear();
    call("getStudentList");
    EXPECT_FALSE(log.contains("students json :"));
}

// The list carries every student's name and avatar address: a large class's list is logged cut.
TEST_F(StudentGroupDialogTest, ALargeStudentListIsLoggedCut)
{
    teach({}, false);
    for (int i = 100; i < 400; ++i)
        UserManager::instance()->addStudent(QString::number(i), QString("Student %1").arg(i),
                                            "http://avatars.example/" + QString::number(i), QString());
    ASSERT_GT(QJsonDocument(dialog->studentList()).toJson(QJsonDocument::Compact).size(), 20000);
    LogCapture log;
    ASSERT_TRUE(call("getStudentList"));
    const QStringList lines = log.messagesWith("students json :");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LT(lines.first().size(), 2000);
    EXPECT_TRUE(lines.first().contains("[cut: ")) << lines.first().left(200).toStdString();
}

} // namespace
