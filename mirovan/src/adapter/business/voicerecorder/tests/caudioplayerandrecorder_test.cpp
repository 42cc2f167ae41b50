// The voice answer recorder: its file path, recording on a machine with or without a microphone
// and AMR encoder, and the upload with the page notifications it runs.
#include "adapter/business/voicerecorder/CAudioPlayerAndRecorder.h"
#include "adapter/webadapter/WebAdapter.h"
#include "adapter/webadapter/webkit/WebKitView.h"

#include "BusinessServer.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"
#include "PulseAudioDaemon.h"

#include <QAudioRecorder>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using qortest::BusinessServer;

// Stands in for the classroom page: its agent callback parses the JSON text the recorder's script
// passes and keeps each notification in window.received, in order of arrival, for the tests to
// read back.
const char kPage[] = "<html><body><script>"
                     "window.received = [];"
                     "window.agent = {getMessageFromClient: function (t) { window.received.push(JSON.parse(t)); }};"
                     "</script></body></html>";

// Members are destroyed in reverse order, so the recorder and its uploader go before the server
// they talk to.
class VoiceRecorder : public contexttest::ContextFixture
{
protected:
    BusinessServer server;
    std::unique_ptr<WebKitView> view;
    std::unique_ptr<WebAdapter> adapter;
    CAudioPlayerAndRecorder recorder;

    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_TRUE(server.start());
        // The server has to be running by now, because its address goes into the configuration.
        start("{\"appId\":\"app1\",\"businessServerUrlFor1V1\":\"" + server.url().toUtf8() + "\"}");
        view = std::make_unique<WebKitView>();
        // The spy is connected before setHtml so the load signal cannot be missed. Waiting for it
        // matters because window.received and window.agent exist only once the page's script has
        // run.
        QSignalSpy loaded(view.get(), &WebKitView::loadFinished);
        view->setHtml(QString::fromLatin1(kPage));
        ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() > 0; }));
        adapter = std::make_unique<WebAdapter>(view.get(), QStringLiteral("webAdapter"));
    }
    void TearDown() override
    {
        // The adapter was built on the raw view pointer, so it goes first.
        adapter.reset();
        view.reset();
        ContextFixture::TearDown();
    }

    // The notifications the page received, as {"notify", "body"} objects.
    QJsonArray received() const
    {
        // The array crosses from the page as JSON text. If the script yields nothing parseable,
        // the document is null and the result is an empty array, so callers see no notifications.
        return QJsonDocument::fromJson(adapter->evaluateJavaScript("JSON.stringify(window.received)").toString().toUtf8())
            .array();
    }
    // Keeps arrival order and duplicates, so a test can compare the whole sequence.
    QStringList notifies() const
    {
        QStringList names;
        for (const QJsonValue &value : received())
            names << value.toObject().value("notify").toString();
        return names;
    }
    // A name that has already arrived satisfies this at once, so a test that waits twice for the
    // same name must empty window.received in between.
    bool waitForNotify(const QString &name)
    {
        return qortest::waitUntil([&] { return notifies().contains(name); });
    }
    // Puts a file where the recorder expects its recording, so uploads can be tested without a
    // microphone. The first write gives setFilePath something to delete, the second is what the
    // upload reads.
    QString recording(const QByteArray &content = QByteArray(3000, 'a'))
    {
        const QString path = temp->filePath("answer.amr");
        EXPECT_TRUE(qortest::writeFile(path, content));
        recorder.setFilePath(path);
        EXPECT_TRUE(qortest::writeFile(path, content)); // setFilePath removes what was there
        return path;
    }
};

TEST_F(VoiceRecorder, OnlyTheFirstFilePathCounts)
{
    EXPECT_EQ(recorder.getFilePath(), "");
    // With no path set the start is refused, whatever the machine offers.
    EXPECT_FALSE(recorder.startRecord());
    const QString first = temp->filePath("first.amr");
    ASSERT_TRUE(qortest::writeFile(first, "old"));
    recorder.setFilePath(first);
    EXPECT_FALSE(QFile::exists(first));
    recorder.setFilePath(temp->filePath("second.amr"));
    EXPECT_EQ(recorder.getFilePath(), first);
    // Written only now because setFilePath deleted the earlier file; the expected text for "abc"
    // is "YWJj".
    ASSERT_TRUE(qortest::writeFile(first, "abc"));
    EXPECT_EQ(recorder.getRecordBase64(), QString::fromLatin1(QByteArray("abc").toBase64()));
}

TEST_F(VoiceRecorder, RecordingFailsClearlyWithoutMicrophoneOrEncoder)
{
    recorder.setFilePath(temp->filePath("voice.amr"));
    // The probe asks Qt for the same things startRecord needs, so the test knows which outcome to
    // expect on this machine. The path is already set and cannot be the reason for a refusal.
    QAudioRecorder probe;
    const bool canRecord = probe.isAvailable() && !probe.audioInputs().isEmpty() &&
                           probe.supportedAudioCodecs().contains(QStringLiteral("audio/amr"), Qt::CaseInsensitive);
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const bool started = recorder.startRecord();
    if (canRecord) {
        // A machine that can record: the recording runs until it is stopped.
        EXPECT_TRUE(started);
        recorder.stopRecord();
    } else {
        EXPECT_FALSE(started);
        // Only the start of the message is compared, since the missing part may be the service,
        // the microphone or the encoder.
        EXPECT_TRUE(log.contains("CAudioPlayerAndRecorder::startRecord: no")) << log.text().toStdString();
    }
    // A second start replaces the first without waiting on it.
    recorder.startRecord();
    recorder.stopRecord();
    // The limit covers both starts and stops together, so a start that blocked on the previous
    // recording for long would show here.
    EXPECT_LT(clock.elapsed(), 30000);
}

// The test's own PulseAudio server is the microphone (a sine source): where Qt Multimedia offers
// the AMR encoder, the answer is a recording of AMR narrow-band frames.
TEST_F(VoiceRecorder, AVoiceAnswerIsRecordedInAmr)
{
    // The daemon starts before Qt Multimedia is first asked about audio in this test, and it
    // outlives the probe declared after it.
    qortest::PulseAudioDaemon pulse;
    ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
    QAudioRecorder probe;
    if (!probe.isAvailable() || !probe.supportedAudioCodecs().contains(QStringLiteral("audio/amr"), Qt::CaseInsensitive))
        GTEST_SKIP() << "Qt Multimedia offers no AMR encoder here (Debian: gstreamer1.0-plugins-ugly)";
    const QString path = temp->filePath("voice.amr");
    recorder.setFilePath(path);
    ASSERT_TRUE(recorder.startRecord());
    // Waits for recorded time, not clock time, because the frame count below relies on a full
    // second of sound.
    ASSERT_TRUE(qortest::waitUntil([&] { return recorder.recordedMs() >= 1000; }, 45000))
        << recorder.recordedMs() << " ms; " << pulse.log().toStdString();
    recorder.stopRecord();
    // The file is complete once the recording is finalised.
    ASSERT_TRUE(qortest::waitUntil([&] { return qortest::readFile(path).contains("samr"); }, 45000))
        << QFileInfo(path).size() << " bytes";
    const QByteArray bytes = qortest::readFile(path);
    // The frames: a second of 20 ms frames of at least their one-byte header each.
    const int media = bytes.indexOf("mdat");
    // The four bytes before the box name hold its size. A missing name gives -1, so this one check
    // covers both an absent box and one without room for a size.
    ASSERT_GE(media, 4);
    // The size is big-endian: bytes 00 00 03 20 give 3 * 256 + 32 = 800. The quint8 casts keep
    // bytes above 127 from turning negative before the shift.
    const quint32 length = (quint8(bytes.at(media - 4)) << 24) | (quint8(bytes.at(media - 3)) << 16) |
                           (quint8(bytes.at(media - 2)) << 8) | quint8(bytes.at(media - 1));
    // The box size includes its own 8 bytes of size and name; 1000 ms of 20 ms frames adds 50
    // more, so at least 58.
    EXPECT_GE(length, 8u + 50u);
}

TEST_F(VoiceRecorder, UploadSendsTheRecordingAsWavTypedAndNotifiesThePage)
{
    // Signing in and entering a class supply the current ids, which must win over the two
    // arguments given to startUpload below.
    signIn(QStringLiteral("teacher"), QStringLiteral("t9"));
    enterClass({{"id", "lesson5"}, {"category", "1vs1"}});
    const QByteArray content(3000, 'a');
    recording(content);
    recorder.startUpload(adapter.get(), QStringLiteral("ignored"), QStringLiteral("ignored"));
    ASSERT_TRUE(waitForNotify("getRawRecordData"));
    // Taking the first request is valid only after the wait above, as first() needs a non-empty
    // list.
    const BusinessServer::Request request = server.requests("/teacher/class/mp3/upload").first();
    // The order counts too: the file comes last, which is why parts.last() below is the recording.
    EXPECT_EQ(request.fieldNames(), QStringList({"lesson_id", "provider", "teacher_id", "file"}));
    EXPECT_EQ(request.field("teacher_id"), "t9");
    EXPECT_EQ(request.field("lesson_id"), "lesson5");
    EXPECT_EQ(request.field("provider"), "lesson");
    // The part is typed as WAV although the path ends in .amr, and its bytes are sent unchanged.
    EXPECT_EQ(request.parts.last().contentType, "audio/x-wav");
    EXPECT_EQ(request.parts.last().body, content);
    EXPECT_FALSE(request.hasHeader("Authorization"));

    QJsonObject last;
    for (const QJsonValue &value : received()) {
        if (value.toObject().value("notify") == "getRawRecordData")
            last = value.toObject().value("body").toObject();
    }
    // The result is compared as a string, and a JSON number would read as empty here and fail.
    EXPECT_EQ(last.value("result").toString(), "1");
    EXPECT_EQ(last.value("raw").toString(), server.url("/files/answer.amr"));
    EXPECT_TRUE(notifies().contains("uploadProgress"));
}

TEST_F(VoiceRecorder, StoredIdsStandInForTheCurrentUserAndClass)
{
    recording();
    // This test neither signs in nor enters a class, so the stored ids are the ones left to use.
    recorder.setUserInfo(QStringLiteral("t7"), QStringLiteral("lesson7"));
    recorder.startUpload(adapter.get(), QString(), QString());
    ASSERT_TRUE(waitForNotify("getRawRecordData"));
    const BusinessServer::Request request = server.requests("/teacher/class/mp3/upload").first();
    EXPECT_EQ(request.field("teacher_id"), "t7");
    EXPECT_EQ(request.field("lesson_id"), "lesson7");
}

// The stored ids come from the page: they are logged escaped, each on the one line.
TEST_F(VoiceRecorder, StoredIdsCannotBreakTheUploadsLogLine)
{
    recording();
    // Written raw, the newline would start a second log line reading like a genuine entry.
    recorder.setUserInfo(QStringLiteral("t7\nuid FORGED"), QStringLiteral("lesson7\r\n"));
    LogCapture log;
    recorder.startUpload(adapter.get(), QString(), QString());
    const QStringList lines = log.messagesWith(QStringLiteral("CAudioPlayerAndRecorder::startUpload uid"));
    ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
    EXPECT_FALSE(qortest::hasControlCharacter(lines.first()))
        << lines.first().toStdString();
    // Lets the upload finish before the fixture is torn down, and shows that such ids do not stop
    // it.
    ASSERT_TRUE(waitForNotify("getRawRecordData"));
}

TEST_F(VoiceRecorder, FailuresReachThePage)
{
    // No path has been set, so opening the file fails and the page is told without a request
    // reaching the server.
    recorder.startUpload(adapter.get(), QString(), QString());
    ASSERT_TRUE(waitForNotify("openFileFailed"));
    EXPECT_EQ(server.requests().size(), 0);

    recording();
    // Only a status that reads exactly "1" is a stored recording; 1.0000001 is not 1.
    for (const char *refusal : {R"({"status":0,"msg":"no"})", R"({"status":1.0000001,"data":{"oss":"x"}})"}) {
        // Emptied each round, or the previous round's uploadFailed would end the wait below
        // immediately.
        adapter->evaluateJavaScript("window.received = []");
        server.setReply("/teacher/class/mp3/upload", QByteArray(refusal), 1);
        recorder.startUpload(adapter.get(), QString(), QString());
        // Converting the status to an integer would turn 1.0000001 into 1 and accept the second
        // reply.
        ASSERT_TRUE(waitForNotify("uploadFailed")) << refusal;
        EXPECT_FALSE(notifies().contains("getRawRecordData")) << refusal;
    }

    adapter->evaluateJavaScript("window.received = []");
    server.setFault("/teacher/class/mp3/upload", BusinessServer::Fault::Error500, 1);
    recorder.startUpload(adapter.get(), QString(), QString());
    ASSERT_TRUE(waitForNotify("uploadFailed"));
    // The transport error comes first, then the finished upload without a status.
    QStringList outcomes = notifies();
    // How many progress reports arrive depends on the transfer, so they are dropped before the
    // order is compared.
    outcomes.removeAll("uploadProgress");
    EXPECT_EQ(outcomes, QStringList({"getRawRecordData", "uploadFailed"}));
    for (const QJsonValue &value : received()) {
        if (value.toObject().value("notify") == "getRawRecordData") {
            EXPECT_EQ(value.toObject().value("body").toObject().value("result").toString(), "0");
        }
    }
}

TEST_F(VoiceRecorder, TheServersAddressCannotBreakTheScript)
{
    recording();
    // After JSON decoding the address holds a single quote, a backslash and a double quote. The
    // single quote would end the script's string literal if it were inserted unescaped.
    server.setReply("/teacher/class/mp3/upload", QByteArray(R"({"status":1,"data":{"oss":"http://x/a'b\\c\"d"}})"), 1);
    recorder.startUpload(adapter.get(), QString(), QString());
    ASSERT_TRUE(waitForNotify("getRawRecordData"));
    EXPECT_EQ(received().last().toObject().value("body").toObject().value("raw").toString(), "http://x/a'b\\c\"d");
}

TEST_F(VoiceRecorder, AnUploadOutlivesItsPage)
{
    recording();
    // The delay keeps the reply from arriving before the adapter is destroyed below.
    server.setFault("/teacher/class/mp3/upload", BusinessServer::Fault::Delay, 1, 200);
    LogCapture log;
    recorder.startUpload(adapter.get(), QString(), QString());
    // The recorder holds the adapter through a QPointer, which becomes null here while the upload
    // goes on.
    adapter.reset();
    // The late reply is taken with no page to tell.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("CAudioPlayerAndRecorder::slot_upload_finished"); }));
    // The log still holds the script that had no page to run in.
    EXPECT_TRUE(log.contains("CAudioPlayerAndRecorder::slot_upload_finished - ok "
                             "window.agent.getMessageFromClient(JSON.stringify({'notify':'getRawRecordData'"))
        << log.text().toStdString();
    // A new adapter on the same view can read the old page's list, since the page was not
    // reloaded. An empty list means that not even a progress report got through.
    adapter = std::make_unique<WebAdapter>(view.get(), QStringLiteral("webAdapter"));
    EXPECT_TRUE(received().isEmpty());
}

} // namespace
