// The teacher board's life-cycle pieces beside its main road: the stage reports when everybody
// leaves the stage, the backup-mix check that decides whether a lost recording server is worth a
// toast, the slider frame's size, the feature sessions and the announcements made when leaving.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "Profile.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "model/serialization/serializationCenter.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/classboard/BoardContext.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/FlickerManager.h"
#include "view/previewframe/VideoHolder.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QDebug>
#include <QTimerEvent>

#include <cmath>

using boardcontext::classMode;
using boardcontext::config;

// Reports the user on the primary view first and then the floating ones, whose ids come from the
// seat container and not from the records. It just reports: no seat is moved and no authorisation
// withdrawn.
void TeacherClassBoard::reportAllOffStage()
{
    if (coreVideoHolder() && coreVideoHolder()->videoSource())
        reportStageChange(coreVideoHolder()->actorId(), false);
    if (ActorsPreviewFrame *seats = actorsPreviewFrame()) {
        QStringList floating;
        seats->collectFloatPreviewIds(floating);
        for (const QString &id : qAsConst(floating))
            reportStageChange(id, false);
    }
}

// An id of -1 means that no timer runs. A second call while one is running changes nothing, so the
// first deadline stands and is not pushed back.
void TeacherClassBoard::startBackupMixTimer()
{
    if (backupMixTimerId_ != -1)
        return;
    backupMixTimerId_ = startTimer(kBackupMixCheckMs, Qt::CoarseTimer);
}

// Also forgets a pending server failure, so the next check starts without one left over from
// before. Calling it with no timer running is harmless and still clears the failure.
void TeacherClassBoard::stopBackupMixTimer()
{
    if (backupMixTimerId_ != -1)
        killTimer(backupMixTimerId_);
    backupMixTimerId_ = -1;
    pendingRtmpFailure_ = false;
}

// Needs all three: mode 3, the backup mix switched on, and class status 2, the status that
// largeClassRunning() takes as running.
void TeacherClassBoard::startBackupMixCheckOnEntering()
{
    if (classMode() == 3 && config("backupMixStream") == QLatin1String("true") && getCurrentClassStatus() == 2)
        startBackupMixTimer();
}

// Switches the mode on and does not switch it off. A panel of another type makes the cast give
// null, and nothing happens.
void TeacherClassBoard::applySetupVirovovuMode()
{
    auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
    const ClassController *controller = classController();
    if (panel && controller && controller->isVirovovuEnabled() && controller->hasDocumentArea())
        panel->setVirovovuMode(true);
}

// Returns true when the event belonged to this timer, so the caller can tell it from the board's
// other timers. The -1 test comes first so that no event is matched while the check is not
// running.
bool TeacherClassBoard::handleBackupMixTimer(QTimerEvent *event)
{
    if (backupMixTimerId_ == -1 || event->timerId() != backupMixTimerId_)
        return false;
    // The backup mix had its time to take over: a server still lost is the teacher's concern.
    if (pendingRtmpFailure_)
        showToast(AutoCloseToast, QStringLiteral("obs_failedToConnectRTMPServer"), 5000);
    // Qt's timers repeat until killed, so this makes the check run once. It must follow the toast,
    // because stopping also clears the failure flag that the toast depends on.
    stopBackupMixTimer();
    return true;
}

// The blink is registered under a name, and stopHandsUpBlink() finds it again by the same one; the
// two strings must stay equal.
void TeacherClassBoard::registerHandsUpBlink()
{
    FlickerManager::instance()->addWork(QStringLiteral("flickHandsUp"), kHandsUpBlinkMs);
}

void TeacherClassBoard::stopHandsUpBlink()
{
    FlickerManager::instance()->work(QStringLiteral("flickHandsUp"))->clear();
}

void TeacherClassBoard::enterFeatureSessions()
{
    ClassBoard::enterFeatureSessions();
    if (!isStandardGroupClass())
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    // Disconnecting first leaves one connection however often the sessions are entered. As it is
    // queued, the slot runs from the event loop after the signal has returned, not inside the
    // sender's call.
    disconnect(hub, &NotificationCenter::signal_massClicked, this, &TeacherClassBoard::slot_openGatherMode);
    connect(hub, &NotificationCenter::signal_massClicked, this, &TeacherClassBoard::slot_openGatherMode,
            Qt::QueuedConnection);
}

QFrame *TeacherClassBoard::createSliderFrame()
{
    QFrame *slider = ClassBoard::createSliderFrame();
    // The width comes from the interface settings, with 640 as the fallback, and the height keeps
    // 4:3: 640 * 0.75 = 480, rounded for widths that do not divide evenly. Both members are set
    // even if the base class gives no frame.
    slideWidth_ = UISettings::instance()->getDimension(QStringLiteral("coreSlideFrameWidth"), 640);
    slideHeight_ = int(std::lround(slideWidth_ * 0.75));
    if (slider)
        slider->setFixedSize(slideWidth_, slideHeight_);
    return slider;
}

// The signal names the document and page that are current at this moment, so it has to go out
// before leaving changes them; the saving is left to the signal's receivers.
void TeacherClassBoard::saveWhiteboardBeforeLeaving()
{
    serializationCenter *persistence = serializationCenter::instance();
    emit NotificationCenter::instance()->signal_saveSerializedVirovovuData(
        persistence->currentDocKey(), persistence->currentDocUrl(), persistence->currentPageId());
}

// Applies in modes 2 and 4, and when the primary view shows a remote player with video. It just
// announces the stream at place 2, as flipPreviewToPrimary() does for a user who makes room; there
// is no stage report or reward.
void TeacherClassBoard::reannouncePrimaryPlayerOnLeaving()
{
    const int mode = classMode();
    const VideoHolder *core = coreVideoHolder();
    if ((mode != 2 && mode != 4) || !core || core->sourceType() != VideoSourceRemotePlayer ||
        !(core->streamTypes() & StreamTypeVideo))
        return;
    StreamSession *session = StreamSession::instance();
    const PlayerEntry *entry = findPlayerEntryByPlayer(core->videoSource());
    if (!session || !entry || !entry->user)
        return;
    // The students put the student back into his seat: the primary view leaves with the teacher.
    session->changePlayerStream(entry->streamUrl, entry->streamType, 2, entry->user->getId(),
                                entry->user->getName(), entry->user->getType(), false);
}

void TeacherClassBoard::removeMediaDocsOnLeaving()
{
    if (classMode() == 3 || !docManager_)
        return;
    DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance();
    if (!docs)
        return;
    // Media documents alone are removed; the others stay in the session. Containers without an
    // item are skipped.
    for (DocContainer *container : docManager_->docList()) {
        if (container && container->item() && container->item()->isMediaDoc())
            docs->removeDoc(container->item()->docId(), QString());
    }
}

// Sends the same announcement as a flip to the primary view in mode 3, except that the screen
// stream is filled in during a share and empty otherwise.
void TeacherClassBoard::announceMixedStreamAgain()
{
    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    if (!session || !controller)
        return;
    // The students' line plays the mixed stream; the shared screen leads it while a share runs.
    session->addLargeClassStream(controller->getStreamId7(),
                                 isScreenSharing() ? controller->getScreenStreamId() : QString(),
                                 controller->getCameraStreamId(), controller->getH5MixStreamId());
}
