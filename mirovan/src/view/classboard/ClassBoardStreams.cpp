// The class board's streams: players and seats of the remote streams, the core video and the
// local publishers' share of them.
#include "view/classboard/ClassBoard.h"

#include "view/classboard/BoardContext.h"
#include "report/AVQualityReporter.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/kmmixstreamprovider/KmMixStreamProvider.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "adapter/streamcontext/StreamContext.h"
#include "logtext/LoggedMessage.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/json/Json.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/previewframe/PreviewFrame.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// The new screen share labels the teacher's seat itself, except over the "agora" service.
bool labelsTeacherShare()
{
    // Without a client context this answers true, so the label is shown. With one, both conditions
    // must hold to drop it: the new screen share is on and the stream service is something other
    // than "agora".
    ClientContext *ctx = context();
    return !(ctx && ctx->isNewScreenShare() &&
             StreamContextManager::instance()->getStreamService() != QLatin1String("agora"));
}

// Class mode 3 with a link-up class, where a student's stream is the linked student's.
bool largeClassLinkUp()
{
    ClientContext *ctx = context();
    // No context or no current class means no link-up. When "backupMixStream" is "true" the answer
    // also depends on who is asking: a student still gets true, while a teacher, an assistant or a
    // missing user gets false.
    const ClassEntry *entry = ctx ? ctx->getCurrentClass() : nullptr;
    const User *user = currentUser();
    return classMode() == 3 && entry && entry->needLianMai() &&
           (config("backupMixStream") != QLatin1String("true") || (user && user->isStudent()));
}

} // namespace

// Returns the first match in list order. doAddStream can list one URL more than once when copies
// are allowed, so callers that need a certain entry must compare the pointer, as doRemoveStream
// does.
PlayerEntry *ClassBoard::findPlayerEntry(const QString &streamUrl) const
{
    for (PlayerEntry *entry : players_)
        if (entry->streamUrl == streamUrl)
            return entry;
    return nullptr;
}

PlayerEntry *ClassBoard::findPlayerEntryByPlayer(const QObject *player) const
{
    // An entry can hold a null player, so without this test a null argument would match such an
    // entry.
    if (!player)
        return nullptr;
    for (PlayerEntry *entry : players_)
        if (entry->player == player)
            return entry;
    return nullptr;
}

// Takes the entry out of players_ and hands it to the caller, who then owns both the entry and its
// player. Nothing is stopped and no seat is freed here. A user with two streams has two entries,
// and one call takes the earlier one.
PlayerEntry *ClassBoard::takePlayerEntryOfUser(const QString &userId)
{
    for (int i = 0; i < players_.size(); ++i) {
        PlayerEntry *entry = players_.at(i);
        if (entry->user && entry->user->getId() == userId)
            return players_.takeAt(i);
    }
    return nullptr;
}

// Ends all players at once without going through postStreamRemoved, so seats and the core video
// are not updated here. The list holds dangling pointers until the clear at the end; nothing
// called from the loop may look entries up.
void ClassBoard::clearPlayerEntries()
{
    for (PlayerEntry *entry : qAsConst(players_)) {
        if (entry->player) {
            entry->player->stop();
            delete entry->player.data();
        }
        delete entry;
    }
    players_.clear();
}

bool ClassBoard::coreVideoHasSource() const
{
    return coreVideoHolder_->videoSource() != nullptr;
}

// The actor id by itself is not enough: the user counts as shown when the holder also has a video
// source.
bool ClassBoard::coreVideoShowsUser(const QString &userId) const
{
    return coreVideoHasSource() && coreVideoHolder_->actorId() == userId;
}

// Returns the frame around the core video, not the holder inside it. Null means that the frame or
// its preview frame does not exist, or that the core video shows somebody else or nothing.
CoreVideoFrame *ClassBoard::findCoreVideoHolder(const QString &userId) const
{
    if (!coreVideoFrame_ || !coreVideoFrame_->previewFrame() || !coreVideoShowsUser(userId))
        return nullptr;
    return coreVideoFrame_;
}

void ClassBoard::streamAdded(QString streamInfo)
{
    qDebug().noquote() << "ClassBoard::streamAdded: " + loggedMessage(streamInfo);
    Json json(streamInfo);
    const QString roomId = json.getString(QStringLiteral("roomId"));
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString actorName = json.getString(QStringLiteral("actorName"));
    const QString actorType = json.getString(QStringLiteral("actorType"));
    const QString streamUrl = json.getString(QStringLiteral("streamUrl"));
    const int streamType = json.getInt(QStringLiteral("streamType"));
    const int playMode = json.getInt(QStringLiteral("playMode"));
    const QString service = json.getString(QStringLiteral("streamService"));
    // The stream id keys the player and its entry; a message without one names no stream to play.
    if (streamUrl.isEmpty()) {
        qWarning().noquote() << "ClassBoard::streamAdded: no stream in " + loggedMessage(streamInfo);
        return;
    }
    doAddStream(roomId, actorId, actorName, actorType, streamUrl, StreamType(streamType), playMode, service);
}

// A resumed stream takes the same path as a new one. If its URL is still listed, doAddStream turns
// the call into a change of the existing entry, so no second player is made unless copies are
// allowed.
void ClassBoard::streamResumed(QString streamInfo)
{
    qDebug() << "ClassBoard::streamResumed:";
    streamAdded(streamInfo);
}

void ClassBoard::doAddStream(QString roomId, QString actorId, QString actorName, QString actorType,
                             QString streamUrl, StreamType streamType, StreamPlayMode playMode, QString streamService)
{
    // A message that names no service is accepted, and so is any message while there is no
    // context. It takes a named service that differs from the context's to drop the stream.
    if (!streamService.isEmpty() && context() && streamService != context()->getStreamService()) {
        qDebug().noquote() << "-- the stream service not matched: " + loggedMessage(streamService);
        return;
    }
    // This has to come before the test for the user's own id below: the own camera stream gets no
    // player, but its play mode may still move the local picture between seat and core video.
    if (changeCaptureByStream(streamUrl, playMode))
        return;
    const User *me = currentUser();
    if (me && actorId == me->getId())
        return;
    // Either a filled "test.copystream" list or an actor name ending in "_test" lets the same URL
    // be played by several entries. Otherwise a URL that is already listed is treated as a change.
    const bool copies = !Profile::getList(QStringLiteral("test.copystream")).isEmpty() ||
                        actorName.endsWith(QLatin1String("_test"));
    if (!copies && findPlayerEntry(streamUrl)) {
        doChangeStream(streamUrl, streamType, playMode);
        return;
    }
    // A user the class already knows keeps the role the user list gives it, so that a message cannot
    // make a student's stream the teacher's: "actorType" only describes a user seen for the first time.
    UserManager *users = UserManager::instance();
    User *user = users ? users->getUserById(actorId) : nullptr;
    const QString role = user ? user->getType().toLower() : actorType;
    if (role == QLatin1String("student") && classMode() == 3) {
        // A class of mode 3 makes room for the new student's stream by dropping the student entry
        // it already has. The view is released first, because postStreamRemoved finds the core
        // video by comparing players. The loop must stop after removeAt, which shifts the later
        // indexes.
        for (int i = 0; i < players_.size(); ++i) {
            PlayerEntry *entry = players_.at(i);
            if (entry->user && entry->user->isStudent()) {
                postStreamRemoved(entry);
                delete entry->player.data();
                players_.removeAt(i);
                delete entry;
                break;
            }
        }
    }
    if (role == QLatin1String("teacher")) {
        qDebug().noquote() << "ClassBoard::doAddStream:teacher stream:" + loggedMessage(streamUrl);
        AVQualityReporter::instance()->setTeacherStreamId(streamUrl);
    }
    // The link-up flag is the class controller's stream-talk flag.
    const bool linkUpActive = classController_ && classController_->isStreamTalking();
    // This is the role of the local user, whereas "role" above is that of the stream's sender. The
    // two together with the link-up flag decide which kind of player is made and whether the line
    // manager drives it.
    const bool teacher = me && me->isTeacher();
    // A large class's audience watches the mixed live stream of the second context.
    PlayerAdapter *player = largeClassLinkUp() && !linkUpActive && !teacher ? StreamContext::createMainStreamPlayer()
                                                                             : StreamContext::createPlayerAdapter();
    // No entry exists yet at this point, so leaving here puts nothing into the list and the stream
    // stays unplayed.
    if (!player) {
        qWarning() << "error:ClassBoard::doAddStream:exceed player count";
        return;
    }
    // The line manager picks the CDN line the stream plays on.
    LargeClassLineManager *lines =
        classMode() == 3 && !teacher && !linkUpActive ? LargeClassLineManager::instance() : nullptr;
    if (lines) {
        lines->connectPlayer(player);
        // Playing starts from the event loop, once this call has returned and the entry has been
        // seated. The manager is fetched again then, as it may be gone, and with the board as
        // context object the call is dropped if the board is deleted first.
        QTimer::singleShot(1, this, [streamUrl] {
            if (LargeClassLineManager *manager = LargeClassLineManager::instance())
                manager->playStream(streamUrl);
        });
    } else {
        // Without a line manager the player gets its URL directly. This is the case for all class
        // modes but 3, and within mode 3 for the teacher and during a link-up.
        player->setStream(streamUrl, streamType);
    }
    if (!user && users)
        user = users->addOrUpdateUser(actorId, actorName, actorType, QString(), QString());
    else if (user && classMode() == 3)
        user->setName(actorName); // a large class knows its audience by the names their streams carry
    // From here on the player belongs to the entry: whoever removes the entry from players_ has to
    // delete the player first and then the entry.
    auto *entry = new PlayerEntry;
    entry->roomId = roomId;
    entry->user = user;
    entry->streamUrl = streamUrl;
    entry->player = player;
    entry->streamType = streamType;
    entry->playMode = playMode;
    // The entry is listed before it is shown, so a lookup by URL or player made during the seating
    // already finds it.
    players_.append(entry);
    // The reporter keys what a teacher receives by the talk stream's id; it has no linked-student id.
    if (me && me->isTeacher())
        AVQualityReporter::instance()->setTalkStreamId(streamUrl);
    postStreamAdded(entry);
}

// Gives a listed stream its place according to its play mode: 1 is the core video, 2 a seat, 3
// playing without a view, and other values do nothing. It may rewrite the entry's play mode when
// the stream ends up somewhere else than asked, so read the mode again afterwards.
void ClassBoard::postStreamAdded(PlayerEntry *entry)
{
    if (!entry)
        return;
    qDebug().noquote() << "ClassBoard::postStreamAdded:" + loggedMessage(entry->roomId);
    const User *me = currentUser();
    if (me && !me->isAssistant() && entry->user && entry->user->isAssistant())
        ToastTipManager::instance()->makeToast(AutoCloseToast, QStringLiteral("voiceWatchOpenTips"), 3000, nullptr);
    const bool teacher = me && me->isTeacher();
    switch (entry->playMode) {
    case 1: {
        remoteScreenShareShown_ = false;
        // While an image stream fills the teacher's core video, a further stream meant for it gets
        // a seat instead of pushing the image out. The entry keeps play mode 1 although it sits in
        // a seat.
        if ((coreVideoHolder_->streamTypes() & StreamTypeImage) && teacher) {
            if (actorsPreviewFrame_) {
                if (PreviewVideoHolder *holder = actorsPreviewFrame_->addActorPreview(
                        entry->user, entry->player, VideoSourceRemotePlayer, entry->streamType))
                    holder->render();
            }
            return;
        }
        unmaskContentFrame();
        if (entry->streamType & StreamTypeImage) {
            // In content mode 1 the stream now in the core video is first given back its seat. In
            // other modes the content area is flipped to the video before the share is put there.
            if (contentMode_ == 1)
                changeCoreVideoToPreview(nullptr);
            else
                flipContentToVideo();
            addScreenSharePlayer(entry);
            remoteScreenShareShown_ = true;
            // This has its counterpart in postStreamRemoved, which calls unshareScreen under the
            // same condition. Change the two together, or a share would be begun without being
            // ended.
            if (!teacher)
                onShareScreen();
        } else if (actorsPreviewFrame_) {
            // A stream without an image is seated first and then moved up, so that
            // changePreviewToCoreVideo can copy user, source and types from the seat and deal with
            // the present occupant. If no seat was given, the null holder makes that call do
            // nothing.
            PreviewVideoHolder *holder = actorsPreviewFrame_->addActorPreview(entry->user, entry->player,
                                                                              VideoSourceRemotePlayer, entry->streamType);
            changePreviewToCoreVideo(holder);
        }
        return;
    }
    case 2: {
        // The places are tried in order: the user's existing seat, a seat found by type, the core
        // video, and last a new seat. A teacher's stream skips the first two.
        VideoHolder *holder = nullptr;
        const QString userId = entry->user ? entry->user->getId() : QString();
        if (entry->user && !entry->user->isTeacher() && actorsPreviewFrame_) {
            holder = actorsPreviewFrame_->findActorPreview(userId, entry->streamType);
            // A docked seat is rendered as it stands: taken again through addActorPreview it would lose
            // its authorisation.
            if (!holder)
                holder = actorsPreviewFrame_->getActorPreviewByType(userId, entry->streamType);
        }
        // The types must be equal, not merely overlap, for the core video to count as this
        // stream's place. The player then becomes its source and the mode turns from 2 into 1 to
        // match. The test for an empty id keeps a stream without a user from matching a core video
        // without an actor.
        if (!holder && coreVideoHolder_->actorId() == userId && coreVideoHolder_->streamTypes() == entry->streamType &&
            !userId.isEmpty()) {
            holder = coreVideoHolder_;
            entry->playMode = 1;
            coreVideoHolder_->setVideoSource(VideoSourceRemotePlayer, entry->player);
        }
        // A large class's linked student gets a seat here too, and the teacher floats that seat: the
        // board's own floating window carries only the reduced seat bar, and the large-class seat
        // container has no seat control frame to lend it the full one, so the teacher pointing at
        // the talking student found no reward button (nor its "not supported" refusal).
        if (!holder && actorsPreviewFrame_)
            holder = actorsPreviewFrame_->addActorPreview(entry->user, entry->player, VideoSourceRemotePlayer,
                                                          entry->streamType);
        if (holder) {
            holder->render();
        } else {
            // With no place left the stream still plays, just without a view. Mode 0 has no case
            // in postStreamAdded or postStreamChanged, so the entry stays like this until a later
            // message sets another mode.
            entry->playMode = 0;
            qDebug() << "--playerOutOfLimit";
            if (entry->player)
                entry->player->play();
        }
        return;
    }
    case 3:
        if (entry->player)
            entry->player->play();
        return;
    default:
        return;
    }
}

// Puts an image stream into the core video. The caller must already have moved the former occupant
// to a seat if it is to be kept, because the reset below drops whatever the holder carries.
void ClassBoard::addScreenSharePlayer(PlayerEntry *entry)
{
    if (!entry)
        return;
    if (actorsPreviewFrame_ && currentClass_ && labelsTeacherShare())
        actorsPreviewFrame_->showTeacherShareScreen(currentClass_->getTeacherName());
    const int mode = classMode();
    if (mode != 3 && mode != 1)
        coreVideoFrame_->updateWindowGeometry();
    if (entry->player)
        entry->player->setFillMode(1);
    coreVideoHolder_->reset();
    PreviewFrame *frame = createCoreVideoPreviewFrame();
    // A shared screen carries no name bar; the bar is the new seat's, so it is hidden after it.
    coreVideoFrame_->setPrimaryBarVisible(false);
    // The holder was emptied above, so user, frame, source and types all have to be set again
    // before render is called.
    coreVideoHolder_->setUser(entry->user);
    coreVideoHolder_->setPreviewFrame(frame);
    coreVideoHolder_->setVideoSource(VideoSourceRemotePlayer, entry->player);
    coreVideoHolder_->setStreamTypes(StreamType(entry->streamType));
    coreVideoHolder_->render();
}

void ClassBoard::streamRemoved(QString streamInfo)
{
    qDebug().noquote() << "ClassBoard::streamRemoved:" + loggedMessage(streamInfo);
    Json json(streamInfo);
    doRemoveStream(json.getString(QStringLiteral("streamUrl")));
    // If the flag is still set after the removal, the share goes on and some other stream has
    // ended, so the teacher's label is put back on the seats.
    if (remoteScreenShareShown_ && currentClass_ && actorsPreviewFrame_ && labelsTeacherShare())
        actorsPreviewFrame_->showTeacherShareScreen(currentClass_->getTeacherName());
}

// The view is released first, then the player is stopped and deleted, and the entry goes last.
// Deleting the player earlier would leave postStreamRemoved unable to recognise it in the core
// video. An unknown URL is ignored.
void ClassBoard::doRemoveStream(QString url)
{
    PlayerEntry *entry = findPlayerEntry(url);
    if (!entry)
        return;
    // Read before postStreamRemoved, since the entry may no longer exist after that call. For the
    // same reason the link-up check further down compares the entry's address and does not look
    // inside it.
    const bool shareEnds = entry->streamType == (StreamTypeAudio | StreamTypeImage);
    postStreamRemoved(entry);
    if (shareEnds)
        remoteScreenShareShown_ = false;
    // In a large class's link-up the removal above may already have ended the entry.
    if (largeClassLinkUp() && findPlayerEntry(url) != entry)
        return;
    players_.removeOne(entry);
    if (entry->player) {
        entry->player->stop();
        delete entry->player.data();
    }
    delete entry;
}

// Takes the stream off the screen but leaves the entry and its player alone; the caller ends
// those. The seat is found by user id and stream type, so the entry must still hold the type it
// was seated with.
void ClassBoard::postStreamRemoved(PlayerEntry *entry)
{
    qDebug().noquote() << "ClassBoard::postStreamRemoved:" + loggedMessage(entry->streamUrl);
    if (actorsPreviewFrame_ && entry->user)
        actorsPreviewFrame_->removeActorPreview(entry->user->getId(), entry->streamType);
    // The player is tested first because an empty core video has a null source, which a null
    // player would otherwise match.
    if (entry->player && coreVideoHolder_->videoSource() == entry->player) {
        // An ending share gives the content area back to the slide. This is decided before the
        // reset, while the holder still knows its stream types.
        if (coreVideoHolder_->streamTypes() & StreamTypeImage) {
            flipContentToSlide();
            const User *me = currentUser();
            if (!me || !me->isTeacher())
                unshareScreen();
        }
        coreVideoHolder_->reset();
        clearCoreVideoFrame();
        onCoreVideoCleared();
    }
}

void ClassBoard::streamChanged(QString streamInfo)
{
    qDebug().noquote() << "ClassBoard::streamChanged: " + loggedMessage(streamInfo);
    Json json(streamInfo);
    const QString url = json.getString(QStringLiteral("streamUrl"));
    const int type = json.getInt(QStringLiteral("streamType"));
    const int mode = json.getInt(QStringLiteral("playMode"));
    doChangeStream(url, StreamType(type), mode);
}

// A change works on streams already listed; an unknown URL is dropped and no player is made for
// it. The new type and mode are stored before postStreamChanged runs, which reads them from the
// entry and does not see the old values.
void ClassBoard::doChangeStream(QString streamUrl, StreamType streamType, StreamPlayMode playMode)
{
    if (changeCaptureByStream(streamUrl, playMode))
        return;
    PlayerEntry *entry = findPlayerEntry(streamUrl);
    if (!entry)
        return;
    entry->streamType = streamType;
    entry->playMode = playMode;
    postStreamChanged(entry);
}

// Moves a stream that is already playing to the place its new mode asks for. Where it has no place
// to move from, it falls back on postStreamAdded, which finds or makes one.
void ClassBoard::postStreamChanged(PlayerEntry *entry)
{
    qDebug().noquote() << "ClassBoard::postStreamChanged:" + loggedMessage(entry->streamUrl);
    const User *me = currentUser();
    // Taken once before anything moves, so all cases judge by where the stream was when the change
    // arrived.
    const bool inCore = entry->player && coreVideoHolder_->videoSource() == entry->player;
    const QString userId = entry->user ? entry->user->getId() : QString();
    switch (entry->playMode) {
    case 1:
        if (entry->streamType & StreamTypeImage) {
            if (contentMode_ == 1)
                changeCoreVideoToPreview(nullptr);
            else
                flipContentToVideo();
            coreVideoHolder_->setStreamTypes(StreamType(entry->streamType));
            addScreenSharePlayer(entry);
        } else if (inCore) {
            // The stream is already where it should be, so its types are updated and nothing is
            // moved.
            coreVideoHolder_->setStreamTypes(StreamType(entry->streamType));
        } else if (PreviewVideoHolder *seat = actorsPreviewFrame_ ? actorsPreviewFrame_->getActorPreviewByType(
                                                                       userId, entry->streamType)
                                                                 : nullptr) {
            changePreviewToCoreVideo(seat);
        } else {
            postStreamAdded(entry);
        }
        break;
    case 2:
        if (!inCore) {
            // A stream outside the core video either has a seat, which postStreamAdded finds and
            // renders again, or needs one, which it makes.
            postStreamAdded(entry);
        } else if (me && me->isTeacher()) {
            // On the teacher's side the stream stays in the core video, and the entry is set back
            // to mode 1 to agree with that.
            entry->playMode = 1;
        } else {
            // The types have to be set first: changeCoreVideoToPreview reads them from the holder,
            // both to refuse an image and to choose the seat.
            coreVideoHolder_->setStreamTypes(StreamType(entry->streamType));
            changeCoreVideoToPreview(nullptr);
        }
        break;
    case 3:
        if (actorsPreviewFrame_)
            actorsPreviewFrame_->removeActorPreview(userId, entry->streamType);
        // In mode 3 the stream loses its seat and its core video, but the entry and player stay,
        // so a later change can show it again.
        if (inCore) {
            coreVideoHolder_->reset();
            clearCoreVideoFrame();
            onCoreVideoCleared();
        }
        break;
    default:
        break;
    }
    if (me && me->isStudent() && entry->user == me)
        adjustCapture();
}

// Handles the user's own camera stream, which has no player entry. True tells the caller that the
// URL is the local camera's and needs no further work, even if nothing had to move. In class modes
// other than 2 and 4 the answer is false and the normal path goes on.
bool ClassBoard::changeCaptureByStream(QString streamUrl, StreamPlayMode playMode)
{
    const int mode = classMode();
    if ((mode != 2 && mode != 4) || !classController_)
        return false;
    const QString own = classController_->getCameraStreamId();
    // The two branches mirror each other. Mode 1 moves the own seat up and clears
    // selfPreviewHolder_, so a later mode 2 reaches the second branch, moves the camera down and
    // sets the holder again. adjustCapture follows each move, as the camera needs a new window and
    // size.
    if (selfPreviewHolder_ && own == streamUrl) {
        if (playMode == 1) {
            changePreviewToCoreVideo(selfPreviewHolder_);
            adjustCapture();
        }
        return true;
    }
    if (coreVideoHolder_->sourceType() == VideoSourceLocalCamera && own == streamUrl) {
        if (playMode == 2) {
            changeCoreVideoToPreview(nullptr);
            adjustCapture();
        }
        return true;
    }
    return false;
}

void ClassBoard::changePreviewToCoreVideo(const PreviewVideoHolder *constHolder)
{
    // The main stream covers the core video; the seat stays where it is meanwhile.
    if (mainStreamEnabled_ && mainStreamShown_)
        return;
    auto *holder = const_cast<PreviewVideoHolder *>(constHolder);
    if (!holder)
        return;
    // Everything the core video needs is copied now, since the steps below may remove or refill
    // this seat before the values are used.
    const User *user = holder->user();
    QObject *source = holder->videoSource();
    const VideoSourceType sourceType = holder->sourceType();
    const int streamTypes = holder->streamTypes();
    if (selfPreviewHolder_ == holder)
        selfPreviewHolder_ = nullptr;
    // Going up authorises the seat; changeCoreVideoToPreview takes the authorisation away again on
    // the way down.
    if (holder->isAuthorizable())
        holder->setAuthorized(true);
    // An empty core video has nobody to send back, and an image does not return to a seat, so the
    // seat is simply removed.
    if (!coreVideoHasSource() || (coreVideoHolder_->streamTypes() & StreamTypeImage)) {
        if (actorsPreviewFrame_)
            actorsPreviewFrame_->removeActorPreviewByHolder(holder);
    } else if (classMode() == 1) {
        // In class mode 1 the two trade places: the occupant of the core video moves into this
        // very holder and keeps its frame.
        changeCoreVideoToPreview(holder);
    } else {
        // In the other modes the seat is removed first, and the former occupant then gets a seat
        // of its own from the container.
        if (actorsPreviewFrame_)
            actorsPreviewFrame_->removeActorPreviewByHolder(holder);
        changeCoreVideoToPreview(nullptr);
    }
    coreVideoHolder_->reset();
    PreviewFrame *frame = createCoreVideoPreviewFrame();
    coreVideoHolder_->setUser(user);
    coreVideoHolder_->setVideoSource(sourceType, source);
    coreVideoHolder_->setStreamTypes(StreamType(streamTypes));
    coreVideoHolder_->setPreviewFrame(frame);
    const int mode = classMode();
    if (mode != 3 && mode != 1)
        coreVideoFrame_->updateWindowGeometry();
    if (streamTypes & StreamTypeImage) {
        flipContentToSlide();
    } else {
        const User *me = currentUser();
        if (me && me->isTeacher())
            coreVideoFrame()->setToolTip(UISettings::instance()->getString(QStringLiteral("studentOntoPlatform")));
        flipContentToVideo();
    }
    coreVideoHolder_->render();
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->seatUpToPlatform(holder);
    // A seat that was hidden played its sound only; the core video plays all of the stream.
    if (auto *player = qobject_cast<PlayerAdapter *>(source))
        player->controlPlay(streamTypes);
}

// Sends the occupant of the core video to a seat. A given holder is refilled in place; null asks
// the container for a seat. The core video is emptied even when nothing goes back, which is how
// callers clear it for a share.
void ClassBoard::changeCoreVideoToPreview(PreviewVideoHolder *holder)
{
    // The core video is covered by the main stream; its seat stays where it is meanwhile.
    if (mainStreamEnabled_ && mainStreamShown_)
        return;
    const VideoSourceType sourceType = coreVideoHolder_->sourceType();
    const User *user = coreVideoHolder_->user();
    QObject *source = coreVideoHolder_->videoSource();
    const int streamTypes = coreVideoHolder_->streamTypes();
    coreVideoHolder_->reset();
    clearCoreVideoFrame();
    // An empty core video gives no seat, and an image source never goes back to one.
    if (!source || (streamTypes & StreamTypeImage))
        return;
    PreviewVideoHolder *target = holder;
    if (target && target->previewFrame()) {
        // The frame is kept aside and put back, because the holder is reset before it takes over
        // the new occupant.
        PreviewFrame *frame = target->previewFrame();
        target->reset();
        target->setUser(user);
        target->setVideoSource(sourceType, source);
        target->setStreamTypes(StreamType(streamTypes));
        target->setPreviewFrame(frame);
    } else if (!target && actorsPreviewFrame_) {
        target = actorsPreviewFrame_->addActorPreview(user, source, sourceType, streamTypes);
    }
    if (!target)
        return;
    if (target->sourceType() == VideoSourceLocalCamera) {
        // The holder must be set before the call below, which looks there for the camera's window
        // and size now that the core video no longer has the local source.
        selfPreviewHolder_ = target;
        adjustCameraCaptureResolution();
    }
    target->render();
    if (target->isAuthorizable())
        target->setAuthorized(false);
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->seatDownFromPlatform(target);
}

// ---- publishing ----

void ClassBoard::publishCameraStream()
{
    if (!cameraCapture_ || !classController_)
        return;
    // Clearing first means that repeated calls do not pile up streams, and that the early return
    // below leaves the camera publishing none.
    cameraCapture_->clearPublishStreams();
    // A backup-mixed large class without the single stream sends no camera stream of its own.
    if (classMode() == 3 && config("backupMixStream") == QLatin1String("true") &&
        config("largeClassSingleStream") == QLatin1String("disabled"))
        return;
    cameraCapture_->addPublishStream(classController_->getCameraStreamId());
}

void ClassBoard::publishScreenStream()
{
    if (!screenCapture_ || !classController_)
        return;
    screenCapture_->clearPublishStreams();
    screenCapture_->addPublishStream(classController_->getScreenStreamId());
}

// ---- capture sizes and fitting ----

QSize ClassBoard::screenCaptureSize() const
{
    if (classMode() == 3) {
        // A large class uses the configured size as it stands, or 640 by 480 if the setting gives
        // no valid size.
        const QSize size = sizeSetting(config("encodedResolution"));
        return size.isValid() ? size : QSize(640, 480);
    }
    bool ok = false;
    // The setting is a height: 900 stays 900, 200 is raised to 360 and 2000 is cut to 1080. An
    // empty or non-numeric setting gives 720.
    int height = config("screenMaxEncodedResolution").toInt(&ok);
    if (!ok)
        height = 720;
    return QSize(0, qBound(360, height, 1080));
}

QSize ClassBoard::cameraCaptureSize() const
{
    QSize size = sizeSetting(config("encodedResolution"));
    // A valid setting wins over the shape of the view. In a backup-mixed large class a width above
    // 640 is replaced, so 1280 by 720 becomes 640 by 480, while 640 by 360 is kept.
    if (size.isValid()) {
        if (classMode() == 3 && config("backupMixStream") == QLatin1String("true") && size.width() > 640)
            size = QSize(640, 480);
        return size;
    }
    // Compares the view with 4:3 in whole numbers. A view of 800 by 450 gives 150 < 200 and so the
    // wide 640 by 360; 800 by 600 gives 200 < 200, which fails, and so 640 by 480.
    const QSize core = coreVideoFrame()->size();
    if (StreamContext::supportsWideResolution() && core.height() / 3 < core.width() / 4)
        return QSize(640, 360);
    return QSize(640, 480);
}

// Follows the same rule as cameraCaptureSize at half the size. Without a valid setting a seat of
// 240 by 135 gives 45 < 60 and 320 by 180, if wide sizes are supported; 160 by 120 gives 320 by
// 240.
QSize ClassBoard::seatCaptureSize(const QSize &viewSize) const
{
    const QSize size = sizeSetting(config("seatResolution"));
    if (size.isValid())
        return size;
    if (StreamContext::supportsWideResolution() && viewSize.height() / 3 < viewSize.width() / 4)
        return QSize(320, 180);
    return QSize(320, 240);
}

bool ClassBoard::isLargeClassScreenCaptureActive() const
{
    return screenCapture_ && captureStarted_ && sliderFrame()->isVisible() && classMode() == 3;
}

// Outside class mode 3 the capture is needed just while a remote share is shown; in mode 3 a
// visible slider frame is enough.
bool ClassBoard::needScreenCapture() const
{
    return screenCapture_ && captureStarted_ && (isLargeClassScreenCaptureActive() || remoteScreenShareShown_);
}

void ClassBoard::adjustCapture()
{
    qDebug() << "ClassBoard::adjustCapture";
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    // Until capture has started and the stream room is entered, nothing is touched here: running
    // captures are neither changed nor stopped.
    if (!captureStarted_ || !devices || !devices->isStreamRoomEntered())
        return;
    if (classController_->isGatherOpen()) {
        qDebug() << "gather::ClassBoard::adjustCapture:ajust in GatherManager,not here";
        return;
    }
    adjustCameraCaptureResolution();
    adjustScreenCapture();
}

void ClassBoard::adjustCameraCaptureResolution()
{
    auto *camera = dynamic_cast<ICameraCapture *>(cameraCapture_.data());
    if (!cameraCapture_ || !captureStarted_ || !camera)
        return;
    // These values stay if the camera is shown in neither the core video nor an own seat. They are
    // still applied below: the preview frame becomes null, and the capture is started if it was
    // stopped.
    QSize size(-1, -1);
    QWidget *widget = nullptr;
    bool core = false;
    if (coreVideoHolder_->sourceType() == VideoSourceLocalCamera &&
        (coreVideoHolder_->streamTypes() & StreamTypeVideo) && coreVideoHolder_->previewFrame()) {
        size = cameraCaptureSize();
        widget = coreVideoHolder_->previewFrame()->renderWindow();
        core = true;
    } else if (selfPreviewHolder_) {
        if (selfPreviewHolder_->previewFrame() && selfPreviewHolder_->sourceType() == VideoSourceLocalCamera) {
            widget = selfPreviewHolder_->previewFrame()->renderWindow();
        } else if (actorsPreviewFrame_) {
            // The own seat may float in a window of its own. The container finds seats by the
            // streams they carry, and the own camera seat carries video and audio (3).
            const PreviewVideoHolder *seat =
                actorsPreviewFrame_->findActorPreview(selfPreviewHolder_->actorId(), StreamTypeVideoAudio);
            if (seat && seat->previewFrame())
                widget = seat->previewFrame()->renderWindow();
        }
        // In class mode 1 with a remote camera in the core video, the own camera is encoded at
        // core size although it is shown in a seat. The widget chosen above remains the seat's.
        if (classMode() == 1 && coreVideoHolder_->sourceType() == VideoSourceRemotePlayer &&
            !(coreVideoHolder_->streamTypes() & StreamTypeImage)) {
            size = cameraCaptureSize();
            core = true;
        } else if (widget) {
            size = seatCaptureSize(widget->size());
        } else {
            size = QSize(320, 240);
        }
    }
    if (classMode() == 3 && config("backupMixStream") == QLatin1String("true"))
        camera->setCaptureSize(size);
    // Size and preview frame are set again just when they differ, so calling this repeatedly does
    // not disturb a running capture with unchanged values.
    if (size != cameraCapture_->encodedResolution())
        cameraCapture_->setEncodedResolution(size);
    setCameraCaptureParameters(core);
    if (camera->previewFrame() != widget)
        camera->setPreviewFrame(qobject_cast<QFrame *>(widget));
    // Starting comes last, so that the capture begins with its size, parameters and preview frame
    // already in place.
    if (cameraCapture_->isStopped())
        cameraCapture_->start();
}

void ClassBoard::adjustScreenCapture()
{
    auto *screen = dynamic_cast<IScreenCapture *>(screenCapture_.data());
    if (!screenCapture_ || !captureStarted_ || !screen)
        return;
    qDebug() << "ClassBoard::adjustScreenCapture:" << sliderFrame()->isVisible();
    if (!needScreenCapture()) {
        screenCapture_->stop();
        return;
    }
    if (classMode() == 3) {
        // The provider is made on first need and then reused, so "backupMixStream" is read here
        // while none exists. The slider frame is attached again on each pass.
        if (!backupSnapshot_)
            backupSnapshot_ = config("backupMixStream") == QLatin1String("true") ? setupBackupMixStreamForLargeClass()
                                                                                 : new WindowSnapShotProvider(this);
        backupSnapshot_->attachWidget(sliderFrame());
        screen->setExternalScreenProvider(backupSnapshot_);
    }
    // The captured region is given in screen coordinates, so the frame's corner is mapped to
    // global ones. A running capture is moved to the new region without a restart, which is why
    // this has to run again after the frame moves or changes size.
    const QPoint origin = sliderFrame()->mapToGlobal(QPoint(0, 0));
    if (screenCapture_->isStopped()) {
        _CaptureContent content;
        content.screenPosition = origin;
        content.screenSize = sliderFrame()->size();
        screen->setCaptureContent(content);
        screenCapture_->start();
    } else {
        screen->updateCaptureScreen(origin, sliderFrame()->size());
    }
}

// May be null: adjustScreenCapture makes the provider on demand.
WindowSnapShotProvider *ClassBoard::backupSnapshotProvider() const
{
    return backupSnapshot_;
}

WindowSnapShotProvider *ClassBoard::setupBackupMixStreamForLargeClass()
{
    qDebug() << "ClassBoard::setupBackupMixStreamForLargeClass";
    auto *provider = new KmMixStreamProvider(this);
    // The first rectangle fills the whole 960 by 720 picture, and the second is empty and takes up
    // no room.
    provider->setLayout(QSize(960, 720), QRect(0, 0, 960, 720), QRect(0, 0, 0, 0));
    return provider;
}

void ClassBoard::onInputDeviceChanged()
{
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    // The devices just picked, not the first of each list.
    const QString camera = devices ? devices->currentCameraId() : QString();
    const QString microphone = devices ? devices->currentMicrophoneId() : QString();
    qDebug().noquote() << "ClassBoard::onInputDeviceChanged: cameraId=" + camera + ", micId=" + microphone;
    // The microphone must be on, and in addition either the setting allows sound before the class
    // has begun or the class has status 2.
    const bool audioOn = devices && devices->isMicrophoneOn() &&
                         (config("streamSessionEnabledAfterJoinClass") == QLatin1String("true") ||
                          (currentClass_ && currentClass_->getStatus() == 2));
    const bool inRoom = devices && devices->isClassRoomEntered();
    if (cameraCapture_) {
        // The device ids are set whether or not the room has been entered; audio is switched on or
        // off just inside the room.
        cameraCapture_->setDeviceId(camera, microphone);
        if (inRoom)
            cameraCapture_->enableAudio(audioOn);
    }
    if (classMode() == 3 && screenCapture_) {
        // The screen capture takes the microphone in class mode 3 but no camera, hence the empty
        // id.
        screenCapture_->setDeviceId(QString(), microphone);
        if (inRoom)
            screenCapture_->enableAudio(audioOn);
    }
    // With a device present again the flag is cleared, so the next removal can show its message
    // once more.
    if (!camera.isEmpty())
        setToastShown(QStringLiteral("cameraRemoved"), false);
    if (!microphone.isEmpty())
        setToastShown(QStringLiteral("microphoneRemoved"), false);
}

void ClassBoard::onOpenLocalMedia()
{
    MainWindow *window = MainWindow::instance();
    if (!window || !window->hasNoModalDialog() || !context())
        return;
    QString folder = context()->getRuntimeValue(QStringLiteral("LocalMediaPath"));
    if (folder.isEmpty())
        folder = StandardPath::getDesktopPath(); // USERPROFILE\Desktop on Windows; USERPROFILE is unset elsewhere
    UISettings *ui = UISettings::instance();
    // On the heap: a board deleted with its page while the dialog is open deletes it as its child.
    QPointer<QFileDialog> dialog = new QFileDialog(this, ui->getString(QStringLiteral("openLocalMediaFile")), folder,
                                                   ui->getString(QStringLiteral("openLocalMediaFilter")));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    window->setModalDialog(dialog);
    // exec runs an event loop of its own, in which this board may be deleted. The guarded pointer
    // is then null, and the method must return without using any member.
    const bool accepted = dialog->exec() == QDialog::Accepted;
    window->setModalDialog(nullptr);
    if (!dialog)
        return;
    if (accepted && !dialog->selectedFiles().isEmpty()) {
        const QFileInfo file(dialog->selectedFiles().first());
        // Stores the folder, not the file, as the starting point for the next time the dialog
        // opens.
        context()->setRuntimeValue(QStringLiteral("LocalMediaPath"), file.absolutePath());
        emit NotificationCenter::instance()->signal_openOnlineDoc(file.filePath(), file.fileName(), QStringList());
    }
    delete dialog;
}

// A capture error is written to the log here and changes no state of the board;
// onScreenCaptureError does the same for the screen.
void ClassBoard::exceptToCapture(int code, QString message)
{
    qDebug() << "ClassBoard::exceptToCapture";
    qDebug().noquote() << ",code=" + QString::number(code);
    qDebug().noquote() << ",message=" + loggedMessage(message);
}

void ClassBoard::onScreenCaptureError(int errorCode, QString message)
{
    qDebug() << "ClassBoard::onScreenCaptureError";
    qDebug().noquote() << ",code=" + QString::number(errorCode);
    qDebug().noquote() << ",message=" + loggedMessage(message);
}
