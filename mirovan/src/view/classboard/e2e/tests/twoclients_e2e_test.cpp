// Two built clients, a teacher and a student, each on a display of its own with folders of its
// own, join one class by launch address on the loopback business, signalling and whiteboard
// servers and the media relay: both boards get ready, enter the whiteboard and media rooms, and
// each display shows the other's synthetic camera; when the student leaves, the teacher's seat of
// the student goes. Screenshots of both displays are kept as artefacts.
#include "tests/StartupFixture.h"

#include "BusinessServer.h"
#include "ClientProcess.h"
#include "MediaRelay.h"
#include "SignallingServer.h"
#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "media/engine/FramePattern.h"

#include <QImage>
#include <QVector>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>

namespace {

// The user ids whose synthetic camera pictures a screenshot shows, drawn at any scale anywhere on
// it: a row crossing the header's magic 0xC0DE shows runs of 2, 6, 2, 1, 4 and 1 cells (white
// first), which give the cell's size and the picture's left edge; the picture is then cut out at
// that scale and decoded.
QSet<QString> usersOnScreen(const QImage &screenshot)
{
    static const int kRuns[] = {2, 6, 2, 1, 4, 1};
    QSet<QString> found;
    const QImage image = screenshot.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Runs of one shade along the row: their start and length, white or not.
        struct Run
        {
            int start, length;
            bool white;
        };
        QVector<Run> runs;
        for (int x = 0; x < image.width(); ++x) {
            const bool white = qGray(row[x]) > 128;
            if (runs.isEmpty() || runs.last().white != white)
                runs.append({x, 1, white});
            else
                ++runs.last().length;
        }
        for (int i = 0; i + 6 <= runs.size(); ++i) {
            if (!runs[i].white)
                continue;
            // The last black cell may run on into the picture: the first five runs give the size.
            int total = 0;
            for (int k = 0; k < 5; ++k)
                total += runs[i + k].length;
            const double cell = total / 15.0;
            if (cell < 3.0)
                continue;
            bool match = runs[i + 5].length >= cell * 0.7;
            for (int k = 0; k < 5 && match; ++k)
                match = qAbs(runs[i + k].length - kRuns[k] * cell) <= qMax(1.5, cell * 0.3);
            if (!match)
                continue;
            const int width = qRound(cell * 40);
            const int height = qRound(cell * 22.5);
            for (int top = y - int(cell); top <= y; ++top) {
                const QRect place(runs[i].start, top, width, height);
                if (!image.rect().contains(place))
                    continue;
                const mediaengine::PatternInfo info = mediaengine::decodePattern(image.copy(place).scaled(320, 180));
                if (info.valid) {
                    found.insert(QString::fromStdString(info.userId));
                    break;
                }
            }
        }
    }
    return found;
}

// One client: the built program on a display of its own, with the whiteboard turned on.
class Client : public qortest::ClientProcess
{
public:
    explicit Client(const QString &name)
        : ClientProcess(QStringLiteral("mirovan"), name)
    {
    }

    void writeSettings(const QByteArray &appIni)
    {
        install(appIni, R"({"default":{"control":{"virovovu":"enabled"}}})");
    }

    void start(const QString &launchUrl, quint16 relayPort)
    {
        ClientProcess::start(launchUrl, QStringLiteral("127.0.0.1:%1").arg(relayPort));
    }
};

class TwoClientsEndToEnd : public ::testing::Test
{
protected:
    qortest::SignallingServer signalling;
    qortest::WhiteboardServer whiteboard;
    qortest::MediaRelay relay;
    std::unique_ptr<qortest::BusinessServer> business;
    QTemporaryDir root;

    void SetUp() override
    {
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(signalling.start()) << signalling.error().toStdString();
        ASSERT_TRUE(whiteboard.start());
        ASSERT_TRUE(relay.start());
        // A one-to-many class in progress with a numeric teacher and student.
        QFile file(qortest::BusinessServer::defaultDataFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
        QJsonArray users = data.value("users").toArray();
        users.append(QJsonObject{{"id", "1001"}, {"name", "Teacher T"}, {"type", "teacher"}, {"token", "tok-1001"},
                                 {"institutions", QJsonArray{"0"}}});
        users.append(QJsonObject{{"id", "2001"}, {"name", "Student S"}, {"type", "student"}, {"token", "tok-2001"},
                                 {"institutions", QJsonArray{"0"}}});
        data.insert("users", users);
        QJsonArray classes = data.value("classes").toArray();
        classes.append(QJsonObject{{"id", "c5"},
                                   {"room_id", "c5"},
                                   {"title", "Two clients"},
                                   {"type", "3"},
                                   {"category", "1vsN"},
                                   {"teacher_id", "1001"},
                                   {"teacher_name", "Teacher T"},
                                   {"status", 1},
                                   {"institution_id", 0},
                                   {"start_time", "2026-01-05 09:00:00"},
                                   {"end_time", "2036-01-05 10:00:00"},
                                   {"sdktype", "rtc"},
                                   {"record_mode", 0},
                                   {"command", ""},
                                   {"students", QJsonArray{QJsonObject{{"id", "2001"}, {"name", "Student S"}}}},
                                   {"courseware", QJsonArray()},
                                   {"play_url", ""}});
        data.insert("classes", classes);
        QJsonObject classConfig = data.value("classConfig").toObject();
        classConfig.insert("imserverUrl", signalling.address() + "/");
        classConfig.insert("virovovuServerUrl", "127.0.0.1");
        classConfig.insert("virovovuport", QString::number(whiteboard.port()));
        classConfig.insert("streamSdkOptions", "rtc");
        data.insert("classConfig", classConfig);
        const QString dataFile = root.filePath("business-data.json");
        ASSERT_TRUE(qortest::writeFile(dataFile, QJsonDocument(data).toJson()));
        business = std::make_unique<qortest::BusinessServer>(dataFile);
        ASSERT_TRUE(business->start());
    }

    QByteArray appIni() const
    {
        return contexttest::withLocalPosts(
            R"({"appId":"demo","startMode":"web","language":"en","evniornment":"test","filelevel":"1",)"
            R"("imSdkType":"1","streamService":"rtc","configServerUrl":")" +
            business->url("/").toUtf8() + "\"," + kLocalDnsCheck + "}");
    }

    static QString launchUrl(const QByteArray &id, const QByteArray &name, const QByteArray &type)
    {
        const QByteArray user = "{\"id\":\"" + id + "\",\"name\":\"" + name + "\",\"type\":\"" + type +
                                "\",\"token\":\"tok-" + id + "\"}";
        const QByteArray entry = R"({"id":"c5","roomid":"c5","title":"Two clients","type":"3","category":"1vsN",)"
                                 R"("teacher_id":"1001","status":2,"startTime":"2026-01-05 09:00:00",)"
                                 R"("endTime":"2036-01-05 10:00:00"})";
        const auto item = [](QByteArray json) { return QString::fromUtf8(json.replace(' ', "%20")); };
        return "nbcr://mirovan/?app=demo&user=" + item(user) + "&class=" + item(entry);
    }

    // Screenshots until the display shows the other user's camera; the last one is kept.
    static bool showsUser(Client &client, const QString &userId, const QString &artefact)
    {
        QImage last;
        const bool seen = qortest::waitUntil([&] {
            last = client.screenshot();
            return !last.isNull() && usersOnScreen(last).contains(userId);
        }, 60000);
        if (!last.isNull())
            qortest::saveArtefact(last, artefact);
        if (!seen)
            ADD_FAILURE() << "seen: " << QStringList(usersOnScreen(last).values()).join(',').toStdString();
        return seen;
    }
};

} // namespace

TEST_F(TwoClientsEndToEnd, TeacherAndStudentJoinSeeEachOtherAndTheLeavingStudentsSeatGoes)
{
    Client teacher("teacher");
    Client student("student");
    teacher.writeSettings(appIni());
    student.writeSettings(appIni());
    teacher.start(launchUrl("1001", "Teacher T", "teacher"), relay.port());
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.logged("ClassBoard::enteredStreamRoom:c5") || !teacher.running(); },
                                   60000))
        << teacher.log().right(4000).toStdString();
    student.start(launchUrl("2001", "Student S", "student"), relay.port());
    for (Client *client : {&teacher, &student}) {
        ASSERT_TRUE(qortest::waitUntil([&] {
            return (client->logged("MainWindow::onClassRoomReady") && client->logged("ClassBoard::enteredStreamRoom:c5") &&
                    client->logged("VirovovuRoom::onEnterSuccess")) ||
                   !client->running();
        }, 60000)) << client->log().right(4000).toStdString();
        ASSERT_TRUE(client->running()) << client->log().right(4000).toStdString();
    }
    // Both entered the class's whiteboard room, under their whiteboard numbers.
    EXPECT_TRUE(qortest::waitUntil([&] { return whiteboard.members("c5").size() == 2; }, 20000));
    EXPECT_TRUE(whiteboard.members("c5").contains(1001));
    EXPECT_TRUE(whiteboard.members("c5").contains(2001));

    // Each board plays the other's stream in a seat, and each display shows it.
    for (Client *client : {&teacher, &student})
        ASSERT_TRUE(qortest::waitUntil([&] { return client->logged("ClassBoard::postStreamAdded:"); }, 60000))
            << client->log().right(4000).toStdString();
    EXPECT_TRUE(showsUser(teacher, "2001", "twoclients-teacher")) << teacher.log().right(3000).toStdString();
    EXPECT_TRUE(showsUser(student, "1001", "twoclients-student")) << student.log().right(3000).toStdString();

    // The student is taken out of the class: its board leaves, and the teacher's seat of it goes.
    const QByteArray deleted = R"({"mtype":"user_delete","message":"{\"userid\":\"2001\"}"})";
    const QJsonObject answer = signalling.control(
        {{"action", "push"}, {"event", "unusal"}, {"userid", "2001"}, {"data", QString::fromUtf8(deleted)}});
    ASSERT_TRUE(answer.value("ok").toBool()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_TRUE(qortest::waitUntil([&] { return student.logged("ClassBoard::exitClassRoom: 6"); }, 30000))
        << student.log().right(3000).toStdString();
    EXPECT_TRUE(qortest::waitUntil([&] { return teacher.logged("TeacherClassBoard::userLeft:2001"); }, 30000))
        << teacher.log().right(3000).toStdString();
    EXPECT_TRUE(qortest::waitUntil([&] { return teacher.logged("ActorsPreviewFrame::removeActorPreview:2001"); }, 30000));
    QImage after;
    EXPECT_TRUE(qortest::waitUntil([&] {
        after = teacher.screenshot();
        return !after.isNull() && !usersOnScreen(after).contains("2001");
    }, 30000));
    if (!after.isNull())
        qortest::saveArtefact(after, "twoclients-teacher-after-leave");

    // The teacher leaves too: the room is closed by the server, which ends a launch-address join.
    signalling.control({{"action", "push"}, {"event", "room_expired"}, {"room", "c5"}, {"data", QJsonObject{{"roomid", "c5"}}}});
    EXPECT_TRUE(qortest::waitUntil([&] { return teacher.logged("ClassBoard::exitClassRoom: 4"); }, 30000))
        << teacher.log().right(3000).toStdString();
}
