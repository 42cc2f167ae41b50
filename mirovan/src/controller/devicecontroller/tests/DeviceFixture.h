#pragma once
// A client in class c1 (teacher t1, assistant a1, students s1 and s2) with a media context whose
// device lists, mutes and volume the test sets, and a stream session that records what it
// sends. The device controller under test is made by the test, after the context is current.
#include "adapter/imsession/streamsession/tests/StreamSessionFixture.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/devicecontroller/UserDevice.h"
#include "model/UserState.h"

#include "mirovan/StubStreamContext.h"

#include <QFileInfo>
#include <QJsonArray>
#include <memory>

namespace devicetest {

class FakeDevices : public StubStreamContext
{
public:
    QHash<QString, QString> cameras{{"@device:pnp:cam-b", "Camera B"}, {"@device:pnp:cam-a", "Camera A"}};
    QHash<QString, QString> microphones{{"mic-1", "Microphone 1"}};
    QHash<QString, QString> speakers{{"spk-1", "Speaker 1"}, {"spk-2", "Speaker 2"}};
    QString currentSpeaker = "spk-1";
    bool devicesOnJoin = false;
    bool microphoneMuted = false, speakerMuted = false, applicationMuted = false;
    int systemVolume = 40;
    QStringList calls;

    FakeDevices() { m_deviceTestItems = QStringList{"camera", "microphone", "speaker"}; }
    void setKinds(const QStringList &kinds) { m_deviceTestItems = kinds; }
    static void markInitialized(bool initialized) { setInitialized(initialized); }

protected:
    QHash<QString, QString> _getCameraDevices() override { return cameras; }
    QHash<QString, QString> _getMicDevices() override { return microphones; }
    QHash<QString, QString> _getAudioPlayerDevices() override { return speakers; }
    void _refreshDevices() override { calls << "refresh"; }
    QString _getCurrentSpeaker() override { return currentSpeaker; }
    bool _setCurrentSpeaker(const QString &id) override
    {
        calls << "speaker " + id;
        return true;
    }
    bool _testDevicesOnJoin() override { return devicesOnJoin; }
    bool _isMicrophoneMute() override { return microphoneMuted; }
    void _setMicrophoneMute(bool mute) override { calls << QString("micMute %1").arg(mute); }
    bool _isSpeakerMute() override { return speakerMuted; }
    void _setSpeakerMute(bool mute) override { calls << QString("speakerMute %1").arg(mute); }
    bool _isApplicationMute() override { return applicationMuted; }
    void _setApplicationMute(bool mute) override { calls << QString("appMute %1").arg(mute); }
    bool _supportsSystemVolume() override { return true; }
    bool _supportsSystemVolumePolling() override { return true; }
    int _getSystemVolume() override { return systemVolume; }
    void _setSystemVolume(int volume) override { systemVolume = volume; }
    void _testInputDevices(const QString &microphone, const QString &camera, QFrame *preview) override
    {
        calls << QString("input %1|%2|%3").arg(microphone, camera).arg(preview ? 1 : 0);
    }
    void _stopDeviceTest() override { calls << "stop"; }
    void _testSpeaker(const QString &speaker, const QString &file) override
    {
        calls << QString("speakerTest %1|%2").arg(speaker, QFileInfo(file).fileName());
    }
    bool _canTestSpeaker() override { return true; }
    int _getCaptureSoundLevel() override { return 30; }
};

class DeviceFixture : public streamtest::StreamSessionFixture
{
protected:
    FakeDevices devices;

    void SetUp() override
    {
        StreamSessionFixture::SetUp();
        devices.makeCurrent();
        FakeDevices::markInitialized(true);
    }

    void TearDown() override
    {
        FakeDevices::markInitialized(false);
        StreamSessionFixture::TearDown();
    }

    // Signed in with the role in class c1 of the category, the members joined and the media
    // room entered with the send permission.
    void join(const QString &type = "teacher", const QString &id = "me", const QString &category = "1vsN")
    {
        enter(category, type, id);
        UserManager::instance()->addOrUpdateUser("s2", "Wu", "student", "", "");
        UserManager::instance()->addOrUpdateUser("t1", "Teacher", "teacher", "", "");
        for (const char *member : {"s1", "s2", "a1", "t1"})
            UserManager::instance()->getOrCreateUserState(member)->setJoined(true);
        enterRoom();
    }

    // The messages sent with the api, as objects, in order.
    QList<QJsonObject> sentApi(const QString &api) const
    {
        QList<QJsonObject> found;
        for (const streamtest::SentMessage &one : signalling->sent) {
            const QJsonObject message = streamtest::object(one.message);
            if (message.value("api").toString() == api)
                found << message;
        }
        return found;
    }
};

} // namespace devicetest
