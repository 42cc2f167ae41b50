#pragma once
// The engine of kind "Qt" over Qt Multimedia: a QMediaPlayer with its playlist and a video widget
// inside the canvas. It seeks by a retried target, maps Qt's errors to the two hint words
// "mediaNetworkError" and "mediaFileError" (once per media), and reports the end of play only
// after the media really played.
#include "adapter/mediaplayer/MediaPlayer.h"

#include <QPointer>
#include <QWidget>

class QMediaPlaylist;
#include <QVideoWidget>

class QtMediaPlayer : public MediaPlayer
{
    Q_OBJECT
public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    void setCanvas(QWidget *canvas) override;
    void setCanvasVisible(bool visible) override;
    QWidget *canvas() override { return canvas_; }
    void setMute(bool mute) override;
    QString playerType() override { return QStringLiteral("Qt"); }
    void setPlaylistIndex(int index) override;
    void clearPlaylist() override;
    void addToPlaylist(const QStringList &fileNames) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 position) override;
    void setStartPosition(qint64) override {}
    qint64 position() override;
    qint64 duration() override;
    void setNotifyInterval(int milliseconds) override;
    QString currentMedia() override;
    QMediaPlayer::State state() override { return state_; }
    bool isPlayerType(const QString &kind) override;
    bool isMediaLoaded() override;
    void setPlaybackRate(double rate) override;
    void setVolume(int volume) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The Qt player, for tests that read what it was given.
    QMediaPlayer *qtPlayer() const { return player_; }

private slots:
    void onDurationChanged(qint64 duration);
    void onPositionChanged(qint64 position);
    void onMetaDataChanged();
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onStateChanged(QMediaPlayer::State state);
    void checkError();
    void playEnd();

private:
    QMediaPlayer *player_;
    QMediaPlaylist *playlist_;
    QMediaPlayer::State state_ = QMediaPlayer::StoppedState;
    qint64 duration_ = 0;
    qint64 seekTarget_ = -1;
    short seekRetries_ = 0;
    bool played_ = false;
    bool loaded_ = false;
    QPointer<QWidget> canvas_;
    QPointer<QVideoWidget> videoWidget_; // a child of the canvas, gone with it
    bool errorReported_ = false;
    bool ended_ = false;
};
