// The teacher board's screen share: one ScreenshareManager per share, the screen stream in place
// of the courseware, and the recording told what it captures.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "model/User.h"
#include "modules/authorize/AuthorizeImSession.h"
#include "modules/red_packet/RedPacketDialog.h"
#include "modules/screenshare/ScreenshareManager.h"
#include "modules/screenshare/ScreenshareTool.h"
#include "modules/screenshare/ScreenshareVirovovu.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "report/ReportFunctions.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/common/ToastTipManager.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/webtools/ClassWebTools.h"

#include <QDebug>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::currentUser;

ScreenshareManager *TeacherClassBoard::screenshareManager() const
{
    return screenshare_;
}

void TeacherClassBoard::onShareScreen()
{
    qDebug() << "TeacherClassBoard::shareScreen";
    RedPacketDialog *redPacket = webTools() ? webTools()->redPacketDialog() : nullptr;
    if (redPacket && redPacket->isVisible()) {
        popTipDialogWithKey(QStringLiteral("closeRedPackagesThenScreenshare"), true, this);
        emit signal_unShareScreen();
        return;
    }
    if (screenSharing_)
        return;
    const ClassEntry *entry = currentClass();
    const User *user = currentUser();
    if (classMode() == 3 && entry && entry->needLianMai() &&
        (config("backupMixStream") != QLatin1String("true") || (user && user->isStudent())) && classController() &&
        classController()->isLinkUpPublisher()) {
        showToast(AutoCloseToast, QStringLiteral("forbitShareScreenOnLianMai"), 3000);
        return;
    }
    // The students lose the courseware while the screen covers it.
    if (revokeCoursewareAuthorization() && authorizeSession())
        authorizeSession()->sendAuthorize(QString());
    if (!screenshare_)
        screenshare_ = new ScreenshareManager(nullptr);
    if (!screenshare_->selectDialog()) {
        screenshare_->deleteLater();
        screenshare_ = nullptr;
        emit signal_unShareScreen();
        return;
    }
    screenSharing_ = true;
    if (classController())
        classController()->setScreenSharing(true);
    emit signal_updateRecordType(0);
    emit signal_revokeAuthorizeAllUsers();
    changeCoreVideoToPreview(nullptr);
    if (ActorsPreviewFrame *seats = actorsPreviewFrame())
        seats->returnAllFloatPreviews();
    StreamSession *session = StreamSession::instance();
    if (entry && entry->getStatus() == 2 && classMode() != 3 && session && classController())
        session->addStream(classController()->getScreenStreamId(), StreamType(StreamTypeImage | StreamTypeAudio), 1);
    connect(screenshare_.data(), &ScreenshareManager::signal_onStopScreenshare, this,
            &TeacherClassBoard::onSharedScreenCancelled, Qt::UniqueConnection);
    connect(screenshare_.data(), &ScreenshareManager::signal_largeClassUpdateMixStreams, this,
            &TeacherClassBoard::slot_largeClassUpdateMixStreams, Qt::UniqueConnection);
    screenshare_->start(screenCapture());
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("52"), QStringLiteral("screen_share"),
                       {{QStringLiteral("btn_name"), QStringLiteral("startshare")}}, 0,
                       QStringLiteral("screen_share_btn_click"));
}

void TeacherClassBoard::onSharedScreenCancelled()
{
    qDebug() << "TeacherClassBoard::onSharedScreenCancelled";
    unshareScreen();
}

void TeacherClassBoard::unshareScreen()
{
    qDebug() << "TeacherClassBoard::unshareScreen";
    if (!screenSharing_)
        return;
    screenSharing_ = false;
    if (classController())
        classController()->setScreenSharing(false);
    emit signal_updateRecordType(1);
    if (screenshare_) {
        disconnect(screenshare_.data(), nullptr, this, nullptr);
        screenshare_->stop();
        screenshare_->deleteLater();
        screenshare_ = nullptr;
    }
    if (leaveReason() != kNoLeave)
        return;
    updateMixStreams();
    StreamSession *session = StreamSession::instance();
    if (screenCapture() && classMode() != 3 && session && classController()) {
        session->removeStream(classController()->getScreenStreamId());
        screenCapture()->stop();
    }
    emit signal_unShareScreen();
    flipContentToSlide();
}

void TeacherClassBoard::resetScreenShare()
{
    if (screenshare_) {
        disconnect(screenshare_.data(), nullptr, this, nullptr);
        screenshare_->stop();
        screenshare_->deleteLater();
        screenshare_ = nullptr;
    }
    screenSharing_ = false;
}
