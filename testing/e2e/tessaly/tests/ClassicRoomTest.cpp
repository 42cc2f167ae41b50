// Classic classrooms of the legacy client run as processes: each client is the test build on a
// display of its own, linked to the scripted classroom server by its "Tessaly.ini" and started
// with the "Rodaduri://" argument the launcher writes; the control channel reads its windows.
#include "ClientProcess.h"
#include "LegacyClassroomServer.h"
#include "LegacyWebServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 60000;

class TessalyClient : public qortest::ClientProcess
{
public:
    explicit TessalyClient(const QString &role) : ClientProcess(QStringLiteral("tessaly-e2e"), role)
    {
        for (const char *folder : {"Skin", "SkinClass", "Language"})
            addCompanionFolder(QLatin1String(folder));
        addLogFile(QStringLiteral("Mirovan/Tessaly/Log/log.txt"));
    }

    // The gateway of the settings is the scripted server.
    void configure(int gatePort)
    {
        qortest::writeFile(QDir(appDir()).filePath(QStringLiteral("Tessaly.ini")),
                           QStringLiteral("[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n").arg(gatePort).toLatin1());
    }

    // The launcher's argument for this user in room 5001; roleType as the launcher writes it
    // (2 a teacher, 4 a student).
    static QString launchArgument(std::uint32_t userId, int roleType)
    {
        const QString items = QStringLiteral("classid=6001&roomid=5001&proxycourseid=7001&proxyid=8001&roomname=E2E"
                                             "&userid=%1&username=user%1&screenname=S%1&roletype=%2"
                                             "&starttime=19700101090000&dur=45")
                                  .arg(userId)
                                  .arg(roleType);
        return QStringLiteral("Rodaduri://") + QString::fromLatin1(items.toUtf8().toBase64());
    }

    QJsonObject state() { return command(QStringLiteral("state")).value(QStringLiteral("result")).toObject(); }
    QList<std::uint32_t> members()
    {
        QList<std::uint32_t> ids;
        for (const QJsonValue &row : command(QStringLiteral("members")).value(QStringLiteral("result")).toArray())
            ids.append(std::uint32_t(row.toObject().value(QStringLiteral("user")).toDouble()));
        return ids;
    }
    bool waitFor(const std::function<bool()> &done) { return qortest::waitUntil([&] { return done() || !running(); }, kWait) && done(); }
};

class ClassicRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qortest::LegacyClassroomServer::available(&why_))
            GTEST_SKIP() << why_.toStdString();
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        ASSERT_TRUE(web_.start());
        web_.addTransportTo(webEnvironment_);
    }
    void startClient(TessalyClient &client, std::uint32_t userId, int roleType)
    {
        client.configure(server_.gatePort());
        client.start(TessalyClient::launchArgument(userId, roleType), QString(), webEnvironment_);
    }
    void keep(TessalyClient &client, const QString &name)
    {
        // The client saves into the folder; a fresh build has none yet.
        const QDir artefacts(qortest::binDir() + QStringLiteral("/../artefacts"));
        QDir().mkpath(artefacts.path());
        const QString window = artefacts.filePath(name + QStringLiteral("-window.png"));
        EXPECT_TRUE(client.command(QStringLiteral("grab ") + window).value(QStringLiteral("ok")).toBool());
        EXPECT_FALSE(qortest::saveArtefact(client.screenshot(), name).isEmpty()) << "a screenshot of " << name.toStdString();
        qortest::writeFile(artefacts.filePath(name + QStringLiteral(".log")), client.log().toUtf8());
    }

    QString why_;
    qortest::LegacyClassroomServer server_;
    qortest::LegacyWebServer web_;
    QProcessEnvironment webEnvironment_;
};

} // namespace

TEST_F(ClassicRoomTest, ATeacherAndAStudentPassTheLoginWindowJoinAndListEachOther)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    startClient(teacher, 2001, 2);
    startClient(student, 2002, 4);

    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        // The start hands over to the login window; the class window comes with the media room.
        ASSERT_TRUE(client->waitFor([&] { return client->state().value("joined").toBool(); }))
            << client->log().toStdString();
        EXPECT_TRUE(client->waitFor([&] {
            const QJsonObject s = client->state();
            return s.value("main").toBool() && !s.value("login").toBool();
        })) << client->log().toStdString();
    }
    EXPECT_EQ(teacher.state().value("role").toInt(), 3);
    EXPECT_EQ(student.state().value("role").toInt(), 1);

    // Each lists the other: the teacher first, the own user always there.
    EXPECT_TRUE(teacher.waitFor([&] { return teacher.members() == QList<std::uint32_t>{2001, 2002}; }))
        << QJsonDocument(teacher.command("members")).toJson().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.members() == QList<std::uint32_t>{2001, 2002}; }))
        << QJsonDocument(student.command("members")).toJson().toStdString();

    // The class opens on the discussion; the members' tab brings the list, rows laid out.
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->command(QStringLiteral("click AttendanceOp")).value(QStringLiteral("ok")).toBool());
        EXPECT_TRUE(client->waitFor([&] {
            const QJsonArray rows = client->command(QStringLiteral("members")).value(QStringLiteral("result")).toArray();
            return client->command(QStringLiteral("find RoomList")).value(QStringLiteral("result")).toObject().value("shown").toBool()
                   && rows.size() == 2 && rows.last().toObject().value(QStringLiteral("h")).toInt() > 0;
        })) << QJsonDocument(client->command("find RoomList")).toJson().toStdString();
    }
    keep(teacher, QStringLiteral("tessaly-classic-teacher"));
    keep(student, QStringLiteral("tessaly-classic-student"));
    EXPECT_TRUE(teacher.running());
    EXPECT_TRUE(student.running());
}

TEST_F(ClassicRoomTest, ABadCommandLineKeepsTheClientAtTheLoginWindow)
{
    const QString unknownRole = QStringLiteral("Rodaduri://") +
        QString::fromLatin1(QByteArray("roomid=5001&userid=2003&username=u&roletype=9").toBase64());
    const struct { const char *name; QString argument; } cases[] = {
        {"unknown role", unknownRole},
        {"no prefix", QStringLiteral("roomid=5001&userid=2003")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TessalyClient client(QStringLiteral("bad"));
        client.configure(server_.gatePort());
        client.start(c.argument, QString(), webEnvironment_);
        ASSERT_TRUE(client.waitLogged(QStringLiteral("Error : start-up command line refused ("), kWait))
            << client.log().toStdString();
        EXPECT_TRUE(client.waitFor([&] { return client.state().value("login").toBool(); }));
        const QJsonObject s = client.state();
        EXPECT_FALSE(s.value("main").toBool()) << "the class window stays hidden";
        EXPECT_FALSE(s.value("joined").toBool());
        EXPECT_TRUE(client.running()) << "the client stays";
    }
}
