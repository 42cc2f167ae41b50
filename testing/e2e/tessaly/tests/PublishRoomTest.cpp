// Publish-mode classes of the legacy client: the teacher's, the assistant's and the student's
// windows, each client a process on a display of its own.
#include "TessalyRoom.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QImage>

#include <algorithm>
#include <cmath>

using namespace tessalytest;

namespace {

class PublishRoomTest : public TessalyRoomTest
{
};

const QString kPublish = QStringLiteral("&publishMode=1");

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
    // The class has not begun.
    ASSERT_TRUE(serverDoes({{"action", "join"}, {"roomState", 4}}));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient assistant(QStringLiteral("assistant"));
    TessalyClient student(QStringLiteral("student"));
    startClient(teacher, 2001, 2, kPublish);
    startClient(assistant, 2003, 8, kPublish);
    startClient(student, 2002, 4, kPublish);
    const struct
    {
        TessalyClient *client;
        const char *window;
        int role;
    } expected[] = {{&teacher, "teacher", 3}, {&assistant, "assistant", 5}, {&student, "student", 1}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.window);
        waitInClass(*e.client);
        const QJsonObject s = e.client->state();
        EXPECT_EQ(s.value("window").toString(), QLatin1String(e.window));
        EXPECT_EQ(s.value("role").toInt(), e.role);
        EXPECT_EQ(s.value("roomState").toInt(), 4);
        // Everyone lists the three, the teacher first.
        EXPECT_TRUE(e.client->waitFor([&] {
            QList<std::uint32_t> ids = e.client->members();
            if (ids.size() != 3 || ids.first() != 2001)
                return false;
            std::sort(ids.begin(), ids.end());
            return ids == QList<std::uint32_t>{2001, 2002, 2003};
        })) << QJsonDocument(e.client->command("members")).toJson().toStdString();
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
