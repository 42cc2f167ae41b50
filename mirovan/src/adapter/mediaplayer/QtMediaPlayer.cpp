/*
 * Plays media through a QMediaPlayer that takes its entries from a QMediaPlaylist and draws into a
 * widget laid over the canvas. Calls go straight to Qt, and what Qt reports comes back through the
 * slots, which filter it before passing it on as signals. Seeking ties the two directions
 * together: seek() stores a target, position() answers with it, and onPositionChanged() holds
 * reports back until the target is reached or given up. The flags for loaded, played, ended and
 * error reported decide which signals a media may still send, so a new path into playback has to
 * set them too.
 */
#include "adapter/mediaplayer/QtMediaPlayer.h"

#include "adapter/mediaplayer/GstSourceRanks.h"
#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QMediaPlaylist>
#include <QMetaEnum>
#include <QResizeEvent>
#include <QUrl>
#include <QVideoWidget>

namespace {
QMetaEnum statusEnum()
{
    const QMetaObject &meta = QMediaPlayer::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator("MediaStatus"));
}
} // namespace

QtMediaPlayer::QtMediaPlayer()
    : player_(new QMediaPlayer())
    , playlist_(new QMediaPlaylist())
{
    player_->setPlaylist(playlist_);
    connect(player_, &QMediaPlayer::durationChanged, this, &QtMediaPlayer::onDurationChanged);
    connect(player_, &QMediaPlayer::positionChanged, this, &QtMediaPlayer::onPositionChanged);
    // metaDataChanged is overloaded in Qt; the empty QOverload picks the form without arguments,
    // which the slot's signature needs.
    connect(player_, QOverload<>::of(&QMediaPlayer::metaDataChanged), this, &QtMediaPlayer::onMetaDataChanged);
    connect(player_, &QMediaPlayer::stateChanged, this, &QtMediaPlayer::onStateChanged);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, &QtMediaPlayer::onStatusChanged);
    qInfo() << "QtMediaPlayer::QtMediaPlayer()";
}

QtMediaPlayer::~QtMediaPlayer()
{
    qDebug() << "QtMediaPlayer::~QtMediaPlayer()";
    // Disconnected first, so that the stop() below cannot reach the slots of an object that is
    // being destroyed. The video output is then detached before the player and the widget go. The
    // widget may already have gone with its canvas; the QPointer is null in that case and the
    // delete does nothing.
    disconnect(player_, nullptr, this, nullptr);
    if (player_->state() != QMediaPlayer::StoppedState)
        player_->stop();
    if (canvas_)
        canvas_->removeEventFilter(this);
    player_->setVideoOutput(static_cast<QVideoWidget *>(nullptr));
    delete player_;
    delete videoWidget_;
    delete playlist_;
}

void QtMediaPlayer::setCanvas(QWidget *canvas)
{
    if (canvas_ == canvas)
        return;
    if (canvas_)
        canvas_->removeEventFilter(this);
    canvas_ = canvas;
    if (canvas_)
        canvas_->installEventFilter(this);
    // The player must let go of the old widget before it is deleted. The new one is a child of the
    // canvas and gets its size once here; later sizes come through eventFilter(), which is why the
    // filter moves from the old canvas to the new one.
    player_->setVideoOutput(static_cast<QVideoWidget *>(nullptr));
    delete videoWidget_;
    videoWidget_ = nullptr;
    if (canvas_) {
        videoWidget_ = new QVideoWidget(canvas_);
        videoWidget_->setGeometry(0, 0, canvas_->width(), canvas_->height());
        player_->setVideoOutput(videoWidget_);
        videoWidget_->show();
    }
}

void QtMediaPlayer::setCanvasVisible(bool visible)
{
    if (canvas_)
        canvas_->setVisible(visible);
}

void QtMediaPlayer::setMute(bool mute)
{
    player_->setMuted(mute);
}

void QtMediaPlayer::setPlaylistIndex(int index)
{
    // The new entry starts with clean flags: its first error may be reported again, and position()
    // no longer answers 0 because the previous entry ended.
    playlist_->setCurrentIndex(index);
    errorReported_ = false;
    ended_ = false;
}

void QtMediaPlayer::clearPlaylist()
{
    playlist_->clear();
}

void QtMediaPlayer::addToPlaylist(const QStringList &fileNames)
{
    // The given names replace the list, they are not added to it. An entry that exists on disk is
    // taken as a file, made absolute because a file URL needs a full path; other entries are read
    // as URLs and skipped when invalid. The suffix test ignores case, so list.M3U is loaded as a
    // playlist too.
    clearPlaylist();
    for (const QString &entry : fileNames) {
        const QFileInfo file(entry);
        if (file.exists()) {
            const QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
            if (file.suffix().toLower() == QLatin1String("m3u"))
                playlist_->load(url);
            else
                playlist_->addMedia(url);
            errorReported_ = false;
            ended_ = false;
            continue;
        }
        // Read as it stands: guessing a scheme would send a missing file name to a made-up host.
        const QUrl url(entry, QUrl::TolerantMode);
        if (!url.isValid())
            continue;
        // WebKit may have registered its source since the last network entry.
        gstsources::rankOutWebKitSource();
        playlist_->addMedia(url);
        errorReported_ = false;
        ended_ = false;
        qInfo().noquote() << "QtMediaPlayer::addToPlaylist():" << loggedMessage(entry);
    }
}

void QtMediaPlayer::play()
{
    qInfo() << "QtMediaPlayer::play";
    player_->play();
    ended_ = false;
}

void QtMediaPlayer::pause()
{
    qInfo() << "QtMediaPlayer::pause";
    player_->pause();
}

void QtMediaPlayer::stop()
{
    qInfo() << "QtMediaPlayer::stop";
    player_->stop();
}

void QtMediaPlayer::seek(qint64 position)
{
    if (position < 0)
        return;
    // Seeking to 75000 in a media of 60000 ms goes to 60000. The target is announced before Qt has
    // moved, so listeners show the new place at once, and position() agrees with them while the
    // target is pending.
    if (position > duration_) {
        qDebug() << "QtMediaPlayer::seek:m_duration less than position:"
                 << "m_duration=" << duration_ << ", position=" << position;
        position = duration_;
    }
    seekTarget_ = position;
    seekRetries_ = 0;
    emit signal_positionChanged(seekTarget_);
    // A loaded media goes there at once; the reports only retry a target not reached. Otherwise
    // a seek less than a second away would never be applied.
    if (isMediaLoaded()) {
        // This first attempt counts, so four repeats are left in onPositionChanged(); a seek asked
        // for before the media was buffered still has five.
        ++seekRetries_;
        player_->setPosition(seekTarget_);
    }
}

qint64 QtMediaPlayer::position()
{
    // A pending target goes before the player's own value, which still tells the old place. After
    // the end the answer is 0 until play() or a new entry clears ended_.
    if (seekTarget_ >= 0)
        return seekTarget_;
    if (ended_)
        return 0;
    return player_->position();
}

qint64 QtMediaPlayer::duration()
{
    return player_->duration();
}

void QtMediaPlayer::setNotifyInterval(int milliseconds)
{
    player_->setNotifyInterval(milliseconds);
}

QString QtMediaPlayer::currentMedia()
{
    return playlist_->currentMedia().request().url().toString();
}

bool QtMediaPlayer::isPlayerType(const QString &kind)
{
    return kind == QLatin1String("Qt") || kind.isEmpty();
}

bool QtMediaPlayer::isMediaLoaded()
{
    // Only the buffered state counts. signal_loaded may come earlier, at LoadedMedia, when a seek
    // is still just stored.
    return player_ && player_->mediaStatus() == QMediaPlayer::BufferedMedia;
}

void QtMediaPlayer::setPlaybackRate(double rate)
{
    qDebug() << "QtMediaPlayer::setPlaybackRate:" << rate;
    player_->setPlaybackRate(rate);
}

void QtMediaPlayer::setVolume(int volume)
{
    qDebug() << "QtMediaPlayer::setVolume:" << volume;
    player_->setVolume(volume);
}

bool QtMediaPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // The cast is valid because the type was checked first. The event is passed on to the base
    // class, so the canvas still handles its own resize.
    if (watched == canvas_ && event->type() == QEvent::Resize && videoWidget_) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        videoWidget_->setGeometry(0, 0, size.width(), size.height());
    }
    return MediaPlayer::eventFilter(watched, event);
}

void QtMediaPlayer::onDurationChanged(qint64 duration)
{
    qDebug() << "QtMediaPlayer::onDurationChanged:" << duration;
    if (duration >= 0 || played_) {
        duration_ = duration;
        emit signal_durationChanged(duration);
    }
}

void QtMediaPlayer::onPositionChanged(qint64 position)
{
    // Without a known duration the checks below have no limit to compare with, so the report is
    // dropped.
    if (duration_ <= 0)
        return;
    if (position > duration_) {
        if (player_->state() != QMediaPlayer::StoppedState)
            player_->stop();
        return;
    }
    if (position > 0)
        played_ = true;
    if (seekTarget_ >= 0 && isMediaLoaded()) {
        // Qt's end report (the duration) ends the seek: a position set inside it leaves Qt stopped, saying it plays.
        if (qAbs(seekTarget_ - position) > 1000 && position < duration_ && ++seekRetries_ <= 5) {
            player_->setPosition(seekTarget_);
            return;
        }
        seekTarget_ = -1;
        seekRetries_ = 0;
    }
    // The report that ends a seek is passed on as well: Qt sends it when the seek is done, and
    // the next one only a notify interval later.
    if (position > 0 && seekTarget_ < 0)
        emit signal_positionChanged(position);
}

void QtMediaPlayer::onMetaDataChanged()
{
}

void QtMediaPlayer::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    qDebug().noquote() << "QtMediaPlayer::onStatusChanged:"
                       << QStringLiteral("QMediaPlayer::%1")
                              .arg(QLatin1String(statusEnum().valueToKey(status)));
    switch (status) {
    case QMediaPlayer::UnknownMediaStatus:
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        checkError();
        break;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        // Loaded and buffered can both arrive for one media, and buffered again after each stall;
        // loaded_ lets one signal through until playEnd() clears it.
        if (!loaded_) {
            loaded_ = true;
            emit signal_loaded();
        }
        // Playing again after a stall is reported now: Qt's next report comes only a notify
        // interval later (a second by default), though the clock goes on at once. A seek in
        // progress keeps its own reports, so its retries are not counted twice.
        if (status == QMediaPlayer::BufferedMedia && seekTarget_ < 0 &&
            player_->state() == QMediaPlayer::PlayingState)
            onPositionChanged(player_->position());
        break;
    case QMediaPlayer::EndOfMedia:
        playEnd();
        break;
    default:
        break;
    }
}

void QtMediaPlayer::onStateChanged(QMediaPlayer::State state)
{
    qDebug() << "QtMediaPlayer::onStateChanged:" << state;
    changeState(state_, state);
}

void QtMediaPlayer::checkError()
{
    if (errorReported_)
        return;
    const int code = player_->error();
    QString message = player_->errorString();
    qDebug().noquote() << "QtMediaPlayer::checkError:" << code << ",msg=" << loggedMessage(message);
    switch (code) {
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::NetworkError:
        message = QStringLiteral("mediaNetworkError");
        break;
    case QMediaPlayer::FormatError:
    case QMediaPlayer::AccessDeniedError:
    case QMediaPlayer::ServiceMissingError:
        message = QStringLiteral("mediaFileError");
        break;
    default:
        break;
    }
    // Code 0 is Qt's NoError: a status such as NoMedia after clearing the list comes here without
    // an error, and must not use up the one report. Codes not listed above keep Qt's own text.
    if (code != 0) {
        errorReported_ = true;
        emit signal_error(code, message);
    }
}

void QtMediaPlayer::playEnd()
{
    ended_ = true;
    loaded_ = false;
    // Clearing played_ keeps a second end status from being reported again. A media whose position
    // never rose above 0 ends without the signal, though ended_ and loaded_ are still updated.
    if (played_) {
        qDebug() << "QtMediaPlayer::playEnd";
        played_ = false;
        emit signal_playEnd();
    }
}
