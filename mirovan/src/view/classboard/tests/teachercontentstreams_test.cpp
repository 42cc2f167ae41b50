// What the teacher's board announces when the content area goes back from the video view to
// the documents: a large class whose primary view showed the teacher's camera goes on with its
// class streams; the other kinds put the camera stream back in its seat.
#include "TeacherBoardFixture.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace teacherboardtest;

namespace {

class TeacherContentStreamsTest : public TeacherBoardFixture
{
protected:
    // The teacher's own camera on the primary view.
    void cameraOnPrimaryView()
    {
        VideoHolder *core = board()->coreVideoHolder();
        ASSERT_NE(core, nullptr);
        ASSERT_NE(board()->cameraCapture(), nullptr);
        core->setVideoSource(VideoSourceLocalCamera, board()->cameraCapture());
    }
};

TEST_F(TeacherContentStreamsTest, ALargeClassAnnouncesItsClassStreamsWithTheImageBits)
{
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, "largeClass"));
    ASSERT_NO_FATAL_FAILURE(cameraOnPrimaryView());
    sent.clear();
    EXPECT_EQ(board()->announceContentStreams(), StreamType(StreamTypeAudio | StreamTypeImage));
    EXPECT_FALSE(apiMessages("addStream").isEmpty() && apiMessages("addLargeClassStream").isEmpty() &&
                 apiMessages("changeStream").isEmpty())
        << "nothing announced";
}

// Whoever the primary view shows (a student: true), a large class announces its class streams
// with the screen and the camera in their positions, keeps both ids, and leaves a student on the
// primary view where he is.
class LargeClassContentStreamsTest : public TeacherContentStreamsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LargeClassContentStreamsTest, KeepTheStreamIdsAndLeaveTheStudentOnThePrimaryView)
{
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, "largeClass"));
    if (GetParam()) {
        const QString stream = QJsonDocument(QJsonObject{{"api", "addStream"},
                                                         {"roomId", "c1"},
                                                         {"actorId", "s1"},
                                                         {"actorName", "s1"},
                                                         {"actorType", "student"},
                                                         {"streamUrl", "app1_c1_s1_1"},
                                                         {"streamType", 3},
                                                         {"playMode", 1},
                                                         {"streamService", "rtc"}})
                                   .toJson(QJsonDocument::Compact);
        ASSERT_TRUE(QMetaObject::invokeMethod(board(), "streamAdded", Qt::DirectConnection, Q_ARG(QString, stream)));
        ASSERT_EQ(board()->coreVideoHolder()->actorId(), "s1");
        ASSERT_EQ(board()->coreVideoHolder()->sourceType(), VideoSourceRemotePlayer);
    } else {
        ASSERT_NO_FATAL_FAILURE(cameraOnPrimaryView());
    }
    sent.clear();
    EXPECT_EQ(board()->announceContentStreams(), StreamType(StreamTypeAudio | StreamTypeImage));

    ClassController *controller = context()->getClassController();
    const QList<QJsonObject> announced = apiMessages("addStream");
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().value("streamUrl").toString(), controller->getStreamId7());
    EXPECT_EQ(announced.first().value("screenStreamUrl").toString(), controller->getScreenStreamId());
    EXPECT_EQ(announced.first().value("teacherStreamUrl").toString(), controller->getCameraStreamId());
    EXPECT_EQ(announced.first().value("h5MixStreamUrl").toString(), controller->getH5MixStreamId());
    EXPECT_TRUE(apiMessages("changeStream").isEmpty()) << "nobody changes places";
    EXPECT_EQ(controller->getLargeClassStreamId(), controller->getScreenStreamId());
    EXPECT_EQ(controller->getSecondStreamId(), controller->getCameraStreamId());
}

INSTANTIATE_TEST_SUITE_P(PrimaryView, LargeClassContentStreamsTest, ::testing::Bool());

TEST_F(TeacherContentStreamsTest, OtherClassesPutTheCameraBackInItsSeatWithoutAScreenStream)
{
    ASSERT_NO_FATAL_FAILURE(joinRunningClass({"s1"}, "1vsN"));
    ASSERT_NO_FATAL_FAILURE(cameraOnPrimaryView());
    sent.clear();
    EXPECT_EQ(board()->announceContentStreams(), StreamTypeNone);
    // The camera stream is announced again in its seat's play mode, and no screen stream joins it:
    // as a change when its capture announced it already, which it does at a time of its own.
    const QList<QJsonObject> streams = apiMessages("addStream") + apiMessages("changeStream");
    ASSERT_EQ(streams.size(), 1);
    EXPECT_EQ(streams.first().value("streamUrl").toString(), context()->getClassController()->getCameraStreamId());
    EXPECT_EQ(streams.first().value("playMode").toString(), "2");
}

} // namespace
