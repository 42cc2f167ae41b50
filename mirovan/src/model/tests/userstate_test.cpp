// One user's classroom state and the state commands that keep it in step between clients.
#include "model/UserState.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "mirovan/ReportBeacons.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Sent
{
    QString message;
    QString receiver;
};

// The "states" member of a "userState" message, exactly as it was written.
QString statesOf(const QString &message)
{
    const QString head = QStringLiteral("\"states\": ");
    const int from = message.indexOf(head) + head.size();
    return message.mid(from, message.lastIndexOf(QStringLiteral(", \"version\"")) - from);
}

class UserStateTest : public contexttest::ContextFixture
{
protected:
    QList<Sent> sent;      // "userState" messages
    QList<Sent> noteSent;  // note-board states of the document session
    QStringList reported;  // "opt" of the reports
    QObject reportReceiver;
    UserManager *manager = UserManager::instance();

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        qRegisterMetaType<StreamVolumeLevel>("StreamVolumeLevel");
        // A session that may send: open, joined and started, with the class going on.
        DefaultImSession *session = DefaultImSession::instance();
        session->open(QString());
        session->join(QStringLiteral("me"), QStringLiteral("Me"), QStringLiteral("student"), QStringLiteral("app1"),
                      QStringLiteral("room1"));
        session->startSession();
        session->classStarted(true);
        session->setSendObserver([this](const QString &message, const QString &receiver) {
            QList<Sent> &list = message.contains(QLatin1String("\"api\":\"onlineDoc\"")) ? noteSent : sent;
            list.append({message, receiver});
        });
        QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, &reportReceiver,
            [this](const QString &messageUrl) { reported.append(beaconFields(messageUrl).value("opt").toString()); },
            Qt::DirectConnection);
    }

    void TearDown() override
    {
        DefaultImSession *session = DefaultImSession::instance();
        session->setSendObserver({});
        session->classStarted(false);
        session->close();
        ContextFixture::TearDown();
    }

    // A student's client in a class of teacher t1, with a second student and an assistant.
    void studentInClass()
    {
        signIn(QStringLiteral("student"), QStringLiteral("s1"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
        manager->addOrUpdateUser("s2", "Second", "student", "", "");
        manager->addOrUpdateUser("a1", "Helper", "assistant", "", "");
        manager->noteServerMember("a1", "assistant", true);
        sent.clear();
    }

    void teacherInClass()
    {
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
        manager->addOrUpdateUser("s1", "First", "student", "", "");
        manager->addOrUpdateUser("s2", "Second", "student", "", "");
        sent.clear();
    }
};

TEST_F(UserStateTest, HandUpFlagsAreReadAsTexts)
{
    struct Case
    {
        const char *command;
        bool before, after;
    };
    const Case cases[] = {
        {R"({"cmd":"handup","result":1})", false, true},
        {R"({"cmd":"handup","result":"1"})", false, true},
        {R"({"cmd":"handup","result":true})", true, false},
        {R"({"cmd":"handup","result":0})", true, false},
        {R"({"cmd":"handup"})", true, true},
        {R"({"cmd":"handup"})", false, false},
        {R"({"cmd":"wave","result":1})", false, false},
        {"not json", true, true},
    };
    UserState state("s9", 0);
    for (const Case &item : cases) {
        SCOPED_TRACE(item.command);
        state.setHandUp(item.before);
        state.applyStates(item.command, "s9");
        EXPECT_EQ(state.isHandUp(), item.after);
    }
}

TEST_F(UserStateTest, OnlyTheOwnHandUpTellsTheClass)
{
    studentInClass();
    manager->getOrCreateUserState("s2")->setHandUp(true);
    EXPECT_TRUE(sent.isEmpty());
    manager->getCurrentUserState()->setHandUp(true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(statesOf(sent.at(0).message), R"({"cmd": "handup","result": 1,"needAck": 0})");
    EXPECT_TRUE(sent.at(0).message.contains(R"("actorId": "s1")"));
    EXPECT_EQ(sent.at(0).receiver, "");
}

TEST_F(UserStateTest, TheTeachersAuthorizationIsAppliedAndAcknowledged)
{
    studentInClass();
    UserState *own = manager->getCurrentUserState();
    QSignalSpy authorized(own, &UserState::signal_userAuthorized);

    own->applyStates(R"({"cmd":"authorize","result":1,"docMode":1,"needAck":1})", "t1");
    EXPECT_TRUE(own->isAuthorized());
    EXPECT_FALSE(own->getDocMode()); // never taken from a received command
    ASSERT_EQ(authorized.count(), 1);
    EXPECT_EQ(authorized.at(0).at(0).toString(), "s1");
    EXPECT_TRUE(authorized.at(0).at(1).toBool());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(statesOf(sent.at(0).message), R"({"cmd":"authorizeAck","result":1})");
    EXPECT_EQ(sent.at(0).receiver, "");
    EXPECT_TRUE(reported.contains("virovovu_authorized"));

    own->applyStates(R"({"cmd":"authorize","result":0,"needAck":0})", "t1");
    EXPECT_FALSE(own->isAuthorized());
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(reported.contains("virovovu_unauthorized"));
}

// Rights come only from the class's teacher or an assistant; anybody else's command is logged
// and dropped.
TEST_F(UserStateTest, RightsFromOtherSendersAreDropped)
{
    studentInClass();
    UserState *own = manager->getCurrentUserState();
    QSignalSpy authorized(own, &UserState::signal_userAuthorized);
    const char *grant = R"({"cmd":"authorize","result":1,"needAck":1})";

    // A forged sender's or user id's line break stays inside its one log line.
    for (const char *command : {grant, R"({"cmd":"sync","authorize":1})"}) {
        for (const char *sender : {"s2", "", "s1", "nobody", "s2\nUserState::forged"}) {
            SCOPED_TRACE(std::string(command) + " from " + sender);
            LogCapture log;
            emit DefaultImSession::instance()->signal_onReceivedUserState("s1", command, sender);
            EXPECT_FALSE(own->isAuthorized());
            const QStringList dropped = log.messagesWith("dropped");
            ASSERT_EQ(dropped.size(), 1);
            EXPECT_FALSE(dropped.first().contains(QLatin1Char('\n')));
        }
        SCOPED_TRACE(command);
        LogCapture log;
        emit DefaultImSession::instance()->signal_onReceivedUserState("s9\nUserState::forged", command, "s2");
        const QStringList dropped = log.messagesWith("dropped");
        ASSERT_EQ(dropped.size(), 1);
        EXPECT_FALSE(dropped.first().contains(QLatin1Char('\n')));
    }
    EXPECT_EQ(authorized.count(), 0);
    EXPECT_TRUE(sent.isEmpty());

    // A hand goes up or down only by its user, the teacher or an assistant; a sync's
    // authorisation needs the right to grant. Whatever is dropped is logged.
    struct HandCase
    {
        const char *states;
        const char *sender;
        bool handUp;
        bool dropped;
    };
    const HandCase hands[] = {
        {R"({"cmd":"handup","result":1})", "s2", false, true},
        {R"({"cmd":"sync","handup":1})", "s2", false, true},
        {R"({"cmd":"sync","handup":1,"authorize":1})", "s2", false, true},
        {R"({"cmd":"handup","result":1})", "", false, true},
        {R"({"cmd":"handup","result":1})", "s1", true, false},
        {R"({"cmd":"handup","result":0})", "s2", true, true},
        {R"({"cmd":"sync","starNum":3})", "s2", true, false},
        {R"({"cmd":"sync","handup":0})", "t1", false, false},
        {R"({"cmd":"sync","handup":1,"authorize":1})", "s1", true, true},
    };
    for (const HandCase &c : hands) {
        SCOPED_TRACE(std::string(c.states) + " from " + c.sender);
        LogCapture log;
        own->applyStates(QString::fromUtf8(c.states), QString::fromUtf8(c.sender));
        EXPECT_EQ(own->isHandUp(), c.handUp);
        EXPECT_FALSE(own->isAuthorized());
        EXPECT_EQ(log.contains("dropped"), c.dropped);
    }

    emit DefaultImSession::instance()->signal_onReceivedUserState("s1", grant, "a1");
    EXPECT_TRUE(own->isAuthorized());
    own->applyStates(R"({"cmd":"sync","authorize":0})", "t1");
    EXPECT_FALSE(own->isAuthorized());
    EXPECT_EQ(authorized.count(), 2);
}

TEST_F(UserStateTest, TheTeachersRequestWaitsForTheStudentsAcknowledgement)
{
    teacherInClass();
    UserState *student = manager->getOrCreateUserState("s1");
    student->setAuthorized(true, true, true);
    EXPECT_FALSE(student->isAuthorized());
    EXPECT_FALSE(student->getDocMode());
    EXPECT_TRUE(student->isRequestedAuthorized());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(statesOf(sent.at(0).message), R"({"cmd": "authorize","result": 1, "docMode":1, "needAck": 1})");
    EXPECT_TRUE(sent.at(0).message.contains(R"("actorId": "s1")"));
    EXPECT_EQ(sent.at(0).receiver, "s1");
    ASSERT_EQ(noteSent.size(), 1);
    EXPECT_TRUE(noteSent.at(0).message.contains(R"("page":1,"notestate":1)"));
    EXPECT_TRUE(noteSent.at(0).message.contains(R"("docID":"","actorId":"","actorType":"")"));
    EXPECT_EQ(noteSent.at(0).receiver, "s1");

    // Somebody else cannot confirm it; the student can.
    student->applyStates(R"({"cmd":"authorizeAck","result":1})", "s2");
    EXPECT_FALSE(student->isAuthorized());
    QSignalSpy authorized(student, &UserState::signal_userAuthorized);
    student->applyStates(R"({"cmd":"authorizeAck","result":1})", "s1");
    EXPECT_TRUE(student->isAuthorized());
    EXPECT_EQ(authorized.count(), 1);

    student->setAuthorized(false, false, false);
    EXPECT_FALSE(student->isAuthorized());
    EXPECT_FALSE(student->isRequestedAuthorized());
    EXPECT_TRUE(noteSent.last().message.contains(R"("notestate":0)"));
}

TEST_F(UserStateTest, TheOwnAuthorizationSendsNothing)
{
    teacherInClass();
    UserState *own = manager->getCurrentUserState();
    own->setAuthorized(true, true, false);
    EXPECT_TRUE(own->isAuthorized());
    EXPECT_TRUE(own->getDocMode());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(noteSent.isEmpty());
}

TEST_F(UserStateTest, StarCountFollowsTheRewardService)
{
    studentInClass();
    UserState *state = manager->getOrCreateUserState("s2");
    QSignalSpy stars(state, &UserState::signal_userStarCountChanged);
    QSignalSpy ranks(NotificationCenter::instance(), &NotificationCenter::signal_studentRankUpdatedScore);

    state->setStarCount(5);
    EXPECT_EQ(state->getStarCount(), 0);
    emit service->signal_classRewardCountChanged("s1", 10, 9, "");
    EXPECT_FALSE(state->isStarCountKnown());
    emit service->signal_classRewardCountChanged("s2", 10, 5, "");
    EXPECT_TRUE(state->isStarCountKnown());
    EXPECT_EQ(state->getStarCount(), 5);
    emit service->signal_classRewardCountChanged("s2", 10, 5, "");
    ASSERT_EQ(stars.count(), 1);
    EXPECT_EQ(stars.at(0).at(1).toInt(), 5);
    ASSERT_EQ(ranks.count(), 2); // s1's own state counted 9 as well
    EXPECT_EQ(ranks.at(1).at(0).toString(), "s2");
}

TEST_F(UserStateTest, ResetAndDeletionAnnounceTheUserUnauthorised)
{
    auto *state = new UserState("x", 3);
    state->setAuthorized(true, true, false);
    state->setHandUp(true);
    state->setOnline(true);
    state->setJoined(true);
    state->setStarCountKnown(true);
    state->setCoursewareAuthorized(true);
    state->setVolumeLevel(StreamVolumeLevel6);
    QSignalSpy authorized(state, &UserState::signal_userAuthorized);

    state->reset();
    EXPECT_FALSE(state->isHandUp());
    EXPECT_FALSE(state->isAuthorized());
    EXPECT_FALSE(state->isRequestedAuthorized());
    EXPECT_EQ(state->getStarCount(), 0);
    EXPECT_FALSE(state->isStarCountKnown());
    EXPECT_FALSE(state->isJoined());
    EXPECT_FALSE(state->isCoursewareAuthorized());
    EXPECT_TRUE(state->getDocMode());
    EXPECT_TRUE(state->isOnline());
    EXPECT_EQ(state->getVolumeLevel(), StreamVolumeLevel6);
    ASSERT_EQ(authorized.count(), 1);

    delete state;
    ASSERT_EQ(authorized.count(), 2);
    EXPECT_EQ(authorized.at(1).at(0).toString(), "x");
    EXPECT_FALSE(authorized.at(1).at(1).toBool());
}

TEST_F(UserStateTest, SyncCommandTexts)
{
    studentInClass();
    UserState *state = manager->getOrCreateUserState("s2");
    state->setAuthorized(true, true, false);
    state->setHandUp(true);
    state->setStarCountKnown(true);
    state->setStarCount(4);
    sent.clear();

    state->sendSyncState("s9");
    state->sendAuthorizeSync("s9");
    state->sendStarSync("");
    state->sendHandUpSync("s8");
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(statesOf(sent.at(0).message),
              R"({"cmd": "sync", "handup": 1, "authorize": 1, "docMode": 1, "starNum": 4})");
    EXPECT_EQ(statesOf(sent.at(1).message), R"({"cmd": "sync","authorize": 1, "docMode":"1" })");
    EXPECT_EQ(statesOf(sent.at(2).message), R"({"cmd": "sync", "starNum": 4})");
    EXPECT_EQ(statesOf(sent.at(3).message), R"({"cmd": "sync","handup": 1})");
    EXPECT_EQ(sent.at(0).receiver, "s9");
    EXPECT_EQ(sent.at(2).receiver, "");
    EXPECT_EQ(sent.at(3).receiver, "s8");
}

TEST_F(UserStateTest, VolumeAndCoursewareSignals)
{
    UserState state("s9", 0);
    QSignalSpy volume(&state, &UserState::signal_onStreamVolumeChanged);
    QSignalSpy courseware(&state, &UserState::signal_userAuthorizedCoursware);
    state.setVolumeLevel(StreamVolumeLevel5);
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.at(0).at(1).value<StreamVolumeLevel>(), StreamVolumeLevel5);
    state.setCoursewareAuthorized(true);
    state.notifyCoursewareAuthorized();
    ASSERT_EQ(courseware.count(), 1);
    EXPECT_TRUE(courseware.at(0).at(1).toBool());
}

} // namespace
