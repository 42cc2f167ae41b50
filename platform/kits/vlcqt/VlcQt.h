#pragma once
// The small part of VLC-Qt the client's VLC engine uses, over libvlc: the instance arguments
// (VlcCommon::args, read from "VLC_ARGS"), the instance with its core check and log level, a
// media by location, the media player with its audio and video parts, and a video delegate
// that answers the native window VLC draws into. The player's eleven events come from libvlc's
// own threads as Qt signals; receivers on the main thread get them queued.
// For tests, the words of "QOR_VLC_TEST_ARGS" follow those of "VLC_ARGS" (dummy outputs, or an
// unknown option that makes the core fail).
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtGlobal>

struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;

namespace VlcCommon {
QStringList args();
}

namespace Vlc {
// VLC-Qt's log levels; 5 turns logging off.
enum LogLevel { DebugLevel = 0, NoticeLevel = 2, WarningLevel = 3, ErrorLevel = 4, DisabledLevel = 5 };
// VLC-Qt's player states.
enum State { Idle = 0, Opening = 1, Buffering = 2, Playing = 3, Paused = 4, Stopped = 5, Ended = 6, Error = 7 };
} // namespace Vlc

class VlcInstance : public QObject
{
    Q_OBJECT
public:
    VlcInstance(const QStringList &args, QObject *parent = nullptr);
    ~VlcInstance() override;
    // Whether libvlc's core could be created.
    bool status() const { return core_ != nullptr; }
    libvlc_instance_t *core() const { return core_; }
    void setLogLevel(int level);
    int logLevel() const { return logLevel_; }

private:
    libvlc_instance_t *core_ = nullptr;
    int logLevel_ = Vlc::ErrorLevel;
};

class VlcMedia : public QObject
{
    Q_OBJECT
public:
    VlcMedia(const QString &location, bool localFile, VlcInstance *instance);
    ~VlcMedia() override;
    libvlc_media_t *core() const { return media_; }
    QString currentLocation() const { return location_; }

private:
    libvlc_media_t *media_ = nullptr;
    QString location_;
};

// A window for VLC's video: request() answers the native window id, 0 for none.
class VlcVideoDelegate
{
public:
    virtual ~VlcVideoDelegate() = default;
    virtual quint32 request() = 0;
    virtual void release() = 0;
};

class VlcMediaPlayer;

class VlcAudio
{
public:
    explicit VlcAudio(VlcMediaPlayer *player) : player_(player) {}
    void setMute(bool mute) const;
    bool getMute() const;
    void setVolume(int volume) const;
    int volume() const;

private:
    VlcMediaPlayer *player_;
};

class VlcVideo
{
public:
    explicit VlcVideo(VlcMediaPlayer *player) : player_(player) {}
    // The current video track, -1 without video.
    int track() const;

private:
    VlcMediaPlayer *player_;
};

class VlcMediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit VlcMediaPlayer(VlcInstance *instance);
    ~VlcMediaPlayer() override;

    libvlc_media_player_t *core() const { return player_; }
    VlcAudio *audio() { return &audio_; }
    VlcVideo *video() { return &video_; }
    // Loads and plays; openOnly loads without playing.
    void open(VlcMedia *media);
    void openOnly(VlcMedia *media);
    VlcMedia *currentMedia() const { return media_; }
    void setVideoWidget(VlcVideoDelegate *widget);
    VlcVideoDelegate *videoWidget() const { return videoWidget_; }
    void play();
    void pause();
    void stop();
    void setTime(int time);
    int time() const;
    int length() const;
    void setPlaybackRate(float rate);
    float playbackRate() const;
    Vlc::State state() const;

signals:
    void lengthChanged(int length);
    void timeChanged(int time);
    void opening();
    void playing();
    void paused();
    void stopped();
    void end();
    void error();
    void vout(int count);
    void buffering(int buffer);
    void positionChanged(float position);

private:
    static void handleEvent(const struct libvlc_event_t *event, void *self);
    void attachEvents(bool attach);

    libvlc_media_player_t *player_ = nullptr;
    QPointer<VlcMedia> media_;
    VlcVideoDelegate *videoWidget_ = nullptr;
    VlcAudio audio_{this};
    VlcVideo video_{this};
};
