#include "adapter/mediaplayer/MediaPlayer.h"

#include "ClientContext.h"
#include "adapter/mediaplayer/KmOverlayMediaPlayer.h"
#include "adapter/mediaplayer/QtMediaPlayer.h"
#include "adapter/mediaplayer/VLCMediaPlayer.h"
#include "adapter/mediaplayer/ZegoMediaPlayer.h"

#include <QDebug>

namespace {
const QString kRememberedKey = QStringLiteral("coreMediaPlayer");
MediaPlayer::EngineMaker s_testMaker;

MediaPlayer *made(const QString &kind)
{
    if (!s_testMaker)
        return nullptr;
    return s_testMaker(kind);
}
} // namespace

void MediaPlayer::setEngineMakerForTests(EngineMaker maker)
{
    s_testMaker = std::move(maker);
}

bool MediaPlayer::engineAvailable(const QString &kind)
{
    if (s_testMaker) {
        MediaPlayer *probe = made(kind);
        const bool available = probe != nullptr;
        delete probe;
        return available;
    }
    if (kind == QLatin1String("VLC")) {
        VLCMediaPlayer probe;
        return probe.isValid();
    }
    return kind == QLatin1String("Qt") || kind == QLatin1String("Zego") || kind == QLatin1String("KmOverlay") ||
           kind.isEmpty();
}

MediaPlayer *MediaPlayer::createPlayer(const QString &kind)
{
    if (kind == QLatin1String("Zego") || kind == QLatin1String("KmOverlay")) {
        if (s_testMaker) {
            if (MediaPlayer *engine = made(kind))
                return engine;
            return new QtMediaPlayer();
        }
        if (kind == QLatin1String("Zego"))
            return new ZegoMediaPlayer();
        return new KmOverlayMediaPlayer();
    }
    ClientContext *context = ClientContext::instance();
    QString wanted = kind;
    if (wanted.isEmpty() && context)
        wanted = context->getRuntimeValue(kRememberedKey);
    if (wanted.isEmpty() && context)
        wanted = context->getConfigValue(QStringLiteral("mediaPlayer"));
    if (context && wanted != context->getRuntimeValue(kRememberedKey)) {
        context->setRuntimeValue(kRememberedKey, wanted);
        context->saveLocalData();
    }
    if (wanted == QLatin1String("VLC")) {
        MediaPlayer *vlc = made(wanted);
        if (!s_testMaker)
            vlc = new VLCMediaPlayer();
        if (vlc && vlc->isValid())
            return vlc;
        qDebug() << "error:MediaPlayer::createPlayer:create VLC player failed";
        delete vlc;
    }
    if (MediaPlayer *qt = made(QStringLiteral("Qt")))
        return qt;
    return new QtMediaPlayer();
}

void MediaPlayer::changeState(QMediaPlayer::State &current, QMediaPlayer::State state)
{
    if (state == current)
        return;
    const QMediaPlayer::State old = current;
    current = state;
    emit signal_playStateChanged(state, old);
}

void MediaPlayer::reportPlayEnd(QMediaPlayer::State previous)
{
    emit signal_playEnd();
    if (previous != QMediaPlayer::StoppedState)
        emit signal_playStateChanged(QMediaPlayer::StoppedState, previous);
}
