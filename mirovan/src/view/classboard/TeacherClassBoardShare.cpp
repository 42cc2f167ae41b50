// The teacher board's screen share: one ScreenshareManager per share, the screen stream in place
// of the courseware, and the recording told what it captures.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "model/User.h"
#include "modules/authorize/AuthorizeImSession.h"
#include "view/redpacket/RedPacketDialog.h"
#include "view/sharescreenview/ScreenshareManager.h"
#include "view/sharescreenview/ScreenshareTool.h"
#include "modules/screenshare/ScreenshareVirovovu.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "report/ReportFunctions.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/common/ToastTipManager.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"
#include "view/webtools/ClassWebTools.h"
#include "view/sharescreenview/ShareScreenWidget.h"
#include "utils/uisettings/UISettings.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <QDebug>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

// Null unless the newer front end is choosing a source or sharing: onShareScreen creates the
// manager before the dialog opens, and a cancelled choice, unshareScreen and resetScreenShare take
// it back. A manager here therefore does not prove that a share is running; screenSharing_ tells
// that.
ScreenshareManager *TeacherClassBoard::screenshareManager() const
{
    return screenshare_;
}

// The refusals come first, then the newer front end's choice of a source. screenSharing_ is set
// after both, so unshareScreen has nothing to do for a start given up on the way. The streams and
// views are then rearranged before the capture starts, through the ScreenshareManager on the newer
// front end and through the ShareScreenWidget's area on the older one.
void TeacherClassBoard::onShareScreen()
{
    qDebug() << "TeacherClassBoard::shareScreen";
    RedPacketDialog *redPacket = webTools() ? webTools()->redPacketDialog() : nullptr;
    if (redPacket && redPacket->isVisible()) {
        const QPointer<TeacherClassBoard> self = this;
        popTipDialogWithKey(QStringLiteral("closeRedPackagesThenScreenshare"), true, this);
        // The board may have gone with its page while the tip was open.
        if (self)
            emit signal_unShareScreen();
        return;
    }
    if (screenSharing_)
        return;
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    // A running link-up in mode 3 keeps the screen from being shared. With backupMixStream set to
    // "true" that holds for a student alone: for a teacher both halves of the inner condition are
    // false, so the share goes on even while a student is talking.
    if (classMode() == 3 && entry && entry->needLianMai() &&
        (config("backupMixStream") != QLatin1String("true") || (user && user->isStudent())) && classController() &&
        classController()->isStreamTalking()) {
        showToast(AutoCloseToast, QStringLiteral("forbitShareScreenOnLianMai"), 3000);
        return;
    }
    // The students lose the courseware while the screen covers it.
    if (revokeCoursewareAuthorization() && authorizeSession())
        authorizeSession()->sendAuthorize(QString());
    const bool newFrontEnd = context() && context()->isNewScreenShare();
    if (newFrontEnd) {
        if (!screenshare_)
            screenshare_ = new ScreenshareManager(nullptr);
        const QPointer<TeacherClassBoard> self = this;
        // The raw pointer is kept for comparing with screenshare_ and is not dereferenced after
        // the dialog, since the manager may be gone by then. The guarded pointers turn null when
        // their object is deleted, which is how the checks below notice it.
        ScreenshareManager *const chooser = screenshare_;
        const QPointer<ScreenshareManager> share = chooser;
        const QPointer<const ClassEntry> chosenFor = entry;
        // A share may start in a class that had already ended, so only an end during the choice
        // counts: status 3 before and after lets the share go on, status 2 before and 3 after
        // gives it up.
        const bool ended = entry && entry->getStatus() == 3;
        const bool chosen = share->selectDialog();
        // The board went with its page while the source was chosen: its unparented manager
        // starts no share and goes too.
        if (!self) {
            if (share)
                share->deleteLater();
            return;
        }
        // The class ended or went while the source was chosen: its end found no share to stop,
        // so none may start after it. A board reset meanwhile (the class was left) took the
        // manager back. A manager serves one share; a cancelled choice started none, so none is kept.
        const bool classGone = (entry && !chosenFor) || chosenFor != currentClass() ||
                               (!ended && chosenFor && chosenFor->getStatus() == 3) || leaveReason() != kNoLeave;
        // entry is used again further down as a plain pointer; that holds because a class deleted
        // during the dialog makes classGone true and returns here. When a reset has already
        // disposed of the manager, share may be null or waiting for deletion, and a second
        // deleteLater on it does no harm.
        if (!chosen || screenshare_ != chooser || classGone) {
            if (share)
                share->deleteLater();
            screenshare_ = nullptr;
            emit signal_unShareScreen();
            return;
        }
    }
    // Set before the capture can fail: onScreenCaptureError ends in unshareScreen, which returns
    // at once while this flag is false, so an early error would leave a half-started share behind.
    screenSharing_ = true;
    // A capture that fails while the screen is shared ends the share.
    if (CaptureAdapter *screen = screenCapture())
        connect(screen, &CaptureAdapter::signal_screenCaptureError, this, &TeacherClassBoard::onScreenCaptureError,
                Qt::UniqueConnection);
    // eventFilter and controlUserStreamForLargeClass ask the controller, not screenSharing_,
    // whether a share is on, so the two flags have to change together.
    if (classController())
        classController()->setScreenSharing(true);
    emit signal_updateRecordType(0);
    showShareScreenOnCourseware();
    if (newFrontEnd || classMode() != 3)
        closeIsolatedDocs();
    closeToolViewsForShare();
    emit signal_revokeAuthorizeAllUsers();
    // Reads what the primary view is showing, so it has to run before changeCoreVideoToPreview
    // acts on that view.
    announceShareContentStreams();
    changeCoreVideoToPreview(nullptr);
    if (classMode() == 3) {
        if (QWidget *bars = slideControlBarContainer())
            bars->hide();
        setRefreshFrameShown(false);
        adjustCameraCaptureResolution();
    } else {
        flipContentToVideo();
    }
    auto *core = qobject_cast<CoreVideoFrame *>(coreVideoFrame());
    if (QWidget *bar = core ? core->controlWidget() : nullptr)
        bar->hide();
    if (ActorsPreviewFrame *seats = actorsPreviewFrame()) {
        seats->returnAllFloatPreviews();
        // The newer front end shows the seats in its own strip over the shared screen.
        if (newFrontEnd)
            seats->setSeatsVisible(false);
    }
    if (MainWindow *window = MainWindow::instance())
        window->shareScreen();

    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    const bool agora = context() && context()->getStreamService() == QLatin1String("agora");
    // The null checks of entry, session and controller are part of announce, so the branches below
    // use the latter two unguarded. No stream is added here in mode 3, which goes through
    // updateMixStreams instead, or while the class status is not 2.
    const bool announce = entry && entry->getStatus() == 2 && classMode() != 3 && session && controller;
    if (newFrontEnd) {
        if (announce) {
            // On the newer front end only agora gives up the camera for the screen; with other
            // services the camera is left running. unshareScreen relies on this when it decides
            // whether to restart it.
            if (agora && cameraCapture()) {
                cameraCapture()->stop();
                session->removeStream(controller->getCameraStreamId());
            }
            session->addStream(controller->getScreenStreamId(), StreamType(StreamTypeImage | StreamTypeAudio), 1);
        }
        if (agora && actorsPreviewFrame() && entry)
            actorsPreviewFrame()->showTeacherShareScreen(entry->getTeacherName());
        connect(screenshare_.data(), &ScreenshareManager::signal_onStopScreenshare, this,
                &TeacherClassBoard::onSharedScreenCancelled, Qt::UniqueConnection);
        connect(screenshare_.data(), &ScreenshareManager::signal_largeClassUpdateMixStreams, this,
                &TeacherClassBoard::slot_largeClassUpdateMixStreams, Qt::UniqueConnection);
        screenshare_->start(screenCapture());
        if (classMode() == 3 && exploreFrame())
            exploreFrame()->onShareScreenStarted();
    } else {
        if (announce) {
            if (cameraCapture()) {
                session->removeStream(controller->getCameraStreamId());
                cameraCapture()->stop();
            }
            session->addStream(controller->getScreenStreamId(), StreamType(StreamTypeImage | StreamTypeAudio), 1);
        }
        if (actorsPreviewFrame() && entry)
            actorsPreviewFrame()->showTeacherShareScreen(entry->getTeacherName());
        // The widget has no parent, so the board has to close and delete it itself, in
        // unshareScreen or resetScreenShare. Its signals are connected before it is shown, so the
        // user's first move of the area is not lost.
        if (!shareWidget_) {
            shareWidget_ = new ShareScreenWidget(nullptr);
            connect(shareWidget_.data(), &ShareScreenWidget::signal_ShareAreaChanged, this,
                    &TeacherClassBoard::onSharedScreenUpdated);
            connect(shareWidget_.data(), &ShareScreenWidget::signal_ShareAreaCancelled, this,
                    &TeacherClassBoard::onSharedScreenCancelled);
            connect(shareWidget_.data(), &ShareScreenWidget::signal_SetAudioSpeakerCapture, this,
                    [this](bool capture) { onSetAudioSpeakerCapture(capture); });
            centerWidgetOnParent(shareWidget_, MainWindow::instance());
            shareWidget_->show();
        }
        shareArea_ = shareWidget_->shareRect();
        captureSharedScreen();
        onSetAudioSpeakerCapture(shareWidget_->isComputerSoundOn(), false);
    }
    if (classMode() != 3) {
        if (FloatPreviewFrame *window = streamTalkPreviewFrame())
            window->hide();
        if (getWhiteBoardPanel())
            getWhiteBoardPanel()->hide();
    }
    if (core)
        core->setOverlayVisible(false);
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("52"), QStringLiteral("screen_share"),
                       {{QStringLiteral("btn_name"), QStringLiteral("startshare")}}, 0,
                       QStringLiteral("screen_share_btn_click"));
}

void TeacherClassBoard::closeToolViewsForShare()
{
    // The shared screen covers the class: its web page hears it is hidden, its tools close.
    notifyWebPageShow(true);
    if (DiceDialogManager *dice = webTools() ? webTools()->diceManager() : nullptr)
        dice->reset();
    closeResponder();
    if (timer_)
        timer_->closeTimer();
    if (QWidget *upload = webTools() ? webTools()->qrCodeDialog() : nullptr)
        upload->close();
}

// Ends the share for both front ends: the manager's stop signal and the widget's cancel signal
// lead here. The window is put back before unshareScreen is called, so this happens even when no
// share is on and unshareScreen leaves at its first check.
void TeacherClassBoard::onSharedScreenCancelled()
{
    qDebug() << "TeacherClassBoard::onSharedScreenCancelled";
    if (MainWindow *window = MainWindow::instance())
        window->unshareScreen();
    unshareScreen();
}

void TeacherClassBoard::onSharedScreenUpdated(int x, int y, int width, int height)
{
    qDebug().noquote() << QStringLiteral("TeacherClassBoard::onSharedScreenUpdated: x=%1,y=%2,width=%3,height=%4")
                              .arg(x)
                              .arg(y)
                              .arg(width)
                              .arg(height);
    shareArea_ = QRect(x, y, width, height);
    captureSharedScreen();
    // captureSharedScreen returns early for an area such as 0 x 600 and then skips its own mix
    // update, so the mix is brought up to date here as well.
    if (classMode() == 3)
        updateMixStreams();
}

void TeacherClassBoard::captureSharedScreen()
{
    // A default QRect is 0 x 0, so nothing is captured once unshareScreen or resetScreenShare has
    // emptied the area. The same check ends a call during a newer front end's share, for which
    // onShareScreen does not fill shareArea_ and lets the manager run the capture.
    if (shareArea_.width() < 1 || shareArea_.height() < 1)
        return;
    qDebug() << "TeacherClassBoard::captureSharedScreen";
    CaptureAdapter *capture = screenCapture();
    auto *screen = dynamic_cast<IScreenCapture *>(capture);
    if (!screen)
        return;
    if (classMode() == 3) {
        // The shared area replaces the document area's copy.
        if (WindowSnapShotProvider *backup = backupSnapshotProvider())
            backup->stop();
        screen->setExternalScreenProvider(nullptr);
    }
    // A stopped capture gets its content before it starts; a running one is moved without a
    // restart. With an area at (100, 50) of 800 x 600 the first call starts it there, and dragging
    // the area to (120, 50) only sends the new position with the same size.
    if (capture->isStopped()) {
        _CaptureContent content;
        content.screenPosition = shareArea_.topLeft();
        content.screenSize = shareArea_.size();
        screen->setCaptureContent(content);
        capture->start();
    } else {
        screen->updateCaptureScreen(shareArea_.topLeft(), shareArea_.size());
    }
    if (classMode() == 3)
        updateMixStreams();
}

void TeacherClassBoard::onSetAudioSpeakerCapture(bool capture, bool)
{
    auto *screen = dynamic_cast<IScreenCapture *>(screenCapture());
    if (!screen)
        return;
    screen->enableSystemAudioMix(capture, 0);
    if (classController())
        classController()->setMixSpeaker(capture);
}

// During a share the base's adjustment must not run, or it could point the capture away from the
// shared area. unshareScreen clears screenSharing_ before it calls this, and so reaches the base.
void TeacherClassBoard::adjustScreenCapture()
{
    if (screenSharing_)
        captureSharedScreen();
    else
        ClassBoard::adjustScreenCapture();
}

// The connection made in onShareScreen is not undone with the share, so an error may also arrive
// when nothing is shared; unshareScreen then returns at its first check and the error is just
// logged.
void TeacherClassBoard::onScreenCaptureError(int errorCode, QString message)
{
    qDebug() << "ClassBoard::exceptToCapture:";
    qDebug().nospace() << ",code=" << errorCode;
    qDebug().noquote() << ",message=" + loggedMessage(message);
    unshareScreen();
}

// Finds its label by object name among the board's direct children and makes it on the first call;
// later calls, from eventFilter for instance, size and paint the same label anew. Mode 3 has no
// such mask, and hideShareScreenOnCourseware leaves early there too.
void TeacherClassBoard::showShareScreenOnCourseware()
{
    if (classMode() == 3)
        return;
    auto *mask = findChild<QLabel *>(QStringLiteral("ShareScreenOnCourseware"), Qt::FindDirectChildrenOnly);
    if (!mask) {
        mask = new QLabel(this);
        mask->setObjectName(QStringLiteral("ShareScreenOnCourseware"));
        mask->setAttribute(Qt::WA_TranslucentBackground);
        mask->setAlignment(Qt::AlignCenter);
    }
    // In mode 4 the seats' height is left free at the top: on a board 900 high with seats of 150
    // the mask starts at y 150 and is 750 high, reaching right to the chat button. In the other
    // modes it starts at the top left and leaves out the explore frame's width: 1600 less 300
    // gives 1300.
    const ActorsPreviewFrame *seats = actorsPreviewFrame();
    const int seatHeight = seats ? seats->height() : 0;
    if (classMode() == 4)
        mask->setGeometry(0, seatHeight, chatButton_ ? chatButton_->x() : width(), height() - seatHeight);
    else
        mask->setGeometry(0, 0, width() - (exploreFrame() ? exploreFrame()->width() : 0), height());
    QPixmap picture = QPixmap(QStringLiteral(":/bkg/images/classboard_background"))
                          .scaled(mask->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) {
        picture = QPixmap(mask->size());
        picture.fill(Qt::black);
    }
    QPainter painter(&picture);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawText(picture.rect(), Qt::AlignCenter,
                     UISettings::instance()->getString(QStringLiteral("ShareScreenOnCoursewareText")));
    painter.end();
    mask->setPixmap(picture);
    mask->show();
    mask->raise();
}

void TeacherClassBoard::hideShareScreenOnCourseware()
{
    if (classMode() == 3)
        return;
    if (auto *mask = findChild<QLabel *>(QStringLiteral("ShareScreenOnCourseware"), Qt::FindDirectChildrenOnly)) {
        mask->close();
        // The label stays a child of the board until the event loop deletes it. Without its name
        // showShareScreenOnCourseware cannot find it, so a share started in between makes a new
        // mask instead of reviving one about to go.
        mask->setObjectName(QString());
        mask->deleteLater();
    }
}

bool TeacherClassBoard::eventFilter(QObject *watched, QEvent *event)
{
    const bool handled = ClassBoard::eventFilter(watched, event);
    // The courseware mask follows the document area and the seats while the screen is shared.
    if (classController() && classController()->isScreenSharing()) {
        const QEvent::Type type = event->type();
        if (((watched == sliderFrame()) && (type == QEvent::Resize || type == QEvent::Move)) ||
            (watched == actorsPreviewFrame() && type == QEvent::Resize))
            showShareScreenOnCourseware();
    }
    return handled;
}

// The common end of a share, whether it was cancelled, stopped or broken off by a capture error.
// The flags, manager, widget and mask are cleared first, also when the class is being left;
// streams, camera and views are restored only when the class goes on.
void TeacherClassBoard::unshareScreen()
{
    qDebug() << "TeacherClassBoard::unshareScreen";
    if (!screenSharing_)
        return;
    screenSharing_ = false;
    if (classController())
        classController()->setScreenSharing(false);
    emit signal_updateRecordType(1);
    notifyWebPageShow(false);
    const bool newFrontEnd = context() && context()->isNewScreenShare();
    if (screenshare_) {
        // Disconnected before stop, so that the manager's own stop signal does not lead back here.
        // It may be the sender of the signal being handled, hence deleteLater and not delete.
        disconnect(screenshare_.data(), nullptr, this, nullptr);
        screenshare_->stop();
        screenshare_->deleteLater();
        screenshare_ = nullptr;
        if (classMode() == 3 && exploreFrame())
            exploreFrame()->onShareScreenStopped();
        // The seats hidden for the share's own strip come back, also when the class is left.
        if (ActorsPreviewFrame *seats = actorsPreviewFrame())
            seats->setSeatsVisible(true);
    }
    if (shareWidget_) {
        disconnect(shareWidget_.data(), nullptr, this, nullptr);
        shareWidget_->close();
        shareWidget_->deleteLater();
        shareWidget_ = nullptr;
    }
    hideShareScreenOnCourseware();
    if (MainWindow *window = MainWindow::instance())
        window->unshareScreen();
    if (leaveReason() != kNoLeave)
        return;
    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    // In mode 3 the capture is not stopped: adjustScreenCapture below passes it back to the base's
    // handling, and only the sound mix is switched off here.
    if (screenCapture() && classMode() != 3 && session && controller) {
        session->removeStream(controller->getScreenStreamId());
        screenCapture()->stop();
    }
    emit signal_unShareScreen();
    const bool agora = context() && context()->getStreamService() == QLatin1String("agora");
    if (actorsPreviewFrame() && (!newFrontEnd || agora))
        actorsPreviewFrame()->hideTeacherShareScreen();
    shareArea_ = QRect();
    if (screenCapture() && classMode() == 3) {
        if (auto *screen = dynamic_cast<IScreenCapture *>(screenCapture()))
            screen->enableSystemAudioMix(false, 0);
    }
    if (cameraCapture() && getCurrentClassStatus() == 2 && classMode() != 3 && session && controller) {
        const QString service = context() ? context()->getStreamService() : QString();
        if (newFrontEnd) {
            // Only these services stopped the camera for the share or need it restarted.
            if (service == QLatin1String("agora") || service == QLatin1String("zego")) {
                // With zego onShareScreen left the camera running, so it is stopped first to make
                // this a true restart; with agora it was already stopped for the share.
                cameraCapture()->stop();
                cameraCapture()->start();
            }
            announceOwnCameraStatusAfterShare();
            session->removeStreamSessionMemoment(controller->getCameraStreamId());
            publishLocalStream(2);
        } else {
            cameraCapture()->start();
            publishLocalStream(2);
            announceOwnCameraStatusAfterShare();
        }
    }
    flipContentToSlide();
    if (FloatPreviewFrame *window = streamTalkPreviewFrame())
        window->show();
    if (getWhiteBoardPanel())
        getWhiteBoardPanel()->show();
    adjustScreenCapture();
    if (classMode() == 3)
        updateMixStreams();
    if (FloatExploreFrame *bar = floatExploreFrame())
        bar->hidePopups();
    // Only a paged document gets its page bar back, as on every other flip to the slides.
    if (classMode() == 3 && sliderFrame() && sliderFrame()->isVisible() && slideControlBarContainer()) {
        const DocContainer *container = docManager() ? docManager()->currentContainer() : nullptr;
        const DocItem *front = container ? container->item() : nullptr;
        setSlideControlBarShown(front && (front->docType() == 1 || front->docType() == 5));
    }
    if (classMode() == 3 && contentMode() == 2)
        setRefreshFrameShown(true);
}

void TeacherClassBoard::announceOwnCameraStatusAfterShare()
{
    // With agora in a one-to-one class the own seat learns the restarted camera's state here.
    ClassController *controller = classController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    const User *me = currentUser();
    if (!devices || !me || classMode() != 1 || !context() ||
        context()->getStreamService() != QLatin1String("agora"))
        return;
    emit devices->signal_streamDeviceStatusUpdated(me->getId(), StreamTypeVideo,
                                                   StreamDeviceStatus(devices->cameraStatus(QString())));
}

// The two cases are checked separately. The second needs a player entry with a user, because the
// message names the user by id, name and type; a video without one is left as it is.
void TeacherClassBoard::announceShareContentStreams()
{
    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    const VideoHolder *core = coreVideoHolder();
    if (!session || !controller || !core)
        return;
    // The class's live picture becomes the shared screen while the teacher's camera led it.
    if (classMode() == 3 && core->videoSource() && core->videoSource() == cameraCapture())
        announceContentStreams();
    // A student's video on the primary view goes back to his seat on every client.
    if (core->sourceType() == VideoSourceRemotePlayer) {
        const PlayerEntry *entry = findPlayerEntryByPlayer(core->videoSource());
        if (entry && entry->user)
            session->changePlayerStream(entry->streamUrl, entry->streamType, 2, entry->user->getId(),
                                        entry->user->getName(), entry->user->getType(), false);
    }
}

// Drops a share without the restoring that unshareScreen does: streams and camera are not touched
// and its signals are not sent. It does not ask screenSharing_, so it also takes away a manager
// whose source is still being chosen; onShareScreen notices that when screenshare_ no longer
// equals its chooser.
void TeacherClassBoard::resetScreenShare()
{
    if (screenshare_) {
        disconnect(screenshare_.data(), nullptr, this, nullptr);
        screenshare_->stop();
        screenshare_->deleteLater();
        screenshare_ = nullptr;
    }
    if (shareWidget_) {
        disconnect(shareWidget_.data(), nullptr, this, nullptr);
        shareWidget_->close();
        shareWidget_->deleteLater();
        shareWidget_ = nullptr;
    }
    shareArea_ = QRect();
    hideShareScreenOnCourseware();
    screenSharing_ = false;
}
