// The teacher board's mix requests: started with a large class whose capture runs, rebuilt after
// changes at most once per burst, stopped when the class ends whatever its kind, and the mixer's
// answers.
#include "TeacherBoardFixture.h"

#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/RunTimeState.h"
#include "tests/LogCapture.h"
#include "view/classboard/TeacherClassBoard.h"

#include <gtest/gtest.h>

#include <functional>

using namespace teacherboardtest;

namespace {

// Never created as an object: the using-declarations make the board's non-public members nameable,
// so a pointer such as &Captures::adjustCapture can be formed and called on the fixture's plain
// board without a cast.
struct Captures : TeacherClassBoard
{
    using TeacherClassBoard::adjustCapture;
    using TeacherClassBoard::onStreamDeviceStatusChanged;
};

class TeacherMixTest : public TeacherBoardFixture
{
protected:
    // Requests in the order the sink got them. The sink goes in at the end of joinClass, so
    // requests made during the join itself are not counted here.
    QList<MixStreamConfig> mixes;

    void joinClass(int status, const char *category = "1vsN", const QJsonObject &extra = {})
    {
        joinClassOfStatus(status, {}, category, extra);
        context()->setConfigValue(QStringLiteral("streamServerUrl"), QStringLiteral("rtmp://push.example/live"));
        // The lambda keeps a pointer to the fixture, so the board must not ask for a mix once the
        // fixture is gone. Nothing reaches a real mixer: the configuration is stored and can be
        // read back field by field.
        board()->setMixStreamSink([this](const MixStreamConfig &config) {
            mixes.append(config);
            return true;
        });
    }

    // A stop has no flag of its own here: it is a request whose input list is empty.
    static bool isStop(const MixStreamConfig &config) { return config.inputs.isEmpty(); }
    // The configured address has no slash at its end, so the one before the stream id is added
    // here.
    QString mainTarget() const
    {
        return QStringLiteral("rtmp://push.example/live/") + context()->getClassController()->getStreamId7();
    }
};

} // namespace

// The class goes from status 1 to 2 and the requests are counted with no wait between, so both
// must be made inside startClass. The main picture is number 1 at 1280 wide, the H5 one number 2
// at 960.
TEST_F(TeacherMixTest, StartingALargeClassWithItsCaptureMixesTheMainPictureAndTheH5OneAtOnce)
{
    joinClass(1, "largeClass");
    // The capture comes up some time after the join. Without this wait the class could start
    // before it, which is a different case from the one tested.
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->isCaptureStarted(); }, 20000));
    // The switch has to be on before startClass, because the requests are looked at right after
    // that call.
    context()->setConfigValue(QStringLiteral("largeClassH5MixStream"), QStringLiteral("enabled"));
    board()->startClass();
    ASSERT_EQ(board()->currentClass()->getStatus(), 2);
    ASSERT_EQ(mixes.size(), 2);
    EXPECT_EQ(mixes[0].outputTarget, mainTarget());
    EXPECT_EQ(mixes[0].mixSequence, 1);
    EXPECT_EQ(mixes[0].width, 1280);
    EXPECT_FALSE(isStop(mixes[0]));
    EXPECT_EQ(mixes[1].mixSequence, 2);
    EXPECT_EQ(mixes[1].width, 960);
    EXPECT_EQ(mixes[1].outputTarget,
              "rtmp://push.example/live/" + context()->getClassController()->getH5MixStreamId());
}

// The parameter is the class category. The kinds are run through a fixture of their own so that
// the plain TeacherMixTest cases are not repeated for each category.
class TeacherMixClassKinds : public TeacherMixTest, public ::testing::WithParamInterface<const char *>
{
};

// An instantiation feeds every TEST_P of its fixture. A second fixture lets the start test run on
// a shorter list, without largeClass, whose start does ask at once.
class TeacherMixOtherKinds : public TeacherMixClassKinds
{
};

// Outside the large class the start itself asks nothing; the picture's changes mix later.
TEST_P(TeacherMixOtherKinds, StartingTheClassAsksNoMixAtOnce)
{
    joinClass(1, GetParam());
    board()->startClass();
    ASSERT_EQ(board()->currentClass()->getStatus(), 2);
    EXPECT_TRUE(mixes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(OutsideTheLargeClass, TeacherMixOtherKinds, ::testing::Values("1vs1", "1vsN", "smallClass"));

// The same startClass call moves a class one step on: from status 1 it gave 2, and from 2, as
// here, it gives 3, the ended class.
TEST_P(TeacherMixClassKinds, EndingTheClassStopsTheMix)
{
    joinClass(2, GetParam());
    board()->startClass();
    ASSERT_EQ(board()->currentClass()->getStatus(), 3);
    ASSERT_FALSE(mixes.isEmpty());
    // The last request is judged, not the count, since layouts may have been asked for earlier.
    // With no update pending afterwards, no delayed layout can follow the stop and bring the mix
    // back.
    EXPECT_TRUE(isStop(mixes.last()));
    EXPECT_EQ(mixes.last().outputTarget, mainTarget());
    EXPECT_EQ(mixes.last().mixSequence, 1);
    EXPECT_FALSE(board()->isMixUpdatePending());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, TeacherMixClassKinds, ::testing::Values("1vs1", "1vsN", "largeClass", "smallClass"));

// Three calls must end as one request, and the direct call adds one more: 1 + 1 = 2. Had each call
// sent its own layout, the count at the end would be 3 + 1 = 4.
TEST_F(TeacherMixTest, ABurstOfChangesGivesOneNewLayout)
{
    joinClass(2);
    for (int i = 0; i < 3; ++i)
        board()->updateMixStreams();
    ASSERT_TRUE(qortest::waitUntil([&] { return !mixes.isEmpty(); }, 20000));
    EXPECT_FALSE(board()->isMixUpdatePending());
    // The direct update after it shows no second layout of the burst came in between.
    board()->doUpdateMixStreams();
    EXPECT_EQ(mixes.size(), 2);
}

// The lesson type in the class data makes this a trial lesson. Start, update and stop are all
// tried, and the pending flag is checked as well as the list, because a delayed request would not
// be in the list yet.
TEST_F(TeacherMixTest, ATrialLessonNeverAsksTheMixer)
{
    joinClass(1, "1vsN", {{"lessonType", 2}});
    ASSERT_TRUE(board()->currentClass()->isExperienceLesson());
    EXPECT_FALSE(TeacherClassBoard::isMixStreamEnabled());
    board()->startMixStreams();
    board()->updateMixStreams();
    board()->stopMixStreams();
    EXPECT_FALSE(board()->isMixUpdatePending());
    EXPECT_TRUE(mixes.isEmpty());
}

TEST_F(TeacherMixTest, BothMixesOffAsksNothing)
{
    joinClass(2);
    context()->setConfigValue(QStringLiteral("largeClassMixStream"), QStringLiteral("disabled"));
    // The direct call is used because it leaves nothing to wait for. With the switch on, the same
    // call adds a request, as the burst test shows, so an empty list here comes from the setting.
    board()->doUpdateMixStreams();
    board()->stopMixStreams();
    EXPECT_TRUE(mixes.isEmpty());
}

// The mixer's answer is played by emitting its signal with result 1 and the ids of the streams it
// misses. The effects are checked straight after each emit, so they must happen while the signal
// is delivered.
TEST_F(TeacherMixTest, MissingInputsRepublishOurOwnStreamAndRemixOnce)
{
    joinClass(2);
    LogCapture log;
    StreamContextSignal *media = StreamContextSignal::instance();
    // A stream of somebody else: nothing to republish, but the layout is sent afresh.
    emit media->signal_mixStreamResult(1, {QStringLiteral("someone_else_3")});
    EXPECT_FALSE(log.contains("-- republish"));
    EXPECT_EQ(mixes.size(), 1);
    mixes.clear();

    CaptureAdapter *camera = board()->cameraCapture();
    ASSERT_NE(camera, nullptr);
    const QString own = context()->getClassController()->getCameraStreamId();
    // The own stream has to be really published from a running camera before the answer arrives;
    // otherwise the republish would have nothing to act on.
    if (camera->isStopped())
        camera->start();
    camera->addPublishStream(own);
    ASSERT_TRUE(camera->isPublishingStream(own));
    // Two ids are missing but one answer gives one new layout, and only the own id is looked for
    // in the republish log line.
    emit media->signal_mixStreamResult(1, {own, QStringLiteral("someone_else_3")});
    EXPECT_TRUE(log.contains("-- republish camera stream:" + own));
    EXPECT_EQ(mixes.size(), 1);
    EXPECT_FALSE(camera->isStopped());
}

// Result 3 takes another path than result 1: a toast is shown and no layout is sent, where result
// 1 would have added one at once.
TEST_F(TeacherMixTest, OtherMixerFailuresOnlyTellTheTeacher)
{
    joinClass(2);
    emit StreamContextSignal::instance()->signal_mixStreamResult(3, {});
    EXPECT_TRUE(toastShown("mixStreamError"));
    EXPECT_TRUE(mixes.isEmpty());
}

TEST_F(TeacherMixTest, ACaptureAdjustmentOrACameraChangeRemixesOnlyInsideTheMediaRoom)
{
    joinClass(2, "largeClass");
    ASSERT_TRUE(qortest::waitUntil([&] { return board()->isCaptureStarted(); }, 20000));
    // The join and the capture's start may leave an update waiting. It must be gone first, or the
    // pending flag would say nothing about the changes made below.
    ASSERT_TRUE(qortest::waitUntil([&] { return !board()->isMixUpdatePending(); }, 20000));
    DeviceController *devices = context()->getClassController()->getDeviceController();
    ASSERT_NE(devices, nullptr);
    ASSERT_TRUE(devices->isStreamRoomEntered());
    // The two flags are opposite in each row, and the expected result equals streamRoomEntered. A
    // check on the class room flag by mistake would therefore fail both rows.
    const struct {
        const char *name;
        bool classRoomEntered;
        bool streamRoomEntered;
        bool remixes;
    } cases[] = {
        {"in the class room before the media room", true, false, false},
        {"in the media room while the class room waits", false, true, true},
    };
    const QString student = QStringLiteral("s1");
    // Each change is a callable run in both room states, which gives 2 x 2 = 4 runs. The lambdas
    // capture by reference, so the table must not outlive the locals above it.
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"capture adjusted", [&] { (board()->*(&Captures::adjustCapture))(); }},
        {"a camera went off",
         [&] {
             (board()->*(&Captures::onStreamDeviceStatusChanged))(student, StreamTypeVideo, StreamDeviceStatusMuted);
         }},
    };
    for (const auto &change : changes) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(change.name) + ", " + c.name);
            devices->setClassRoomEntered(c.classRoomEntered);
            devices->setStreamRoomEntered(c.streamRoomEntered);
            ASSERT_FALSE(board()->isMixUpdatePending());
            change.change();
            EXPECT_EQ(board()->isMixUpdatePending(), c.remixes);
            // This drops the update that the media room case leaves pending. Without it the next
            // change would begin with the flag set and fail the assertion at the top of the loop.
            board()->stopMixStreams();
        }
    }
}
