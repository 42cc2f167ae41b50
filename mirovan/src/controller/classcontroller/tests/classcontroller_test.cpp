// The class controllers: answers per role and class mode, recording, capture parameters, stream
// ids, and the teacher's class-wide switches.
#include "controller/classcontroller/AssistantClassController.h"
#include "controller/classcontroller/StudentClassController.h"
#include "controller/classcontroller/TeacherClassController.h"

#include "adapter/streamcontext/StreamContext.h"
#include "mirovan/StubStreamContext.h"
#include "controller/connectstatehandler/CommandController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/devicecontroller/UserDevice.h"
#include "model/ClassEntry.h"
#include "model/UserState.h"
#include "mirovan/ReportBeacons.h"
#include "report/SensorsReportManager.h"
#include "tests/ContextFixture.h"

#include <QCoreApplication>
#include <QSize>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace contexttest;

namespace {

// The whiteboard is on by default and off for interactive lessons.
const char kControllerProfile[] = R"({"default": {"control": {"virovovu": "enabled"}},
                                      "QMT": {"control": {"virovovu": "disabled"}}})";

// Names a stream id after its parts, so that the kind passed on can be read back.
class NamingStreamContext : public StubStreamContext
{
protected:
    // The stream type lands after the '#', so an expected id such as app1_c9_12_u1#3 proves both
    // that the base name was handed over unchanged and that type 3 was asked for.
    QString _makeStreamId(const QString &userId, int streamType) override
    {
        return QStringLiteral("%1#%2").arg(userId).arg(streamType);
    }
};

// A test starts the context, signs in and enters a class through inClass(), then questions the
// controller that the context holds. Tests that need several roles call fresh() in between and
// fetch the controller again instead of using the earlier pointer.
class ClassControllerTest : public ContextFixture
{
protected:
    // Stays null after SetUp, so id getters that need a stream context find none until a test
    // creates this one and calls makeCurrent() on it.
    std::unique_ptr<NamingStreamContext> engine; // current while it lives

    // The profile is written after the base set-up and before inClass() starts the context, so it
    // is in place when the class modes are looked up.
    void SetUp() override
    {
        ContextFixture::SetUp();
        writeAppFile(QStringLiteral("profile.ini"), kControllerProfile);
    }
    // Releases the engine while the base fixture still stands, the reverse of the order in which
    // the two were made.
    void TearDown() override
    {
        engine.reset();
        ContextFixture::TearDown();
    }

    // A signed-in user of the role in a class of the category; returns the role's controller.
    ClassController *inClass(const QString &role, const QString &category, const QByteArray &appIni = R"({"appId":"app1"})",
                             QJsonObject classObject = {{"id", "c1"}, {"status", 1}})
    {
        // The order matters: the context is started before the sign-in, and the role is known
        // before the class is entered, because the controller returned at the end depends on both
        // role and class.
        start(appIni);
        // A large class reads its configuration from the line reply.
        service->largeClassLines = service->classRawReply;
        signIn(role);
        // insert() replaces a value already stored under the key, so the category argument wins
        // over one given inside classObject.
        classObject.insert("category", category);
        enterClass(classObject);
        return context()->getClassController();
    }
};

// Checks the answers that follow from role and class mode alone, with no extra settings. A change
// to one controller's override shows up as a single failing row, named by the trace.
TEST_F(ClassControllerTest, AnswersByRoleAndClassMode)
{
    struct Case
    {
        const char *role;
        const char *category;
        // Set for rows whose mode must be recomputed after entering; the loop then also checks
        // that the context reports largeGroupClass.
        bool largeGroup;
        // slides and slidesInMode differ only in the QMT rows: slides may be operated there, but
        // not through the mode-dependent answer. Likewise virovovu and joinVirovovu differ where
        // the whiteboard is on but the role does not join it, as for a student in a large group or
        // an assistant in 1vs1.
        bool publish, slides, slidesInMode, largeClassTeacher, interactive, virovovu, joinVirovovu, deviceStatus;
    };
    // The teacher publishes in every mode, the student everywhere but in largeClass and QMT, and
    // the assistant only in 1vs1. In a large class, student and assistant get false throughout,
    // while the teacher keeps everything but interactive mode.
    const Case cases[] = {
        {"teacher", "1vs1", false, true, true, true, false, true, true, true, true},
        {"teacher", "1vsN", false, true, true, true, false, true, true, true, true},
        {"teacher", "largeClass", false, true, true, true, true, false, true, true, true},
        {"teacher", "smallClass", false, true, true, true, false, true, true, true, true},
        {"teacher", "largeGroupClass", true, true, true, true, false, true, true, true, true},
        {"teacher", "QMT", false, true, true, false, false, false, false, false, true},
        {"student", "1vs1", false, true, true, true, false, true, true, true, true},
        {"student", "1vsN", false, true, true, true, false, true, true, true, true},
        {"student", "largeClass", false, false, false, false, false, false, false, false, false},
        {"student", "smallClass", false, true, true, true, false, true, true, true, true},
        {"student", "largeGroupClass", true, true, true, true, false, true, true, false, true},
        {"student", "QMT", false, false, true, false, false, false, false, false, true},
        {"assistant", "1vs1", false, true, true, true, false, true, true, false, true},
        {"assistant", "1vsN", false, false, true, true, false, true, true, false, true},
        {"assistant", "largeClass", false, false, false, false, false, false, false, false, false},
        {"assistant", "smallClass", false, false, true, true, false, true, true, false, true},
        {"assistant", "largeGroupClass", true, false, true, true, false, true, true, false, true},
        {"assistant", "QMT", false, false, true, false, false, false, false, false, true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.role) + " in " + item.category);
        fresh();
        ClassController *controller = inClass(item.role, item.category);
        ASSERT_NE(controller, nullptr);
        // Entering with the category is not enough for these rows. The assertion ends the test if
        // the mode is not reached, since the expectations below would then be compared with the
        // wrong mode.
        if (item.largeGroup) {
            context()->updateSmallClassMode();
            ASSERT_EQ(context()->getSmallClassMode(), "largeGroupClass");
        }
        EXPECT_EQ(controller->isTeacherController(), QString(item.role) == "teacher");
        EXPECT_EQ(controller->needPublishLocalStream(), item.publish);
        EXPECT_EQ(controller->canOperateSlides(), item.slides);
        EXPECT_EQ(controller->canOperateSlidesInMode(), item.slidesInMode);
        EXPECT_EQ(controller->isLargeClassTeacher(), item.largeClassTeacher);
        EXPECT_EQ(controller->isInteractiveMode(), item.interactive);
        EXPECT_EQ(controller->isVirovovuEnabled(), item.virovovu);
        EXPECT_EQ(controller->needJoinVirovovu(), item.joinVirovovu);
        EXPECT_EQ(controller->isDeviceStatusVisible(), item.deviceStatus);
        // No row sets needLianMai, so nobody links up here, not even in a large class; the next
        // test covers the rows that do.
        EXPECT_FALSE(controller->isLinkUpPublisher());
    }
}

// Three settings that change the plain answers of a role: needLianMai of the class,
// publishDocumentByVideo of the configuration, and the local stream added at run time.
TEST_F(ClassControllerTest, LargeClassLinkUpAndDocumentsByVideo)
{
    struct Case
    {
        const char *role;
        bool lianMai;
        const char *backupMixStream;
        bool linkUp, publish;
    };
    // Linking up and publishing are separate answers. A linked-up student also publishes, an
    // assistant links up without publishing, and the teacher publishes without ever counting as a
    // link-up publisher.
    const Case cases[] = {
        {"student", false, "false", false, false},
        {"student", true, "false", true, true},
        {"student", true, "true", true, true},
        {"assistant", true, "false", true, false},
        // With a backup mix stream only a student links up.
        {"assistant", true, "true", false, false},
        {"teacher", true, "true", false, true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.role) + (item.lianMai ? " lianmai " : " ") + item.backupMixStream);
        fresh();
        ClassController *controller =
            inClass(item.role, "largeClass", R"({"appId":"app1"})",
                    {{"id", "c1"}, {"status", 1}, {"needLianMai", item.lianMai ? 1 : 0}});
        // The setting is changed after the class was entered, so the controller has to read it
        // when asked and must not keep a value from its creation.
        context()->setConfigValue("backupMixStream", item.backupMixStream);
        EXPECT_EQ(controller->isLinkUpPublisher(), item.linkUp);
        EXPECT_EQ(controller->needPublishLocalStream(), item.publish);
    }

    // Both answers are true for a 1vsN student in the role table above; publishing documents by
    // video turns the whiteboard off and with it the need to join.
    fresh();
    ClassController *student = inClass("student", "1vsN");
    context()->setConfigValue("publishDocumentByVideo", "true");
    EXPECT_FALSE(student->isVirovovuEnabled());
    EXPECT_FALSE(student->needJoinVirovovu());

    // A student in a large class shows no device status until a local stream exists. The answer is
    // asked before and after the change on the same controller, so it has to follow the stream.
    fresh();
    student = inClass("student", "largeClass");
    EXPECT_FALSE(student->isDeviceStatusVisible());
    student->setLocalStreamAdded(true);
    EXPECT_TRUE(student->isDeviceStatusVisible());
}

// Separates four answers that are easy to confuse: whether this user may record, whether the
// server does it, the recording mode, and the type that the settings select.
TEST_F(ClassControllerTest, RecordingByRoleAndSettings)
{
    struct Case
    {
        const char *role;
        const char *category;
        QByteArray appIni;
        bool enabled, server;
        // The mode is 0 in every row where recording is off, except for the large-class teacher.
        // The type can be non-zero even then: a student with enableServerRecord gets enabled
        // false, mode 0 and type 1.
        int mode, type;
    };
    // Server recording wins over client recording when both are set, giving type 1. The composite
    // mode gives 3 in 1vs1 but 1 in 1vsN, and an unknown text such as obs also gives 1.
    // enableStudentRecord lets the student record and leaves the teacher without recording; the
    // assistant gets type 2 from it but still may not record.
    const Case cases[] = {
        {"teacher", "1vs1", R"({"appId":"app1"})", false, false, 0, 0},
        {"teacher", "1vs1", R"({"appId":"app1","enableClientRecord":"true"})", true, false, 1, 2},
        {"teacher", "1vs1", R"({"appId":"app1","enableServerRecord":"true","recordMode":"document"})", true, true, 2, 1},
        {"teacher", "1vs1", R"({"appId":"app1","enableServerRecord":"true","recordMode":"composite"})", true, true, 3, 1},
        {"teacher", "1vsN", R"({"appId":"app1","enableServerRecord":"true","recordMode":"composite"})", true, true, 1, 1},
        {"teacher", "1vs1", R"({"appId":"app1","enableServerRecord":"true","recordMode":"obs"})", true, true, 1, 1},
        {"teacher", "1vs1", R"({"appId":"app1","enableServerRecord":"true"})", true, true, 1, 1},
        {"teacher", "1vs1", R"({"appId":"app1","enableServerRecord":"true","enableClientRecord":"true"})", true, true, 1, 1},
        // A large-class teacher always records the full screen on the server.
        {"teacher", "largeClass", R"({"appId":"app1"})", false, false, 4, 0},
        {"teacher", "largeClass", R"({"appId":"app1","enableClientRecord":"true","recordMode":"document"})", true, false, 4, 2},
        {"teacher", "1vs1", R"({"appId":"app1","enableStudentRecord":"true"})", false, false, 0, 0},
        {"student", "1vs1", R"({"appId":"app1"})", false, false, 0, 0},
        {"student", "1vs1", R"({"appId":"app1","enableStudentRecord":"true"})", true, false, 1, 2},
        {"student", "1vs1", R"({"appId":"app1","enableServerRecord":"true"})", false, false, 0, 1},
        {"student", "1vs1", R"({"appId":"app1","enableClientRecord":"true"})", false, false, 0, 2},
        {"assistant", "1vs1", R"({"appId":"app1","enableStudentRecord":"true"})", false, false, 0, 2},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.role) + " " + item.category + " " + item.appIni.toStdString());
        fresh();
        ClassController *controller = inClass(item.role, item.category, item.appIni);
        EXPECT_EQ(controller->isRecordEnabled(), item.enabled);
        EXPECT_EQ(controller->isServerRecordEnabled(), item.server);
        EXPECT_EQ(controller->getRecordMode(), item.mode);
        EXPECT_EQ(controller->getRecordType(), item.type);
    }
}

// Each row sets one key and asks one getter. The getter need not belong to the key: where they
// differ, the row checks that one setting stands in for another.
TEST_F(ClassControllerTest, CaptureParametersFallBackToDefaultsAndBounds)
{
    using Getter = std::function<int(const ClassController &)>;
    struct Case
    {
        const char *key;
        const char *value;
        Getter getter;
        int expected;
    };
    // std::function calls a member pointer on its first argument, so the getters fit one table and
    // are invoked later as getter(*controller).
    const Getter recordBitrate = &ClassController::getRecordVideoBitrate;
    const Getter recordFps = &ClassController::getRecordFps;
    const Getter captureBitrate = &ClassController::getCaptureBitrate;
    const Getter captureFps = &ClassController::getCaptureFps;
    const Getter seatBitrate = &ClassController::getSeatCaptureBitrate;
    const Getter seatFps = &ClassController::getSeatFps;
    const Getter screenBitrate = &ClassController::getScreenShareBitrate;
    const Getter screenFps = &ClassController::getScreenCaptureFps;
    const Getter previewBitrate = &ClassController::getPreviewCaptureBitrate;
    const Getter previewFps = &ClassController::getPreviewCaptureFps;
    const Getter maxAuth = &ClassController::getMaxAuthNumber;
    // Capture bitrates treat zero, negative and unreadable values as unset and pull other values
    // into range: -5 gives 320000, 8000 gives 16000 and 5000000 gives 2000000. Screen sharing
    // falls back to the capture keys but keeps its own limits, so captureFps 40 gives 30. The
    // preview falls back to the seat keys and has no limits: 7 stays 7, 90 stays 90 and x gives 0.
    const Case cases[] = {
        {"RecordVideoBitrate", "", recordBitrate, 400},
        {"RecordVideoBitrate", "fast", recordBitrate, 160},
        {"RecordVideoBitrate", "900", recordBitrate, 900},
        {"RecordVideoBitrate", "9000", recordBitrate, 2000},
        {"RecordFPS", "", recordFps, 15},
        {"RecordFPS", "2", recordFps, 5},
        {"RecordFPS", "99", recordFps, 30},
        {"captureBitrate", "", captureBitrate, 320000},
        {"captureBitrate", "fast", captureBitrate, 320000},
        {"captureBitrate", "-5", captureBitrate, 320000},
        {"captureBitrate", "8000", captureBitrate, 16000},
        {"captureBitrate", "5000000", captureBitrate, 2000000},
        {"captureFps", "", captureFps, 25},
        {"captureFps", "0", captureFps, 25},
        {"captureFps", "90", captureFps, 60},
        {"captureFps", "10", captureFps, 10},
        {"seatCaptureBitrate", "", seatBitrate, 100000},
        {"seatCaptureBitrate", "3000000", seatBitrate, 2000000},
        {"seatFps", "", seatFps, 25},
        {"seatFps", "61", seatFps, 60},
        {"screenShareBitrate", "", screenBitrate, 800000},
        {"screenShareBitrate", "100", screenBitrate, 200000},
        {"screenShareBitrate", "9000000", screenBitrate, 4000000},
        {"captureBitrate", "300000", screenBitrate, 300000},
        {"screenCaptureFps", "", screenFps, 15},
        {"screenCaptureFps", "1", screenFps, 5},
        {"captureFps", "40", screenFps, 30},
        {"previewCaptureBitrate", "", previewBitrate, 100000},
        {"seatCaptureBitrate", "50000", previewBitrate, 50000},
        {"previewCaptureBitrate", "7", previewBitrate, 7},
        {"previewCaptureBitrate", "x", previewBitrate, 0},
        {"previewCaptureFps", "", previewFps, 25},
        {"seatFps", "12", previewFps, 12},
        {"previewCaptureFps", "90", previewFps, 90},
        {"maxAuthNumber", "", maxAuth, 8},
        {"maxAuthNumber", "many", maxAuth, 8},
        {"maxAuthNumber", "3", maxAuth, 3},
    };
    // One controller serves all rows, which works only because each row clears its key again at
    // the end of the loop.
    ClassController *controller = inClass("teacher", "1vs1");
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.key) + "=" + item.value);
        context()->setConfigValue(item.key, item.value);
        EXPECT_EQ(item.getter(*controller), item.expected);
        // Without this a value would leak into later rows through the fallbacks. A
        // screenShareBitrate of 9000000 left in place would make the captureBitrate row for screen
        // sharing return 4000000 instead of 300000.
        context()->setConfigValue(item.key, QString());
    }
}

// A resolution is accepted only as exactly two parts joined by '*', both above zero. Otherwise the
// whole value is dropped for 320 by 240; the good half of 0*480 is not kept.
TEST_F(ClassControllerTest, ResolutionsNeedTwoPositiveParts)
{
    struct Case
    {
        const char *value;
        QSize size;
    };
    const Case cases[] = {
        {"640*360", QSize(640, 360)},
        {"", QSize(320, 240)},
        {"640", QSize(320, 240)},
        {"640*360*2", QSize(320, 240)},
        {"0*480", QSize(320, 240)},
        {"-640*480", QSize(320, 240)},
        {"wide*tall", QSize(320, 240)},
    };
    ClassController *controller = inClass("student", "1vsN");
    for (const Case &item : cases) {
        SCOPED_TRACE(item.value);
        // Both keys are overwritten in every row, so nothing has to be cleared between rows, and
        // the same text is put through both getters.
        context()->setConfigValue("seatResolution", item.value);
        context()->setConfigValue("previewResolution", item.value);
        EXPECT_EQ(controller->getSeatResolution(), item.size);
        // A zero or negative preview part would capture nothing: the default serves instead.
        EXPECT_EQ(controller->getPreviewResolution(), item.size);
    }
}

// Follows one base name through the ways an id is built from it: by the stream context with a
// type, by a fixed suffix, and by a suffix that depends on settings.
TEST_F(ClassControllerTest, StreamIdsFromTheBaseName)
{
    ClassController *controller =
        inClass("teacher", "largeClass", R"({"appId":"app1"})", {{"id", "c9"}, {"institutionId", 12}, {"status", 1}});
    // The base name joins app id, class id, institution id and user id with underscores: app1, c9,
    // 12 and u1.
    EXPECT_EQ(controller->makeStreamName(), "app1_c9_12_u1");
    // No media context yet: no camera or screen id.
    EXPECT_EQ(controller->getCameraStreamId(), "");
    // Until makeCurrent() is called the controller has no stream context to build camera and
    // screen ids with, which is why the same getter answers differently before and after.
    engine = std::make_unique<NamingStreamContext>();
    engine->makeCurrent();
    EXPECT_EQ(controller->getCameraStreamId(), "app1_c9_12_u1#3");
    EXPECT_EQ(controller->getScreenStreamId(), "app1_c9_12_u1#4");
    // With a backup mix stream, camera and screen no longer ask for types 3 and 4 but both for
    // type 1, so their ids become equal.
    context()->setConfigValue("backupMixStream", "true");
    EXPECT_EQ(controller->getCameraStreamId(), "app1_c9_12_u1#1");
    EXPECT_EQ(controller->getScreenStreamId(), "app1_c9_12_u1#1");
    // These ids carry an underscore and no '#', so they are formed from the base name without the
    // stream context.
    EXPECT_EQ(controller->getStreamId7(), "app1_c9_12_u1_7");
    EXPECT_EQ(controller->getStreamId4(), "app1_c9_12_u1_4");
    EXPECT_EQ(controller->getStreamId1(), "app1_c9_12_u1_1");

    struct Case
    {
        const char *h5, *backup, *mix;
        const char *expected;
    };
    // The id needs largeClassH5MixStream enabled. A backup mix stream then suppresses it, unless
    // largeClassMixStream is disabled, which brings the id with suffix 5 back.
    const Case cases[] = {
        {"", "", "", ""},
        {"enabled", "false", "", "app1_c9_12_u1_5"},
        {"enabled", "true", "", ""},
        {"enabled", "true", "disabled", "app1_c9_12_u1_5"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(std::string(item.h5) + "/" + item.backup + "/" + item.mix);
        // All three keys are set in each row, since backupMixStream still holds true from the
        // checks above.
        context()->setConfigValue("largeClassH5MixStream", item.h5);
        context()->setConfigValue("backupMixStream", item.backup);
        context()->setConfigValue("largeClassMixStream", item.mix);
        EXPECT_EQ(controller->getH5MixStreamId(), item.expected);
    }
}

// Which stream ids a controller keeps depends on the role, while the setters exist on every
// controller. A caller may therefore set an id and read back an empty text.
TEST_F(ClassControllerTest, StreamIdTextsAndResetByRole)
{
    ClassController *teacher = inClass("teacher", "1vs1");
    teacher->setLargeClassStreamId("large");
    teacher->setSecondStreamId("second");
    teacher->setPlayStreamId("play");
    EXPECT_EQ(teacher->getLargeClassStreamId(), "large");
    EXPECT_EQ(teacher->getSecondStreamId(), "second");
    // The teacher's controller does not hand back a play stream id, although one was set just
    // above.
    EXPECT_EQ(teacher->getPlayStreamId(), "");
    EXPECT_TRUE(teacher->isMixSpeaker());
    // Each state is switched on first, so that a false after reset() comes from the reset and not
    // from a default.
    teacher->setGatherOpen(true);
    teacher->setAutoRewardOn(true);
    teacher->setScreenSharing(true);
    teacher->setStreamTalking(true);
    teacher->setStreamTalkEnabled(true);
    teacher->reset();
    // A talk of the class left does not carry into the next one.
    EXPECT_FALSE(teacher->isScreenSharing());
    EXPECT_FALSE(teacher->isStreamTalking());
    EXPECT_FALSE(teacher->isStreamTalkEnabled());
    EXPECT_EQ(teacher->getLargeClassStreamId(), "");
    EXPECT_EQ(teacher->getSecondStreamId(), "");
    EXPECT_FALSE(teacher->isMixSpeaker());
    EXPECT_FALSE(teacher->isGatherOpen());
    // The automatic reward is the exception: it survives reset() and is read again on entering a
    // room.
    EXPECT_TRUE(teacher->isAutoRewardOn());
    EXPECT_FALSE(teacher->getDeviceController()->isMuteForAll());

    fresh();
    ClassController *student = inClass("student", "largeClass");
    student->setPlayStreamId("play");
    student->setLargeClassStreamId("large");
    EXPECT_EQ(student->getPlayStreamId(), "play");
    // The mirror image of the teacher: the student keeps the play stream id and answers with an
    // empty large-class id whatever was set.
    EXPECT_EQ(student->getLargeClassStreamId(), "");
    student->setLocalStreamAdded(true);
    student->reset();
    EXPECT_EQ(student->getPlayStreamId(), "");
    EXPECT_FALSE(student->isDeviceStatusVisible());
}

// The command controller exists from the start but is disabled, so callers can fetch it without a
// role check of their own. Entering and leaving the room is passed on to the device controller.
TEST_F(ClassControllerTest, OwnsDisabledCommandAndDeviceControllers)
{
    ClassController *controller = inClass("student", "1vs1");
    ASSERT_NE(controller->getCommandController(), nullptr);
    EXPECT_FALSE(controller->getCommandController()->isEnabled());
    // Compares pointers: the controller refers to the context's current class entry and not to a
    // copy of it.
    EXPECT_EQ(controller->classEntry(), context()->getCurrentClass());
    controller->onEnterRoom();
    EXPECT_TRUE(controller->getDeviceController()->isClassRoomEntered());
    controller->onLeaveRoom();
    EXPECT_FALSE(controller->getDeviceController()->isClassRoomEntered());
}

// The rotation is stored per camera, under a key that ends in the camera id. Two cameras are saved
// so that reading the wrong key would show as 180 instead of 90.
TEST_F(ClassControllerTest, CameraRotationIsTheSavedValueOfTheCurrentCamera)
{
    ClassController *controller = inClass("teacher", "1vs1");
    EXPECT_EQ(controller->getCameraRotation(), 0);
    startLocalStore();
    controller->getDeviceController()->setCurrentCameraId("cam1");
    StateLocalSaver::saveDataBindUser("setup_camera_rotation_cam1", "90", true);
    StateLocalSaver::saveDataBindUser("setup_camera_rotation_cam2", "180", true);
    EXPECT_EQ(controller->getCameraRotation(), 90);
    // Nothing is saved for cam3, and the 90 of the camera used before must not be carried over.
    controller->getDeviceController()->setCurrentCameraId("cam3");
    EXPECT_EQ(controller->getCameraRotation(), 0);
}

// The sync is the teacher's duty alone: the same calls on a student's controller leave no device
// record.
TEST_F(ClassControllerTest, TeacherSyncsTheDevicesOfJoiningStudents)
{
    // A synced user gets the teacher's mute state sent, which leaves a known record behind.
    ClassController *teacher = inClass("teacher", "1vsN");
    DeviceController *devices = teacher->getDeviceController();
    teacher->onUserJoin("student", "s1", "S1");
    teacher->onUserJoin("assistant", "a1", "A1");
    teacher->onUserJoinAck("student", "s2", "S2");
    // The type is compared with its case, so "Student" does not count as a student and s3 gets no
    // record.
    teacher->onUserJoinAck("Student", "s3", "S3");
    // This call carries an id and no type, and a1 is expected to be synced although it joined as
    // an assistant.
    teacher->onSyncState("a1");
    // Delivers the events still pending in this thread before the records are read.
    QCoreApplication::processEvents();
    for (const char *id : {"s1", "s2", "a1"}) {
        ASSERT_NE(devices->userDevice(id), nullptr) << id;
        EXPECT_FALSE(devices->userDevice(id)->audioStateUnknown) << id;
    }
    EXPECT_EQ(devices->userDevice("s3"), nullptr);

    fresh();
    ClassController *student = inClass("student", "1vsN");
    student->onUserJoin("student", "s1", "S1");
    student->onSyncState("s1");
    QCoreApplication::processEvents();
    EXPECT_EQ(student->getDeviceController()->userDevice("s1"), nullptr);
}

// Reports and analytics events sent while it lives.
class ReportSpy
{
public:
    // The connections have no receiver object, so Qt cannot end them by itself. Their handles are
    // kept for the destructor.
    ReportSpy()
    {
        m_report = QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage,
                                    [this](const QString &mUrl) { reports.append(beaconFields(mUrl)); });
        m_track = QObject::connect(SensorsReportManager::instance(), &SensorsReportManager::signal_report,
                                   [this](const QString &event, const QVariantMap &properties) {
                                       // Only the mute_all_audio property is kept; an event
                                       // without it is listed with nothing after the '='.
                                       tracked.append(event + "=" + properties.value("mute_all_audio").toString());
                                   });
    }
    // The lambdas hold this and the report managers are shared instances, so a signal sent after
    // the spy is gone would otherwise write into destroyed lists.
    ~ReportSpy()
    {
        QObject::disconnect(m_report);
        QObject::disconnect(m_track);
    }
    // The codes come in the order in which the reports were sent, so a test can check the sequence
    // as well as the number.
    QStringList codes() const
    {
        QStringList list;
        for (const QVariantMap &fields : reports)
            list.append(fields.value("code").toString());
        return list;
    }
    QList<QVariantMap> reports;
    QStringList tracked;

private:
    QMetaObject::Connection m_report;
    QMetaObject::Connection m_track;
};

// Mute-all lives in three places that must agree: the controller's flag, the device controller and
// the saved course state. The toggle, the silent setter and the restore on entering are each
// checked against them.
TEST_F(ClassControllerTest, MuteAllTogglesAndIsRestoredOnEntering)
{
    // The class-wide switches are not part of the base class. The static cast holds because
    // inClass() was asked for the teacher role.
    auto *teacher = static_cast<TeacherClassController *>(inClass("teacher", "1vsN"));
    startLocalStore();
    DeviceController *devices = teacher->getDeviceController();
    // Created after the class was entered, so reports sent while entering are not counted.
    ReportSpy spy;

    teacher->toggleMuteAllAudio();
    EXPECT_TRUE(teacher->isMuteAll());
    EXPECT_TRUE(devices->isMuteForAll());
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("key_mute_all_state"), "true");
    teacher->setGatherOpen(true);
    teacher->toggleMuteAllAudio();
    EXPECT_FALSE(teacher->isMuteAll());
    EXPECT_FALSE(devices->isMuteForAll());
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("key_mute_all_state"), "false");
    EXPECT_EQ(spy.codes(), QStringList({"70", "68"}));
    EXPECT_EQ(spy.tracked, QStringList({"PC_Mute_All_Audio_Click=mute", "PC_Mute_All_Audio_Click=unmute"}));

    teacher->setMuteAllAudio(true);
    EXPECT_TRUE(devices->isMuteForAll());
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("key_mute_all_state"), "true");
    // Still the two reports of the toggles: the setter changes and saves the state without adding
    // a third.
    EXPECT_EQ(spy.reports.size(), 2);

    // Entering restores the stored switch and the automatic rewards.
    teacher->reset();
    // reset() clears the flag in memory but leaves the saved state at true, which is what
    // onEnterRoom() restores below.
    EXPECT_FALSE(teacher->isMuteAll());
    StateLocalSaver::saveDataBindUser("setup_autoreward_on", "false", true);
    teacher->onEnterRoom();
    EXPECT_TRUE(teacher->isMuteAll());
    EXPECT_TRUE(devices->isMuteForAll());
    EXPECT_FALSE(teacher->isAutoRewardOn());
    StateLocalSaver::saveDataBindUser("setup_autoreward_on", "", true);
    // Entering again reads the setting afresh; the off state from the first entry is not kept.
    teacher->onEnterRoom();
    EXPECT_TRUE(teacher->isAutoRewardOn());
}

// Authorise-all sends a request per student but only one report per switch, and stores the result
// as runtime values of the context.
TEST_F(ClassControllerTest, AuthorizeAllAsksEveryOtherMemberAndIsRemembered)
{
    auto *teacher = static_cast<TeacherClassController *>(inClass("teacher", "1vsN"));
    UserManager *users = UserManager::instance();
    users->addOrUpdateUser("s1", "S1", "student", QString(), QString());
    users->addOrUpdateUser("s2", "S2", "student", QString(), QString());
    ReportSpy spy;

    teacher->toggleAuthorizeAllUsers();
    EXPECT_TRUE(users->getOrCreateUserState("s1")->isRequestedAuthorized());
    EXPECT_TRUE(users->getOrCreateUserState("s2")->isRequestedAuthorized());
    // u1 is the signed-in teacher, who is left out of the request.
    EXPECT_FALSE(users->getOrCreateUserState("u1")->isRequestedAuthorized());
    EXPECT_EQ(context()->getRuntimeValue("allUserAuthorized"), "true");
    // The class id is stored beside the switch, so the remembered value can be tied to the class
    // it was made in.
    EXPECT_EQ(context()->getRuntimeValue("stateMemory_ClassId"), "c1");
    ASSERT_EQ(spy.reports.size(), 1);
    EXPECT_EQ(spy.reports.first().value("code"), "18");
    EXPECT_EQ(spy.reports.first().value("authorize_all"), "true");

    teacher->resetAuthorizeAll();
    EXPECT_EQ(context()->getRuntimeValue("allUserAuthorized"), "false");
    EXPECT_EQ(spy.reports.size(), 1);

    // Setting it on ends with it on, whatever it was, with the report of a toggle.
    teacher->setAuthorizeAllUsers(true);
    EXPECT_EQ(context()->getRuntimeValue("allUserAuthorized"), "true");
    // The switch is already on here, yet the call counts as a further toggle: one report from the
    // first toggle and one from each of these two calls make three.
    teacher->setAuthorizeAllUsers(true);
    EXPECT_EQ(context()->getRuntimeValue("allUserAuthorized"), "true");
    EXPECT_EQ(spy.reports.size(), 3);
}

// Guards the gap between asking and being answered. Withdrawing only from students whose
// isAuthorized() is true would pass over s1, whose request is still open.
TEST_F(ClassControllerTest, AuthorizeAllOffWithdrawsRequestsNotYetAcknowledged)
{
    auto *teacher = static_cast<TeacherClassController *>(inClass("teacher", "1vsN"));
    UserManager *users = UserManager::instance();
    users->addOrUpdateUser("s1", "S1", "student", QString(), QString());
    users->addOrUpdateUser("s2", "S2", "student", QString(), QString());
    UserState *pending = users->getOrCreateUserState("s1");
    UserState *confirmed = users->getOrCreateUserState("s2");

    teacher->toggleAuthorizeAllUsers();
    // s2 answers at once; s1's answer is still on its way when the teacher switches back.
    confirmed->applyStates(R"({"cmd":"authorizeAck","result":1})", "s2");
    // These two assertions make sure the test really holds one answered and one unanswered request
    // before switching back.
    ASSERT_TRUE(confirmed->isAuthorized());
    ASSERT_FALSE(pending->isAuthorized());

    teacher->toggleAuthorizeAllUsers();
    EXPECT_FALSE(pending->isRequestedAuthorized());
    // A student back online is given the last authorisation: it must be the withdrawn one.
    EXPECT_FALSE(pending->lastAuthorized());
    EXPECT_FALSE(confirmed->isRequestedAuthorized());
    EXPECT_FALSE(confirmed->lastAuthorized());

    // Repeats the case for the silent withdrawal, which has to clear open requests just as the
    // toggle does.
    teacher->setAuthorizeAllUsers(true);
    teacher->resetAuthorizeAll();
    EXPECT_FALSE(pending->isRequestedAuthorized());
    EXPECT_FALSE(pending->lastAuthorized());
}

} // namespace
