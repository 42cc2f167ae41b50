// What the teacher's board announces when the content area goes back from the video view to
// the documents: a large class whose primary view showed the teacher's camera goes on with its
// class streams; the other kinds put the camera stream back in its seat.
#include "TeacherBoardFixture.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"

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
