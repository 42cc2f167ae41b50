// What the teacher's board announces of its own camera: a large class announces the mixed
// stream the students watch, with the camera stream a linked-up student plays; the other
// kinds announce the camera stream itself.
#include "TeacherBoardFixture.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class LargeClassAnnounceTest : public TeacherBoardFixture
{
protected:
    // The "addStream" messages sent to the whole class.
    QList<QJsonObject> announced() const
    {
        QList<QJsonObject> found;
        for (const auto &message : sent) {
            const QJsonObject json = QJsonDocument::fromJson(message.first.toUtf8()).object();
            if (json.value("api").toString() == QLatin1String("addStream") && message.second.isEmpty())
                found.append(json);
        }
        return found;
    }
    ClassController *controller() const { return context()->getClassController(); }
};

} // namespace

TEST_F(LargeClassAnnounceTest, ALargeClassAnnouncesTheMixedStreamWithTheCameraStream)
{
    joinRunningClass({"s1"}, "largeClass", {{"needLianMai", 1}});
    ASSERT_NE(controller(), nullptr);
    board()->publishLocalStream(2);
    const QList<QJsonObject> streams = announced();
    ASSERT_EQ(streams.size(), 1);
    const QString camera = controller()->getCameraStreamId();
    EXPECT_EQ(streams.first().value("streamUrl").toString(), controller()->getStreamId7());
    EXPECT_EQ(streams.first().value("teacherStreamUrl").toString(), camera);
    EXPECT_EQ(streams.first().value("screenStreamUrl").toString(), "");
    EXPECT_EQ(streams.first().value("actorId").toString(), "u1");
    EXPECT_NE(camera, controller()->getStreamId7());
}

TEST_F(LargeClassAnnounceTest, AnotherClassAnnouncesTheCameraStream)
{
    joinRunningClass({"s1"}, "smallClass");
    ASSERT_NE(controller(), nullptr);
    board()->publishLocalStream(2);
    const QList<QJsonObject> streams = announced();
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams.first().value("streamUrl").toString(), controller()->getCameraStreamId());
    EXPECT_FALSE(streams.first().contains("teacherStreamUrl"));
}
