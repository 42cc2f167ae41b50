// The class script on the machine's devices: teacher and student hold the demo's small class, each
// client with the media engine on its machine's devices (QOR_MEDIA_DEVICES "system,test-camera"),
// each on a PulseAudio server of its own whose microphone is a sine of its own tone. Each seat row
// shows GStreamer's test source in both users' seats (the own preview and the other's played
// picture), and each speaker plays the other's tone, read back from the sink's monitor.
#include "ClassScriptFixture.h"

#include "PulseAudioDaemon.h"
#include "ToneShare.h"

namespace {

using classscript::ClassScript;
using classscript::Client;
using classscript::kWait;
using qortest::PulseAudioDaemon;

constexpr int kRate = 48000;
constexpr int kTeacherTone = 440;
constexpr int kStudentTone = 660;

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

    // Waits until the tone stands out of what the client's speaker plays, and its own tone does
    // not; empty when so, else what it heard.
    static QString hearsTone(const PulseAudioDaemon &pulse, int tone, int ownTone)
    {
        double share = 0, own = 0;
        int bytes = 0;
        const bool done = qortest::waitUntil([&] {
            const QByteArray pcm = pulse.record(PulseAudioDaemon::kSinkMonitor, 3000);
            // The newest second: the null sink may hand over an older, silent block first.
            const QByteArray last = pcm.right(kRate * 2);
            bytes = pcm.size();
            share = qortest::toneShare(last, tone, kRate);
            own = qortest::toneShare(last, ownTone, kRate);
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
