#pragma once
// The one abstract media player of the client. Every view that plays audio or video holds one,
// made by createPlayer, and drives it only through these operations; the engines ("Qt", "VLC",
// "Zego", "KmOverlay") are separate classes behind it. Positions and durations are milliseconds.
// Everything runs on the Qt main thread except signal_outputVideoData, which comes on the
// decoder's thread with a buffer valid only during the emission.
#include <QMediaPlayer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    // The SDK's frame layouts; the views ask for BGRA32.
    enum PixelFormat { PixelFormatUnknown = 0, PixelFormatI420 = 1, PixelFormatNV12 = 2, PixelFormatNV21 = 3,
                       PixelFormatBGRA32 = 4, PixelFormatRGBA32 = 5, PixelFormatARGB32 = 6, PixelFormatABGR32 = 7 };

    // A new engine of the kind, never null; the caller owns it. An empty kind takes the
    // remembered choice ("coreMediaPlayer"), then the setting "mediaPlayer".
    static MediaPlayer *createPlayer(const QString &kind);
    // Whether createPlayer can give an engine of that kind, rather than the Qt engine in its
    // place; the views change engines only when the change gives another kind.
    static bool engineAvailable(const QString &kind);
    // Tests only: engines of the kinds the maker answers for (null: the built-in engine).
    using EngineMaker = std::function<MediaPlayer *(const QString &kind)>;
    static void setEngineMakerForTests(EngineMaker maker);

    ~MediaPlayer() override = default;

    virtual void setCanvas(QWidget *canvas) = 0;
    virtual void setCanvasVisible(bool visible) = 0;
    virtual QWidget *canvas() = 0;
    virtual void setMute(bool mute) = 0;
    virtual QString playerType() = 0;
    virtual void setPlaylistIndex(int index) = 0;
    virtual void clearPlaylist() = 0;
    // Replaces the playlist; the first entry is the one played.
    virtual void addToPlaylist(const QStringList &fileNames) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 position) = 0;
    virtual void setStartPosition(qint64 position) = 0;
    virtual qint64 position() = 0;
    virtual qint64 duration() = 0;
    virtual void setNotifyInterval(int milliseconds) = 0;
    virtual QString currentMedia() = 0;
    virtual QMediaPlayer::State state() = 0;
    virtual bool isPlayerType(const QString &kind) = 0;
    virtual bool isMediaLoaded() = 0;
    virtual bool needsPreload() { return false; }
    virtual bool isPreloaded() { return false; }
    virtual void enableOutputVideoData(bool enable, MediaPlayer::PixelFormat format)
    {
        Q_UNUSED(enable)
        Q_UNUSED(format)
    }
    virtual bool isValid() { return true; }
    virtual void setPlaybackRate(double rate) { Q_UNUSED(rate) }
    virtual void setVolume(int volume) { Q_UNUSED(volume) }
    virtual int volume() { return 100; }

signals:
    void signal_positionChanged(qint64 position);
    void signal_durationChanged(qint64 duration);
    void signal_loaded();
    void signal_playStateChanged(QMediaPlayer::State newState, QMediaPlayer::State oldState);
    void signal_error(int error, QString msg);
    void signal_errorResumed(int error);
    void signal_playEnd();
    void signal_networkResumed();
    void signal_outputVideoData(const char *data, int width, int height, int format);
    void signal_downloadingMedia();
    void signal_mediaDownloaded();
    void signal_mediaDownloadError(int error, QString errorString);

protected:
    MediaPlayer() = default;
    // The engines' own play states: a change is kept and reported, an unchanged one is not.
    void changeState(QMediaPlayer::State &current, QMediaPlayer::State state);
    // The end of play as every engine reports it, after its final position: the end, and the
    // change to Stopped from the state it left.
    void reportPlayEnd(QMediaPlayer::State previous);
};
