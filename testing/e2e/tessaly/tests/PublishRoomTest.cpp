// Publish-mode classes of the legacy client: the teacher's, the assistant's and the student's
// windows, each client a process on a display of its own.
#include "TessalyRoom.h"

#include "TestSupport.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>

#include <QImage>

#include <algorithm>
#include <cmath>

using namespace tessalytest;

namespace {

const QString kPublish = QStringLiteral("&publishMode=1");

class PublishRoomTest : public TessalyRoomTest
{
protected:
    // The teacher (2001), the assistant (2003) and a student (2002) of a class not begun yet;
    // returns once each is in class and lists the three, the teacher first.
    void startThree(TessalyClient &teacher, TessalyClient &assistant, TessalyClient &student)
    {
        ASSERT_TRUE(serverDoes({{"action", "join"}, {"roomState", 4}}));
        startClient(teacher, 2001, 2, kPublish);
        startClient(assistant, 2003, 8, kPublish);
        startClient(student, 2002, 4, kPublish);
        for (TessalyClient *client : {&teacher, &assistant, &student}) {
            ASSERT_NO_FATAL_FAILURE(waitInClass(*client));
            SCOPED_TRACE(client->role().toStdString());
            ASSERT_TRUE(client->waitFor([&] {
                QList<std::uint32_t> ids = client->members();
                if (ids.size() != 3 || ids.first() != 2001)
                    return false;
                std::sort(ids.begin(), ids.end());
                return ids == QList<std::uint32_t>{2001, 2002, 2003};
            })) << QJsonDocument(client->command("members")).toJson().toStdString();
        }
    }
};

// The chat output's text.
QString chatText(TessalyClient &client) { return client.text(QStringLiteral("OutputEdit")).value("text").toString(); }

// The dark pixels of the chat output as the window paints it now: the bodies' ink (the headers
// and notices are coloured, the ground white).
int inkInChat(TessalyClient &client)
{
    const QJsonObject place = client.command(QStringLiteral("find OutputEdit")).value("result").toObject();
    const QImage window = client.grab();
    const QRect area = QRect(place.value("x").toInt(), place.value("y").toInt(), place.value("w").toInt(),
                             place.value("h").toInt())
                           .intersected(window.rect());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = window.pixelColor(x, y);
            ink += qMax(c.red(), qMax(c.green(), c.blue())) < 110;
        }
    return ink;
}

// Waits until the window lays the control out in view, where a click reaches it.
bool waitShown(TessalyClient &client, const QString &name)
{
    return client.waitFor([&] {
        const QJsonObject place = client.command(QStringLiteral("find ") + name).value("result").toObject();
        return place.value("shown").toBool() && place.value("w").toInt() > 0 && place.value("h").toInt() > 0;
    });
}

// Types the line into the chat input and presses the send button, as the user does.
void say(TessalyClient &client, const QString &line)
{
    SCOPED_TRACE(client.role().toStdString());
    ASSERT_TRUE(waitShown(client, QStringLiteral("SendTextBtn")))
        << QJsonDocument(client.command(QStringLiteral("find SendTextBtn"))).toJson().toStdString();
    ASSERT_TRUE(client.text(QStringLiteral("SendTextBtn")).value("enabled").toBool());
    ASSERT_TRUE(client.ok(QStringLiteral("type InputEdit ") + line));
    const QJsonObject pressed = client.command(QStringLiteral("click SendTextBtn"));
    ASSERT_TRUE(pressed.value("ok").toBool()) << QJsonDocument(pressed).toJson().toStdString();
}

// The mean difference of two pictures' colour channels over the smaller one's size (0 to 255).
double meanDifference(const QImage &a, const QImage &b)
{
    const int w = qMin(a.width(), b.width()), h = qMin(a.height(), b.height());
    if (w <= 0 || h <= 0)
        return 255;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * w * h);
}


} // namespace

TEST_F(PublishRoomTest, TheTeacherBeginsAndEndsTheClassAndTheOthersFollow)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient assistant(QStringLiteral("assistant"));
    TessalyClient student(QStringLiteral("student"));
    // The class has not begun; everyone lists the three, the teacher first.
    ASSERT_NO_FATAL_FAILURE(startThree(teacher, assistant, student));
    const struct
    {
        TessalyClient *client;
        const char *window;
        int role;
    } expected[] = {{&teacher, "teacher", 3}, {&assistant, "assistant", 5}, {&student, "student", 1}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.window);
        const QJsonObject s = e.client->state();
        EXPECT_EQ(s.value("window").toString(), QLatin1String(e.window));
        EXPECT_EQ(s.value("role").toInt(), e.role);
        EXPECT_EQ(s.value("roomState").toInt(), 4);
    }

    // The teacher begins the class: the room state reaches the others.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 1")));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("Infor : class begin---"), kWait)) << teacher.log().toStdString();
    for (TessalyClient *client : {&teacher, &assistant, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return client->state().value("roomState").toInt() == 2; }))
            << client->log().toStdString();
    }
    keep(teacher, QStringLiteral("tessaly-publish-teacher"));
    keep(assistant, QStringLiteral("tessaly-publish-assistant"));
    keep(student, QStringLiteral("tessaly-publish-student"));

    // And ends it.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 0")));
    EXPECT_TRUE(teacher.waitLogged(QStringLiteral("info : class over"), kWait)) << teacher.log().toStdString();
    for (TessalyClient *client : {&teacher, &assistant, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return client->state().value("roomState").toInt() == 4; }))
            << client->log().toStdString();
        EXPECT_TRUE(client->running());
    }
}

TEST_F(PublishRoomTest, TheStudentWatchesTheTeachersStreamOnceTheClassBegins)
{
    startRelay();
    ASSERT_TRUE(serverDoes({{"action", "join"}, {"roomState", 4}}));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student, kPublish));
    ASSERT_EQ(student.state().value("window").toString(), QLatin1String("student"));

    // The teacher begins the class and publishes his document area; the student plays it from
    // the live host into the window over his document area.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 1")));
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("roomState").toInt() == 2; })) << student.log().toStdString();
    QJsonObject area;
    EXPECT_TRUE(student.waitFor([&] {
        area = student.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
        return area.value("view").toString() != QLatin1String("0");
    })) << QJsonDocument(area).toJson().toStdString();
    // What he sees is the teacher's document area (the tab strip's corner left out), as the
    // teacher's window shows it.
    const QJsonObject teacherArea = teacher.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
    const QRect published = QRect(teacherArea.value("x").toInt(), teacherArea.value("y").toInt(), teacherArea.value("w").toInt(),
                                  teacherArea.value("h").toInt())
                                .adjusted(30, 25, 0, 0);
    const QString file = student.path(QStringLiteral("live.png"));
    QImage seen;
    double difference = 255;
    EXPECT_TRUE(student.waitFor([&] {
        if (!student.ok(QStringLiteral("video ") + area.value("view").toString() + QLatin1Char(' ') + file))
            return false;
        seen = QImage(file);
        const QImage shown = teacher.grab().copy(published);
        // The stream's size is even.
        if (seen.isNull() || qAbs(shown.width() - seen.width()) > 1 || qAbs(shown.height() - seen.height()) > 1)
            return false;
        difference = meanDifference(seen, shown);
        return difference < 12;
    })) << "seen " << seen.width() << "x" << seen.height() << ", published " << published.width() << "x" << published.height()
        << ", difference " << difference;
    seen.save(qortest::binDir() + QStringLiteral("/../artefacts/tessaly-publish-student-live-picture.png"));
    // And it is on his screen, over his document area.
    const QImage window = keep(student, QStringLiteral("tessaly-publish-student-live"));
    const QRect areaRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
    EXPECT_LT(meanDifference(window.copy(placedPicture(areaRect, seen.size())), seen.scaled(placedPicture(areaRect, seen.size()).size())), 12);
    EXPECT_TRUE(student.logged(QStringLiteral("Info : play url = 1400732961_5001_2001_main"))) << student.log().toStdString();
}

TEST_F(PublishRoomTest, TheTeacherTheAssistantAndTheStudentChatWithOneAnother)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient assistant(QStringLiteral("assistant"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startThree(teacher, assistant, student));

    // The teacher's panel opens on the members: he chooses the discussion tab first. The
    // student's discussion is in view from the start; the assistant's comes up with his join.
    ASSERT_TRUE(teacher.ok(QStringLiteral("click DisucssOp")));
    const struct
    {
        TessalyClient *speaker;
        const char *line;
        const char *header;
        TessalyClient *others[2];
    } turns[] = {
        {&teacher, "Welcome, the lecture starts soon", "[老师]S2001", {&assistant, &student}},
        {&student, "Will the slides be shared?", "S2002", {&teacher, &assistant}},
        {&assistant, "They are uploaded after the class", "[助教]S2003", {&teacher, &student}},
    };
    for (const auto &turn : turns) {
        SCOPED_TRACE(turn.speaker->role().toStdString());
        const QString line = QString::fromUtf8(turn.line);
        const int inkBefore[] = {inkInChat(*turn.others[0]), inkInChat(*turn.others[1])};
        ASSERT_NO_FATAL_FAILURE(say(*turn.speaker, line));
        // The others show it under his name, in a colour they can read on the white output; his
        // own output shows it and his input is emptied.
        for (int i = 0; i < 2; ++i) {
            TessalyClient *client = turn.others[i];
            SCOPED_TRACE(client->role().toStdString());
            EXPECT_TRUE(client->waitFor([&] { return chatText(*client).contains(line); })) << chatText(*client).toStdString();
            EXPECT_TRUE(chatText(*client).contains(QString::fromUtf8(turn.header))) << chatText(*client).toStdString();
            EXPECT_GT(inkInChat(*client), inkBefore[i] + 50);
        }
        EXPECT_TRUE(chatText(*turn.speaker).contains(line)) << chatText(*turn.speaker).toStdString();
        EXPECT_TRUE(turn.speaker->text(QStringLiteral("InputEdit")).value("text").toString().isEmpty());
    }
    keep(teacher, QStringLiteral("tessaly-publish-teacher-chat"));
    keep(assistant, QStringLiteral("tessaly-publish-assistant-chat"));
    keep(student, QStringLiteral("tessaly-publish-student-chat"));
    for (TessalyClient *client : {&teacher, &assistant, &student})
        EXPECT_TRUE(client->running()) << client->role().toStdString();
}
