#pragma once
// The media layer's process-wide signal hub: every engine announces engine-wide events here, so
// receivers connect once and keep working when the engine is replaced. Emitted on the main thread.
#include "model/StreamTypes.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class StreamContextSignal : public QObject
{
    Q_OBJECT
public:
    // Created while the program loads, never deleted: engines may still emit while the process ends.
    static StreamContextSignal *instance();

signals:
    void signal_initializeSuccessed();
    void signal_initializeFailed();
    void signal_uninitialized();
    void signal_deviceRefreshed(bool);
    void signal_streamQualityChanged(StreamQuality quality);
    void signal_remoteStreamQualityChanged(QString streamUrl, StreamQuality quality);
    // One map of player object to volume level per engine tick; never empty.
    void signal_streamVolumedChanged(QMap<QObject *, StreamVolumeLevel> volumes);
    void signal_deviceError(int errorCode, QString errorString);
    // One quality report of a stream; for published streams the JSON carries "upFps",
    // "upBitrate", "upQuality" and, with some vendors, "upLostRate" and "upJitter".
    void signal_streamQosUpdated(QString streamUrl, QString qosJson);
    void signal_playErrorOfLargeClass(int errorCode);
    void signal_deviceChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state);
    void signal_speakerMuteChanged(bool muted);
    void signal_applicationMuteChanged(bool muted);
    void signal_microphoneMuteChanged(bool muted);
    void signal_speakerVolumeChanged(int volume);
    void signal_firstVideoFrameDecoded(QString streamUrl);
    void signal_streamPlayStopped(QString streamUrl, bool causedByError);
    void signal_mixStreamResult(int code, QStringList errorStreams);
    void signal_kmCaptureAdapterNetworkError();
    void signal_kmCaptureAdapterNetworkResume();
    void signal_averror_report(int unifiedErrorCode, int originalCode, QString errorString);
    // A classroom message received over the media side channel.
    void signal_recv_message(QString message);

private:
    StreamContextSignal() = default;
};
