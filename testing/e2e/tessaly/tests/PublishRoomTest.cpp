// Publish-mode classes of the legacy client: the teacher's, the assistant's and the student's
// windows, each client a process on a display of its own.
#include "TessalyRoom.h"

#include <QJsonDocument>

#include <algorithm>

using namespace tessalytest;

namespace {

class PublishRoomTest : public TessalyRoomTest
{
};

const QString kPublish = QStringLiteral("&publishMode=1");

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
