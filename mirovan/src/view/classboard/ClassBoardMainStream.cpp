// The class board's main stream of same-city classes: the teacher's class as a live stream over
// the core video, watched every second, with the loading picture while no data comes.
#include "view/classboard/ClassBoard.h"

#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "model/User.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "view/classboard/LiveStreamUrlFetcher.h"
#include "view/common/FrameBase.h"
#include "view/common/ToastTipManager.h"
#include "view/previewframe/VideoCanvas.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QDebug>
#include <QTimerEvent>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// A watchdog event of the player: its code and name, the name again as "play_status".
void reportMainPlayStatus(const QString &code, const QString &status, const QString &address)
{
    reportAvEventTip(code, status,
                     {{QStringLiteral("main_stream_url"), address}, {QStringLiteral("play_status"), status}},
                     QString(), QString());
}

} // namespace

PlayerAdapter *ClassBoard::createMainStreamPlayerAdapter()
{
    return StreamContext::createMainStreamPlayer();
}

// Builds the player, its canvas, the loading picture, the address fetcher and the one-second
// timer, and leaves the views hidden. Nothing plays until switchMainstreamToCoreVideo(true); the
// timer runs from here on but onMainPlayerTimeout idles while the stream is not shown.
void ClassBoard::initMainStreamPlayer()
{
    if (!mainStreamEnabled_)
        return;
    qDebug() << "streamContextInitialized init FUN:" << Q_FUNC_INFO << " LINE:" << __LINE__;
    mainPlayer_ = createMainStreamPlayerAdapter();
    // Without a player no canvas, picture or timer is made here; the other main stream methods
    // test these pointers and do nothing when they are null.
    if (!mainPlayer_) {
        qWarning() << "createRtmpPlayerAdapter fail";
        return;
    }
    auto *canvas = new VideoCanvas(nullptr, this);
    mainCanvas_ = canvas;
    auto *background = new FrameBase(this);
    background->setObjectName(QStringLiteral("samecityBgImge"));
    // The picture is a window of its own while the canvas stays a child of the board, which is why
    // switchMainstreamToCoreVideo places one in global and the other in board coordinates.
    background->setTopLevelWindow(true, false);
    // A user who is neither teacher nor student gets the frame without a picture.
    const User *user = currentUser();
    if (user && user->isTeacher())
        background->setStyleSheet(QStringLiteral("#samecityBgImge {border-image:url(':/bkg/images/loading_teacher.png'); "
                                                 "background-position:Center;}"));
    else if (user && user->isStudent())
        background->setStyleSheet(QStringLiteral("#samecityBgImge {border-image:url(':/bkg/images/loading_student.png'); "
                                                 "background-position:Center;}"));
    background->setAutoFillBackground(false);
    mainBackground_ = background;
    // The fetcher is made and connected once, so each answer reaches onLiveStreamUrlFetched a
    // single time.
    if (!liveStreamFetcher_) {
        liveStreamFetcher_ = new LiveStreamUrlFetcher(this);
        connect(liveStreamFetcher_, &LiveStreamUrlFetcher::signal_fetched, this, &ClassBoard::onLiveStreamUrlFetched);
    }
    // At one tick a second, the counters in onMainPlayerTimeout count roughly in seconds.
    // startTimer returns 0 on failure, and timerEvent takes 0 as no timer.
    mainStreamTimerId_ = startTimer(1000, Qt::CoarseTimer);
    if (!mainStreamTimerId_)
        qWarning() << " mainPlayerTimer:" << mainStreamTimerId_;
    background->hide();
    canvas->hide();
    mainPlayer_->setVideoFrame(canvas);
}

// Puts the main stream over the core video or takes it away. Showing may start with the last known
// address, even an empty one; when the fetcher brings a different one, onLiveStreamUrlFetched
// restarts the player with it.
void ClassBoard::switchMainstreamToCoreVideo(bool show)
{
    if (!mainStreamEnabled_ || !mainPlayer_ || !mainCanvas_ || !mainBackground_)
        return;
    // Set before the address is asked for below: with the flag still false, onLiveStreamUrlFetched
    // would treat a failed request as one for a stream already off and show no toast.
    mainStreamShown_ = show;
    // The choice is stored with the controller under the class id, before the reset below touches
    // the board's own flag.
    if (currentClass_ && classController_) {
        qDebug() << " save the class status";
        classController_->setMainStreamShown(currentClass_->getId(), show);
    }
    if (!show) {
        // The reset leaves liveStreamUrl_ alone, so the report that follows still names the
        // address that was playing.
        resetMainPlayerStatus(false);
        reportAvEventTip(KeyTipCode::media1016, QStringLiteral("play_stop"),
                         {{QStringLiteral("main_stream_url"), liveStreamUrl_},
                          {QStringLiteral("operation"), QStringLiteral("play_stop")}},
                         QString(), QString());
        return;
    }
    const User *user = currentUser();
    if (user && user->isTeacher()) {
        mainCanvas_->show();
        mainBackground_->show();
    }
    // With the board's corner at global (100, 50) and the core video's at (400, 150), the canvas
    // goes to (300, 100) inside the board and the picture window to (400, 150) on the screen.
    const QPoint global = coreVideoFrame()->mapToGlobal(QPoint(0, 0));
    mainCanvas_->setGeometry(QRect(mapFromGlobal(global), coreVideoFrame()->size()));
    mainBackground_->setGeometry(QRect(global, coreVideoFrame()->size()));
    mainPlayer_->updateRenderWindow();
    mainPlayer_->setFillMode(0);
    const QString address = onGetLiveStreamUrl();
    mainPlayer_->setStream(address, 3);
    mainPlayer_->play();
    reportAvEventTip(KeyTipCode::media1014, QStringLiteral("play_start"),
                     {{QStringLiteral("main_stream_url"), address}, {QStringLiteral("operation"), QStringLiteral("play_start")}},
                     QString(), QString());
}


// Brings the stream back to its off state: player stopped, flags and both counters cleared, views
// hidden, the slider frame shown again. The address and the timer stay, so a later show can start
// at once and counts its ticks from zero.
void ClassBoard::resetMainPlayerStatus(bool)
{
    if (mainPlayer_) {
        qDebug() << " isPlaying:" << mainPlayer_->isPlaying();
        mainPlayer_->stop();
    }
    mainStreamShown_ = false;
    mainPlaying_ = false;
    hasBitCnt_ = 0;
    noBitCnt_ = 0;
    if (mainCanvas_)
        mainCanvas_->hide();
    if (mainBackground_) {
        mainBackground_->hide();
        qDebug() << " isVisible:" << mainBackground_->isVisible();
    }
    sliderFrame()->show();
}

QString ClassBoard::onGetLiveStreamUrl()
{
    // Asked without a blocking wait, which would pump events that may delete the board (see
    // LiveStreamUrlFetcher); the answer comes in onLiveStreamUrlFetched, the last good address
    // serves meanwhile.
    if (!liveStreamFetcher_ || liveStreamFetcher_->isFetching())
        return liveStreamUrl_;
    // With no current class, or when fetch refuses, no answer would ever arrive, so the failure is
    // handled at once as an empty answer. That leaves liveStreamUrl_ as it was, and the caller
    // still gets the last good address.
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry || !liveStreamFetcher_->fetch(entry->getId()))
        onLiveStreamUrlFetched(QString());
    return liveStreamUrl_;
}

// Takes the fetcher's answer. An empty one is reported but never overwrites the last good address;
// a new one restarts the player only while the stream is shown.
void ClassBoard::onLiveStreamUrlFetched(const QString &address)
{
    // An answer that comes after the main stream went off tells the user nothing: the stream
    // it was asked for is no longer shown, and a class end has closed the toasts already.
    if (address.isEmpty() && !mainStreamShown_) {
        qDebug() << "ClassBoard::onLiveStreamUrlFetched: no address, the main stream is off";
        return;
    }
    if (address.isEmpty()) {
        qDebug() << " rtmp is empty";
        ToastTipManager::instance()->makeToast(AutoCloseToast, QStringLiteral("noLiveStreamUrl"), 2000, nullptr);
        reportCommonTip(QStringLiteral("samecity"), QStringLiteral("onHttpGetLiveStreamUrl-failed"));
        return;
    }
    // Compared before the assignment. The watchdog asks again and again while no data comes, and
    // an unchanged answer must not restart the player here.
    const bool changed = address != liveStreamUrl_;
    liveStreamUrl_ = address;
    if (changed && mainStreamShown_ && mainPlayer_) {
        mainPlayer_->setStream(liveStreamUrl_, 3);
        mainPlayer_->play();
    }
}

// The watchdog, run on each timer tick: it reads the player's statistic, shows or hides the
// loading picture and restarts the player while nothing arrives. At least one of the two counters
// is zero after every tick.
void ClassBoard::onMainPlayerTimeout()
{
    if (!mainStreamEnabled_ || !mainBackground_ || !mainPlayer_)
        return;
    // Counts left from an earlier showing must not carry over into the next one.
    if (!mainStreamShown_) {
        hasBitCnt_ = 0;
        noBitCnt_ = 0;
        return;
    }
    const User *user = currentUser();
    auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data());
    // Repeated on each tick, so a teacher whose whiteboard is on is turned to the video for as
    // long as the main stream is shown.
    if (user && user->isTeacher() && panel && panel->isVirovovuOn())
        flipContentToVideo();
    const int data = mainPlayer_->getPlaybackStatistic();
    if (data >= 1) {
        // Two ticks in a row with data hide the picture. The count then starts over, so a steady
        // stream repeats this step and its report on every second tick.
        if (++hasBitCnt_ == 2) {
            mainBackground_->hide();
            hasBitCnt_ = 0;
            reportMainPlayStatus(KeyTipCode::media1015, ReportEvent::onPlayStart, liveStreamUrl_);
        }
        noBitCnt_ = 0;
    } else if (data < 0) {
        // A negative statistic counts neither as data nor as silence: both series start over and
        // the player is left alone.
        hasBitCnt_ = 0;
        noBitCnt_ = 0;
    } else {
        // Ticks without data, counted from 1: the address is asked for at 2, 4, 6 and so on, the
        // picture appears at 5, the missing data is reported at 10 and 20, and at 30 the player is
        // stopped and the count returns to 0.
        ++noBitCnt_;
        if (noBitCnt_ % 5 == 0)
            mainBackground_->show();
        if (noBitCnt_ == 30) {
            noBitCnt_ = 0;
            mainPlayer_->stop();
            if (!liveStreamUrl_.isEmpty())
                ToastTipManager::instance()->makeToast(AutoCloseToast, QStringLiteral("liveStreamReconnect"), 3000,
                                                       nullptr);
            qDebug() << " rtmpUrl stop";
            reportMainPlayStatus(KeyTipCode::media1017, ReportEvent::onPlayStop, liveStreamUrl_);
        }
        // After the wrap at 30 the count is 0, which passes this test and the next, so the
        // thirtieth tick also reports missing data and asks for the address.
        if (noBitCnt_ % 10 == 0)
            reportMainPlayStatus(KeyTipCode::media1037, QStringLiteral("on_play_no_data"), liveStreamUrl_);
        if (noBitCnt_ % 2 == 0)
            onGetLiveStreamUrl();
        // Each tick without data starts the player anew, also right after the stop at 30, with
        // whatever address is known by then.
        mainPlayer_->setStream(liveStreamUrl_, 3);
        mainPlayer_->play();
        hasBitCnt_ = 0;
    }
    mainPlaying_ = mainPlayer_->isPlaying();
    qDebug() << "hasBitCnt:" << hasBitCnt_ << " noBitCnt:" << noBitCnt_ << " isPlaying:" << mainPlaying_
             << " bitValue:" << data;
}

void ClassBoard::timerEvent(QTimerEvent *event)
{
    // Timers other than the watchdog's go on to QFrame.
    if (mainStreamTimerId_ && event->timerId() == mainStreamTimerId_) {
        onMainPlayerTimeout();
        return;
    }
    QFrame::timerEvent(event);
}
