// Handing the courseware to one student: the change every client applies, the answers of the
// students who gain or lose it, and what the teacher reports.
#include "modules/authorize/AuthorizeImSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "mirovan/ReportBeacons.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QJsonObject object(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

struct Sent
{
    QString message;
    QString target;
};

class AuthorizeImSessionTest : public contexttest::ContextFixture
{
protected:
    QList<Sent> sent;
    QList<QPair<QString, bool>> marks; // every announced mark change, in order
    QStringList reported;
    QObject receiver;
    std::unique_ptr<AuthorizeImSession> tool;
    UserManager *users = UserManager::instance();

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
            [this](const QString &messageUrl) { reported << beaconFields(messageUrl).value("subopt").toString(); },
            Qt::DirectConnection);
    }

    void TearDown() override
    {
        tool.reset();
        DefaultImSession *session = DefaultImSession::instance();
        session->setSendObserver({});
        session->classStarted(false);
        session->close();
        ContextFixture::TearDown();
    }

    // The user in the teacher t1's class with the students s1 and s2 on the roster.
    void client(const QString &type, const QString &id)
    {
        signIn(type, id);
        enterClass({{"id", "c1"},
                    {"category", "1vsN"},
                    {"teacher_id", "t1"},
                    {"students", QJsonArray {QJsonObject {{"id", "s1"}, {"name", "A"}},
                                             QJsonObject {{"id", "s2"}, {"name", "B"}}}}});
        context()->setConfigValue("streamSessionEnabledAfterJoinClass", "true");
        DefaultImSession *session = DefaultImSession::instance();
        session->open(QString());
        session->join(id, id, type, "app1", "room1");
        session->startSession();
        session->setSendObserver([this](const QString &m, const QString &t) { sent.append({m, t}); });
        tool = std::make_unique<AuthorizeImSession>();
        for (const QString &user : {QStringLiteral("s1"), QStringLiteral("s2")}) {
            UserState *state = users->getOrCreateUserState(user);
            QObject::connect(state, &UserState::signal_userAuthorizedCoursware, &receiver,
                             [this](const QString &who, bool on) {
                                 marks.append({who, on});
                             });
        }
    }

    void holder(const QString &id) { users->getOrCreateUserState(id)->setCoursewareAuthorized(true); }

    static QString change(const QJsonValue &list, const QString &sender = QStringLiteral("t1"))
    {
        QJsonObject command {{"cmd", "change"}, {"needAck", 1}};
        if (!list.isUndefined())
            command.insert("studentidlist", list);
        return QString::fromUtf8(QJsonDocument(QJsonObject {{"api", "authorizeCoursware"},
                                                            {"actorId", sender},
                                                            {"version", "1.0"},
                                                            {"command", command}})
                                     .toJson(QJsonDocument::Compact));
    }

    QStringList ackLists() const
    {
        QStringList lists;
        for (const Sent &item : sent) {
            const QJsonObject command = object(item.message).value("command").toObject();
            EXPECT_EQ(command.value("cmd").toString(), "changeack");
            EXPECT_EQ(item.target, "t1");
            lists << QString::fromUtf8(
                QJsonDocument(command.value("studentidlist").toArray()).toJson(QJsonDocument::Compact));
        }
        return lists;
    }
};

TEST_F(AuthorizeImSessionTest, TheTeacherSendsTheChangeToEveryone)
{
    client("teacher", "t1");
    tool->sendAuthorize("s1");
    tool->sendAuthorize(QString());
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject grant = object(sent.at(0).message);
    EXPECT_EQ(grant.value("api").toString(), "authorizeCoursware");
    EXPECT_EQ(grant.value("actorId").toString(), "t1");
    EXPECT_FALSE(grant.contains("msg_uuid"));
    EXPECT_EQ(grant.value("command").toObject(),
              (QJsonObject {{"cmd", "change"}, {"needAck", 1}, {"studentidlist", QJsonArray {"s1"}}}));
    EXPECT_EQ(object(sent.at(1).message).value("command").toObject().value("studentidlist").toArray(), QJsonArray {""});
    EXPECT_EQ(sent.at(1).target, "");
    EXPECT_EQ(tool->apiName(), "authorizeCoursware");
}

struct ChangeCase
{
    const char *name;
    const char *self;
    const char *holder;
    QJsonValue list;
    QStringList acks;
    QList<QPair<QString, bool>> marks;
};

TEST_F(AuthorizeImSessionTest, EveryClientMovesTheMarkAndOnlyGainOrLossIsAnswered)
{
    const ChangeCase cases[] = {
        {"the old holder loses it", "s1", "s1", QJsonArray {"s2"}, {"[\"s1\"]"}, {{"s1", false}, {"s2", true}}},
        {"the new holder gains it", "s2", "s1", QJsonArray {"s2"}, {"[\"s2\"]"}, {{"s1", false}, {"s2", true}}},
        {"withdrawn", "s1", "s1", QJsonArray {""}, {"[\"s1\"]"}, {{"s1", false}}},
        {"an empty list", "s1", "s1", QJsonArray {}, {"[]"}, {{"s1", false}}},
        {"no list at all", "s1", "s1", QJsonValue(QJsonValue::Undefined), {"[]"}, {{"s1", false}}},
        {"a list that is no array", "s1", "s1", QJsonValue("s2"), {"[]"}, {{"s1", false}}},
        {"named again", "s1", "s1", QJsonArray {"s1"}, {"[\"s1\"]"}, {{"s1", false}, {"s1", true}}},
        {"a bystander", "s2", "s1", QJsonArray {"s1"}, {}, {{"s1", false}, {"s1", true}}},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        sent.clear();
        marks.clear();
        client("student", c.self);
        holder(c.holder);
        tool->dealRecvMessage(change(c.list), "t1");
        EXPECT_EQ(ackLists(), c.acks);
        EXPECT_EQ(marks, c.marks);
    }
}

TEST_F(AuthorizeImSessionTest, AChangeFromAnyoneButTheTeacherIsDropped)
{
    client("student", "s1");
    holder("s2");
    LogCapture log;
    tool->dealRecvMessage(change(QJsonArray {"s1"}, "s2"), "s2");
    tool->dealRecvMessage(change(QJsonArray {"s1"}), "s2"); // claims to be the teacher's
    tool->dealRecvMessage(change(QJsonArray {"s1"}), QString());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(marks.isEmpty());
    EXPECT_TRUE(log.contains("not from the teacher, dropped: sender=s2"));
    EXPECT_TRUE(log.contains("no sender named, dropped"));
}

TEST_F(AuthorizeImSessionTest, TheTeacherReportsAGrantForEveryAckThatNamesAUser)
{
    client("teacher", "t1");
    QSignalSpy updated(users, &UserManager::signal_userStateUpdated);
    const auto ack = [](const QString &sender, const QJsonArray &list) {
        return QString::fromUtf8(
            QJsonDocument(
                QJsonObject {{"api", "authorizeCoursware"},
                             {"actorId", sender},
                             {"version", "1.0"},
                             {"command", QJsonObject {{"cmd", "changeack"}, {"needAck", 0}, {"studentidlist", list}}}})
                .toJson(QJsonDocument::Compact));
    };
    tool->dealRecvMessage(ack("s2", {"s2"}), "s2");
    tool->dealRecvMessage(ack("s1", {"s1"}), "s1"); // the old holder answers its loss with its id as well
    tool->dealRecvMessage(ack("s1", {}), "s1"); // the answer to a change with an empty list
    tool->dealRecvMessage(ack("s9", {}), "s9"); // a user without a state
    EXPECT_EQ(reported,
              (QStringList {"AuthorizeCoursware", "AuthorizeCoursware", "UnAuthorizeCoursware", "UnAuthorizeCoursware"}));
    EXPECT_EQ(updated.count(), 4);
    EXPECT_NE(users->getOrCreateUserState("s9"), nullptr);
}

TEST_F(AuthorizeImSessionTest, AnUnknownCommandIsLoggedAndDropped)
{
    client("student", "s1");
    LogCapture log;
    const QString text = R"({"api":"authorizeCoursware","actorId":"t1","command":{"cmd":"grab"}})";
    tool->dealRecvMessage(text, "t1");
    EXPECT_TRUE(log.contains("AuthorizeMessage::fromJsonStr undefine" + text));
    EXPECT_TRUE(log.contains("error:AuthorizeImSession::dealRecvMessage:parse failed"));
    EXPECT_TRUE(sent.isEmpty());
}

} // namespace
