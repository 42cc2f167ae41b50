/*
 * Calls a ZegoCallback by hand, as the SDK would, and checks what comes out on the far side: the
 * Qt signals of its signalObject(), the samples and stalls held by AVQualityReporter, and the
 * lines in the client log and the media log. The plain tests need only a ZegoCallback, while the
 * fixture tests run with the teacher t1 signed in and inside a class, because the samples and
 * stalls depend on who is muted there. Where a call comes from a second thread, its results are
 * awaited with waitUntil; where it comes from the test's own thread, they are read at once.
 */
#include "adapter/zegoadapter/ZegoCallback.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "report/AVQualityReporter.h"

#include "tests/ContextFixture.h"

#include <kits/log4z/Log4z.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <thread>

namespace {

// The callback member is constructed before SetUp() runs and destroyed after TearDown(), so it
// exists before the class is entered and outlives the leaving of it.
class ZegoCallbackTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        // The calls below build on the base's set-up, so this one stays first.
        ContextFixture::SetUp();
        // Qt can carry a custom type through a queued connection, or store it in a QSignalSpy,
        // only once it is registered.
        qRegisterMetaType<StreamQuality>("StreamQuality"); // as the context's start does
        start();
        signIn("teacher", "t1");
        // The teacher of the class is the signed-in user, so "t1_..." streams are this client's
        // own and "s1_..." or "s2_..." streams belong to others.
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}});
    }
    DeviceController *devices() const { return context()->getClassController()->getDeviceController(); }

    // A live event with one "StreamID" entry (and a foreign key first), from an SDK thread.
    void raise(int event, const char *stream)
    {
        // The join keeps the locals captured by reference alive for the whole call. When raise()
        // returns the callback has returned too, but anything it queued for the test's thread
        // still waits for the event loop.
        std::thread([&] {
            ZEGO::AV::EventInfo info;
            // With the stream at index 1, a callback that simply took the first value would get
            // "x_1" and fail the tests.
            info.uiInfoCount = 2;
            info.arrInfoKey[0] = "Other";
            info.arrInfoValue[0] = "x_1";
            info.arrInfoKey[1] = "StreamID";
            info.arrInfoValue[1] = stream;
            callback.OnAVKitEvent(event, &info);
        }).join();
    }
    // Counts only what has already reached the reporter, so after raise() it has to be polled.
    int stalls(const QString &stream) const { return AVQualityReporter::instance()->stalls(stream).size(); }

    ZegoCallback callback;
};

} // namespace

// The worse of the two measures decides the grade: 10 ms with 10 % loss is a 4, although the round
// trip alone would earn a 1.
TEST(ZegoCallbackGrades, GradeFromRoundTripAndLoss)
{
    struct Case
    {
        int rtt, lost, grade;
    };
    // The pairs sit on both sides of the limits: grade 1 holds at 30 ms, 2 at 60 ms with 3 % loss,
    // 3 at 199 ms with 9 %, and one step beyond each falls to the next grade.
    const Case cases[] = {{30, 0, 1}, {31, 0, 2}, {60, 3, 2}, {61, 3, 3}, {199, 9, 3}, {200, 9, 4}, {10, 10, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(ZegoCallback::grade(c.rtt, c.lost), c.grade) << c.rtt << "/" << c.lost;
    // The SDK's loss is a share of 255, not a percentage: 255 is 100 %, and 3 is 3 * 100 / 255 =
    // 1.18, given as 1.
    EXPECT_EQ(ZegoCallback::lostRatePercent(255), 100);
    EXPECT_EQ(ZegoCallback::lostRatePercent(3), 1);
}

TEST(ZegoCallbackSideInfo, BlockIsABigEndianTypeAndUtf8Text)
{
    // Four bytes of type come first, highest byte first, then the text without a closing zero; the
    // length passed alongside is what ends it.
    const unsigned char hello[] = {0, 0, 0, 1, 'h', 'e', 'l', 'l', 'o'};
    unsigned int type = 0;
    EXPECT_EQ(ZegoCallback::decodeSideInfo(hello, 9, &type), "hello");
    EXPECT_EQ(type, 1u);
    // 0x03e9 is 3 * 256 + 233 = 1001, which a reader of the opposite byte order would miss. The
    // last two bytes are a single UTF-8 character, so bytes must not be turned into characters one
    // by one.
    const unsigned char typed[] = {0, 0, 0x03, 0xe9, 0xc3, 0xa9};
    EXPECT_EQ(ZegoCallback::decodeSideInfo(typed, 6, &type), QString::fromUtf8("é"));
    EXPECT_EQ(type, 1001u);
    // Three bytes cannot hold the type. The result is an empty text, and the type is set to 0
    // instead of keeping the 1001 of the call before.
    EXPECT_EQ(ZegoCallback::decodeSideInfo(hello, 3, &type), "");
    EXPECT_EQ(type, 0u);
}

// Another client's side text is logged on one bounded line, and passed on as it came.
TEST(ZegoCallbackSideInfo, ReceivedTextIsLoggedOnOneBoundedLine)
{
    struct Case
    {
        QByteArray text;
        const char *logged; // a part of the line, or null
        // Exclusive upper limit for the length of the whole logged line, prefix included.
        int maxLine;
    };
    // The line break in the first text would otherwise start a second line that looks like a real
    // error. The second text is 20,000 letters long and has to be cut to fit under 1,200
    // characters.
    const Case cases[] = {
        {"{\"api\":\"x\"}\n[ERROR] forged", "{\"api\":\"x\"}\\n[ERROR] forged", 200},
        {QByteArray(20000, 'a'), nullptr, 1200},
    };
    ZegoCallback callback;
    for (const Case &c : cases) {
        // The callback is shared by the cases, but the spy and the log capture are new for each
        // one, so the expected counts are 1 every time.
        QSignalSpy received(callback.signalObject(), &ZegoSignalObject::signal_recvMediaSideInfo);
        qortest::LogCapture log;
        // The length is given because the block starts with zero bytes, at which a plain C string
        // would end.
        const QByteArray block = QByteArray("\0\0\0\1", 4) + c.text;
        callback.onRecvMediaSideInfo("t1_1", reinterpret_cast<const unsigned char *>(block.constData()),
                                     block.size());
        const QStringList lines = log.messagesWith("zego-channel:recv:");
        // A text that broke the line, or was logged in several pieces, would fail here; the
        // assertion also guards first() against an empty list.
        ASSERT_EQ(lines.size(), 1);
        const QString &line = lines.first();
        EXPECT_FALSE(std::any_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x20; }));
        EXPECT_LT(line.size(), c.maxLine);
        if (c.logged)
            EXPECT_TRUE(line.contains(QString::fromUtf8(c.logged))) << line.toStdString();
        ASSERT_EQ(received.count(), 1);
        // Receivers get the text with its line break and in full length: escaping and cutting
        // apply to the log only.
        EXPECT_EQ(received.at(0).at(1).toString(), QString::fromUtf8(c.text));
    }
}

// Each value the client log names is glued to its key, as support searches the log for it; a
// text the SDK leaves null is logged empty.
TEST(ZegoCallbackClientLog, CallbacksLogTheirValuesAfterTheirKeys)
{
    // Static, because the lambdas below have to convert to plain function pointers and so cannot
    // capture; they may still name static variables.
    static const char *const urls[] = {"rtmp://a/live/t1_1", "rtmp://b/live/t1_1"};
    static const char *const failed[] = {"s1_1", nullptr};
    struct Case
    {
        const char *name;
        void (*call)(ZegoCallback &);
        const char *line;
    };
    // Lines are compared literally, so a space slipped in between a key and its value fails the
    // test.
    const Case cases[] = {
        {"mix",
         [](ZegoCallback &relay) {
             ZEGO::MIXSTREAM::ZegoMixStreamResultEx result;
             result.uiErrorCode = 150;
             result.nStreamInfoCount = 2;
             // The second of the two listed ids is null, which the callback has to get through
             // while logging the error code.
             result.ppStreamIDs = failed;
             relay.OnMixStreamEx(result, "t1_mix", 3);
         },
         "ZegoMixStreamCallback::OnMixStream: errorCode=150"},
        {"publish state",
         [](ZegoCallback &relay) {
             ZEGO::AV::ZegoStreamInfo info;
             // Each address gets a "publishUrl=" key of its own, in the order of the array.
             info.rtmpUrls = urls;
             info.rtmpUrlCount = 2;
             relay.OnPublishStateUpdate(0, "t1_1", 1, info, 0);
         },
         "ZegoCallback::OnPublishStateUpdate: state=0, streamId=t1_1, publishUrl=rtmp://a/live/t1_1, "
         "publishUrl=rtmp://b/live/t1_1"},
        {"device error", [](ZegoCallback &relay) { relay.OnDeviceError(nullptr, 3); },
         "ZegoCallback::OnDeviceError: deviceName=,errorCode=3"},
        {"disconnected", [](ZegoCallback &relay) { relay.OnDisconnected("t1", "room1", 7); },
         "ZegoCallback::OnDisconnected: userId=t1,channelId=room1,errorCode=7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZegoCallback relay;
        qortest::LogCapture log;
        c.call(relay);
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.line))) << log.text().toStdString();
    }
}

// Stream, user and channel ids are announced by other clients: each callback line, in the client
// log and in the media log, carries them escaped on that one line.
TEST(ZegoCallbackClientLog, OutsideIdsAreLoggedEscapedOnTheirLines)
{
    // An id that, written out raw, would end its line and begin another one that reads like an
    // error entry.
    static const char *const kForged = "t1_1\n[ERROR] forged";
    static const char *const urls[] = {"rtmp://a/live/t1_1\n[ERROR] forged"};
    struct Case
    {
        const char *name;
        void (*call)(ZegoCallback &);
        const char *clientLine; // the client line's text before the escaped id, or null
        const char *mediaLine;  // the media line's text before the escaped id, or null
    };
    // Each row puts the forged id, or the forged address, into one argument and harmless values
    // into the others, so the case name tells which argument got through unescaped. A null text
    // skips only the search for the escaped id in that log; the checks against broken lines still
    // run.
    const Case cases[] = {
        {"play state", [](ZegoCallback &relay) { relay.OnPlayStateUpdate("t1", "room1", 3, kForged); },
         "ZegoCallback::OnPlayStateUpdate: streamId=", ", uiErrorCode=3, pszStreamID="},
        {"play state user", [](ZegoCallback &relay) { relay.OnPlayStateUpdate(kForged, "room1", 3, "t1_1"); },
         nullptr, "ZEGO callback OnPlayStateUpdate, pszUserID="},
        {"publish state",
         [](ZegoCallback &relay) {
             ZEGO::AV::ZegoStreamInfo info;
             relay.OnPublishStateUpdate(0, kForged, 1, info, 0);
         },
         "ZegoCallback::OnPublishStateUpdate: state=0, streamId=", "ZEGO callback OnPublishStateUpdate, eState=0, "
                                                                  "pszStreamID="},
        {"publish url",
         [](ZegoCallback &relay) {
             ZEGO::AV::ZegoStreamInfo info;
             info.rtmpUrls = urls;
             info.rtmpUrlCount = 1;
             relay.OnPublishStateUpdate(0, "t1_1", 1, info, 0);
         },
         "publishUrl=rtmp://a/live/", nullptr},
        {"disconnected", [](ZegoCallback &relay) { relay.OnDisconnected(kForged, "room1", 7); },
         "ZegoCallback::OnDisconnected: userId=", "ZEGO callback OnDisconnected, pszUserID="},
        {"disconnected channel", [](ZegoCallback &relay) { relay.OnDisconnected("t1", kForged, 7); },
         ",channelId=", ", pszChannelID="},
        {"reconnected", [](ZegoCallback &relay) { relay.OnReconnected(kForged, "room1"); },
         "ZegoCallback::OnReconnected: userId=", "ZEGO callback OnReconnected, pszUserID="},
        {"reconnected channel", [](ZegoCallback &relay) { relay.OnReconnected("t1", kForged); }, ",channelId=",
         ", pszChannelID="},
        {"audio first frame", [](ZegoCallback &relay) { relay.OnRecvRemoteAudioFirstFrame(kForged); },
         "ZegoCallback::OnRecvRemoteAudioFirstFrame:", "ZEGO callback OnRecvRemoteAudioFirstFrame, pStreamID="},
        {"video first frame", [](ZegoCallback &relay) { relay.OnRecvRemoteVideoFirstFrame(kForged); },
         "ZegoCallback::OnRecvRemoteVideoFirstFrame:", "ZEGO callback OnRecvRemoteVideoFirstFrame, pStreamID="},
        {"rendered first frame", [](ZegoCallback &relay) { relay.OnRenderRemoteVideoFirstFrame(kForged); }, nullptr,
         "ZEGO callback OnRenderRemoteVideoFirstFrame, pStreamID="},
        {"play quality", [](ZegoCallback &relay) { relay.OnPlayQualityUpdate(kForged, ZEGO::AV::ZegoPlayQuality()); },
         nullptr, "ZEGO callback OnPlayQulityUpdate, pszStreamID="},
        {"publish quality",
         [](ZegoCallback &relay) { relay.OnPublishQualityUpdate(kForged, ZEGO::AV::ZegoPublishQuality(), 1, 1); },
         nullptr, "ZEGO callback OnPublishQualityUpdate, pszStreamID="},
        {"login", [](ZegoCallback &relay) { relay.OnLoginChannel("t1", kForged, 0); }, nullptr,
         "ZEGO callback OnLoginChannel, pszUserID=t1, pszChannelID="},
        {"video size", [](ZegoCallback &relay) { relay.OnVideoSizeChanged(kForged, 2, 2); }, nullptr,
         "ZEGO callback OnVideoSizeChanged, pStreamID="},
    };
    // Here the backslash and the "n" are two ordinary characters, which is how the line break has
    // to appear in both logs.
    const QString escaped = QStringLiteral("t1_1\\n[ERROR] forged");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the lines of earlier cases out of the media log that is
        // searched below.
        QTemporaryDir folder;
        log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
        // The folder is set before start(), so that the file is opened there and not in the
        // logger's usual place.
        mediaLog->setLoggerPath(folder.path().toStdString());
        ASSERT_TRUE(mediaLog->start());
        ZegoCallback relay;
        qortest::LogCapture log;
        c.call(relay);
        // The file name is asked for while the logger still runs, and the file is read after
        // stop(), when nothing more is added to it.
        const std::string file = mediaLog->currentFile();
        mediaLog->stop();
        for (const QString &line : log.messages())
            EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
        if (c.clientLine)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.clientLine) + escaped)) << log.text().toStdString();
        const QString media = QString::fromUtf8(qortest::readFile(QString::fromStdString(file)));
        if (c.mediaLine)
            EXPECT_TRUE(media.contains(QString::fromUtf8(c.mediaLine) + escaped)) << media.toStdString();
        // The media log is read as a whole file, whose own line ends are legitimate, so the search
        // is for the forged line's beginning and not for control characters.
        EXPECT_FALSE(media.contains(QStringLiteral("\n[ERROR] forged"))) << media.toStdString();
    }
}

TEST(ZegoCallbackMix, ResultCarriesItsErrorCodeAndEveryListedStream)
{
    // The null in the middle has to become an empty string and not be skipped: three ids go in and
    // three come out, each in its old position.
    static const char *const failed[] = {"s1_1", nullptr, "s2_1"};
    ZegoCallback relay;
    QSignalSpy results(relay.signalObject(), &ZegoSignalObject::signal_mixStreamResult);
    ZEGO::MIXSTREAM::ZegoMixStreamResultEx result;
    result.uiErrorCode = 82;
    result.nStreamInfoCount = 3;
    result.ppStreamIDs = failed;
    relay.OnMixStreamEx(result, "t1_mix", 1);
    result.ppStreamIDs = nullptr; // a count without a list: nothing to copy
    relay.OnMixStreamEx(result, "t1_mix", 2);
    // The result without a list is signalled as well, with an empty list, so a receiver still
    // learns that the request has been answered.
    ASSERT_EQ(results.count(), 2);
    EXPECT_EQ(results.at(0).at(0).toInt(), 82);
    EXPECT_EQ(results.at(0).at(1).toStringList(), QStringList({"s1_1", "", "s2_1"}));
    EXPECT_TRUE(results.at(1).at(1).toStringList().isEmpty());
}

TEST_F(ZegoCallbackTest, PublishQualityGivesQosTextGradeAndASampleWithTheOwnMuteFlags)
{
    // Mutes the teacher's microphone before the reports come in; the flag should show up in the
    // main stream's sample and not in that of "t1_4".
    devices()->muteAudio(true, QString(), false, false);
    QSignalSpy qos(callback.signalObject(), &ZegoSignalObject::signal_publishQosUpdated);
    QSignalSpy grade(callback.signalObject(), &ZegoSignalObject::signal_publishQualityUpdated);
    ZEGO::AV::ZegoPublishQuality quality;
    // The fractions tell two conversions apart: the QoS text rounds 14.6 to 15 and 499.5 to 500,
    // while the sample cuts 14.6 down to 14. A round trip of 30 ms without loss is just still
    // grade 1.
    quality.fps = 14.6;
    quality.kbps = 499.5;
    quality.rtt = 30;
    quality.pktLostRate = 0;
    std::thread([&] {
        // The last argument is the channel, 0 for the main stream and 1 for the auxiliary one.
        callback.OnPublishQualityUpdate("t1_1", quality, 1, 0);
        callback.OnPublishQualityUpdate("t1_4", quality, 1, 1);
    }).join();
    // The sample of "t1_4" belongs to the second call, so waiting for it and for both QoS signals
    // leaves time for the first call's results, which are read below without a further wait.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return qos.count() == 2 && AVQualityReporter::instance()->upSamples("t1_4").size() == 1;
    }));
    EXPECT_EQ(qos.at(0).at(1).toString(), R"({"upQuality": 1, "upBitrate": 500, "upLostRate": 0, "upDelay": 30, "upFps": 15})");
    EXPECT_EQ(grade.at(0).at(1).toInt(), 1);
    const auto mainSample = AVQualityReporter::instance()->upSamples("t1_1").last();
    EXPECT_TRUE(mainSample.audioMuted);
    EXPECT_EQ(mainSample.videoFps, 14);
    EXPECT_FALSE(AVQualityReporter::instance()->upSamples("t1_4").last().audioMuted);
}

TEST_F(ZegoCallbackTest, PlayQualityFlagsVideoAvailabilityOnlyWhenItChanges)
{
    QSignalSpy available(callback.signalObject(), &ZegoSignalObject::signal_videoAvailable);
    QSignalSpy qos(callback.signalObject(), &ZegoSignalObject::signal_playQosUpdated);
    // The frame rates 15, 0, 0, 12 give no signal, "not available", no signal and "available": the
    // first report only records the state, and a repeated one changes nothing. Every report still
    // gives a QoS signal, hence four of those.
    ZEGO::AV::ZegoPlayQuality quality;
    quality.fps = 15;
    callback.OnPlayQualityUpdate("s1_1", quality);
    EXPECT_EQ(available.count(), 0);
    quality.fps = 0;
    callback.OnPlayQualityUpdate("s1_1", quality);
    callback.OnPlayQualityUpdate("s1_1", quality);
    quality.fps = 12;
    callback.OnPlayQualityUpdate("s1_1", quality);
    ASSERT_EQ(available.count(), 2);
    EXPECT_FALSE(available.at(0).at(1).toBool());
    EXPECT_TRUE(available.at(1).at(1).toBool());
    EXPECT_EQ(qos.count(), 4);
    // The first frame always says so, the local camera under an empty id.
    callback.OnRenderRemoteVideoFirstFrame("s1_1");
    callback.OnCaptureVideoFirstFrame(1);
    callback.OnCaptureVideoFirstFrame(0);
    // Two signals from the reports, one from the rendered frame and one from the two capture calls
    // make four, so the first captured frame of one of the channels is passed over.
    ASSERT_EQ(available.count(), 4);
    EXPECT_EQ(available.at(3).at(0).toString(), "");
}

// A new channel login starts without the flags of the last one: the first report after it only
// records the stream's state.
TEST_F(ZegoCallbackTest, SdkStartAndChannelLoginAndLogoutForgetTheVideoFlags)
{
    struct Case
    {
        const char *name;
        void (*forget)(ZegoCallback &);
    };
    // Each of these three SDK callbacks has to clear the recorded flags by itself, so each is
    // tried on a new relay.
    const Case cases[] = {
        {"start", [](ZegoCallback &relay) { relay.OnInitSDK(0); }},
        {"login", [](ZegoCallback &relay) { relay.OnLoginChannel("t1", "room1", 0); }},
        {"logout", [](ZegoCallback &relay) { relay.OnLogoutChannel("t1", "room1", 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZegoCallback relay;
        QSignalSpy available(relay.signalObject(), &ZegoSignalObject::signal_videoAvailable);
        ZEGO::AV::ZegoPlayQuality quality;
        quality.fps = 15;
        relay.OnPlayQualityUpdate("s1_1", quality);
        c.forget(relay);
        // Without the forgetting this would be a change from 15 to 0 and signal the loss of the
        // video; as a first report it stays silent.
        quality.fps = 0;
        relay.OnPlayQualityUpdate("s1_1", quality);
        EXPECT_EQ(available.count(), 0);
        quality.fps = 15;
        relay.OnPlayQualityUpdate("s1_1", quality);
        // The return to 15 is signalled, which shows that the silent report with 0 was recorded
        // and not ignored.
        ASSERT_EQ(available.count(), 1);
        EXPECT_TRUE(available.at(0).at(1).toBool());
    }
}

TEST_F(ZegoCallbackTest, StallsAreMeasuredFromTheirRecordedStartOnly)
{
    // An end without a start is no stall; the later stall is the marker that the first was dropped.
    raise(10, "s1_1");
    // In this test event 9 starts an audio stall and 10 ends it; 7 and 8 do the same for video.
    raise(9, "s1_1");
    QTest::qWait(250); // the time is the subject: an audio stall counts from 200 ms
    raise(10, "s1_1");
    ASSERT_TRUE(qortest::waitUntil([&] { return stalls("s1_1") == 1; }));
    const auto sample = AVQualityReporter::instance()->stalls("s1_1").first();
    EXPECT_EQ(sample.catonType, "audio");
    // The user is the part of the stream id before the underscore.
    EXPECT_EQ(sample.streamUpUid, "s1");
    EXPECT_GT(sample.endMs - sample.startMs, 200);

    // The start was used up: a second end reports nothing, and a muted user's stall neither.
    raise(10, "s1_1");
    // The mute is set for the user "s2", while the events name the stream "s2_1", so the callback
    // has to find the user from the stream.
    devices()->updateAudioMuteState("s2", true);
    raise(9, "s2_1");
    QTest::qWait(250); // the time is the subject: long enough to count, were the user not muted
    raise(10, "s2_1");
    // This video stall comes last on purpose: once it is reported, the events raised before it
    // have had their turn, and the counts below are final.
    raise(7, "s1_1");
    QTest::qWait(550); // the time is the subject: a video stall counts from 500 ms
    raise(8, "s1_1");
    // One audio and one video stall make two; a third would mean that the repeated end event had
    // been counted.
    ASSERT_TRUE(qortest::waitUntil([&] { return stalls("s1_1") == 2; }));
    EXPECT_EQ(AVQualityReporter::instance()->stalls("s1_1").last().catonType, "video");
    EXPECT_EQ(stalls("s2_1"), 0);
}
