// Relaying the courseware page's script commands between the clients, as opaque text.
#include "modules/courswarejspenetrate/CourswareJsPenetrateImSession.h"

#include "adapter/imsession/DefaultImSession.h"
#include "model/UserManager.h"
#include "model/UserState.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class CourswareJsPenetrateTest : public contexttest::ContextFixture
{
protected:
    QStringList sent;
    CourswareJsPenetrateImSession tool;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        signIn("student", "s1");
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
        context()->setConfigValue("streamSessionEnabledAfterJoinClass", "true");
        DefaultImSession *session = DefaultImSession::instance();
        session->open(QString());
        session->join("s1", "S", "student", "app1", "room1");
        session->startSession();
        session->setSendObserver([this](const QString &m, const QString &) { sent << m; });
    }

    void TearDown() override
    {
        DefaultImSession *session = DefaultImSession::instance();
        session->setSendObserver({});
        session->classStarted(false);
        session->close();
        ContextFixture::TearDown();
    }
};

TEST_F(CourswareJsPenetrateTest, AScriptCommandTravelsUnchanged)
{
    const QString script = QStringLiteral("go(\"p\\\\1\", 'x') — ünïcode");
    tool.sendJsPenetrateCmd("doc1", 3, 2, script, QString());
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject message = QJsonDocument::fromJson(sent.at(0).toUtf8()).object();
    EXPECT_EQ(message.value("api").toString(), "jspenetrate");
    EXPECT_FALSE(message.contains("msg_uuid"));
    EXPECT_EQ(message.value("command").toObject(), (QJsonObject {{"cmd", "jspenetratecmd"},
                                                                 {"needAck", 0},
                                                                 {"ipageid", 3},
                                                                 {"istepid", 2},
                                                                 {"jscmd", script},
                                                                 {"strdocid", "doc1"},
                                                                 {"roles", "student"}}));

    QSignalSpy received(&tool, &CourswareJsPenetrateImSession::signal_getjspenetratecmd);
    tool.dealRecvMessage(sent.at(0), "t1");
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0), (QVariantList {"doc1", 3, 2, script}));
}

TEST_F(CourswareJsPenetrateTest, MissingNumbersReadAsZeroAndOtherCommandsAreDropped)
{
    QSignalSpy received(&tool, &CourswareJsPenetrateImSession::signal_getjspenetratecmd);
    tool.dealRecvMessage(R"x({"api":"jspenetrate","command":{"cmd":"jspenetratecmd","jscmd":"a()","strdocid":"d"}})x",
                         "t1");
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0), (QVariantList {"d", 0, 0, "a()"}));

    LogCapture log;
    for (const char *text :
         {R"({"api":"jspenetrate","command":{"cmd":"jspenetrate"}})", R"({"api":"jspenetrate"})", "x"})
        tool.dealRecvMessage(text, "t1");
    EXPECT_EQ(received.count(), 1);
    EXPECT_TRUE(log.contains("CourswareJsPenetrateMessage::fromJsonStr undefine"));
    EXPECT_TRUE(log.contains("error:CourswareJsPenetrateImSession::dealRecvMessage:parse failed"));
    EXPECT_EQ(tool.apiName(), "jspenetrate");
}

TEST_F(CourswareJsPenetrateTest, OnlyTheTeacherOrTheAuthorisedStudentDrivesThePages)
{
    const QString text =
        R"x({"api":"jspenetrate","command":{"cmd":"jspenetratecmd","jscmd":"next()","strdocid":"d"}})x";
    UserManager::instance()->getOrCreateUserState("s3")->setCoursewareAuthorized(true);
    QSignalSpy received(&tool, &CourswareJsPenetrateImSession::signal_getjspenetratecmd);
    LogCapture log;
    for (const char *sender : {"s2", ""})
        tool.dealRecvMessage(text, sender);
    EXPECT_EQ(received.count(), 0);
    EXPECT_TRUE(log.contains("sender not authorised, dropped: sender=s2"));
    tool.dealRecvMessage(text, "s3");
    tool.dealRecvMessage(text, "t1");
    EXPECT_EQ(received.count(), 2);
    UserManager::instance()->getOrCreateUserState("s3")->setCoursewareAuthorized(false);
    tool.dealRecvMessage(text, "s3");
    EXPECT_EQ(received.count(), 2);
}

} // namespace
