/*
 * Plays one looping song and keeps its url and pause flag, which decide how a song is opened and
 * what a late joiner is told. Calls from the teacher's controls are announced through the session
 * and then applied locally; messages received from the session are applied without an
 * announcement. Both ways meet in openNew for a song and in setPaused for play and pause. Player
 * errors lead to delayed reopens of the current url.
 */
#include "view/gather/GatherMusicPlayer.h"

#include "ClientContext.h"
#include "adapter/mediaplayer/MediaPlayer.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "view/gather/GatherImSession.h"

#include <QDebug>

GatherMusicPlayer::GatherMusicPlayer(QObject *parent, QPointer<GatherImSession> session)
    : QObject(parent), session_(std::move(session))
{
    if (session_) {
        connect(session_, &GatherImSession::signal_recvOpenMp3, this, &GatherMusicPlayer::slot_recvOpenMp3,
                Qt::QueuedConnection);
        connect(session_, &GatherImSession::signal_recvPauseMp3, this, &GatherMusicPlayer::slot_recvPauseMp3,
                Qt::QueuedConnection);
    }
    player_ = MediaPlayer::createPlayer(QString());
    player_->setCanvas(nullptr);
    connect(player_, &MediaPlayer::signal_playEnd, this, &GatherMusicPlayer::slot_playFinished, Qt::QueuedConnection);
    connect(player_, &MediaPlayer::signal_error, this, &GatherMusicPlayer::slot_onPlayerError);
    // A song that loads again counts its failures from zero.
    connect(player_, &MediaPlayer::signal_loaded, this, [this] { reopens_ = 0; });
    reopenTimer_.setSingleShot(true);
    // Calls openMedia rather than openNew, which would reset the count and so lift the limit on
    // reopens.
    connect(&reopenTimer_, &QTimer::timeout, this, [this] { openMedia(currentUrl_); });
}

// The player is given no parent here, so it is released by hand.
GatherMusicPlayer::~GatherMusicPlayer()
{
    if (player_)
        player_->deleteLater();
}

bool GatherMusicPlayer::isTeacher()
{
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

// Replaces the playlist with this one song. With pause flag 1, also the starting value, the song
// is only loaded and waits for setPaused(false).
void GatherMusicPlayer::openMedia(const QString &url)
{
    if (!player_)
        return;
    if (player_->state() != QMediaPlayer::StoppedState)
        player_->stop();
    player_->clearPlaylist();
    player_->addToPlaylist({url});
    if (pauseFlag_ != 1)
        player_->play();
    currentUrl_ = url;
}

// Stops a waiting reopen first; it would otherwise fire later and start the new song over.
void GatherMusicPlayer::openNew(const QString &url)
{
    reopenTimer_.stop();
    reopens_ = 0;
    openMedia(url);
}

// The flag changes only together with a call to the player; a request for the state it is already
// in leaves both alone.
void GatherMusicPlayer::setPaused(bool pause)
{
    if (!player_)
        return;
    if (pause && player_->state() != QMediaPlayer::PausedState) {
        player_->pause();
        pauseFlag_ = 1;
    } else if (!pause && player_->state() != QMediaPlayer::PlayingState) {
        player_->play();
        pauseFlag_ = 0;
    }
}

void GatherMusicPlayer::play(const QString &url)
{
    if (url.isEmpty()) {
        qDebug() << "error:GatherMusicPlayer::play:but url is null";
        return;
    }
    qDebug().noquote() << "Gather::GatherMusicPlayer::play:" + loggedMessage(url);
    if (!isTeacher())
        return;
    // Sent with the current flag, so a song picked while paused is announced as paused.
    if (session_)
        session_->sendOpenMp3(url, pauseFlag_, QString());
    openNew(url);
}

void GatherMusicPlayer::pausePlay(bool pause)
{
    qDebug() << "Gather::GatherMusicPlayer::pausePlay:" << pause;
    if (!isTeacher())
        return;
    if (session_) {
        if (pause)
            session_->sendMp3Pause(QString());
        else
            session_->sendMp3Play(QString());
    }
    setPaused(pause);
}

// Announces nothing. Clearing the url also turns later errors and syncToUser into no-ops, and the
// flag returns to its starting value, so the next song played waits for play.
void GatherMusicPlayer::stop()
{
    qDebug() << "Gather::GatherMusicPlayer::stop";
    reopenTimer_.stop();
    if (player_ && player_->state() != QMediaPlayer::StoppedState)
        player_->stop();
    if (player_)
        player_->clearPlaylist();
    currentUrl_.clear();
    pauseFlag_ = 1;
}

void GatherMusicPlayer::syncToUser(const QString &userId)
{
    // Url and flag are read when the timer fires, so a change in between is sent in its newer
    // form. With this object as context, the call is dropped if it is destroyed first.
    QTimer::singleShot(1, this, [this, userId] {
        if (!currentUrl_.isEmpty() && session_)
            session_->sendOpenMp3(currentUrl_, pauseFlag_, userId);
    });
}

void GatherMusicPlayer::slot_recvOpenMp3(const QString &url, int isPause)
{
    qDebug().noquote() << "Gather::GatherMusicPlayer::slot_recvOpenMp3:" + loggedMessage(url) + ",isPause:" << isPause;
    // Must come before openNew, because openMedia reads the flag to decide whether to start.
    pauseFlag_ = isPause;
    openNew(url);
}

void GatherMusicPlayer::slot_recvPauseMp3(bool pause)
{
    qDebug() << "Gather::GatherMusicPlayer::slot_recvPauseMp3:" << pause;
    setPaused(pause);
}

// Makes the loop: the playlist still holds the song, so playing again is enough.
void GatherMusicPlayer::slot_playFinished()
{
    if (!player_)
        return;
    qDebug() << "Gather::GatherMusicPlayer::slot_playFinished restart";
    player_->play();
}

void GatherMusicPlayer::slot_onPlayerError(int code, QString message)
{
    qDebug().noquote() << "Gather::GatherMusicPlayer::slot_onPlayerError:code:" + QString::number(code) +
                              ",errorMsg:" + message;
    // Bounded and spaced: a file that fails every time would otherwise be reopened without end.
    if (currentUrl_.isEmpty() || reopenTimer_.isActive())
        return;
    if (reopens_ >= kMaxReopens) {
        qWarning().noquote() << "Gather::GatherMusicPlayer::slot_onPlayerError: given up after" << kMaxReopens
                             << "reopens:" + currentUrl_;
        return;
    }
    // The shift doubles the wait: 250, 500, then 1000 ms. The next error without a load in between
    // gives up.
    reopenTimer_.start(kFirstReopenDelayMs << reopens_);
    ++reopens_;
}
