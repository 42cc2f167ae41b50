#pragma once
// The engine of kind "KmOverlay" over the media SDK's overlay player, which plays local files
// only: a network media is first found in the media cache ("media" under the data location: a
// link left by an upload, or a finished download) or downloaded there, and played afterwards.
// It is the one engine that needs a preload. No SDK callbacks: the play state is polled. The SDK
// object is handed in through IKmOverlayPlayProxy (only tests do); without it the engine only
// fetches media.
#include "adapter/mediaplayer/MediaPlayer.h"
#include "adapter/mediaplayer/PlayList4QtAV.h"

#include <media/qormedia/QorOverlayPlay.h>

#include <QPointer>
#include <QWidget>

class BigFileDownloader;

class IKmOverlayPlayProxy
{
public:
    virtual ~IKmOverlayPlayProxy() = default;
    virtual void setOverlayCore(QorMediaSdk::OverlayPlay *core) = 0;
};

class KmOverlayMediaPlayer : public MediaPlayer, public IKmOverlayPlayProxy
{
    Q_OBJECT
public:
    KmOverlayMediaPlayer();
    ~KmOverlayMediaPlayer() override;

    void setOverlayCore(QorMediaSdk::OverlayPlay *core) override { core_ = core; }

    void setCanvas(QWidget *canvas) override;
    void setCanvasVisible(bool visible) override;
    QWidget *canvas() override { return canvas_; }
    void setMute(bool mute) override;
    QString playerType() override { return QStringLiteral("KmOverlay"); }
    void setPlaylistIndex(int index) override;
    void clearPlaylist() override;
    void addToPlaylist(const QStringList &fileNames) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 position) override;
    void setStartPosition(qint64 position) override;
    qint64 position() override { return position_; }
    qint64 duration() override { return duration_; }
    void setNotifyInterval(int milliseconds) override;
    QString currentMedia() override { return currentFile_; }
    QMediaPlayer::State state() override { return state_; }
    bool isPlayerType(const QString &kind) override { return kind == playerType(); }
    bool isMediaLoaded() override { return started_; }
    bool needsPreload() override { return true; }
    bool isPreloaded() override { return mediaReady_; }

    // The media cache folder, created when missing.
    static QString mediaFolder();
    // Tests only: a download that receives nothing for this long fails (0: the downloader's own).
    static void setDownloadStallTimeoutForTests(int ms);

private slots:
    void onCorePlayStart();
    void onCorePlayEnd();
    void onCorePlayError(int code);
    void onFileDownloaded(QString localFilePath);
    void onFileDownloadError(int error, QString errorString);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void openFile(const QString &path);
    void setState(QMediaPlayer::State state);
    void reset();
    void forgetDownloader();
    void makeFirstCurrent();

    QorMediaSdk::OverlayPlay *core_ = nullptr;
    QMediaPlayer::State state_ = QMediaPlayer::StoppedState;
    QString currentFile_;
    PlayList4QtAV playlist_;
    int playId_ = 0;
    QorMediaSdk::OverlayInfo parameters_;
    QorMediaSdk::OverlayPlayStatus status_;
    int duration_ = 0;
    int position_ = 0;
    int startPosition_ = 0;
    int notifyInterval_ = 1000;
    bool started_ = false;
    int pollTimer_ = 0;
    QPointer<QWidget> canvas_;
    QPointer<BigFileDownloader> downloader_;
    bool sharedDownloader_ = false;
    bool mediaReady_ = false;
};
