// The class script on the machine's devices: teacher and student hold the demo's small class, each
// client with the media engine on its machine's devices (QOR_MEDIA_DEVICES "system,test-camera"),
// each on a PulseAudio server of its own whose microphone is a sine of its own tone. Each seat row
// shows GStreamer's test source in both users' seats (the own preview and the other's played
// picture), and each speaker plays the other's tone, read back from the sink's monitor.
#include "ClassScriptFixture.h"

#include "PulseAudioDaemon.h"

#include <QDeadlineTimer>

#include <cmath>

namespace {

using classscript::ClassScript;
using classscript::Client;
using classscript::kWait;
using qortest::PulseAudioDaemon;

constexpr int kRate = 48000;
constexpr int kTeacherTone = 440;
constexpr int kStudentTone = 660;

// The share of one frequency in the samples' power (Goertzel).
double toneShare(const QByteArray &pcm, double hz)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const int count = pcm.size() / 2;
    if (count == 0)
        return 0;
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0, s2 = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        const double x = samples[i] / 32768.0;
        total += x * x;
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return total > 0 ? 2.0 * power / (double(count) * total) : 0;
}

class SystemDevicesScript : public ClassScript
{
protected:
    void SetUp() override
    {
        artefactPrefix = QStringLiteral("systemdevices");
        ASSERT_TRUE(teacherPulse.isRunning()) << teacherPulse.error().toStdString();
        ASSERT_TRUE(studentPulse.isRunning()) << studentPulse.error().toStdString();
        for (auto [role, pulse] : {std::pair<QString, PulseAudioDaemon *>{"teacher", &teacherPulse}, {"student", &studentPulse}}) {
            QProcessEnvironment env;
            env.insert("QOR_MEDIA_DEVICES", "system,test-camera");
            env.insert("PULSE_SERVER", pulse->server());
            environmentFor.insert(role, env);
        }
        ClassScript::SetUp();
    }

    // What the client's speaker plays for a while, from its sink's monitor: 16-bit mono PCM.
    static QByteArray heard(const PulseAudioDaemon &pulse, int ms)
    {
        QProcess recorder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", pulse.server());
        recorder.setProcessEnvironment(env);
        recorder.start("/usr/bin/parec", {"-d", PulseAudioDaemon::kSinkMonitor, "--raw", "--format=s16le",
                                          QStringLiteral("--rate=%1").arg(kRate), "--channels=1",
                                          "--latency-msec=20"});
        if (!recorder.waitForStarted(5000))
            return {};
        QByteArray pcm;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && recorder.state() == QProcess::Running) {
            recorder.waitForReadyRead(200);
            pcm += recorder.readAllStandardOutput();
        }
        recorder.kill();
        recorder.waitForFinished(5000);
        return pcm;
    }

    // Waits until the tone stands out of what the client's speaker plays, and its own tone does
    // not; empty when so, else what it heard.
    static QString hearsTone(const PulseAudioDaemon &pulse, int tone, int ownTone)
    {
        double share = 0, own = 0;
        int bytes = 0;
        const bool done = qortest::waitUntil([&] {
            const QByteArray pcm = heard(pulse, 3000);
            // The newest second: the null sink may hand over an older, silent block first.
            const QByteArray last = pcm.right(kRate * 2);
            bytes = pcm.size();
            share = toneShare(last, tone);
            own = toneShare(last, ownTone);
            // Chunks that come late through the relay break the sine's phase, which spreads its
            // power; silence or another sound would give a share near nothing.
            return share > 0.25;
        }, kWait);
        if (done && own < 0.05)
            return {};
        return QStringLiteral("%1 Hz share %2, own %3 Hz share %4, %5 bytes heard")
            .arg(tone)
            .arg(share)
            .arg(ownTone)
            .arg(own)
            .arg(bytes);
    }

    // Whether the client shows the other's camera: with the one test source on both machines, the
    // seats of two users show it, the own preview and the other's played picture.
    static bool showsOthersCamera(Client &client)
    {
        QSet<QString> names;
        for (const QJsonValue &v : client.result("bars").toArray())
            names.insert(v.toObject().value("name").toString());
        names.remove(QString());
        return names.size() >= 2;
    }

    QTemporaryDir pulseFolder;
    PulseAudioDaemon teacherPulse{pulseFolder.filePath("teacher"), kTeacherTone};
    PulseAudioDaemon studentPulse{pulseFolder.filePath("student"), kStudentTone};
};

} // namespace

TEST_F(SystemDevicesScript, EachClientSeesTheOthersCameraAndHearsTheOthersTone)
{
    if (!openClassWithStudent("5002")) // the small class of the demo data
        return;

    if (!step("seats-show-the-others-camera", [&]() -> QString {
            for (Client *client : {&teacher, &student}) {
                if (!qortest::waitUntil([&] { return showsOthersCamera(*client); }, kWait))
                    return client->role() + "'s seats show no played test source: " +
                           QString::fromUtf8(QJsonDocument(client->result("bars").toArray()).toJson(QJsonDocument::Compact));
            }
            return {};
        }))
        return;

    step("each-hears-the-other", [&]() -> QString {
        if (const QString why = hearsTone(teacherPulse, kStudentTone, kTeacherTone); !why.isEmpty())
            return "the teacher's speaker: " + why;
        if (const QString why = hearsTone(studentPulse, kTeacherTone, kStudentTone); !why.isEmpty())
            return "the student's speaker: " + why;
        return {};
    });
}
