// The on-stage list of a student's client.
#include "controller/upplatformlistmanager/UpplatformListManager.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"
#include "adapter/imsession/streamsession/tests/FakeStreamSignalling.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/json/Json.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The defaults make a valid list; overriding api or cmd makes one that the manager rejects at that
// check. The command is a nested object here, not JSON text.
QString floatList(const QString &seats, const QString &api = QStringLiteral("floatstream"),
                  const QString &cmd = QStringLiteral("floatPreviewList"))
{
    return contexttest::jsonText(
        {{"api", api}, {"command", QJsonObject{{"requestID", 1}, {"needAck", 0}, {"cmd", cmd}, {"seats", seats}}},
         {"version", "2"}});
}

// An empty version leaves the key out altogether, which is how a message without a version is
// tested.
QString member(const QString &id, const QString &type, const QString &version = QString())
{
    QJsonObject message{{"actorId", id}, {"actorType", type}};
    if (!version.isEmpty())
        message.insert("version", version);
    return contexttest::jsonText(message);
}

// Runs a real stream session over fake signalling, so the tests read geometry requests as sent
// messages. SetUp() makes the session, but each test has to call enter() before it uses the list,
// because the class category decides how the manager behaves. The list only refers to holders,
// which therefore is a member declared before it.
class OnStage : public contexttest::ContextFixture
{
protected:
    QList<UpplatformStreamHolder> holders;
    streamtest::FakeStreamSignalling signalling;
    std::unique_ptr<DefaultStreamSession> streams;
    std::unique_ptr<UpplatformListManager> list;

    // The "actorId" of each geometry request, with its receiver.
    QStringList requested() const
    {
        QStringList requests;
        for (const streamtest::SentMessage &sent : signalling.sent)
            requests.append(Json(sent.message).getString("actorId") + "->" + sent.target);
        return requests;
    }

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        streams = std::make_unique<DefaultStreamSession>();
        // The manager finds the session through StreamSession::instance(), both to connect and to
        // send requests, so it has to be set before the list is used.
        StreamSession::setInstance(streams.get());
        streams->enterStreamRoom("room1");
    }

    void TearDown() override
    {
        // The list goes before the session it is connected to, and both go before the context.
        list.reset();
        streams.reset();
        ContextFixture::TearDown();
    }

    // A student's client in a class of teacher t1 (category decides the class mode), with the
    // stream holders of the board.
    void enter(const QString &category, int serverStatus = 1)
    {
        signIn(QStringLiteral("student"), QStringLiteral("s1"));
        enterClass({{"id", "c1"}, {"category", category}, {"teacher_id", "t1"}, {"status", serverStatus}});
        UserManager *manager = UserManager::instance();
        manager->addOrUpdateUser("a1", "Helper", "assistant", "", "");
        manager->noteServerMember("a1", "assistant", true);
        // The holders cover each reason to skip one: s3 is a local camera and the last has no
        // user. That leaves s2 and s4 as the only streams that can be asked for.
        holders = {
            {manager->addOrUpdateUser("s2", "B", "student", "", ""), "url-s2", StreamTypeVideoAudio,
             VideoSourceRemotePlayer},
            {manager->addOrUpdateUser("s3", "C", "student", "", ""), "url-s3", StreamTypeVideo,
             VideoSourceLocalCamera},
            {manager->addOrUpdateUser("s4", "D", "student", "", ""), "url-s4", StreamTypeVideo,
             VideoSourceRemotePlayer},
            {nullptr, "url-gone", StreamTypeVideo, VideoSourceRemotePlayer},
        };
        // A second enter() in the same test replaces the manager, so the set is empty and the
        // teacher's version is back at its default.
        list = std::make_unique<UpplatformListManager>(holders);
    }
};

TEST_F(OnStage, TheTeachersListPutsEverySeatOnStage)
{
    enter("1vs1");
    LogCapture log;
    // The empty seat between the commas is kept as a member, which the check for "" below relies
    // on.
    list->slot_uploadPlatformList(floatList("s2,,s3"), "t1");
    EXPECT_TRUE(list->isUpPlatform("s2"));
    EXPECT_TRUE(list->isUpPlatform(""));
    EXPECT_TRUE(list->isUpPlatform("s3"));
    EXPECT_FALSE(list->isUpPlatform("s4"));
    // Only remote players of users on stage are asked for, from the teacher.
    EXPECT_EQ(requested(), QStringList{"s2->t1"});
    EXPECT_TRUE(log.contains("UpplatformListManager::seats:"));

    // A command given as JSON text counts too.
    QJsonObject asText{{"api", "floatstream"}, {"command", R"({"cmd":"floatPreviewList","seats":"s4"})"}};
    // The new list replaces the old one instead of adding to it, so s2 leaves the stage.
    list->slot_uploadPlatformList(contexttest::jsonText(asText), "t1");
    EXPECT_FALSE(list->isUpPlatform("s2"));
    EXPECT_TRUE(list->isUpPlatform("s4"));
}

TEST_F(OnStage, MalformedListsEmptyTheSet)
{
    enter("smallClass");
    struct Case
    {
        QString message;
        const char *logged;
    };
    // The first case differs from the valid api only by a capital letter, since the names are
    // compared exactly. Text that is not JSON has no api and ends at the same check.
    const Case cases[] = {
        {floatList("s2", "floatStream"), "UpplatformListManager::slot_uploadPlatformList:api not right"},
        {floatList("s2", "floatstream", "other"), "UpplatformListManager::slot_uploadPlatformList:cmd not right"},
        {"not json", "UpplatformListManager::slot_uploadPlatformList:api not right"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.logged);
        // Put on stage again for each case, so that the check below shows the emptying and not the
        // result of the case before.
        list->changUpPlatform("s2", true);
        LogCapture log;
        list->slot_uploadPlatformList(item.message, "t1");
        EXPECT_FALSE(list->isUpPlatform("s2"));
        EXPECT_TRUE(log.contains(item.logged));
    }
    EXPECT_TRUE(requested().isEmpty());
}

// Only the class's teacher or an assistant may say who is on stage.
TEST_F(OnStage, ListsFromOtherSendersAreDropped)
{
    enter("1vs1");
    // s4 shows that a dropped list leaves the set alone; s2 shows that its seats are not taken
    // over.
    list->changUpPlatform("s4", true);
    // A fellow student, a missing sender and the client's own user.
    for (const char *sender : {"s2", "", "s1"}) {
        SCOPED_TRACE(sender);
        LogCapture log;
        list->slot_uploadPlatformList(floatList("s2"), sender);
        EXPECT_FALSE(list->isUpPlatform("s2"));
        EXPECT_TRUE(list->isUpPlatform("s4"));
        EXPECT_TRUE(log.contains("dropped"));
    }
    // The assistant's list is accepted and replaces the set, so s4 goes.
    list->slot_uploadPlatformList(floatList("s2"), "a1");
    EXPECT_TRUE(list->isUpPlatform("s2"));
    EXPECT_FALSE(list->isUpPlatform("s4"));
}

TEST_F(OnStage, AnOldTeacherPutsEverybodyOnStage)
{
    enter("1vs1");
    list->changUpPlatform("s2", true);
    list->slot_teacherJoined(member("s9", "student", "1.0")); // not the teacher: ignored
    EXPECT_FALSE(list->isUpPlatform("s4"));
    // The join alone changes the answer for everybody but sends no request.
    list->slot_teacherJoined(member("t1", "teacher", "1.0"));
    EXPECT_TRUE(list->isUpPlatform("anybody"));
    EXPECT_TRUE(requested().isEmpty());

    // The acknowledgement asks for both remote streams although the set is empty; s3 is left out
    // as a local camera.
    list->slot_teacherJoinedAck(member("t1", "teacher", "1"));
    EXPECT_EQ(requested(), QStringList({"s2->t1", "s4->t1"}));

    // A newer teacher counts the set, which the join emptied.
    list->slot_teacherJoined(member("t1", "teacher", "2"));
    EXPECT_FALSE(list->isUpPlatform("s2"));
    // Without a version the teacher does not count as old, so nobody is on stage and the number of
    // requests stays at 2.
    list->slot_teacherJoinedAck(member("t1", "teacher"));
    EXPECT_FALSE(list->isUpPlatform("anybody"));
    EXPECT_EQ(requested().size(), 2);
}

TEST_F(OnStage, SingleChangesAndLeaving)
{
    enter("1vs1");
    list->changUpPlatform("s2", true);
    list->changUpPlatform("s3", true);
    list->changUpPlatform("s3", false);
    // Removing a user who was never on stage has no effect.
    list->changUpPlatform("zz", false);
    EXPECT_TRUE(list->isUpPlatform("s2"));
    EXPECT_FALSE(list->isUpPlatform("s3"));

    list->changUpPlatform("s4", true);
    list->slot_userLeft(member("s2", "student"));
    EXPECT_FALSE(list->isUpPlatform("s2"));
    EXPECT_TRUE(list->isUpPlatform("s4"));
    // s4 is removed though the message names only t1: the teacher's leaving empties the whole set.
    list->slot_userLeft(member("t1", "teacher"));
    EXPECT_FALSE(list->isUpPlatform("s4"));
}

TEST_F(OnStage, ReceivedTextsStayOnOneEscapedLogLine)
{
    enter("1vs1");
    // Holds a line feed, a carriage return and a control character. The raw string below it is the
    // same text with backslashes written out, as the log has to show it.
    const QString received = QStringLiteral("x\ny\r\u0001");
    const QString escaped = QStringLiteral(R"(x\ny\r\u0001)");
    LogCapture log;
    list->slot_teacherJoined(member("t1", "teacher", received));
    list->slot_teacherJoinedAck(member("t1", "teacher", received));
    list->slot_userLeft(member(received, "student"));
    list->changUpPlatform(received, true);
    list->slot_uploadPlatformList(floatList(received), "t1");
    // Dropped because of its sender, so this call yields the "list from" line and no second
    // "seats:" line.
    list->slot_uploadPlatformList(floatList("s2"), received);
    for (const char *label :
         {"UpplatformListManager::teacher join,version:", "UpplatformListManager::teacher join ack,version:",
          "UpplatformListManager::student left,remove user:", "UpplatformListManager::changUpPlatform:",
          "UpplatformListManager::seats:", "UpplatformListManager::slot_uploadPlatformList: list from "}) {
        SCOPED_TRACE(label);
        const QStringList lines = log.messagesWith(QString::fromLatin1(label));
        // Each label must match exactly one message; the join and acknowledgement labels differ
        // before the version, so neither finds the other's line.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains(escaped)) << lines.first().toStdString();
        EXPECT_FALSE(
            std::any_of(lines.first().begin(), lines.first().end(), [](QChar c) { return c.unicode() < 0x20; }));
    }
}

TEST_F(OnStage, StartFollowsTheSessionsUntilStop)
{
    enter("1vs1");
    list->start();
    // If the slots were connected twice, the one list below would send four requests instead of
    // two.
    list->start(); // connected once
    emit StreamSession::instance()->signal_floatstream(floatList("s2,s4"), "t1");
    EXPECT_EQ(requested(), QStringList({"s2->t1", "s4->t1"}));
    emit DefaultImSession::instance()->signal_userLeft(member("s4", "student"));
    EXPECT_FALSE(list->isUpPlatform("s4"));
    // s4 has just left the set and is on stage again only because version "1" counts everybody.
    emit DefaultImSession::instance()->signal_teacherJoined(member("t1", "teacher", "1"));
    EXPECT_TRUE(list->isUpPlatform("s4"));

    list->stop();
    emit DefaultImSession::instance()->signal_teacherJoined(member("t1", "teacher", "2"));
    EXPECT_TRUE(list->isUpPlatform("s4")); // the version of before stays
    // Were the slot still connected, this would add requests for both s2 and s4, as the old
    // version is still in force.
    emit StreamSession::instance()->signal_floatstream(floatList("s2"), "t1");
    EXPECT_EQ(requested().size(), 2);
}

TEST_F(OnStage, AnEndedClassAsksForNoGeometry)
{
    // With this server status the class entry reports the class as ended. The list still changes
    // the set; only the geometry request is held back.
    enter("1vs1", 2);
    list->slot_uploadPlatformList(floatList("s2"), "t1");
    EXPECT_TRUE(list->isUpPlatform("s2"));
    EXPECT_TRUE(requested().isEmpty());
}

// Large classes (class mode 3) have no stage; one-to-many classes (mode 2) do.
TEST_F(OnStage, InertOnlyInLargeClasses)
{
    const struct
    {
        const char *category;
        int mode;
        bool inert;
    } cases[] = {{"largeClass", 3, true}, {"1vsN", 2, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
        enter(c.category);
        // Makes sure the category really led to the expected mode, or the checks below would prove
        // nothing about it.
        ASSERT_EQ(context()->getClassMode(), c.mode);
        signalling.sent.clear();
        // In mode 3 this connects nothing, so the signal emitted below reaches no slot; in mode 2
        // it puts s2 on stage and sends a request.
        list->start();
        list->slot_teacherJoined(member("t1", "teacher", "2"));
        list->changUpPlatform("s2", true);
        emit StreamSession::instance()->signal_floatstream(floatList("s2"), "t1");
        EXPECT_EQ(list->isUpPlatform("s2"), !c.inert);
        EXPECT_FALSE(list->isUpPlatform("anybody"));
        EXPECT_EQ(requested().isEmpty(), c.inert);
        // Even an old teacher's version does not count in a large class, because the slot returns
        // before it reads the message.
        list->slot_teacherJoined(member("t1", "teacher", "1"));
        EXPECT_EQ(list->isUpPlatform("anybody"), !c.inert);
        fresh();
    }
}

} // namespace
