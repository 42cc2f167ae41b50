#pragma once
// The engine of kind "Zego" over the ZEGO SDK's media player: the SDK plays the file, draws into
// the canvas and can hand out decoded frames. Its four player slots are shared by all engines of
// the process through one pool; the SDK is set up by the first engine unless the ZEGO stream
// context already did. An engine that got no slot (SDK not set up, or four in use) does nothing.
// The SDK reports on its own threads; the reports become queued signals handled on the main
// thread, except frames, which go out at once on the SDK's thread.
#include "adapter/mediaplayer/EngineMediaPlayer.h"

#include <media/zego/ZegoMediaPlayerApi.h>

#include <atomic>


class ZegoMediaPlayer;

class ZegoMediaPlayerEventWithIndexCallback : public ZEGO::MEDIAPLAYER::IZegoMediaPlayerEventWithIndexCallback
{
public:
    explicit ZegoMediaPlayerEventWithIndexCallback(ZegoMediaPlayer *player) : player_(player) {}
    void OnPlayStart(int index) override;
    void OnPlayError(int code, int index) override;
    void OnVideoBegin(int) override {}
    void OnAudioBegin(int) override {}
    void OnPlayEnd(int index) override;
    void OnSeekComplete(int code, long timestampMs, int index) override;
    void OnPlayPause(int) override {}
    void OnPlayResume(int) override {}
    void OnPlayStop(int index) override;
    void OnBufferBegin(int) override {}
    void OnBufferEnd(int) override {}
    void OnLoadComplete(int) override {}
    void OnProcessInterval(long, int) override {}
    void OnReadEOF(int) override {}
    void OnSnapshot(void *, int) override {}

private:
    ZegoMediaPlayer *player_;
};

class ZegoMediaPlayer : public EngineMediaPlayer, public ZEGO::MEDIAPLAYER::IZegoMediaPlayerVideoDataWithIndexCallback
{
    Q_OBJECT
public:
    ZegoMediaPlayer();
    ~ZegoMediaPlayer() override;

    void setCanvas(QWidget *canvas) override;
    void setMute(bool mute) override;
    QString playerType() override { return QStringLiteral("Zego"); }
    void setPlaylistIndex(int index) override;
    void clearPlaylist() override;
    void addToPlaylist(const QStringList &fileNames) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 position) override;
    void setNotifyInterval(int milliseconds) override;
    void enableOutputVideoData(bool enable, MediaPlayer::PixelFormat format) override;
    void setVolume(int volume) override;
    int volume() override { return volume_; }

    int playerIndex() const { return index_; }

    // On the SDK's thread.
    void OnPlayVideoData(const char *data, int length, const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &format,
                         int index) override;
    void OnPlayVideoData2(const char **data, int *length,
                          const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &format, int index) override;

signals:
    void signal_corePlayStart();
    void signal_corePlayError(int code);
    void signal_corePlayEnd();
    void signal_corePlaySeekFinished(int code, long timestamp_ms);

private slots:
    void onCorePlayStart();
    void onCorePlayEnd();
    void onCorePlayError(int code);
    void onCorePlayFinished(int code, long);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    static bool initSDK();
    static void uninitSDK();
    static int getPlayerIndex();
    void openFile(const QString &path);
    void setState(QMediaPlayer::State state);
    void reset();

    ZegoMediaPlayerEventWithIndexCallback *eventCallback_ = nullptr;
    // Read by the frame operations on the SDK's thread while the main thread may change them.
    std::atomic<bool> videoOutput_{false};
    std::atomic<MediaPlayer::PixelFormat> videoFormat_{MediaPlayer::PixelFormatUnknown};
    int positionTimer_ = 0;
    int index_ = -1;
    int volume_ = 100;
};
