#pragma once
// A media document's player window as the document manager drives it and hears it. The view
// layer makes one over its player widget (DocPlayerFactory) as a child of that widget, so it
// goes with the widget, whoever deletes it. Main thread only.
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;

class DocPlayerView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The player's window: shown, moved and sized as any window.
    virtual QWidget *widget() const = 0;
    virtual void setupUi() = 0;
    // One or more addresses of the same media separated by ";".
    virtual bool open(const QString &urls) = 0;
    virtual void closePlayer() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void play(bool playing, int position) = 0;
    virtual void setStartPosition(int seconds) = 0;
    virtual bool isFullScreen() const = 0;
    virtual int positionSeconds() const = 0;
    virtual bool isPlaying() const = 0;
    // 0 stopped, 1 playing, 2 paused.
    virtual int playerState() const = 0;
    virtual bool isPreloading() const = 0;
    virtual bool isLoaded() const = 0;
    virtual bool isControllable() const = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setPlaybackRate(float rate) = 0;
    virtual float playbackRate() const = 0;
    // The widget whose moves and resizes the player follows.
    virtual void setEventFilterTarget(QWidget *host) = 0;

signals:
    void signal_controlUpdated(int playState, int position);
    void signal_geometryUpdated(bool fullScreen, QRect geometry);
    void signal_hidden();
    void signal_activated();
    void signal_requestSynch();
    void signal_requestProgress();
    void signal_loaded();
    void signal_status_error(int error, QString errorString);
    void signal_player_times(qlonglong times);
    // The player's states as playerState() numbers them.
    void signal_playStateChanged(int newState, int oldState);
};
