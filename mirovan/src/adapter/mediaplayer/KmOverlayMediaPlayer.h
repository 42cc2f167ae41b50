#pragma once
// The engine of kind "KmOverlay" over the media SDK's overlay player, which plays local files
// only: a network media is first found in the media cache ("media" under the data location: a
// link left by an upload, or a finished download) or downloaded there, and played afterwards.
// It is the one engine that needs a preload. No SDK callbacks: the play state is polled. The SDK
// object is handed in through IKmOverlayPlayProxy (only tests do); without it the engine only
// fetches media.
#include "adapter/mediaplayer/EngineMediaPlayer.h"

#include <media/qormedia/QorOverlayPlay.h>

#include <QPointer>

class BigFileDownloader;

class IKmOverlayPlayProxy
{
public:
    virtual ~IKmOverlayPlayProxy() = default;
    virtual void setOverlayCore(QorMediaSdk::OverlayPlay *core) = 0;
};

class KmOverlayMediaPlayer : public EngineMediaPlayer, public IKmOverlayPlayProxy
{
    Q_OBJECT
public:
    KmOverlayMediaPlayer();
    ~KmOverlayMediaPlayer() override;

    void setOverlayCore(QorMediaSdk::OverlayPlay *core) override { core_ = core; }

    void setCanvas(QWidget *canvas) override;
    void setMute(bool mute) override;
    QString playerType() override { return QStringLiteral("KmOverlay"); }
    void setPlaylistIndex(int index) override;
    void clearPlaylist() override;
    void addToPlaylist(const QStringList &fileNames) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 position) override;
    void setNotifyInterval(int milliseconds) override;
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
    // The poll of the core's play state.
    void timerEvent(QTimerEvent *event) override;
    void onFileDownloaded(QString localFilePath);
    void onFileDownloadError(int error, QString errorString);

private:
    void openFile(const QString &path);
    void setState(QMediaPlayer::State state);
    void reset();
    void forgetDownloader();
    void makeFirstCurrent();

    QorMediaSdk::OverlayPlay *core_ = nullptr;
    int playId_ = 0;
    QorMediaSdk::OverlayInfo parameters_;
    QorMediaSdk::OverlayPlayStatus status_;
    int pollTimer_ = 0;
    QPointer<BigFileDownloader> downloader_;
    bool sharedDownloader_ = false;
    bool mediaReady_ = false;
};
