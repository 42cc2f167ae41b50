#pragma once
// The base of the audio, video and AI video player views: one core media player opened from a
// list of alternative addresses, engine changes and address walks when playback fails, a hint
// frame with retry, and the keeping in step of the participants: the controllable view reports
// its state and position (seconds), a follower asks for the state and applies what it receives.
// Subclasses build the widgets (setupUi) and show the play state (updatePlayButton).
#include "adapter/mediaplayer/MediaPlayer.h"
#include "view/common/FrameBase.h"

#include <QPointer>
#include <QRect>
#include <mutex>

class ChangeMediaPlayerPopupView;
class QLabel;
class QPushButton;
class QSlider;
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

class AVPlayerBaseView : public FrameBase
{
    Q_OBJECT
public:
    AVPlayerBaseView(QWidget *parent, bool controllable);
    ~AVPlayerBaseView() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void setVisible(bool visible) override;

    virtual void setupUi() = 0;
    // One or more addresses of the same media separated by ";".
    virtual bool open(const QString &urls);
    virtual void closePlayer();
    virtual void show();
    virtual void hide();
    virtual void setFullScreen(bool) {}
    virtual void setTitle(const QString &title);
    virtual void play(bool playing, int position);
    virtual void setStartPosition(int seconds);
    virtual void notifyGeometryChanged() {}
    virtual bool isFullScreen() { return false; }

    int positionSeconds();
    bool isPlaying();
    int playerState();
    bool isPreloading() const { return preloading_; }
    bool isLoaded() const { return loaded_; }
    bool isControllable() const { return controllable_; }
    void setVolume(int volume);
    void setPlaybackRate(float rate);
    float playbackRate() const { return playbackRate_; }
    void setEventFilterTarget(QWidget *host);
    // A teacher's board hands one over so that the played video enters the class's mixed
    // picture; null turns the frames off, waiting for a frame being handed over.
    void setSnapshotProvider(WindowSnapShotProvider *provider);
    void moveInsideHost(QPoint point);
    void setSliderValue(int seconds);
    void updatePositionLabel(int seconds);
    QString formatTime(int seconds) const;
    QRect videoFrameRect() const;
    MediaPlayer *corePlayer() const { return corePlayer_; }
    QString hintKey() const { return hintKey_; }
    QString statusText() const { return statusText_; }
    int addressIndex() const { return addressIndex_; }
    QStringList addresses() const { return addresses_; }

    QPushButton *createIconButton(const QString &name, const QSize &size, const QString &normal,
                                  const QString &hover, const QString &tooltipKey);
    void setButtonIcons(QPushButton *button, const QString &normal, const QString &hover, const QString &tooltipKey);

signals:
    void signal_controlUpdated(int playState, int position);
    void signal_geometryUpdated(bool fullScreen, QRect geometry);
    void signal_hidden();
    void signal_activated();
    void signal_requestSynch();
    void signal_requestProgress();
    void signal_altF4();
    void signal_fatalError();
    void signal_loaded();
    void signal_status_error(int error, QString errorString);
    void signal_player_times(qlonglong times);
    void signal_playStateChanged(QMediaPlayer::State newState, QMediaPlayer::State oldState);

protected slots:
    virtual void durationChanged(qlonglong duration);
    virtual void positionChanged(qlonglong position);
    virtual void stateChanged(QMediaPlayer::State newState, QMediaPlayer::State oldState);
    virtual void advance(int seconds);
    virtual void seek(int seconds);
    // On the decoder's thread; the frame is valid only during the call.
    virtual void onVideoDataOutput(const char *data, int width, int height, int format);
    virtual void onMediaDownloaded();
    virtual void onMediaDownloading();
    virtual void onMediaDownloadFailed(int error, QString errorString);
    void bufferingProgress(int percent);
    virtual void showHint(QString hintKey, bool canRetry = false);
    virtual void onRetry();
    virtual void onError(int errorCode, QString errorMessage);
    virtual void onErrorResumed(int errorCode);
    virtual void onChangeCorePlayer();
    virtual void onChangeCorePlayerByUser();
    virtual void togglePlay();
    virtual void loaded();
public slots:
    // Declared among the slots for its place in the slot order; this compiler does not group
    // it with play(bool, int) in the virtual table as the other overload's neighbour.
    virtual void play();
protected slots:
    virtual void playFinished();
    virtual void minimize();
    virtual void slot_closeButtonClicked();
    virtual void refresh();
    virtual bool changeCorePlayer(bool autoChange);
    void adjustChangeCorePlayerPopupView();
    void onNetworkReconnected();
    virtual void adjustNormalSize();

protected:
    virtual void reset();
    virtual bool innerOpen(const QString &url);
    virtual void reopenFile();
    virtual void createCorePlayer(const QString &type);
    virtual void bindCanvas() {}
    virtual void updatePlayButton() = 0;
    virtual QWidget *createHintFrame(QWidget *parent);

    void internalSeek(int seconds);
    void changeCorePlayerWrapper(bool autoChange);
    void autoHandleError(QMediaPlayer::Error error);
    bool tryNextUrl();
    int preferredUrlIndex() const;
    void rememberUrlHost();
    void reportPlayerChange(bool autoChange, const QString &from, const QString &to);
    void setStatusInfo(const QString &text);
    // The kind createCorePlayer gives for a wanted type, so that a change that would give the
    // same engine again is not taken for one.
    QString effectiveType(const QString &type) const;
    WindowSnapShotProvider *snapshotProvider() const { return snapshotProvider_; }
    void connectFrames(bool on);

    MediaPlayer *corePlayer_ = nullptr;
    bool controllable_;
    QString title_;
    QStringList addresses_;
    int addressIndex_ = 0;
    QString statusText_;
    int durationSeconds_ = 0;
    qint64 duration_ = 0;
    qint64 lastPosition_ = -1;
    int unchangedCount_ = 0;
    qint64 seekCheckTarget_ = -1;
    qint64 resumePosition_ = 0;
    bool seekAfterLoad_ = false;
    QString initialPlayerType_;
    int startPosition_ = 0;
    bool loading_ = false;
    bool preloading_ = false;
    bool loaded_ = false;
    bool opened_ = false;
    bool controlUpdatePending_ = false;
    bool moved_ = false;
    bool dragging_ = false;
    QPoint pressPoint_;
    QWidget *videoFrame_ = nullptr;
    QWidget *hostWidget_ = nullptr;
    QSlider *slider_ = nullptr;
    QLabel *totalLabel_ = nullptr;
    QLabel *elapsedLabel_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLabel *timeTipLabel_ = nullptr;
    QPushButton *togglePlayButton_ = nullptr;
    QPushButton *minimizeButton_ = nullptr;
    QPushButton *refreshButton_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    QPushButton *changeEngineButton_ = nullptr;
    ChangeMediaPlayerPopupView *changeEnginePopup_ = nullptr;
    bool popupShown_ = false;
    bool changingPlayer_ = false;
    QPointer<WindowSnapShotProvider> snapshotProvider_;
    QLabel *hintLabel_ = nullptr;
    QPushButton *hintActionButton_ = nullptr;
    QWidget *hintFrame_ = nullptr;
    QString hintKey_;
    QRect normalGeometry_;
    float playbackRate_ = 1.0f;
    int volume_ = 100;

private:
    // The provider as the decoder's thread sees it: set and cleared under the lock, so turning
    // frames off waits for a frame being handed over.
    std::mutex frameMutex_;
    WindowSnapShotProvider *frameTarget_ = nullptr;
    QMetaObject::Connection providerGone_;
};
