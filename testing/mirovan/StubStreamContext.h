#pragma once
// A media engine context for the client's tests: neutral answers to every engine operation.
// makeCurrent() puts it in place of the current context; the test owns it, and destroying it
// clears the current context again.
#include "adapter/streamcontext/StreamContext.h"

class StubStreamContext : public StreamContext
{
public:
    ~StubStreamContext() override
    {
        if (currentContext() == this)
            setCurrentContext(nullptr);
    }
    void makeCurrent() { setCurrentContext(this); }

protected:
    void _uninitialize() override {}
    bool _updateConfig(const QString &) override { return false; }
    QHash<QString, QString> _getCameraDevices() override { return {}; }
    QHash<QString, QString> _getMicDevices() override { return {}; }
    QHash<QString, QString> _getAudioPlayerDevices() override { return {}; }
    QString _makeStreamId(const QString &userId, int streamType) override
    {
        return QStringLiteral("%1_%2").arg(userId).arg(streamType);
    }
    PlayerAdapter *_createPlayerAdapter() override { return nullptr; }
    CaptureAdapter *_createCameraCaptureAdapter() override { return nullptr; }
    CaptureAdapter *_createScreenCaptureAdapter() override { return nullptr; }
    void _setPlayVolume(int) override {}
    void _refreshDevices() override {}
    bool _enableAudioVolumeIndication(bool) override { return true; }
    void _testInputDevices(const QString &, const QString &, QFrame *) override {}
    void _testSpeaker(const QString &, const QString &) override {}
    int _getCaptureSoundLevel() override { return 0; }
    QString _getCurrentSpeaker() override { return {}; }
    bool _setCurrentSpeaker(const QString &) override { return true; }
    QString _getDefaultSpeaker() override { return {}; }
    int _isLocalStream(const QString &) override { return 0; }
};
