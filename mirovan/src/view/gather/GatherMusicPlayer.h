#pragma once
// The background music of gather mode on every client: the teacher's player announces each
// song, play and pause through the gather session; the students' players follow. The music
// loops; a song that fails is opened again after a growing pause, at most three times.
#include "adapter/mediaplayer/MediaPlayer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class GatherImSession;

class GatherMusicPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxReopens = 3;
    static constexpr int kFirstReopenDelayMs = 250;

    GatherMusicPlayer(QObject *parent, QPointer<GatherImSession> session);
    ~GatherMusicPlayer() override;

    // Teacher only: announces and opens the song, keeping the current pause flag.
    void play(const QString &url);
    // Teacher only: announces and applies play or pause.
    void pausePlay(bool pause);
    void stop();
    // The current song to a late joiner, 1 ms later.
    void syncToUser(const QString &userId);

    QString currentUrl() const { return currentUrl_; }
    int pauseFlag() const { return pauseFlag_; }
    MediaPlayer *player() const { return player_; }

public slots:
    void slot_recvOpenMp3(const QString &url, int isPause);
    void slot_recvPauseMp3(bool pause);
    void slot_playFinished();
    void slot_onPlayerError(int code, QString message);

private:
    void openMedia(const QString &url);
    void setPaused(bool pause);
    // A new song starts its reopen count afresh.
    void openNew(const QString &url);
    static bool isTeacher();

    QPointer<GatherImSession> session_;
    QPointer<MediaPlayer> player_;
    int pauseFlag_ = 1;
    QString currentUrl_;
    int reopens_ = 0;
    QTimer reopenTimer_;
};
