#include "adapter/mediaplayer/MediaPlayer.h"

#include "ClientContext.h"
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
    // No overlay engine is built here; the Qt engine stands in for it.
    return kind == QLatin1String("Qt") || kind == QLatin1String("Zego") || kind.isEmpty();
}

MediaPlayer *MediaPlayer::createPlayer(const QString &kind)
{
    if (kind == QLatin1String("Zego") && !s_testMaker)
        return new ZegoMediaPlayer();
    if (kind == QLatin1String("Zego") || kind == QLatin1String("KmOverlay")) {
        if (MediaPlayer *engine = made(kind))
            return engine;
        qDebug() << "error:MediaPlayer::createPlayer:no engine of kind" << kind << ", the Qt engine plays instead";
        return new QtMediaPlayer();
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
        delete vlc;
        qDebug() << "error:MediaPlayer::createPlayer:create VLC player failed";
    }
    if (MediaPlayer *qt = made(QStringLiteral("Qt")))
        return qt;
    return new QtMediaPlayer();
}
