/*
 * Wraps libvlc in Qt objects and reaches it through a table of function pointers filled at run
 * time. VlcInstance fills the table and creates the core; VlcMedia and VlcMediaPlayer make their
 * handles from that core, and VlcAudio and VlcVideo work on the player's handle. The pointers may
 * be null until loading succeeds, so a non-null handle is also the proof that they can be called:
 * after a failed load or start the handles stay null, and the wrappers do nothing or answer a
 * default. Commands go down through calls such as play() and stop(), and progress comes back as
 * signals from handleEvent().
 */
#include "VlcQt.h"

#include <QByteArray>
#include <QDebug>
#include <QGuiApplication>
#include <vector>
#include <vlc/vlc.h>

#include <dlfcn.h>

namespace {

// libvlc's functions, loaded with the first engine instance: linked, libvlc and its core would
// load with every program of the kit at its start.
#define QOR_VLC_FUNCTIONS(X)                                                                       \
    X(libvlc_audio_get_mute)                                                                       \
    X(libvlc_audio_get_volume)                                                                     \
    X(libvlc_audio_set_mute)                                                                       \
    X(libvlc_audio_set_volume)                                                                     \
    X(libvlc_errmsg)                                                                               \
    X(libvlc_event_attach)                                                                         \
    X(libvlc_event_detach)                                                                         \
    X(libvlc_log_unset)                                                                            \
    X(libvlc_media_new_location)                                                                   \
    X(libvlc_media_new_path)                                                                       \
    X(libvlc_media_player_can_pause)                                                               \
    X(libvlc_media_player_event_manager)                                                           \
    X(libvlc_media_player_get_length)                                                              \
    X(libvlc_media_player_get_rate)                                                                \
    X(libvlc_media_player_get_state)                                                               \
    X(libvlc_media_player_get_time)                                                                \
    X(libvlc_media_player_new)                                                                     \
    X(libvlc_media_player_play)                                                                    \
    X(libvlc_media_player_release)                                                                 \
    X(libvlc_media_player_set_media)                                                               \
    X(libvlc_media_player_set_pause)                                                               \
    X(libvlc_media_player_set_rate)                                                                \
    X(libvlc_media_player_set_time)                                                                \
    X(libvlc_media_player_set_xwindow)                                                             \
    X(libvlc_media_player_stop)                                                                    \
    X(libvlc_media_release)                                                                        \
    X(libvlc_new)                                                                                  \
    X(libvlc_release)                                                                              \
    X(libvlc_video_get_track)

// One pointer per listed function, under the function's own name, so that a call reads
// vlc().libvlc_new(...). A function has to be in the list above before it can be called this way.
struct VlcFunctions
{
// decltype takes the exact signature from the libvlc headers without evaluating its operand, so
// the member creates no link-time reference to the function.
#define QOR_VLC_MEMBER(function) decltype(&::function) function = nullptr;
    QOR_VLC_FUNCTIONS(QOR_VLC_MEMBER)
#undef QOR_VLC_MEMBER
};

VlcFunctions &vlc()
{
    static VlcFunctions functions;
    return functions;
}

// True once every function is there; every other call follows an instance made through it.
bool loadVlc()
{
    // The initialiser runs once, on the first call, and its result is kept: after a failed load,
    // later instances get false without another attempt.
    static const bool loaded = [] {
        // libvlc's soname has been .5 since its ABI last changed; the library stays for the process.
        void *library = dlopen("libvlc.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char *error = dlerror();
            qWarning("VlcInstance: cannot load libvlc: %s", error ? error : "unknown error");
            return false;
        }
        // A missing function does not stop the lookups, so the log names each one that is absent;
        // a single one is enough to fail the load.
        bool complete = true;
#define QOR_VLC_RESOLVE(function)                                                                  \
    vlc().function = reinterpret_cast<decltype(vlc().function)>(dlsym(library, #function));        \
    if (!vlc().function) {                                                                         \
        qWarning("VlcInstance: libvlc has no function %s", #function);                             \
        complete = false;                                                                          \
    }
        QOR_VLC_FUNCTIONS(QOR_VLC_RESOLVE)
#undef QOR_VLC_RESOLVE
        return complete;
    }();
    return loaded;
}

} // namespace

namespace VlcCommon {

QStringList args()
{
    // Defaults come first, so words from the environment can follow and add to them.
    QStringList words{QStringLiteral("--intf=dummy"), QStringLiteral("--no-media-library"),
                      QStringLiteral("--no-stats"), QStringLiteral("--no-osd"), QStringLiteral("--no-loop"),
                      QStringLiteral("--no-video-title-show"), QStringLiteral("--drop-late-frames")};
    // The split knows no quoting, so a value holding a space becomes two words. Empty parts are
    // dropped: " --a  --b" gives "--a" and "--b", and an unset variable adds nothing.
    words += QString::fromLocal8Bit(qgetenv("VLC_ARGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words += QString::fromLocal8Bit(qgetenv("QOR_VLC_TEST_ARGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words;
}

} // namespace VlcCommon

VlcInstance::VlcInstance(const QStringList &args, QObject *parent)
    : QObject(parent)
{
    // bytes owns the encoded text and argv only points into it, so bytes has to live until
    // libvlc_new has returned. The pointers are taken in a second loop, once bytes no longer
    // changes.
    std::vector<QByteArray> bytes;
    std::vector<const char *> argv;
    for (const QString &arg : args)
        bytes.push_back(arg.toLocal8Bit());
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    // Must come before the first use of vlc(): without the library the pointers are null, and
    // returning here leaves core_ null, which status() reports as false.
    if (!loadVlc())
        return;
    core_ = vlc().libvlc_new(int(argv.size()), argv.data());
    if (!core_)
        qWarning() << "VlcInstance: libvlc could not start:" << (vlc().libvlc_errmsg() ? vlc().libvlc_errmsg() : "") << args;
}

VlcInstance::~VlcInstance()
{
    if (core_)
        vlc().libvlc_release(core_);
}

// Only DisabledLevel (5) or above reaches libvlc, where it removes the log output. A lower level
// is just remembered for logLevel(), and setting one later does not turn logging back on.
void VlcInstance::setLogLevel(int level)
{
    logLevel_ = level;
    if (core_ && level >= Vlc::DisabledLevel)
        vlc().libvlc_log_unset(core_);
}

// The instance becomes the QObject parent and deletes the media with itself. Without a core,
// media_ stays null while currentLocation() still answers the location.
VlcMedia::VlcMedia(const QString &location, bool localFile, VlcInstance *instance)
    : QObject(instance)
    , location_(location)
{
    if (!instance || !instance->core())
        return;
    const QByteArray bytes = location.toUtf8();
    media_ = localFile ? vlc().libvlc_media_new_path(instance->core(), bytes.constData())
                       : vlc().libvlc_media_new_location(instance->core(), bytes.constData());
}

VlcMedia::~VlcMedia()
{
    if (media_)
        vlc().libvlc_media_release(media_);
}

void VlcAudio::setMute(bool mute) const
{
    if (player_->core())
        vlc().libvlc_audio_set_mute(player_->core(), mute ? 1 : 0);
}

bool VlcAudio::getMute() const
{
    // libvlc answers -1 when the mute state is undefined; comparing with 1 turns that into "not
    // muted" instead of a true value.
    return player_->core() && vlc().libvlc_audio_get_mute(player_->core()) == 1;
}

void VlcAudio::setVolume(int volume) const
{
    if (player_->core())
        vlc().libvlc_audio_set_volume(player_->core(), volume);
}

int VlcAudio::volume() const
{
    return player_->core() ? vlc().libvlc_audio_get_volume(player_->core()) : 0;
}

int VlcVideo::track() const
{
    return player_->core() ? vlc().libvlc_video_get_track(player_->core()) : -1;
}

namespace {
// Shared by attaching and detaching, and matched by the cases of handleEvent(). A new event needs
// both an entry here and a case there: without the entry it never arrives, without the case it is
// dropped.
const libvlc_event_type_t kEvents[] = {
    libvlc_MediaPlayerLengthChanged, libvlc_MediaPlayerTimeChanged, libvlc_MediaPlayerOpening,
    libvlc_MediaPlayerPlaying,       libvlc_MediaPlayerPaused,      libvlc_MediaPlayerStopped,
    libvlc_MediaPlayerEndReached,    libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerVout,
    libvlc_MediaPlayerBuffering,     libvlc_MediaPlayerPositionChanged};
} // namespace

VlcMediaPlayer::VlcMediaPlayer(VlcInstance *instance)
    : QObject(instance)
{
    // Without a core player_ stays null, and the methods below check for that before they call
    // libvlc.
    if (instance && instance->core())
        player_ = vlc().libvlc_media_player_new(instance->core());
    attachEvents(true);
}

VlcMediaPlayer::~VlcMediaPlayer()
{
    // Detaching comes first because the stop below could otherwise raise events that call
    // handleEvent() on an object already being destroyed.
    attachEvents(false);
    if (player_) {
        vlc().libvlc_media_player_stop(player_);
        vlc().libvlc_media_player_release(player_);
    }
}

// Detaching has to name the same callback and the same this as attaching did, since libvlc finds
// the registration by those values.
void VlcMediaPlayer::attachEvents(bool attach)
{
    if (!player_)
        return;
    libvlc_event_manager_t *manager = vlc().libvlc_media_player_event_manager(player_);
    for (libvlc_event_type_t type : kEvents) {
        if (attach)
            vlc().libvlc_event_attach(manager, type, &VlcMediaPlayer::handleEvent, this);
        else
            vlc().libvlc_event_detach(manager, type, &VlcMediaPlayer::handleEvent, this);
    }
}

// On libvlc's event thread: only signals, which reach main-thread receivers queued.
void VlcMediaPlayer::handleEvent(const libvlc_event_t *event, void *self)
{
    // self is the this pointer that attachEvents() registered.
    auto *player = static_cast<VlcMediaPlayer *>(self);
    switch (event->type) {
    case libvlc_MediaPlayerLengthChanged:
        // libvlc counts in 64-bit milliseconds and the signal carries an int, which holds up to
        // 2147483647 ms, a little under 25 days.
        emit player->lengthChanged(int(event->u.media_player_length_changed.new_length));
        break;
    case libvlc_MediaPlayerTimeChanged:
        emit player->timeChanged(int(event->u.media_player_time_changed.new_time));
        break;
    case libvlc_MediaPlayerOpening:
        emit player->opening();
        break;
    case libvlc_MediaPlayerPlaying:
        emit player->playing();
        break;
    case libvlc_MediaPlayerPaused:
        emit player->paused();
        break;
    case libvlc_MediaPlayerStopped:
        emit player->stopped();
        break;
    case libvlc_MediaPlayerEndReached:
        emit player->end();
        break;
    case libvlc_MediaPlayerEncounteredError:
        emit player->error();
        break;
    case libvlc_MediaPlayerVout:
        emit player->vout(event->u.media_player_vout.new_count);
        break;
    case libvlc_MediaPlayerBuffering:
        // The fill level arrives as a float percentage and the cast drops its fraction: 99.6 is
        // sent as 99.
        emit player->buffering(int(event->u.media_player_buffering.new_cache));
        break;
    case libvlc_MediaPlayerPositionChanged:
        emit player->positionChanged(event->u.media_player_position_changed.new_position);
        break;
    default:
        break;
    }
}

void VlcMediaPlayer::open(VlcMedia *media)
{
    openOnly(media);
    play();
}

void VlcMediaPlayer::openOnly(VlcMedia *media)
{
    // Stored before the player check, so currentMedia() answers even without a core. The QPointer
    // turns null by itself when the media is deleted.
    media_ = media;
    if (player_)
        vlc().libvlc_media_player_set_media(player_, media ? media->core() : nullptr);
}

void VlcMediaPlayer::setVideoWidget(VlcVideoDelegate *widget)
{
    // The delegate is not owned. play() and stop() call it through this raw pointer, so it has to
    // outlive the player or be replaced with null first. A new delegate takes effect at the next
    // play().
    videoWidget_ = widget;
}

void VlcMediaPlayer::play()
{
    if (!player_)
        return;
    // The window is asked for each time playback starts, as VLC-Qt does. Only an X display has
    // windows VLC can draw into; elsewhere (the offscreen platform) VLC keeps its own output.
    if (videoWidget_ && QGuiApplication::platformName() == QLatin1String("xcb"))
        vlc().libvlc_media_player_set_xwindow(player_, videoWidget_->request());
    // The window has to be set before this call, because VLC opens its video output during
    // playback and would otherwise choose a window of its own.
    vlc().libvlc_media_player_play(player_);
}

void VlcMediaPlayer::pause()
{
    // Sets the paused state rather than toggling it, so a second pause() does not resume. Media
    // that cannot pause, such as some live streams, plays on.
    if (player_ && vlc().libvlc_media_player_can_pause(player_))
        vlc().libvlc_media_player_set_pause(player_, 1);
}

void VlcMediaPlayer::stop()
{
    if (!player_)
        return;
    // Playback stops before the window is released, so VLC is no longer drawing into it when the
    // delegate gives it up. Reaching the end of the media does not release the window; only this
    // method does.
    vlc().libvlc_media_player_stop(player_);
    if (videoWidget_)
        videoWidget_->release();
}

void VlcMediaPlayer::setTime(int time)
{
    if (player_)
        vlc().libvlc_media_player_set_time(player_, time);
}

int VlcMediaPlayer::time() const
{
    // 0 stands for "no player"; with a player but no media, libvlc's own -1 passes through.
    // length() behaves the same way.
    return player_ ? int(vlc().libvlc_media_player_get_time(player_)) : 0;
}

int VlcMediaPlayer::length() const
{
    return player_ ? int(vlc().libvlc_media_player_get_length(player_)) : 0;
}

void VlcMediaPlayer::setPlaybackRate(float rate)
{
    if (player_)
        vlc().libvlc_media_player_set_rate(player_, rate);
}

float VlcMediaPlayer::playbackRate() const
{
    // 1.0 is normal speed, the neutral answer when there is no player.
    return player_ ? vlc().libvlc_media_player_get_rate(player_) : 1.0f;
}

Vlc::State VlcMediaPlayer::state() const
{
    // The plain cast works because Vlc::State uses the numbers of libvlc_state_t, for example 3
    // for playing and 6 for ended. Renumbering the enum would break it silently.
    return player_ ? Vlc::State(vlc().libvlc_media_player_get_state(player_)) : Vlc::Idle;
}
