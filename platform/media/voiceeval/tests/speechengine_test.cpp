// The SDK on the speech engine: a reading played into a PulseAudio microphone is heard by the
// media engine, scored by libvoxgrade.so with the assessment pack of the model folder, and
// answered in the SDK's result text; silence and the wrong text score low; a folder without a
// pack falls back to the stand-in scorer with its log line.
#include "media/voiceeval/QorVoiceEvalSDK.h"

#include "media/engine/MediaEngine.h"

#include "AssessOracle.h"
#include "PulseAudioDaemon.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Guards lastResult, which the SDK's own thread writes and the test thread reads; resultReady
// waits on the same mutex.
std::mutex resultMutex;
std::condition_variable resultReady;
// Empty means that no answer has come yet. The waits test for just that, so it has to be cleared
// before the next evaluation or an old answer would satisfy them.
std::string lastResult;

// Runs on the SDK's thread. The text is copied under the lock, so the test never reads the SDK's
// buffer after the callback has returned.
void onResult(void *, char *text, int, const char *)
{
    std::lock_guard<std::mutex> lock(resultMutex);
    lastResult = text;
    resultReady.notify_all();
}

// The names tie three places together: the pactl modules that create the devices, pacat's target
// in evaluate() and the search in microphoneRecords().
constexpr const char *kReadingSink = "reading_in";
constexpr const char *kReadingMicrophone = "reading_mic";

// The tests share one sound server, one folder and one assessment pack, made once for the suite
// because the engine is a process-wide singleton. What goes wrong in that set-up is only
// remembered there, and SetUp then fails each test with the reason.
class SpeechEngineEval : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir();
        s_daemon = new qortest::PulseAudioDaemon(s_folder->filePath("pulse"));
        // Returning here leaves s_packWritten false and the engine's settings untouched; SetUp
        // reports the daemon's log for each test.
        if (!s_daemon->isRunning())
            return;
        // A microphone that hears what is played into a null sink.
        s_daemon->pactl({"load-module", "module-null-sink", QString("sink_name=") + kReadingSink});
        // The null sink has to be loaded first, since this source names the sink's monitor as its
        // master. Whatever pacat plays into the sink can then be recorded from reading_mic.
        s_daemon->pactl({"load-module", "module-remap-source", QString("master=") + kReadingSink + ".monitor",
                         QString("source_name=") + kReadingMicrophone});
        // Made the default source so that a recording which names no device hears the reading.
        s_daemon->pactl({"set-default-source", kReadingMicrophone});
        QDir(s_folder->path()).mkpath("s_assess");
        s_packWritten = voxtest::writeAssessPackTo(s_folder->filePath("s_assess/assess.pack").toStdString());
        mediaengine::Engine::instance().setDeviceSettings({true, false});
    }
    static void TearDownTestSuite()
    {
        // The engine outlives this suite, so it gets default settings back before the server goes
        // away. The daemon is deleted before the folder because its own directory lies inside it.
        mediaengine::Engine::instance().setDeviceSettings({});
        delete s_daemon;
        delete s_folder;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_daemon->isRunning()) << "pulseaudio did not start: " << s_daemon->log().toStdString();
        ASSERT_TRUE(s_packWritten);
        std::lock_guard<std::mutex> lock(resultMutex);
        lastResult.clear();
    }

    // The tone reading of the words at 48 kHz, each sample three times.
    static QByteArray reading(const std::vector<std::string> &words)
    {
        voxtest::ToneOracle oracle;
        voxtest::AssessWords vocabulary;
        std::vector<voxtest::ToneOracle::Tone> tones;
        std::vector<int16_t> pcm = oracle.audio(vocabulary.phonesOf(words), &tones);
        QByteArray bytes;
        // Tripling turns 16 kHz into 48 kHz without a resampler: one second of 16000 samples
        // becomes 48000, or 96000 bytes at two bytes each. pacat is started with the same format
        // in evaluate().
        for (int16_t v : pcm)
            for (int i = 0; i < 3; ++i)
                bytes.append(reinterpret_cast<const char *>(&v), 2);
        return bytes;
    }

    // True once a recording stream reads the reading microphone.
    static bool microphoneRecords()
    {
        // Works in two steps, because the list of recordings names its source by index and not by
        // name. A source line "3, reading_mic" gives index 3; a recording line "7, 3" then matches
        // in its second column. Without the source the index stays empty and the answer is false.
        QByteArray microphone;
        for (const QByteArray &line : s_daemon->pactl({"list", "short", "sources"}).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 1 && fields[1] == kReadingMicrophone)
                microphone = fields[0];
        }
        for (const QByteArray &line : s_daemon->pactl({"list", "short", "source-outputs"}).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (!microphone.isEmpty() && fields.size() > 1 && fields[1] == microphone)
                return true;
        }
        return false;
    }

    // Evaluates the text while the sound plays into the microphone (nothing: silence of as long).
    QJsonObject evaluate(const char *refText, const QByteArray &sound, int silentMs = 0,
                         const std::string &folder = std::string())
    {
        // The record holds bare pointers, so the folder's text needs a named string that lives
        // through the call; a temporary's c_str() would dangle.
        const std::string modelFolder = folder.empty() ? s_folder->filePath("s_assess").toStdString() : folder;
        CQorEvalInterface::_SDKNEWPARA para;
        para.eval = 1;
        para.evalType = 1;
        para.modelFolder = modelFolder.c_str();
        para.refText = refText;
        para.flag = 1;
        EXPECT_EQ(CQorEvalInterface::eval_init(para, onResult, nullptr), 0);
        CQorEvalInterface::eval_start();
        // Sound played before the recording stream exists would be missing from the reading, so
        // playing waits for the stream and not for a guessed time.
        EXPECT_TRUE(qortest::waitUntil(microphoneRecords, 30000)) << "the microphone opens";
        if (!sound.isEmpty()) {
            const QString file = s_folder->filePath("reading.raw");
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(sound);
            f.close();
            QProcess play;
            play.start("pacat", {"--playback", "--raw", "-d", kReadingSink, "--format=s16le", "--rate=48000",
                                 "--channels=1", file});
            EXPECT_TRUE(play.waitForFinished(60000));
            EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
        }
        // The time is the subject for the silence; the rest lets the server's buffers hand over
        // the sound's end, of which no sign reaches the test.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500 + silentMs));
        std::string url = "http://eval.example/aidatawork", appId = "4711471147114711", appKey = "k";
        CQorEvalInterface::eval_stop(url, appId, appKey);
        std::unique_lock<std::mutex> lock(resultMutex);
        // The condition also covers an answer that arrived before the wait began. If none comes in
        // 10 seconds the text stays empty, and the check for a JSON parse error below reports it.
        resultReady.wait_for(lock, std::chrono::seconds(10), [] { return !lastResult.empty(); });
        const std::string text = lastResult;
        // One test may evaluate several times; without this the next call would take this answer
        // for its own.
        lastResult.clear();
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
        return o;
    }

    static QTemporaryDir *s_folder;
    static qortest::PulseAudioDaemon *s_daemon;
    static bool s_packWritten;
};

QTemporaryDir *SpeechEngineEval::s_folder = nullptr;
qortest::PulseAudioDaemon *SpeechEngineEval::s_daemon = nullptr;
bool SpeechEngineEval::s_packWritten = false;

TEST_F(SpeechEngineEval, TheEngineScoresAGoodReadingHighAndSilenceOrTheWrongTextLow)
{
    // The same sound serves the right and the wrong text, so the difference in score can come only
    // from the text.
    const QByteArray good = reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"});
    const QJsonObject read = evaluate("Alpha bravo, charlie delta.", good);
    EXPECT_EQ(read["RefText"].toString(), "Alpha bravo, charlie delta.");
    EXPECT_EQ(read["EvalType"].toInt(), 1);
    EXPECT_TRUE(read["Speech"].toBool()) << QJsonDocument(read).toJson().toStdString();
    EXPECT_GE(read["total_score"].toInt(), 70) << QJsonDocument(read).toJson().toStdString();
    // The engine's own result rides along, its score the SDK's.
    EXPECT_EQ(read["result"].toObject()["total_score"].toInt(), read["total_score"].toInt());
    EXPECT_EQ(read["result"].toObject()["integrity"].toInt(), 100);

    // Nothing is played, and the recording runs for 1500 + 4000 = 5500 ms.
    const QJsonObject silent = evaluate("Alpha bravo, charlie delta.", QByteArray(), 4000);
    EXPECT_FALSE(silent["Speech"].toBool()) << QJsonDocument(silent).toJson().toStdString();
    EXPECT_EQ(silent["total_score"].toInt(), 0);

    const QJsonObject wrong = evaluate("Hotel india, juliet kilo.", good);
    EXPECT_LE(wrong["total_score"].toInt(), 40) << QJsonDocument(wrong).toJson().toStdString();
    // Stricter than the two limits alone: scores of 70 and 40 would pass both of those, yet 70 is
    // not greater than 40 + 30.
    EXPECT_GT(read["total_score"].toInt(), wrong["total_score"].toInt() + 30);
}

TEST_F(SpeechEngineEval, AFolderWithoutAPackIsScoredByTheStandInWithOneLogLine)
{
    QTemporaryDir empty;
    // Has to exist before evaluate(), which causes the line it looks for.
    qortest::LogCapture log;
    const QJsonObject o = evaluate("once", QByteArray(), 0, empty.path().toStdString());
    EXPECT_TRUE(log.contains("no assessment pack at " + empty.filePath("assess.pack") + ", the stand-in scorer answers"));
    // The "result" member holds the speech engine's own figures, so its absence shows that the
    // engine did not do the scoring.
    EXPECT_FALSE(o.contains("result"));
    EXPECT_TRUE(o.contains("total_score"));
}

} // namespace

namespace {

TEST_F(SpeechEngineEval, AnUnusablePackOrTextIsRefusedWithItsCode)
{
    QTemporaryDir junk;
    QFile pack(junk.filePath("assess.pack"));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    pack.write("not a model pack");
    pack.close();
    struct Case
    {
        std::string folder;
        const char *text;
        int code;
        const char *logged;
    };
    const std::string good = s_folder->filePath("s_assess").toStdString();
    // The order matters: the good record comes last because the start and stop after the loop use
    // it. The junk file exists but is no pack, and " . " holds no word to assess.
    for (const Case &c : {Case{junk.path().toStdString(), "alpha", CQorEvalInterface::ErrorModel, "refused the assessment pack"},
                          Case{good, " . ", CQorEvalInterface::ErrorParameter, "nothing the engine can assess"},
                          Case{good, "alpha", CQorEvalInterface::Ok, ""}}) {
        // A new capture for each case keeps a line logged by an earlier case from satisfying this
        // one.
        qortest::LogCapture log;
        CQorEvalInterface::_SDKNEWPARA para;
        para.modelFolder = c.folder.c_str();
        para.refText = c.text;
        EXPECT_EQ(CQorEvalInterface::eval_init(para, onResult, nullptr), c.code) << c.folder << " " << c.text;
        // An empty expected text means that the case asks for no log line, so the search is
        // skipped.
        EXPECT_TRUE(!*c.logged || log.contains(c.logged)) << c.text << ": " << log.text().toStdString();
    }
    // The last, good start is stopped without a reading: no speech, nothing scored.
    std::string url, appId, appKey;
    CQorEvalInterface::eval_start();
    CQorEvalInterface::eval_stop(url, appId, appKey);
    std::unique_lock<std::mutex> lock(resultMutex);
    ASSERT_TRUE(resultReady.wait_for(lock, std::chrono::seconds(10), [] { return !lastResult.empty(); }));
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(lastResult)).object();
    EXPECT_FALSE(o["Speech"].toBool()) << lastResult;
    EXPECT_EQ(o["total_score"].toInt(), 0);
}

} // namespace
