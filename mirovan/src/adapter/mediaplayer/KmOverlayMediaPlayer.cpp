#include "adapter/mediaplayer/KmOverlayMediaPlayer.h"

#include "adapter/AdapterHost.h"
#include "utils/download/BigFileDownloader.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>
#include <cstring>

namespace {
int s_stallTimeoutMs = 0;
}

void KmOverlayMediaPlayer::setDownloadStallTimeoutForTests(int ms)
{
    s_stallTimeoutMs = ms;
}

QString KmOverlayMediaPlayer::mediaFolder()
{
    const QString folder = QDir(getDataLocationPath()).filePath(QStringLiteral("media"));
    QDir().mkpath(folder);
    return folder;
}

KmOverlayMediaPlayer::KmOverlayMediaPlayer()
{
    std::memset(&parameters_, 0, sizeof parameters_);
    std::memset(&status_, 0, sizeof status_);
    parameters_.baseVolume = 100.0f;
    parameters_.factor = 100.0f;
}

KmOverlayMediaPlayer::~KmOverlayMediaPlayer()
{
    if (core_ && playId_ > 0)
        core_->close(core_, playId_);
    if (pollTimer_)
        killTimer(pollTimer_);
    forgetDownloader();
}

void KmOverlayMediaPlayer::setCanvas(QWidget *canvas)
{
    qInfo() << "KmOverlayMediaPlayer::setCanvas" << canvas;
    if (canvas_ != canvas)
        canvas_ = canvas;
}

void KmOverlayMediaPlayer::setMute(bool mute)
{
    if (!core_)
        return;
    parameters_.factor = mute ? 0.0f : 100.0f;
    core_->update(core_, playId_, &parameters_);
}

void KmOverlayMediaPlayer::setPlaylistIndex(int index)
{
    playlist_.setCurrentIndex(index);
    openFile(playlist_.currentMedia());
}

void KmOverlayMediaPlayer::clearPlaylist()
{
    playlist_.clear();
    currentFile_.clear();
}

void KmOverlayMediaPlayer::forgetDownloader()
{
    if (!downloader_)
        return;
    if (sharedDownloader_)
        disconnect(downloader_, nullptr, this, nullptr);
    else
        downloader_->deleteLater();
    downloader_ = nullptr;
    sharedDownloader_ = false;
}

void KmOverlayMediaPlayer::makeFirstCurrent()
{
    if (playlist_.mediaCount() > 0)
        playlist_.setCurrentIndex(0);
    currentFile_ = playlist_.currentMedia();
    mediaReady_ = true;
}

void KmOverlayMediaPlayer::addToPlaylist(const QStringList &fileNames)
{
    qInfo() << "KmOverlayMediaPlayer::addToPlaylist: " << fileNames;
    clearPlaylist();
    if (fileNames.isEmpty()) {
        mediaReady_ = true;
        return;
    }
    mediaReady_ = false;
    const QString url = fileNames.first();
    if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"))) {
        const QString folder = mediaFolder();
        const QString name = md5Hex(url);
        QFile link(QStringLiteral("%1/%2.link").arg(folder, name));
        if (link.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QString target = QString::fromUtf8(link.readAll());
            if (QFileInfo::exists(target)) {
                playlist_.addMedia(target);
                makeFirstCurrent();
                return;
            }
        }
        const QString suffix = url.endsWith(QLatin1String(".mp3")) ? QStringLiteral("mp3") : QStringLiteral("mp4");
        const QString partial = QStringLiteral("%1/%2.%3").arg(folder, name, suffix);
        const QString finished = QStringLiteral("%1/s_%2.%3").arg(folder, name, suffix);
        if (QFileInfo::exists(finished)) {
            playlist_.addMedia(finished);
            makeFirstCurrent();
            return;
        }
        forgetDownloader();
        // A partial file is the courseware pre-downloader's running download of this URL, taken
        // over and only listened to, or what an earlier attempt left.
        if (QFileInfo::exists(partial)) {
            if (BigFileDownloader *running = adapterHost().coursewareDownloadOf(url)) {
                downloader_ = running;
                sharedDownloader_ = true;
            } else {
                QFile::remove(partial);
            }
        }
        if (!downloader_) {
            downloader_ = new BigFileDownloader(url, partial, this);
            if (s_stallTimeoutMs > 0)
                downloader_->setStallTimeout(s_stallTimeoutMs);
            downloader_->start();
        }
        BigFileDownloader *downloader = downloader_;
        connect(downloader, &BigFileDownloader::signal_downloaded, this, &KmOverlayMediaPlayer::onFileDownloaded,
                Qt::QueuedConnection);
        connect(downloader, &BigFileDownloader::signal_downloadError, this,
                &KmOverlayMediaPlayer::onFileDownloadError, Qt::QueuedConnection);
        emit signal_downloadingMedia();
        return;
    }
    if (QFileInfo::exists(url))
        playlist_.addMedia(url);
    makeFirstCurrent();
}

void KmOverlayMediaPlayer::onFileDownloaded(QString localFilePath)
{
    qInfo() << "KmOverlayMediaPlayer::onFileDownloaded:" << localFilePath;
    // The report is queued: a download replaced since then must not take the new one's place.
    if (sender() != downloader_)
        return;
    const QFileInfo downloaded(localFilePath);
    const QString finished = downloaded.absolutePath() + QStringLiteral("/s_") + downloaded.fileName();
    if (QFileInfo::exists(finished) || QFile::rename(localFilePath, finished))
        playlist_.addMedia(finished);
    else
        playlist_.addMedia(localFilePath);
    makeFirstCurrent();
    forgetDownloader();
    emit signal_mediaDownloaded();
}

void KmOverlayMediaPlayer::onFileDownloadError(int error, QString errorString)
{
    qInfo() << "KmOverlayMediaPlayer::onFileDownloadError: code=" << error << ", msg=" << errorString;
    // Queued too: a replaced download's failure must not end the wait for the new one.
    if (sender() != downloader_)
        return;
    forgetDownloader();
    emit signal_mediaDownloadError(error, errorString);
}

void KmOverlayMediaPlayer::openFile(const QString &path)
{
    currentFile_ = path;
    if (path.isEmpty() || !core_)
        return;
    if (playId_ > 0) {
        core_->close(core_, playId_);
        playId_ = 0;
    }
    const QByteArray bytes = path.toUtf8();
    std::memset(parameters_.path, 0, sizeof parameters_.path);
    // The path field ends where the base volume begins: a longer path cannot be given.
    if (bytes.size() < int(sizeof parameters_.path))
        std::memcpy(parameters_.path, bytes.constData(), size_t(bytes.size()));
    playId_ = bytes.size() < int(sizeof parameters_.path) ? core_->open(core_, &parameters_) : -1;
    if (playId_ <= 0) {
        qWarning() << "KmOverlayMediaPlayer::openFile:failed";
        playId_ = 0;
        onCorePlayError(-1);
        return;
    }
    if (!pollTimer_)
        pollTimer_ = startTimer(notifyInterval_, Qt::CoarseTimer);
}

void KmOverlayMediaPlayer::play()
{
    qInfo() << "KmOverlayMediaPlayer::play: " << currentFile_;
    if (currentFile_.isEmpty() || state_ == QMediaPlayer::PlayingState || !core_)
        return;
    if (state_ == QMediaPlayer::StoppedState)
        openFile(currentFile_);
    else if (playId_ > 0)
        core_->resume(core_, playId_);
    if (playId_ > 0)
        setState(QMediaPlayer::PlayingState);
}

void KmOverlayMediaPlayer::pause()
{
    qInfo() << "KmOverlayMediaPlayer::pause: " << currentFile_;
    if (state_ != QMediaPlayer::PlayingState || !core_)
        return;
    if (playId_ > 0)
        core_->pause(core_, playId_);
    setState(QMediaPlayer::PausedState);
}

void KmOverlayMediaPlayer::stop()
{
    qInfo() << "KmOverlayMediaPlayer::stop: " << currentFile_;
    if (state_ == QMediaPlayer::StoppedState || !core_)
        return;
    if (playId_ > 0)
        core_->close(core_, playId_);
    playId_ = 0;
    onCorePlayEnd();
}

void KmOverlayMediaPlayer::seek(qint64 position)
{
    if (core_ && playId_ > 0 && duration_ > 0)
        core_->seek(core_, playId_, float(double(position) / duration_));
}

void KmOverlayMediaPlayer::setNotifyInterval(int milliseconds)
{
    if (milliseconds == notifyInterval_)
        return;
    notifyInterval_ = qMax(100, milliseconds);
    if (pollTimer_) {
        killTimer(pollTimer_);
        pollTimer_ = startTimer(notifyInterval_, Qt::CoarseTimer);
    }
}

void KmOverlayMediaPlayer::setState(QMediaPlayer::State state)
{
    qInfo() << "KmOverlayMediaPlayer::setState:" << state << ", oldState = " << state_;
    changeState(state_, state);
}

void KmOverlayMediaPlayer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != pollTimer_)
        return MediaPlayer::timerEvent(event);
    if (!core_ || playId_ <= 0)
        return;
    core_->query(core_, playId_, &status_);
    if (!started_ && status_.started) {
        onCorePlayStart();
    } else if (started_ && status_.ended) {
        onCorePlayEnd();
        return;
    }
    if (state_ == QMediaPlayer::PlayingState) {
        position_ = int(status_.position * 1000);
        emit signal_positionChanged(position_);
    }
}

void KmOverlayMediaPlayer::onCorePlayStart()
{
    qInfo() << "KmOverlayMediaPlayer::onCorePlayStart";
    duration_ = int(status_.duration * 1000);
    emit signal_durationChanged(duration_);
    if (!started_) {
        emit signal_loaded();
        // The core seeks by a fraction of the duration (see seek): seconds would land elsewhere.
        if (startPosition_ > 0 && duration_ > 0)
            core_->seek(core_, playId_, float(double(startPosition_) / duration_));
    }
    started_ = true;
}

void KmOverlayMediaPlayer::onCorePlayEnd()
{
    qInfo() << "KmOverlayMediaPlayer::onCorePlayEnd";
    if (pollTimer_) {
        killTimer(pollTimer_);
        pollTimer_ = 0;
    }
    qInfo() << "KmOverlayMediaPlayer::playEnd(): " << currentFile_;
    emit signal_positionChanged(duration_);
    const QMediaPlayer::State previous = state_;
    state_ = QMediaPlayer::StoppedState;
    reportPlayEnd(previous);
    reset();
}

void KmOverlayMediaPlayer::reset()
{
    qInfo() << "KmOverlayMediaPlayer::reset()";
    duration_ = position_ = startPosition_ = 0;
    started_ = false;
    mediaReady_ = false;
    state_ = QMediaPlayer::StoppedState;
    std::memset(&status_, 0, sizeof status_);
}

void KmOverlayMediaPlayer::onCorePlayError(int code)
{
    qInfo() << "KmOverlayMediaPlayer::onCorePlayError:" << code;
    emit signal_error(code, QString());
}
