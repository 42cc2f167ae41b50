// The lesson replay of an ended class: the class-over mask and a waiting toast, the replay
// address asked for 3 s later (again every 30 s after a failure), the address list built from the
// chosen channel, and the replay view over the content area.
#include "view/classboard/ClassBoard.h"

#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/replayer/Replayer.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// Time between the class-over mask and the first request for the replay.
constexpr int kClassOverDelayMs = 3000;
constexpr int kReplayRetryMs = 30000;
constexpr qint64 kLongestReplayWaitMs = 3600000;

// Server recording, the only record mode whose replay the business service knows.
constexpr int kServerRecord = 1;

} // namespace

ReplayerSpace::Replayer *ClassBoard::replayer() const
{
    return replayer_;
}

// Class mode 3 expects a replay whatever its record mode; other classes only when recorded on the
// server. prepareReplay uses this to decide on the waiting toast.
bool ClassBoard::isReplayExpected() const
{
    return classMode() == 3 || (classController_ && classController_->getRecordMode() == kServerRecord);
}

// Entry to the replay of an ended class: it runs only for status 3 and not for an experience
// lesson.
void ClassBoard::prepareReplay()
{
    if (!context() || !context()->getCurrentClass() || !currentClass_ || currentClass_->getStatus() != 3 ||
        currentClass_->isExperienceLesson())
        return;
    // An id of 0 means no toast is up, so repeated calls do not stack toasts. It stays until
    // doReplay closes it and sets the id back to 0.
    if (isReplayExpected() && replayToastId_ == 0) {
        replayToastId_ = ToastTipManager::instance()->makeToast(
            StayToast, classEndedInRoom_ ? QStringLiteral("loadingStream") : QStringLiteral("replayvediopreparing"), 0,
            nullptr);
    }
    showClassOver();
}

// Masks the content and notes which class the replay is for, since by the time the timer fires the
// board may hold another one.
void ClassBoard::showClassOver()
{
    maskContentFrame(QStringLiteral("classOver"), false);
    replayClassId_ = currentClass_ ? currentClass_->getClassUniqueId() : QString();
    QTimer::singleShot(kClassOverDelayMs, this, &ClassBoard::replayVideoReady);
}

// Asks the business service for the replay's status; reached from the timers of showClassOver and
// replayVideoFailedFromServerVideo.
void ClassBoard::replayVideoReady()
{
    qDebug() << "ClassBoard::replayVideoReady";
    // If class A ended and the board has moved to class B before the timer fired, the ids differ
    // and the request is dropped. This also ends the retries for A.
    if (!currentClass_ || replayClassId_.isEmpty() || replayClassId_ != currentClass_->getClassUniqueId()) {
        qDebug() << "-- class is not replay class";
        return;
    }
    if (!classController_ || classController_->getRecordMode() != kServerRecord)
        return;
    BusinessService *business = context() ? context()->getBusinessService() : nullptr;
    const User *user = currentUser();
    const ClassEntry *current = context() ? context()->getCurrentClass() : nullptr;
    if (!business || !user || !current)
        return;
    // A class with an institution is asked for by app, user and class id, another by its unique id
    // alone; both requests carry the user's token.
    if (current->hasInstitution())
        business->getServerReplayVideoStatusForUser(context()->getAppId(), user->getId(), current->getId(),
                                                    user->getToken());
    else
        business->getServerReplayVideoStatus(currentClass_->getClassUniqueId(), user->getToken());
}

// Builds a large class's address from ids alone. Base b, app a1, class c9, teacher t5 and record
// mode 4 give b/vod/lmv/a1_c9_t5_7.mp4; any other record mode ends in _1. Both the context and
// currentClass_ must be set, as neither is checked here.
QString ClassBoard::largeClassReplayUrl(const QString &base) const
{
    const QString kind = currentClass_->getRecordMode() == 4 ? QStringLiteral("7") : QStringLiteral("1");
    return QStringLiteral("%1/vod/lmv/%2_%3_%4_%5.mp4")
        .arg(base, context()->getAppId(), currentClass_->getClassUniqueId(), currentClass_->getTeacherId(), kind);
}

// Turns the server's answer into an address and starts the replay. The class is matched by getId()
// here, while onReplayLoaded matches by the unique id.
void ClassBoard::replayVideoSuccessFromServerVideo(QString classId, QString playUrl)
{
    if (!currentClass_ || classId != currentClass_->getId())
        return;
    // Takes over the channel the user last switched to, but only while the configured channel text
    // still contains it; otherwise replayServerUrl stays as it is.
    const auto chooseChannel = [] {
        const QString channels = config("vodUrls");
        const QString last = context()->getRuntimeValue(QStringLiteral("lastPlaybackChannelUrl"));
        if (!channels.isEmpty() && !last.isEmpty() && channels.contains(last))
            context()->setConfigValue(QStringLiteral("replayServerUrl"), last);
    };
    QStringList urls;
    // In mode 3 the server's playUrl is not used. A configured large class address wins, and only
    // when it is empty does the chosen channel serve as base.
    if (classMode() == 3) {
        QString base = config("normalLargeClassReplayUrl");
        if (base.isEmpty()) {
            chooseChannel();
            base = config("replayServerUrl");
        }
        urls << largeClassReplayUrl(base);
        qDebug() << "replay:largeclass replay url:" << urls;
    } else {
        chooseChannel();
        // The playUrl comes without its extension: server s and playUrl x/y give s/x/y.mp4.
        urls << QStringLiteral("%1/%2.mp4").arg(config("replayServerUrl"), playUrl);
        qDebug() << "ClassBoard::replayVideoSuccessFromServerVideo:" << urls;
    }
    doReplay(urls);
    // Both branches put exactly one address in the list, so first() is valid.
    reportKeyTip(QStringLiteral("replay"), QStringLiteral("2005"), QStringLiteral("replay-get-url-success-") + urls.first());
    if (actionFrame_)
        actionFrame_->setReplayAvailable(true);
}

// Tries again after the retry delay, with no limit on the number of tries; replayVideoReady stops
// the series once the class has changed.
void ClassBoard::replayVideoFailedFromServerVideo(QString msg)
{
    reportKeyTip(QStringLiteral("replay"), QStringLiteral("2006"), QStringLiteral("getReplyUrlFailedFromServer-") + msg);
    if (currentClass_)
        QTimer::singleShot(kReplayRetryMs, this, &ClassBoard::replayVideoReady);
}

// The room is left in either case; the dialog is shown only to someone who was not in the room
// when the class ended.
void ClassBoard::onReplayVideoExpired()
{
    if (!classEndedInRoom_)
        popTipDialogWithKey(QStringLiteral("playbackVideoExpired"), true, nullptr);
    emit NotificationCenter::instance()->signal_leaveRoom(context() ? context()->getCurrentClass() : nullptr,
                                                          LeaveFromNormal);
}

// Starts the replay with the given addresses: closes the waiting toast, lifts the mask, and
// creates and sizes the replay view before playing. Used for the first start and again after a
// channel change.
void ClassBoard::doReplay(QStringList urls)
{
    if (!currentClass_ || !context() || !context()->getCurrentClass())
        return;
    if (replayToastId_ != 0) {
        ToastTipManager::instance()->closeTip(replayToastId_);
        replayToastId_ = 0;
    }
    // Stored before the minimized check, so the addresses are at hand for a postponed replay and
    // for a later channel change.
    replayUrls_ = urls;
    if (MainWindow *window = MainWindow::instance(); window && window->isMinimized()) {
        qDebug() << "ClassBoard::doReplay:but mainwindow minimized";
        // With the main window minimized nothing is created or played yet; only this flag and the
        // addresses remain.
        replayPostponed_ = true;
        return;
    }
    // Taken before the player starts, as onReplayLoaded measures the user's wait from here.
    replayStartTime_ = QDateTime::currentMSecsSinceEpoch();
    maskKey_ = QStringLiteral("loadingReplayVideo");
    unmaskContentFrame();
    createReplayer();
    resizeReplayFrame();
    replayer_->replay(currentClass_->getClassUniqueId(), urls);
    emit NotificationCenter::instance()->signal_classReplayReady(currentClass_);
    reportKeyTip(QStringLiteral("replay"), QStringLiteral("2004"), QStringLiteral("replay-ready"));
}

// One view serves all replays of the board; the early return also keeps the signals from being
// connected twice.
void ClassBoard::createReplayer()
{
    if (replayer_)
        return;
    replayer_ = new ReplayerSpace::Replayer(this);
    replayer_->setObjectName(QStringLiteral("replayer"));
    replayer_->show();
    // Toasts move to the replay view's mask frame, since the view covers the board.
    ToastTipManager::instance()->attach(replayer_->maskFrame(), 20, 0);
    ToastTipManager::instance()->setReady();
    connect(replayer_, &ReplayerSpace::Replayer::signal_noReplayVideo, this, &ClassBoard::noReplayVideo);
    connect(replayer_, &ReplayerSpace::Replayer::signal_loaded, this, &ClassBoard::onReplayLoaded);
    connect(this, &ClassBoard::signal_playbackChannelChanged, replayer_,
            &ReplayerSpace::Replayer::playbackChannelChanged);
}

// The view is a child of the board, so the origin with the board's size covers it fully.
void ClassBoard::resizeReplayFrame()
{
    if (replayer_)
        replayer_->setGeometry(0, 0, width(), height());
}

// A notice about another class than the current one must not mask the content.
void ClassBoard::noReplayVideo(const ClassEntry *entry)
{
    if (entry && currentClass_ && entry->getClassUniqueId() == currentClass_->getClassUniqueId())
        maskContentFrame(QStringLiteral("classNoReplayVideo"), false);
}

// Reports how long the user waited from doReplay to the loaded video.
void ClassBoard::onReplayLoaded(QString classId)
{
    qDebug() << "ClassBoard::onReplayLoaded:" << classId;
    if (!currentClass_ || classId != currentClass_->getClassUniqueId() || replayStartTime_ <= 0)
        return;
    // A clock set back gives 0, a very long wait an hour.
    const qint64 elapsed =
        qBound<qint64>(0, qint32(QDateTime::currentMSecsSinceEpoch() - replayStartTime_), kLongestReplayWaitMs);
    // Cleared so that a further load signal for the same start is not reported again.
    replayStartTime_ = 0;
    const QString ms = QString::number(elapsed);
    reportAvEventTip(QStringLiteral("1036"), QStringLiteral("wait_replay_time"), {{QStringLiteral("duration"), ms}},
                     QString(), QStringLiteral("wait_replay_time_") + ms);
}

// Moves the replay to another channel: stores the choice, rebuilds the addresses on the new base
// and starts again. Choosing the channel already in use does nothing.
void ClassBoard::playbackChannelChanged(QString vodUrl)
{
    if (vodUrl == lastPlaybackChannel_)
        return;
    qDebug() << "ClassBoard::playbackChannelChanged:" << vodUrl;
    lastPlaybackChannel_ = vodUrl;
    if (!context())
        return;
    // The runtime value is what replayVideoSuccessFromServerVideo looks up for the next replay.
    context()->setRuntimeValue(QStringLiteral("lastPlaybackChannelUrl"), vodUrl);
    // Read before it is overwritten: the old base has to be cut from the stored addresses below.
    const QString old = config("replayServerUrl");
    context()->setConfigValue(QStringLiteral("replayServerUrl"), vodUrl);
    QStringList urls;
    if (classMode() == 3) {
        if (currentClass_)
            urls << largeClassReplayUrl(vodUrl);
    } else {
        for (QString url : qAsConst(replayUrls_)) {
            // With old base u1 and new base u2, u1/a.mp4 is cut to /a.mp4 and becomes u2/a.mp4.
            if (!old.isEmpty())
                url.remove(old);
            urls << vodUrl + url;
        }
    }
    // With no addresses known yet, the stored choice is enough and takes effect when a replay
    // starts.
    if (urls.isEmpty())
        return;
    // A replay view that already exists hears of the new addresses first; doReplay then creates
    // one if needed and stores the list, so the next change cuts the right base.
    emit signal_playbackChannelChanged(urls);
    doReplay(urls);
}
