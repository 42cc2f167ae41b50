#pragma once
// The TRTC callbacks as Qt signals. The SDK's texts and arrays live only while its callback runs,
// so every signal carries owned copies; emitted on SDK threads, received queued on the main thread.
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVector>

// One user's entry of a quality or volume report (empty user id: the local user).
struct TRtcUserValue
{
    QString userId;
    int value = 0;
};

// One statistics report, copied.
struct TRtcStreamStats
{
    QString userId; // empty for local records
    int streamType = 0;
    int finalLoss = 0;
    int width = 0;
    int height = 0;
    int frameRate = 0;
    int videoBitrate = 0;
    int audioSampleRate = 0;
    int audioBitrate = 0;
    quint32 audioBlockMs = 0;
    quint32 videoBlockMs = 0;
};

struct TRtcStatisticsCopy
{
    int upLoss = 0;
    int downLoss = 0;
    int appCpu = 0;
    int systemCpu = 0;
    int rtt = 0;
    QVector<TRtcStreamStats> local;
    QVector<TRtcStreamStats> remote;
};

Q_DECLARE_METATYPE(TRtcUserValue)
Q_DECLARE_METATYPE(TRtcStatisticsCopy)

class TRtcSignalObject : public QObject
{
    Q_OBJECT
signals:
    void signal_videoAvailable(QString userId, int videoType, bool isAvail);
    // The SDK's extra-info pointer of errors and warnings is valid only during its callback and
    // no receiver reads it, so it is not relayed.
    void signal_onError(int errCode, QString errMsg);
    void signal_onWarning(int warningCode, QString warningMsg);
    void signal_onEnterRoom(int result);
    void signal_onExitRoom(int reason);
    void signal_onRemoteUserEnterRoom(QString userId);
    void signal_onRemoteUserLeaveRoom(QString userId, int reason);
    void signal_onUserVideoAvailable(QString userId, bool available);
    void signal_onUserSubStreamAvailable(QString userId, bool available);
    void signal_onUserAudioAvailable(QString userId, bool available);
    void signal_onFirstVideoFrame(QString userId, int streamType, int width, int height);
    void signal_onFirstAudioFrame(QString userId);
    // Declared for listeners of the local first frames; the handler only logs those callbacks.
    void signal_onSendFirstLocalVideoFrame(int streamType);
    void signal_onSendFirstLocalAudioFrame();
    void signal_onNetworkQuality(TRtcUserValue localQuality, QVector<TRtcUserValue> remoteQuality);
    // The statistics step of the main thread (quality and stall reports) runs on this copy.
    void signal_onStatistics(TRtcStatisticsCopy statis);
    void signal_onConnectionLost();
    void signal_onTryToReconnect();
    void signal_onConnectionRecovery();
    void signal_onCameraDidReady();
    void signal_onMicDidReady();
    void signal_onUserVoiceVolume(QVector<TRtcUserValue> userVolumes, int totalVolume);
    void signal_onDeviceChange(QString deviceId, int type, int state);
    void signal_onTestMicVolume(int volume);
    void signal_onTestSpeakerVolume(int volume);
    void signal_onAudioDeviceCaptureVolumeChanged(int volume, bool muted);
    void signal_onAudioDevicePlayoutVolumeChanged(int volume, bool muted);
    // Declared like the local first frames: the screen-capture callbacks are only logged.
    void signal_onScreenCaptureStarted();
    void signal_onScreenCaptureStoped(int reason);
};
