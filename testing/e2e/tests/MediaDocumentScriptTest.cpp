// The media document script: the teacher opens a video and an audio clip from his cloud box
// (clips made with ffmpeg at test time, served by the player tests' media server) and plays,
// pauses, seeks and changes the rate with real clicks in his player windows; the student's
// players follow each, as the control channel reads them back. A second run plays an AI teaching
// video whose read-along moment opens and closes an interaction on a loopback interaction peer
// and reaches the student's read-along page; a third has the student's reading, heard by a
// microphone of his own, scored by the speech engine.
#include "ClassScriptFixture.h"

#include "AssessOracle.h"
#include "MediaServer.h"
#include "PulseAudioDaemon.h"
#include "TestHttpServer.h"

#include <QRegularExpression>

#include <functional>


namespace {

using namespace classscript;

// The stack's own cloud box entries come first, then the clips.
constexpr int kEntries = 6;
constexpr int kVideoEntry = 4;
constexpr int kAudioEntry = 5;
// Long enough that no step sees the clip end: after the seek the clip still plays longer than
// the pause step may wait for the player's bar (a finished clip shows no bar again).
constexpr int kClipSeconds = 180;

class MediaDocumentScript : public ClassScript
{
protected:
    void SetUp() override
    {
        artefactPrefix = QStringLiteral("media");
        ASSERT_TRUE(clips.isValid());
        const QByteArray video = mediatest::makeColourClip(clips.path(), kClipSeconds);
        const QByteArray audio = mediatest::makeToneClip(clips.path(), kClipSeconds);
        if (video.isEmpty() || audio.isEmpty())
            GTEST_SKIP() << "no ffmpeg to make the clips";
        ASSERT_TRUE(media.start());
        media.addClip(QStringLiteral("/clip.mp4"), video, "video/mp4");
        media.addClip(QStringLiteral("/tone.mp3"), audio, "audio/mpeg");
        stackArguments << "--document" << "Clip.mp4=" + media.url(QStringLiteral("/clip.mp4")) << "--document"
                       << "Tone.mp3=" + media.url(QStringLiteral("/tone.mp3"));
        ClassScript::SetUp();
    }

    QTemporaryDir clips;
    mediatest::MediaServer media;
};

using Response = qortest::TestHttpServer::Response;

// One read-along moment from 2 s to 4 s of the clip.
const char kAddins[] = R"({"m1": {"radioTimes": ["00:00:02:000", "00:00:04:000"], "words": [{"word": "apple"}]}})";

class ReadAlongScript : public MediaDocumentScript
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.start());
        peer.route(QStringLiteral("/addins"), Response::ok(kAddins, "application/json"));
        peer.route(QStringLiteral("/components"), Response::ok(R"([{"cid": "m1"}])", "application/json"));
        peer.route(QStringLiteral("/api/interaction/start"), Response::ok(R"({"data": {"interaction_id": 41}})", "application/json"));
        peer.route(QStringLiteral("/api/interaction/stop"), Response::ok("{}", "application/json"));
        peer.route(QStringLiteral("/api/interaction/process"),
                   Response::ok(R"({"data": {"info": [{"student_id": 2001, "point": 2}]}})", "application/json"));
        peer.route(QStringLiteral("/api/interaction/record"), Response::ok("{}", "application/json"));
        for (const QString role : {"teacher", "student"})
            settingsFor[role].insert("interactionTestServerUrl", peer.url(QString()));
        MediaDocumentScript::SetUp();
        artefactPrefix = QStringLiteral("readalong");
    }

    int requests(const char *path) const { return peer.requestCount(QString::fromLatin1(path)); }
    void runTheMoment(const std::function<QString(const QJsonObject &)> &checkRecord);

    qortest::TestHttpServer peer;
};

// A media player window of a client as the control channel reads it.
struct Player
{
    bool found = false;
    bool visible = false;
    int state = 0;
    int position = 0;
    double rate = 0;
    bool loaded = false;
};

Player playerOf(Client &client, const QString &className)
{
    for (const QJsonValue &v : client.result("players").toArray()) {
        const QJsonObject r = v.toObject();
        if (r.value("class").toString() == className)
            return {true, r.value("visible").toBool(), r.value("state").toInt(), r.value("position").toInt(),
                    r.value("rate").toDouble(), r.value("loaded").toBool()};
    }
    return {};
}

QString describe(const Player &p)
{
    return p.found ? QStringLiteral("visible %1, state %2, at %3 s, rate %4, loaded %5")
                         .arg(p.visible)
                         .arg(p.state)
                         .arg(p.position)
                         .arg(p.rate)
                         .arg(p.loaded)
                   : QStringLiteral("no player");
}

// The first visible widget of that name inside the visible player window of the class (or
// anywhere, for the player's own small windows such as its rate menu): its place.
QRect placeIn(Client &client, const QString &className, const QString &name, bool anywhere = false)
{
    if (anywhere)
        return client.rectOf(name);
    const QRect window = client.rectOf(className);
    for (const QJsonValue &v : client.result("find " + name).toArray()) {
        const QJsonObject r = v.toObject();
        const QRect place(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt());
        if (window.contains(place.center()))
            return place;
    }
    return {};
}

// Clicks the widget of the teacher's player with the real pointer until the teacher's player is
// in the state wanted (a second click when the first did not take: the bar may still have been
// sliding in); then the student's player reaches it too.
QString clickUntil(Client &teacher, Client &student, const QString &className, const QString &name,
                   const std::function<QPoint(const QRect &)> &where, const std::function<bool(const Player &)> &wanted,
                   const std::function<bool(const Player &, const Player &)> &follows, bool anywhere = false)
{
    Player mine;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A click on the player's title first, as a person brings a window forward before using
        // it: a click that only activates the window is lost to the control under it. The footer
        // shows once the pointer is over the player.
        const QRect window = teacher.rectOf(className);
        teacher.xdotool({"mousemove", QString::number(window.left() + 40), QString::number(window.top() + 12), "click", "1",
                         "sleep", "0.3", "mousemove", QString::number(window.center().x()), QString::number(window.center().y())});
        // The footer shows on a move of the pointer once the clip is loaded: a move made while it
        // was still loading shows nothing, so the pointer moves again until the footer is there.
        QRect place;
        int moves = 0;
        if (!qortest::waitUntil([&] {
                if ((place = placeIn(teacher, className, name, anywhere)).isValid())
                    return true;
                teacher.xdotool({"mousemove", QString::number(window.center().x() + (++moves % 2)),
                                 QString::number(window.center().y())});
                return false;
            }, kWait))
            return "the teacher's player shows no " + name;
        const QPoint at = where(place);
        if (!teacher.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.3", "click", "1"}))
            return "no click";
        if (qortest::waitUntil([&] { return wanted(mine = playerOf(teacher, className)); }, 10000))
            break;
    }
    if (!wanted(mine))
        return "the teacher's player did not take the click on " + name + ": " + describe(mine);
    Player theirs;
    if (!qortest::waitUntil([&] {
            mine = playerOf(teacher, className);
            theirs = playerOf(student, className);
            return follows(mine, theirs);
        }, kWait))
        return "the student's player does not follow: " + describe(theirs) + " (teacher: " + describe(mine) + ")";
    return {};
}

QPoint centreOf(const QRect &r)
{
    return r.center();
}

// The student's player opens and shows once the teacher's has the clip.
QString bothOpen(Client &teacher, Client &student, int entry, const QString &className)
{
    if (const QString why = clickCloudboxEntry(teacher, entry, kEntries); !why.isEmpty())
        return why;
    Player mine;
    if (!qortest::waitUntil([&] { return (mine = playerOf(teacher, className)).visible && mine.loaded; }, kWait))
        return "the teacher's player did not load the clip: " + describe(mine);
    Player theirs;
    if (!qortest::waitUntil([&] { return (theirs = playerOf(student, className)).visible; }, kWait))
        return "the student shows no player: " + describe(theirs) + " (" + linesWith(student, "AVDocAdapter::") + ")";
    // The teacher closes his cloud box, which stays over the player otherwise.
    if (!teacher.click("cloudBoxCloseButton") ||
        !qortest::waitUntil([&] { return !teacher.rectOf("cloudBoxFrame").isValid(); }, kWait))
        return "the cloud box does not close";
    return {};
}

// Whether the client received the read-along command with that word.
bool readAlongLine(Client &client, const char *cmd, const char *word)
{
    for (const QString &line : client.log().split('\n')) {
        if (line.contains("channellog:i:recv") && line.contains("\"api\":\"onlineRead\"") &&
            line.contains(QStringLiteral("\"cmd\":\"%1\"").arg(QLatin1String(cmd))) && line.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Positions of two players of one clip, each read a moment apart.
bool near(int a, int b)
{
    return qAbs(a - b) <= 3;
}

} // namespace

TEST_F(MediaDocumentScript, TheStudentsPlayersFollowTheTeachersPlayPauseSeekAndRate)
{
    const QString klass = "5002"; // the small class of the demo data
    if (!openClassWithStudent(klass))
        return;

    const QString video = QStringLiteral("VideoPlayerView");
    if (!step("teacher-opens-video", [&] { return bothOpen(teacher, student, kVideoEntry, video); }))
        return;
    if (!step("video-plays", [&] {
            return clickUntil(teacher, student, video, "ryTogglePlayButton", centreOf,
                              [](const Player &p) { return p.state == 1; },
                              [](const Player &, const Player &s) { return s.state == 1; });
        }))
        return;
    if (!step("video-seeks", [&] {
            // Three fifths along the slider while it plays: past the middle, 72 s before the end.
            return clickUntil(teacher, student, video, "playerSlider",
                              [](const QRect &r) { return QPoint(r.left() + r.width() * 3 / 5, r.center().y()); },
                              [](const Player &p) { return p.position >= kClipSeconds / 2 && p.state == 1; },
                              [](const Player &t, const Player &s) { return s.state == 1 && s.position >= kClipSeconds / 2 && near(s.position, t.position); });
        }))
        return;
    if (!step("video-pauses", [&] {
            return clickUntil(teacher, student, video, "ryTogglePlayButton", centreOf,
                              [](const Player &p) { return p.state == 2; },
                              [](const Player &t, const Player &s) { return s.state == 2 && near(s.position, t.position); });
        }))
        return;

    const QString audio = QStringLiteral("AudioPlayerView");
    if (!step("teacher-opens-audio", [&] { return bothOpen(teacher, student, kAudioEntry, audio); }))
        return;
    if (!step("audio-plays", [&] {
            return clickUntil(teacher, student, audio, "ryTogglePlayButton", centreOf,
                              [](const Player &p) { return p.state == 1; },
                              [](const Player &, const Player &s) { return s.state == 1; });
        }))
        return;
    step("audio-rate", [&]() -> QString {
        if (const QString why = clickUntil(teacher, student, audio, "rateButton", centreOf,
                                           [&](const Player &) { return teacher.rectOf("1.5").isValid(); },
                                           [](const Player &, const Player &) { return true; });
            !why.isEmpty())
            return "no rate menu: " + why;
        return clickUntil(teacher, student, audio, "1.5", centreOf, [](const Player &p) { return qAbs(p.rate - 1.5) < 0.01; },
                          [](const Player &, const Player &s) { return qAbs(s.rate - 1.5) < 0.01; }, true);
    });
}

// Opens the teacher's AI video in the small class with the student and plays it through its
// read-along moment; checkRecord judges the student's recorded score.
void ReadAlongScript::runTheMoment(const std::function<QString(const QJsonObject &)> &checkRecord)
{
    const QString klass = "5002"; // the small class of the demo data
    if (!openClassWithStudent(klass))
        return;

    const QString video = QStringLiteral("AiVideoPlayerView");
    if (!step("teacher-opens-ai-video", [&]() -> QString {
            const QString data = QStringLiteral(R"({"addins_url":"%1","component_url":"%2"})")
                                     .arg(peer.url("/addins"), peer.url("/components"));
            if (!teacher.command("opennewdoc " + media.url(QStringLiteral("/clip.mp4")) + " Lesson.mp4 " + data)
                     .value("ok")
                     .toBool())
                return "the teacher's control channel did not open the video";
            Player mine;
            if (!qortest::waitUntil([&] { return (mine = playerOf(teacher, video)).visible && mine.loaded; }, kWait))
                return "the teacher's AI video did not load: " + describe(mine);
            Player theirs;
            if (!qortest::waitUntil([&] { return (theirs = playerOf(student, video)).visible; }, kWait))
                return "the student shows no AI video: " + describe(theirs);
            return {};
        }))
        return;
    step("moment-runs-on-the-peer-and-reaches-the-student", [&]() -> QString {
        if (const QString why = clickUntil(teacher, student, video, "ryTogglePlayButton", centreOf,
                                           [](const Player &p) { return p.state == 1; },
                                           [](const Player &, const Player &s) { return s.state == 1; });
            !why.isEmpty())
            return why;
        // The moment opens on the service with the teacher's token, the students are told to read
        // the word; it closes at its end and its scores are fetched.
        if (!qortest::waitUntil([&] { return requests("/api/interaction/start") > 0; }, kWait))
            return "the teacher opened no interaction (" + linesWith(teacher, "aiManager").right(600) + ")";
        if (!qortest::waitUntil([&] { return readAlongLine(student, "start", "apple"); }, kWait))
            return "the student was not told to read along (" + linesWith(student, "onlineRead").right(600) + ")";
        if (!qortest::waitUntil([&] { return requests("/api/interaction/stop") > 0 && requests("/api/interaction/process") > 0; }, kWait))
            return "the teacher's interaction did not close with its scores";
        if (!qortest::waitUntil([&] { return readAlongLine(student, "end", "apple"); }, kWait))
            return "the student was not told the read-along ended";
        // The student's reading is scored and recorded under the moment's interaction.
        QJsonObject record;
        if (!qortest::waitUntil([&] {
                for (const qortest::TestHttpServer::Request &request : peer.requests()) {
                    if (request.path == "/api/interaction/record")
                        record = QJsonDocument::fromJson(request.body).object();
                }
                return !record.isEmpty();
            }, kWait))
            return "the student recorded no score";
        if (record.value("interaction_id").toInt() != 41 || record.value("student_id").toString() != "2001" ||
            record.value("score").toInt() <= 0)
            return "the student's record is " + QJsonDocument(record).toJson(QJsonDocument::Compact);
        if (const QString why = checkRecord(record); !why.isEmpty())
            return why;
        // One reading, one score: a round trip through the student's control channel comes after
        // any second result his evaluator had queued.
        student.result("seats");
        if (const int records = requests("/api/interaction/record"); records != 1)
            return QStringLiteral("the student recorded %1 scores for one reading").arg(records);
        for (const qortest::TestHttpServer::Request &request : peer.requests()) {
            if (request.path == "/api/interaction/start" && request.header("Authorization").isEmpty())
                return "the interaction opened without the teacher's token";
        }
        return {};
    });
}

TEST_F(ReadAlongScript, TheTeachersAiVideoRunsItsMomentOnTheInteractionPeerAndTheStudentReadsAlong)
{
    runTheMoment([](const QJsonObject &) { return QString(); });
}

// The student's microphone is a PulseAudio source of his own that hears the tone-phone reading of
// "apple", again and again while the class runs; the assessment pack in his program folder lets
// the speech engine score it.
class EngineReadAlongScript : public ReadAlongScript
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
        pulse.pactl({"load-module", "module-null-sink", "sink_name=reading_in"});
        pulse.pactl({"load-module", "module-remap-source", "master=reading_in.monitor", "source_name=reading_mic"});
        pulse.pactl({"set-default-source", "reading_mic"});
        ASSERT_TRUE(QDir(student.appDir()).mkpath("s_assess"));
        ASSERT_TRUE(voxtest::writeAssessPackTo(QDir(student.appDir()).filePath("s_assess/assess.pack").toStdString()));
        QProcessEnvironment env;
        env.insert("QOR_MEDIA_DEVICES", "system");
        env.insert("PULSE_SERVER", pulse.server());
        environmentFor.insert("student", env);
        ReadAlongScript::SetUp();
        // "apple" and 1.2 s of quiet, for a minute, at 48 kHz (each 16 kHz sample three times).
        voxtest::ToneOracle oracle;
        voxtest::AssessWords words;
        QByteArray sound;
        for (int i = 0; i < 40; ++i) {
            std::vector<voxtest::ToneOracle::Tone> tones;
            const std::vector<int16_t> pcm = oracle.audio(words.phonesOf({"APPLE"}), &tones, 0);
            for (std::size_t at = 0; at < pcm.size() && at < 24000; ++at)
                for (int k = 0; k < 3; ++k)
                    sound.append(reinterpret_cast<const char *>(&pcm[at]), 2);
        }
        QFile file(readingFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sound);
    }
    void TearDown() override
    {
        reading.kill();
        reading.waitForFinished(5000);
        ReadAlongScript::TearDown();
    }
    QString readingFile() const { return QDir(pulseFolder.path()).filePath("apple.raw"); }
    // The microphone starts hearing the reading.
    bool startReading()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", pulse.server());
        reading.setProcessEnvironment(env);
        reading.start("pacat", {"--playback", "--raw", "-d", "reading_in", "--format=s16le", "--rate=48000",
                                "--channels=1", readingFile()});
        return reading.waitForStarted(5000);
    }

    QTemporaryDir pulseFolder;
    qortest::PulseAudioDaemon pulse{pulseFolder.path()};
    QProcess reading;
};

TEST_F(EngineReadAlongScript, TheStudentsReadingIsScoredByTheSpeechEngine)
{
    ASSERT_TRUE(startReading());
    runTheMoment([&](const QJsonObject &record) -> QString {
        const QString log = student.log();
        if (log.contains("no assessment pack"))
            return "the stand-in scored the reading: " + linesWith(student, "QorVoiceEval").right(600);
        // The engine's own result rides in the SDK's answer, and its score is the one recorded.
        const int at = log.lastIndexOf("callbackEval :");
        const QString answer = at < 0 ? QString() : log.mid(at).section('\n', 0, 0);
        if (!answer.contains("\"result\":{\"nbest\""))
            return "no answer of the speech engine: " + answer;
        const QRegularExpression total("\"total_score\":(\\d+),\"status\"");
        const QRegularExpressionMatch m = total.match(answer);
        if (!m.hasMatch() || m.captured(1).toInt() != record.value("score").toInt())
            return "the recorded score is not the engine's: " + answer;
        if (record.value("score").toInt() < 50)
            return "the reading of the text scored low: " + answer;
        return {};
    });
}
