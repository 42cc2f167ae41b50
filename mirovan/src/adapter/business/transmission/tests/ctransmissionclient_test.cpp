// The transfer program client against the fake transfer program "transmission" beside the tests.
#include "adapter/business/transmission/CTransmissionClient.h"

#include "TestSupport.h"
#include "utils/zserver/CZServer.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "win32/RuntimeDir.h"

namespace {

using qortest::LogCapture;

class TransferClient : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString logPath;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // A runtime folder of its own: the server name is fixed, tests run side by side.
        qputenv("QOR_RUNTIME_DIR", temp.filePath("run").toUtf8());
        logPath = temp.filePath("fake.log");
        qputenv("QOR_FAKE_TRANSMISSION_LOG", logPath.toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("QOR_FAKE_TRANSMISSION_SCRIPT");
        qunsetenv("QOR_FAKE_TRANSMISSION_LOG");
    }

    void script(const QByteArray &json)
    {
        const QString path = temp.filePath("script.json");
        ASSERT_TRUE(qortest::writeFile(path, json));
        qputenv("QOR_FAKE_TRANSMISSION_SCRIPT", path.toUtf8());
    }
    QStringList log() const
    {
        return QString::fromUtf8(qortest::readFile(logPath)).split('\n', Qt::SkipEmptyParts);
    }
    int queries(const QString &job) const
    {
        return log().filter(QRegularExpression(QStringLiteral("^query %1 ").arg(job))).size();
    }
    static CTransmissionClient::Timings fast()
    {
        CTransmissionClient::Timings timings;
        timings.pollMs = 100;
        timings.connectDelayMs = 100;
        return timings;
    }
};

TEST_F(TransferClient, TasksAddedBeforeTheConnectionAreRegisteredInJobOrder)
{
    script(R"({"tasks":{"a":{"size":1000,"progress":[40,100]},"b":{"size":20,"progress":[10]}}})");
    CTransmissionClient client;
    client.setTimings(fast());
    QSignalSpy created(&client, &CTransmissionClient::sigTsmTaskCreated);
    QSignalSpy progress(&client, &CTransmissionClient::sigTsmProgress);
    client.addTask("b", "http://file/b", "3rd", "4th");
    client.addTask("a", "http://file/a", "x", "y");
    EXPECT_TRUE(client.ensureConnected());
    ASSERT_TRUE(qortest::waitUntil([&] { return created.count() == 2; }, 10000));
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "start -NBD");
    // The first poll may come between the two registrations on a busy machine.
    EXPECT_EQ(lines.filter(QRegularExpression("^create ")),
              QStringList({"create a http://file/a x y", "create b http://file/b 3rd 4th"}));
    EXPECT_EQ(created.at(0), QList<QVariant>({"a", "http://file/a", qulonglong(1000)}));

    // "a" reaches 100 and is no longer asked for; "b" keeps being polled.
    ASSERT_TRUE(qortest::waitUntil([&] {
        for (const QList<QVariant> &step : qAsConst(progress)) {
            if (step.at(0) == "a" && step.at(1).toUInt() == 100)
                return true;
        }
        return false;
    }, 10000));
    const int asked = queries("a");
    const int polledB = queries("b");
    ASSERT_TRUE(qortest::waitUntil([&] { return queries("b") >= polledB + 3; }, 10000));
    EXPECT_EQ(queries("a"), asked);
    EXPECT_EQ(progress.last().at(2).toString(), "play://b");
}

TEST_F(TransferClient, FailedTasksAreDroppedAndARejectedOneKeepsBeingPolled)
{
    // "f" fails on reaching 100 percent: the error wins over the completion.
    script(R"({"tasks":{"e":{"progress":[30],"error":7},"f":{"progress":[100],"error":9},"r":{"create":5},)"
           R"("ok":{"progress":[5]}}})");
    CTransmissionClient client;
    client.setTimings(fast());
    QSignalSpy errors(&client, &CTransmissionClient::sigTsmError);
    QSignalSpy progress(&client, &CTransmissionClient::sigTsmProgress);
    client.ensureConnected();
    for (const QString job : {"e", "f", "r", "ok"})
        client.addTask(job, "http://file/" + job, "", "");
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 3; }, 10000));
    // Failed while running; rejected at creation.
    QList<QList<QVariant>> seen(errors.begin(), errors.end());
    std::sort(seen.begin(), seen.end(), [](const auto &x, const auto &y) { return x.at(0).toString() < y.at(0).toString(); });
    EXPECT_EQ(seen.at(0), QList<QVariant>({"e", "http://file/e", 7u}));
    EXPECT_EQ(seen.at(1), QList<QVariant>({"f", "http://file/f", 9u}));
    EXPECT_EQ(seen.at(2), QList<QVariant>({"r", "http://file/r", 5u}));

    // The failed tasks are not asked for again; the rejected one is, like the good one.
    const int polledOk = queries("ok");
    const int polledR = queries("r");
    const int polledE = queries("e");
    const int polledF = queries("f");
    ASSERT_TRUE(qortest::waitUntil([&] { return queries("ok") >= polledOk + 3 && queries("r") >= polledR + 3; }, 10000));
    EXPECT_EQ(queries("e"), polledE);
    EXPECT_EQ(queries("f"), polledF);
    EXPECT_EQ(errors.count(), 3);
    for (const QList<QVariant> &step : qAsConst(progress))
        EXPECT_TRUE(step.at(0) == "ok" || step.at(0) == "r") << step.at(0).toString().toStdString();
}

TEST_F(TransferClient, AReceivedJobIdIsLoggedOnOneLine)
{
    script(R"({"tasks":{"a\nb":{"progress":[10]}}})");
    LogCapture messages;
    CTransmissionClient client;
    client.setTimings(fast());
    QSignalSpy progress(&client, &CTransmissionClient::sigTsmProgress);
    client.addTask("a\nb", "http://file/a", "", "");
    client.ensureConnected();
    ASSERT_TRUE(qortest::waitUntil([&] { return progress.count() >= 1; }, 10000));
    EXPECT_EQ(progress.first().at(0).toString(), "a\nb");
    EXPECT_TRUE(messages.contains("CTransmissionClient progress: 10, jobid=a\\nb")) << messages.text().toStdString();
    EXPECT_FALSE(messages.contains("jobid=a\n")) << messages.text().toStdString();
}

TEST_F(TransferClient, ALostProgramIsStartedAgainAndGetsTheOpenTasksAgain)
{
    // The program quits on its own while the task is still running.
    script(R"({"tasks":{"a":{"size":5,"progress":[10]}},"lifetimeMs":1500})");
    LogCapture messages;
    CTransmissionClient client;
    client.setTimings(fast());
    QSignalSpy created(&client, &CTransmissionClient::sigTsmTaskCreated);
    client.addTask("a", "http://file/a", "x", "y");
    client.ensureConnected();
    // The second program is asked to create the task again and confirms it.
    const auto secondStart = [&] {
        const QStringList lines = log();
        return lines.indexOf("start -NBD", lines.indexOf("start -NBD") + 1);
    };
    ASSERT_TRUE(qortest::waitUntil([&] {
        return secondStart() > 0 && log().indexOf("create a http://file/a x y", secondStart()) > 0 &&
               created.count() >= 2;
    }, 20000));
    // Nothing polled while the program was gone reaches the new one ahead of the task's creation.
    EXPECT_EQ(log().value(secondStart() + 1).toStdString(), "create a http://file/a x y");
    EXPECT_TRUE(messages.contains("Transimission process finished: exitCode=0, exitStaut=0"))
        << messages.text().toStdString();
}

// A stand-in answering every "create task" with frames of other types first, then the real answer.
class OtherTypesServer : public CZServer
{
protected:
    void onMessage(const zHeader &header, CZClientRecord &client) override
    {
        if (header.type != CTransmissionClient::CreateTaskMessage)
            return;
        QByteArray failedProgress;
        QDataStream progress(&failedProgress, QIODevice::WriteOnly);
        progress.setVersion(QDataStream::Qt_5_4);
        progress << QString("a") << QString("http://file/a") << quint32(50) << quint64(0) << QString("play://a")
                 << quint32(7);
        for (const quint32 type : {kZTestMessageType, quint32(4100)})
            send(client, type, failedProgress);
        QByteArray ack;
        QDataStream created(&ack, QIODevice::WriteOnly);
        created.setVersion(QDataStream::Qt_5_4);
        created << quint32(0) << QString("a") << QString("http://file/a") << QString() << quint64(9);
        send(client, CTransmissionClient::CreateTaskMessage, ack);
    }
};

TEST_F(TransferClient, MessagesOfOtherTypesAreIgnored)
{
    // The server holds the name, so the program started beside it gives up at once.
    OtherTypesServer server;
    ASSERT_TRUE(server.listen(CTransmissionClient::serverName()));
    CTransmissionClient client;
    client.setTimings(fast());
    QSignalSpy created(&client, &CTransmissionClient::sigTsmTaskCreated);
    QSignalSpy progress(&client, &CTransmissionClient::sigTsmProgress);
    QSignalSpy errors(&client, &CTransmissionClient::sigTsmError);
    client.addTask("a", "http://file/a", "", "");
    client.ensureConnected();
    ASSERT_TRUE(qortest::waitUntil([&] { return created.count() == 1; }, 10000));
    EXPECT_EQ(created.first(), QList<QVariant>({"a", "http://file/a", qulonglong(9)}));
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(TransferClient, TheProgramEndsWithTheClient)
{
    script(R"({"tasks":{}})");
    {
        CTransmissionClient client;
        client.setTimings(fast());
        client.ensureConnected();
        ASSERT_TRUE(qortest::waitUntil([&] { return log().contains("start -NBD"); }, 10000));
        QLocalSocket probe;
        ASSERT_TRUE(qortest::waitUntil([&] {
            probe.connectToServer(win32::localSocketPath(CTransmissionClient::serverName()));
            const bool up = probe.waitForConnected(200);
            probe.abort();
            return up;
        }, 10000));
    }
    QLocalSocket probe;
    probe.connectToServer(win32::localSocketPath(CTransmissionClient::serverName()));
    EXPECT_FALSE(probe.waitForConnected(500));
}

} // namespace
