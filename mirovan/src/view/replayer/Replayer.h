#pragma once
// The replay of an ended class: the recorded video played through one core media player, with a
// cover text while loading and on failure, and a translucent mask window over it holding a big
// play button, the "replay" tag and an auto-hiding control bar. A stalled picture, engine errors
// and a load time-out are recovered by changing the engine, trying the addresses over http, or
// loading again; the playlist and position are remembered per class id (CPlayPosRecorder) and
// resumed after an engine change, a hide or a new replay of the same class.
#include "adapter/mediaplayer/MediaPlayer.h"
#include "view/replayer/CPlayPosRecorder.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class ChangeMediaPlayerPopupView;
class ClassEntry;
class FrameBase;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class WatermarkFrame;

namespace ReplayerSpace {

class PlaybackRateMenu;

class Replayer : public QWidget
{
    Q_OBJECT
public:
    explicit Replayer(QWidget *parent);
    ~Replayer() override;

    void replay(const QString &classId, const QStringList &urls);
    void setControlBarMargins(int left, int top, int right, int bottom);
    void savePlayPosition();
    void setVisible(bool visible) override;

    // For the class board and tests.
    MediaPlayer *corePlayer() const { return corePlayer_; }
    FrameBase *maskFrame() const { return maskFrame_; }
    QString classId() const { return classId_; }
    PlayPosRecord playRecord() const { return playRecord_; }
    bool isLoading() const { return loading_; }

signals:
    void signal_noReplayVideo(const ClassEntry *classEntry);
    void signal_loaded(QString classId);

protected slots:
    void durationChanged(qlonglong duration);
    void positionChanged(qlonglong progress);
    void setState(QMediaPlayer::State newState, QMediaPlayer::State oldState);
    void onError(int errorCode, QString errorString);
    void seek(int seconds);
    void advance(int seconds);
    void playlistPositionChanged(int index);
    void addToPlaylist(QStringList fileNames);
    void togglePlay();
    void changePlayer();
    void showNormal();
    void setupMaskFrame();
    void loaded();
    void play();
    void playFinished();
    void timeout();
    void mouseMoved();
    void windowStateChanged(Qt::WindowStates state);

public slots:
    // From the class board: the channel changed; the board replays the new list next. Public for
    // the board's connection, declared here to keep its place among the slots.
    void playbackChannelChanged(QStringList _sl);

protected slots:
    void onChangeCorePlayer();
    void slot_showPlaybackRateMenu();
    void slot_changePlaybackRate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void bindPlayer(const QString &kind);
    void resetPlayback();
    // The end of the shown play: first-play button back, rate to 1.0; a real end of the media
    // also starts the next replay of the class from the beginning.
    void finishPlay(bool mediaEnded);
    bool tryHttpUrl();
    // The load time-out: the setting "replayLoadingTimeOut" when it is a positive number of ms.
    int loadTimeOutMs() const;
    void showFailure();
    void updateMaskGeometry();
    void updateWatermark();
    void updateElapsedLabel(qint64 seconds);
    QString timeText(qint64 seconds) const;
    void reportAction(const QString &action);
    QPushButton *createMaskButton(const QString &name);
    // Whether the engine kind to change to can be made at all.
    bool canChangeEngine();

    MediaPlayer *corePlayer_ = nullptr;
    QWidget *videoWidget_ = nullptr;
    QLabel *coverLabel_ = nullptr;
    QSlider *slider_ = nullptr;
    QLabel *totalLabel_ = nullptr;
    QLabel *elapsedLabel_ = nullptr;
    QLabel *replayTagLabel_ = nullptr;
    QPushButton *togglePlayButton_ = nullptr;
    QPushButton *firstPlayButton_ = nullptr;
    QPushButton *changeEngineButton_ = nullptr;
    ChangeMediaPlayerPopupView *changeEnginePopup_ = nullptr;
    bool popupShown_ = false;
    qint64 lastPosition_ = -1;
    qint64 durationSeconds_ = 0;
    qint64 duration_ = 0;
    int unchangedCount_ = 0;
    bool loading_ = false;
    bool played_ = false;
    QTimer idleTimer_;
    int idleCount_ = 0;
    QString initialPlayerType_;
    FrameBase *maskFrame_ = nullptr;
    QFrame *controlBar_ = nullptr;
    WatermarkFrame *watermarkFrame_ = nullptr;
    QString classId_;
    PlayPosRecord playRecord_;
    int loadTimerId_ = -1;
    bool changingPlayer_ = false;
    QPushButton *rateButton_ = nullptr;
    PlaybackRateMenu *rateMenu_ = nullptr;
};

} // namespace ReplayerSpace
