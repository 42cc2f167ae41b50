// The recording manager drives the chosen recorder through a teacher's class: start, device and
// display changes, the one switch to the backup recorder, and who is never recorded.
#include "adapter/recorderadapter/tests/RecorderFixture.h"

#include "adapter/recorderadapter/OBSRecordAdapter.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "record/QorDocRecorder.h"
#include "record/RecordManager.h"
#include "record/RecordSurface.h"

#include <QJsonDocument>
#include <functional>
#include <vector>
#include <QJsonObject>

using namespace recordertest;

namespace {

constexpr UINT kPeerPostEvent = 1090;

// Puts a teacher's class in place for a recorder peer whose starts and received messages are read
// back from a journal. Tests emit the notification signals by hand and check what the manager
// makes the recorder do.
class RecordManagerTest : public RecorderFixture
{
protected:
    void TearDown() override
    {
        // The manager is a singleton that outlives each test, so it is shut down here while the
        // fixture it works with still stands.
        RecordManager::instance()->destroy();
        RecorderFixture::TearDown();
    }
    // A teacher's class in progress recorded by the ZEGO recorder first.
    ClassEntry *teacherClass()
    {
        setting("enableClientRecord", "true");
        setting("enableServerRecord", "true");
        setting("useZegoRecordFirst", "1");
        setting("zegorecordappid", "zapp");
        setting("zegorecordsignkey", "zkey");
        setting("recordServerUrls", "rtmp://a;rtmp://b");
        setting("recordServerUrl", "rtmp://a");
        installPeer("zegowriter");
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
        // The address the recorder last reported wins over the configured one.
        context()->setRuntimeValue(QStringLiteral("recordServerUrl"), QStringLiteral("rtmp://b"));
        ClassEntry *entry = context()->getCurrentClass();
        entry->setStatus(2);
        return entry;
    }
    DeviceController *devices() const { return context()->getClassController()->getDeviceController(); }
    static QJsonObject body(const QString &copydataLine)
    {
        // A journal line has four leading fields, as in "copydata 1050 6 nul mic-2". Taking
        // everything from the fifth field on keeps spaces inside the JSON text intact.
        return QJsonDocument::fromJson(copydataLine.section(QLatin1Char(' '), 4).toUtf8()).object();
    }
};

TEST_F(RecordManagerTest, ATeachersClassInProgressIsRecordedAndFollowsDevicesAndTheDisplay)
{
    ClassEntry *entry = teacherClass();
    RecordManager *manager = RecordManager::instance();
    manager->initialize();
    ASSERT_TRUE(manager->isInitialized());
    // The recorder program starts in the background after initialize, so the class is announced
    // only once it runs.
    ASSERT_TRUE(qortest::waitUntil([] { return RecordAdapter::current()->isRecorderRunning(); }));
    emit NotificationCenter::instance()->signal_classStarted(entry);
    // The status update repeats the start for a class already in progress; the count of device
    // messages further down would be 2 if this connected the device signals again.
    emit NotificationCenter::instance()->signal_classStatusUpdated(entry);
    const QJsonObject sent = body(waitLine(QStringLiteral("copydata 1042")));
    EXPECT_EQ(sent.value("streamId").toString(), context()->getClassController()->makeStreamName());
    EXPECT_EQ(sent.value("PublishURL"), "rtmp://b");
    EXPECT_EQ(sent.value("RecordType"), "1");
    EXPECT_EQ(sent.value("CaptureRegion"), "0");
    EXPECT_EQ(sent.value("FPS"), QString::number(context()->getClassController()->getRecordFps()));
    EXPECT_TRUE(RecordAdapter::current()->isRecording());

    // The id is stored in the controller before the signal goes out because the manager's
    // onDeviceChanged takes no argument and cannot learn the new device from the call.
    devices()->setCurrentMicrophoneId(QStringLiteral("mic-2"));
    emit devices()->signal_microphoneChanged(QStringLiteral("mic-2"));
    // The size field counts the terminating zero: "mic-2" has five bytes and is sent as six.
    EXPECT_FALSE(waitLine(QStringLiteral("copydata 1050 6 nul mic-2")).isEmpty());
    devices()->setCurrentSpeakerId(QStringLiteral("spk-2"));
    emit devices()->signal_speakerChanged(QStringLiteral("spk-2"));
    EXPECT_FALSE(waitLine(QStringLiteral("copydata 1051 6 nul spk-2")).isEmpty());
    EXPECT_EQ(journalCount(QStringLiteral("copydata 1050")), 1) << "two starts made each connection once";

    emit NotificationCenter::instance()->signal_displayChanged(1024, 768);
    EXPECT_FALSE(waitLine(QStringLiteral("post 1040")).isEmpty());
    EXPECT_FALSE(RecordAdapter::current()->isRecorderRunning());
    // No wait is needed here: message 1037 must already be in the journal, exactly once, when 1040
    // arrives.
    EXPECT_EQ(journalCount(QStringLiteral("post 1037")), 1);
}

TEST_F(RecordManagerTest, ClassEndLeaveAndForcedExitStopTheRecordingAndEndTheRecorder)
{
    // Every ending takes the class entry so that one loop can run them all; the forced exit has no
    // use for it.
    const std::vector<std::pair<const char *, std::function<void(ClassEntry *)>>> endings = {
        {"class end", [](ClassEntry *e) { emit NotificationCenter::instance()->signal_classEnd(e); }},
        {"leave", [](ClassEntry *e) { emit NotificationCenter::instance()->signal_aboutToleaveRoom(e, LeaveFromNormal); }},
        {"forced exit", [](ClassEntry *) { emit NotificationCenter::instance()->signal_recvForceExitNotify(); }},
    };
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.first);
        // Each round needs an empty journal and a new class, or the count of 1037 would include
        // the rounds before.
        fresh();
        ClassEntry *entry = teacherClass();
        RecordManager::instance()->initialize();
        ASSERT_TRUE(qortest::waitUntil([] { return RecordAdapter::current()->isRecorderRunning(); }));
        emit NotificationCenter::instance()->signal_classStarted(entry);
        ASSERT_FALSE(waitLine(QStringLiteral("copydata 1042")).isEmpty());
        ending.second(entry);
        EXPECT_FALSE(waitLine(QStringLiteral("post 1040")).isEmpty());
        EXPECT_EQ(journalCount(QStringLiteral("post 1037")), 1);
        EXPECT_FALSE(RecordAdapter::current()->isRecording());
        // Ends the round so that the next initialize starts anew. After the last round TearDown
        // calls destroy once more, so a repeated call has to be harmless.
        RecordManager::instance()->destroy();
    }
}

TEST_F(RecordManagerTest, AFailingRecorderSwitchesOnceToTheBackupThenRecordingEnds)
{
    ClassEntry *entry = teacherClass();
    // The backup program has to be in place before the first recorder fails, since the manager
    // switches to it on its own.
    installPeer(QStringLiteral("obs/lmvobs"));
    RecordManager *manager = RecordManager::instance();
    manager->initialize();
    ASSERT_TRUE(qortest::waitUntil([] { return RecordAdapter::current()->isRecorderRunning(); }));
    emit NotificationCenter::instance()->signal_classStarted(entry);
    ASSERT_FALSE(waitLine(QStringLiteral("copydata 1042")).isEmpty());
    // Makes the running recorder report event 105 from its own window, which the manager has to
    // treat as a failure.
    askPeer(window("ZegoRMainWindow"), kPeerPostEvent, 105);
    // The OBS recorder takes over with the stream name as its start message.
    const QString stream = context()->getClassController()->makeStreamName();
    // The size is counted in UTF-8 bytes plus the terminating zero, so a stream name of 10 bytes
    // is sent as 11. Unlike the first recorder's JSON body, the message is the bare name.
    EXPECT_FALSE(waitLine(QStringLiteral("copydata 1042 %1 nul %2").arg(stream.toUtf8().size() + 1).arg(stream)).isEmpty());
    auto *obs = qobject_cast<OBSRecordAdapter *>(RecordAdapter::current());
    ASSERT_NE(obs, nullptr);
    EXPECT_TRUE(RecordAdapter::isBackup());
    // The OBS recorder never publishes: its watchdog fails it and nothing replaces it.
    ASSERT_TRUE(qortest::waitUntil([&] { return exceptions.size() >= 2; }));
    EXPECT_EQ(exceptions.last().code, 7);
    ASSERT_TRUE(qortest::waitUntil([&] { return !obs->isRecorderRunning(); }));
    // The failed backup stays the current adapter though its program has ended, and the journal
    // shows two starts in all, one for each recorder.
    EXPECT_EQ(RecordAdapter::current(), obs);
    EXPECT_EQ(journalCount(QStringLiteral("start ")), 2);
}

TEST_F(RecordManagerTest, ARecorderExceptionStillQueuedAtShutdownStartsNoBackup)
{
    ClassEntry *entry = teacherClass();
    RecordManager *manager = RecordManager::instance();
    manager->initialize();
    ASSERT_TRUE(qortest::waitUntil([] { return RecordAdapter::current()->isRecorderRunning(); }));
    emit NotificationCenter::instance()->signal_classStarted(entry);
    ASSERT_FALSE(waitLine(QStringLiteral("copydata 1042")).isEmpty());
    // Kept for the comparison at the end: the same adapter must still be current after the late
    // exception has been delivered.
    RecordAdapter *first = RecordAdapter::current();
    emit RecordAdapter::signalObject()->signal_recordException(6, QStringLiteral("failed to capture"));
    // Shutdown comes between the signal and its queued delivery. In Qt, disconnecting does not
    // withdraw a call that is already posted, so the manager has to cope with one that arrives
    // after destroy.
    manager->destroy();
    // Delivers what is still queued now; without this the checks below would pass merely because
    // the exception had not arrived yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(RecordAdapter::current(), first);
    EXPECT_FALSE(RecordAdapter::isBackup());
    EXPECT_EQ(journalCount(QStringLiteral("start ")), 1);
}

TEST_F(RecordManagerTest, StudentsExperienceLessonsAndClassesWithoutRecordingAreNotRecorded)
{
    // Each row differs in one field from a class that would be recorded (teacher, "true", 0,
    // "1vsN"), so a failing row points to the one condition that was not respected.
    struct Row
    {
        const char *userType;
        const char *clientRecord;
        int lessonType;
        const char *category;
    };
    // A large class is recorded on the server (mode 4), never by a recorder program here.
    for (const Row &row : {Row{"student", "true", 0, "1vsN"}, Row{"teacher", "false", 0, "1vsN"},
                           Row{"teacher", "true", 2, "1vsN"}, Row{"teacher", "true", 0, "largeClass"}}) {
        SCOPED_TRACE(testing::Message() << row.userType << " " << row.clientRecord << " " << row.lessonType << " "
                                        << row.category);
        fresh();
        signIn(QString::fromLatin1(row.userType), QStringLiteral("u1"));
        setting("enableClientRecord", row.clientRecord);
        // The recorder is installed and fully configured in every row, so its absence below comes
        // from the manager's decision and not from a missing program.
        installPeer("zegowriter");
        setting("useZegoRecordFirst", "1");
        setting("zegorecordappid", "zapp");
        setting("zegorecordsignkey", "zkey");
        // A large class reads its configuration from the line reply.
        service->largeClassLines = service->classRawReply;
        enterClass({{"id", "c1"}, {"category", row.category}, {"lessonType", row.lessonType}});
        context()->getCurrentClass()->setStatus(2);
        RecordManager::instance()->initialize();
        // The class is also announced as started, since a refused initialize must leave nothing
        // connected that would begin a recording now.
        emit NotificationCenter::instance()->signal_classStarted(context()->getCurrentClass());
        EXPECT_FALSE(RecordManager::instance()->isInitialized());
        EXPECT_EQ(RecordAdapter::current(), nullptr);
        // An empty journal shows that the recorder program was not even launched.
        EXPECT_TRUE(journal().isEmpty());
    }
}

// The classroom page's part of a document recording: a document area and nothing else.
class AreaSurface : public RecordSurface
{
public:
    // Mutable because documentArea is a const method yet hands out a pointer through which the
    // widget can be changed.
    mutable QWidget area;
    QWidget *recordedWindow() const override { return nullptr; }
    QWidget *documentArea() const override { return &area; }
    QObject *classBoard() const override { return nullptr; }
};

TEST_F(RecordManagerTest, ADocumentRecordingPushesToTheServerTheRecorderLastReported)
{
    setting("enableServerRecord", "true");
    setting("recordMode", "document");
    setting("recordServerUrls", "rtmp://a;rtmp://b");
    setting("recordServerUrl", "rtmp://a");
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
    context()->setRuntimeValue(QStringLiteral("recordServerUrl"), QStringLiteral("rtmp://b"));
    ClassEntry *entry = context()->getCurrentClass();
    entry->setStatus(2);
    // A local object that the manager does not own. It lives until the recording has been stopped
    // by the class end; by the time of TearDown the manager's QPointer to it has become null.
    AreaSurface surface;
    surface.area.resize(320, 240);
    RecordManager::instance()->initialize(&surface);
    emit NotificationCenter::instance()->signal_classStarted(entry);
    // The document recorder runs inside this process, so it is already recording when the signal
    // returns and no peer or waiting is needed.
    ASSERT_TRUE(DocRecorder::isRecording());
    auto *recorder = static_cast<QorDocRecorder *>(DocRecorder::instance());
    EXPECT_EQ(recorder->currentServer(), "rtmp://b");
    EXPECT_EQ(recorder->pushUrl(), "rtmp://b/" + context()->getClassController()->makeStreamName());
    emit NotificationCenter::instance()->signal_classEnd(entry);
    EXPECT_FALSE(DocRecorder::isRecording());
}

TEST_F(RecordManagerTest, DownscaleByHeightAndTheServerInTheList)
{
    // The limits belong to the lower step: 768 still gives "1.0" and 1200 still gives "1.5", while
    // one more pixel moves to the next value.
    EXPECT_EQ(RecordManager::downscaleFor(768), "1.0");
    EXPECT_EQ(RecordManager::downscaleFor(769), "1.5");
    EXPECT_EQ(RecordManager::downscaleFor(1200), "1.5");
    EXPECT_EQ(RecordManager::downscaleFor(1201), "2.0");
    EXPECT_EQ(RecordManager::chooseServer("a;b", "b"), "b");
    // An address that is not in the list is ignored in favour of the first entry that is not
    // empty, so ";;a" gives "a".
    EXPECT_EQ(RecordManager::chooseServer("a;b", "x"), "a");
    EXPECT_EQ(RecordManager::chooseServer(";;a", "B"), "a");
    // Without a list there is no server at all, even when a run-time address is known.
    EXPECT_EQ(RecordManager::chooseServer("", "b"), "");
}

} // namespace
