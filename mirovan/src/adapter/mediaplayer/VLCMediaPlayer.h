#pragma once
// The engine of kind "VLC" over libvlc (our VLC-Qt subset). It plays network media only and is
// built for unreliable streams: the position is sampled once a second, more than ten unchanged
// samples are a stall; a stall with the network up reopens the media at the position reached,
// with the network down the engine mutes until playback moves; a media that ends more than three
// seconds early is reopened where it stopped. Without a libvlc core isValid is false and the
// factory gives the Qt engine instead.
#include "adapter/mediaplayer/EngineMediaPlayer.h"

#include <QPointer>
#include <QTimer>
#include <functional>

#include <VlcQt.h>

class VLCMediaPlayer : public EngineMediaPlayer
{
    Q_OBJECT
public:
    VLCMediaPlayer();
    ~VLCMediaPlayer() override;

    // Every operation that acts logs itself; the getters do not, the views read them at every report.

    void setCanvas(QWidget *canvas) override;
    void setMute(bool mute) override;
    QString playerType() override { return QStringLiteral("VLC"); }
    void setPlaylistIndex(int index) override;
    void clearPlaylist() override;
    void addToPlaylist(const QStringList &fileNames) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 position) override;
    void setStartPosition(qint64 position) override;
    void setNotifyInterval(int milliseconds) override;
    bool isMediaLoaded() override { return true; }
    bool isValid() override { return instance_ != nullptr; }
    void setPlaybackRate(double rate) override;
    void setVolume(int volume) override;
    int volume() override;

    // Whether the network is reachable: the system's answer, else a connection to one of the
    // probe sites. Tests put their own answer in place.
    static void setNetworkCheckForTests(std::function<bool()> check);

signals:
    void signal_positionChanged2(qint64 position);

private slots:
    void onDurationChanged(int duration);
    void onPositionChanged(int position);
    void onOpening();
    void onPlaying();
    void onPaused();
    void onEnd();
    void onStopped();
    void onError();
    void onVout(int count);
    void onPositionChangeTimeOut();
    void onPositionChanged2(qint64 position);
    void onBuffering(int buffer);
    void onFloatPositionChanged(float);

private:
    void openFile(const QString &path);
    void reopenFile();
    void innerProcessOnStart();
    void resetPlayState();
    void setState(QMediaPlayer::State state);
    void applyMute();
    static bool networkReachable();

    QPointer<VlcInstance> instance_;
    QPointer<VlcMediaPlayer> core_;
    bool mute_ = false;
    bool autoMute_ = false;
    bool timeout_ = false;
    bool abnormalEnd_ = false;
    qint64 lastSample_ = 0;
    int unchangedSamples_ = 0;
    QTimer *samplingTimer_ = nullptr;
};
