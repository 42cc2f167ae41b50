#pragma once
// What the engines that keep their own play list and play state share ("VLC", "Zego",
// "KmOverlay"): the canvas they draw in, the list and its current file, the state and the
// position and duration last told, the start position and the notify interval.
#include "adapter/mediaplayer/MediaPlayer.h"
#include "adapter/mediaplayer/PlayList4QtAV.h"

#include <QPointer>
#include <QWidget>

class EngineMediaPlayer : public MediaPlayer
{
    Q_OBJECT
public:
    QWidget *canvas() override { return canvas_; }
    void setCanvasVisible(bool visible) override;
    // Where the next play starts, within the duration once it is known.
    void setStartPosition(qint64 position) override;
    qint64 position() override { return position_; }
    qint64 duration() override { return duration_; }
    QString currentMedia() override { return currentFile_; }
    QMediaPlayer::State state() override { return state_; }
    bool isPlayerType(const QString &kind) override { return kind == playerType(); }
    bool isMediaLoaded() override { return started_; }

protected:
    EngineMediaPlayer() = default;
    // A position in the engines' 32-bit milliseconds: one outside that range is cut to its end
    // rather than wrapped to an unrelated place.
    static int toEngineTime(qint64 position);

    QPointer<QWidget> canvas_;
    PlayList4QtAV playlist_;
    QString currentFile_;
    QMediaPlayer::State state_ = QMediaPlayer::StoppedState;
    int duration_ = 0;
    int position_ = 0;
    int startPosition_ = 0;
    int notifyInterval_ = 1000;
    bool started_ = false;
};
