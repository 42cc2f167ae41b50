// The teacher board's primary view and floating seats: the streams re-announced when a seat
// moves to the primary view or back, the authorisation and reward that go with it, and the
// records from which every student's client shows the same floating seats at the same places.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "docmanager/MutiDocManager.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"
#include "modules/reward/ClassReward.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "utils/json/Json.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/common/autolayout/AutoLayoutView.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// Empty while there is no current user; a comparison with a real seat's id then fails, and the
// seat is treated as somebody else's.
QString ownId()
{
    const User *me = currentUser();
    return me ? me->getId() : QString();
}

// The "super" setting counts in mode 4 alone. The two seat announcements below use this to decide
// whether a mute value travels with the seat.
bool superSmallClass()
{
    return classMode() == 4 && config("smallClassMode") == QLatin1String("super");
}

// Called on a user's way back from the primary view or a floating seat. Nothing is given unless
// the mode is 4, the controller has the automatic reward switched on and UserManager holds a state
// for the user.
void giveAutoReward(const QString &userId, ClassController *controller)
{
    if (classMode() != 4 || !controller || !controller->isAutoRewardOn() ||
        !UserManager::instance()->findUserState(userId))
        return;
    ClassReward *reward = context() ? context()->getClassReward() : nullptr;
    // With no reward object the code stays 0, the same as success, so nothing is logged. A failure
    // is logged and goes no further: the seat change that called this continues either way.
    const int code = reward ? reward->rewardUser(userId, 1) : 0;
    if (code != 0)
        qDebug() << "--[reward ERROR] changeCoreVideoToPreview:" << code;
}

} // namespace

// The base class receives the container first, even a null one; the connections need a real one.
// They are unique, so setting the same container twice does not make one seat move run its slot,
// and announce itself, twice.
void TeacherClassBoard::setActorsPreviewFrame(ActorsPreviewFrame *container, bool place)
{
    ClassBoard::setActorsPreviewFrame(container, place);
    if (!container)
        return;
    connect(container, &ActorsPreviewFrame::signal_focusPreview, this, &TeacherClassBoard::flipPreviewToPrimary,
            Qt::UniqueConnection);
    connect(container, &ActorsPreviewFrame::signal_changePreviewToFloat, this,
            &TeacherClassBoard::slot_changePreviewToFloat, Qt::UniqueConnection);
    connect(container, &ActorsPreviewFrame::signal_changeFloatToPreview, this,
            &TeacherClassBoard::slot_changeFloatToPreview, Qt::UniqueConnection);
    connect(container, &ActorsPreviewFrame::signal_floatPreviewGeometryChanged, this,
            &TeacherClassBoard::slot_floatPreviewGeometryChanged, Qt::UniqueConnection);
}

// Decides whether moving a seat should also authorise its user. The teacher's own id is refused
// first, so his seat moves without authorisation in every mode.
bool TeacherClassBoard::canAuthorizeUserStream(const QString &userId) const
{
    if (userId == ownId())
        return false;
    // A user already authorised is not authorised again, and the number stays under the maximum.
    // With a maximum of 2 and one other student authorised, 1 < 2 admits this one; with two
    // authorised he is refused and his seat still moves.
    if (classMode() == 4 && config("smallClassMode") == QLatin1String("partial"))
        return !authorizedStreams.contains(userId) && authorizedStreams.size() < maxAuthorizedStreams();
    // The mixed link-up takes one student at a time. streamTalkPreviewFrame() relies on this when
    // it takes the first key of the same map as the talking student.
    if (isMixedLinkUpMode())
        return authorizedStreams.isEmpty();
    return false;
}

// Students and teachers are reported in different ways; an unknown id, or a user who is neither,
// is passed over. For a teacher the report is sent on leaving, while going on stage just prepares
// its counter.
void TeacherClassBoard::reportStageChange(const QString &userId, bool onStage)
{
    const User *user = UserManager::instance()->getUserById(userId);
    if (!user)
        return;
    if (user->isStudent()) {
        reportStudentStageInfo(userId, onStage);
    } else if (user->isTeacher()) {
        if (onStage) {
            // Starting from zero here makes the camera-off count sent on leaving cover this stay
            // on stage and not an earlier one.
            cameraOffCount_ = 0;
            teacherOnStage_ = true;
        } else {
            teacherOnStage_ = false;
            reportKeyTipParams(QStringLiteral("common"), QStringLiteral("61"),
                               QStringLiteral("teacher_onstage_click_camera"),
                               {{QStringLiteral("cameraclosecnt"), QString::number(cameraOffCount_)}}, 0,
                               QStringLiteral("teacher_onstage_click_camera"));
        }
    }
}

// Moves a seat's picture to the primary view. The checks come first, then the authorisation, then
// the stream announcements, and the picture itself moves last, because the announcements must
// still find the previous occupant in the primary view.
void TeacherClassBoard::flipPreviewToPrimary(const PreviewVideoHolder *preview)
{
    if (!preview || !preview->videoSource())
        return;
    qDebug() << "TeacherClassBoard::flipPreviewToPrimary";
    // This refusal is shown to the teacher in a dialog; the ones for a closed camera and for a
    // flip already running are just logged.
    if (isScreenSharing()) {
        qDebug() << "--in sharing screen, cannot fullscreen video";
        popTipDialogWithKey(QStringLiteral("ShareScreenOnPlatformTipsText"), true, MainWindow::instance());
        return;
    }
    if (preview->videoDeviceStatus() != 1) {
        qDebug() << "--video camera is not open, cannot fullscreen";
        return;
    }
    if (changingToPrimary_) {
        qDebug() << "--in changing preview to primary";
        return;
    }
    // Blocks a second flip that arrives while this one is still running. There is no return
    // between here and the reset at the end; one added in between would leave the flag set and
    // refuse every later flip.
    changingToPrimary_ = true;
    const QString actorId = preview->actorId();
    if (canAuthorizeUserStream(actorId))
        controlUserStreamForSmallClass(actorId, StreamTypeVideoAudio);

    StreamSession *session = StreamSession::instance();
    ClassController *controller = classController();
    const QString own = controller ? controller->getCameraStreamId() : QString();
    const QString ownScreen = controller ? controller->getScreenStreamId() : QString();
    const int mode = classMode();
    // Without a session or controller the announcements are skipped, yet the picture still changes
    // places on this board.
    if (session && controller) {
        // In these calls the place argument is 1 for the stream that takes the primary view and 2
        // for one that sits in a seat. A screen preview (image bit set) therefore sends the camera
        // to 2, while a camera preview gets 1 and has the screen stream removed.
        if (mode == 1) {
            // The teacher's board always has its document area: no screen stream to add.
            session->changeStream(own, StreamTypeVideoAudio, (preview->streamTypes() & StreamTypeImage) ? 2 : 1);
            if (!(preview->streamTypes() & StreamTypeImage))
                session->removeStream(ownScreen);
        } else if (mode == 3) {
            // The camera is announced without a screen stream, hence the empty second argument.
            // The controller is then brought in line: the camera becomes its large-class stream
            // and the second stream is cleared.
            session->addLargeClassStream(controller->getStreamId7(), QString(), own, controller->getH5MixStreamId());
            controller->setLargeClassStreamId(own);
            controller->setSecondStreamId(QString());
        } else {
            if (preview->sourceType() == VideoSourceRemotePlayer) {
                // The entry is found through the player that draws the preview, because the
                // announcement needs its url, stream type and user. An entry without a user is
                // neither announced nor reported.
                if (PlayerEntry *entry = findPlayerEntryByPlayer(preview->videoSource())) {
                    if (entry->user) {
                        session->changePlayerStream(entry->streamUrl, entry->streamType, 1, entry->user->getId(),
                                                    entry->user->getName(), entry->user->getType(), false);
                        reportStageChange(entry->user->getId(), true);
                    }
                }
            } else if (preview == selfPreviewHolder() && preview->streamTypes() == StreamTypeVideoAudio) {
                // The test is for exactly video plus audio, not for a single bit, so a self
                // preview that carries anything else is not announced as the camera.
                session->changeStream(own, StreamTypeVideoAudio, 1);
            }
            // A screen seat would add the screen stream only on a board without a document area,
            // and the teacher's board always has one.
            const VideoHolder *leaving = coreVideoHolder();
            // The occupant that must make room is handled apart from the newcomer. A local screen
            // has its stream removed, a local camera goes to place 2, and a remote user is
            // announced again at place 2.
            if (leaving && leaving->videoSource()) {
                if (leaving->sourceType() == VideoSourceLocalCamera) {
                    if (leaving->streamTypes() & StreamTypeImage)
                        session->removeStream(ownScreen);
                    else
                        session->changeStream(own, StreamTypeVideoAudio, 2);
                } else if (leaving->sourceType() == VideoSourceRemotePlayer) {
                    PlayerEntry *entry = findPlayerEntryByPlayer(leaving->videoSource());
                    if (entry && entry->user)
                        session->changePlayerStream(entry->streamUrl, entry->streamType, 2, entry->user->getId(),
                                                    entry->user->getName(), entry->user->getType(), false);
                }
            }
        }
    }
    // From here on coreVideoHolder() no longer shows the old occupant, so anything that needs him
    // belongs above. The capture is adjusted afterwards to fit the new arrangement, which in a
    // running large class can also schedule a new mix.
    changePreviewToCoreVideo(preview);
    adjustCapture();
    changingToPrimary_ = false;
}

// Takes the primary view's user off the stage: stage report, withdrawal of his authorisation,
// reward, and then the base class moves the picture. The id is copied at the start and the base
// call comes last, since the steps between need to know who was there.
void TeacherClassBoard::changeCoreVideoToPreview(PreviewVideoHolder *holder)
{
    VideoHolder *core = coreVideoHolder();
    const QString actorId = core ? core->actorId() : QString();
    if (core && core->videoSource())
        reportStageChange(actorId, false);
    // StreamTypeNone withdraws the authorisation. The check leaves alone users who came to the
    // primary view without one, such as the teacher himself.
    if (!actorId.isEmpty() && authorizedStreams.contains(actorId))
        controlUserStream(actorId, StreamTypeNone);
    if (!actorId.isEmpty())
        giveAutoReward(actorId, classController());
    ClassBoard::changeCoreVideoToPreview(holder);
}

void TeacherClassBoard::showWelcomeMask()
{
    // The seat goes back and the document comes to the front again, shown rather than re-opened:
    // a re-open would queue it, save its writing and announce it to the class once more.
    changeCoreVideoToPreview(nullptr);
    flipContentToSlide();
}

// Which frame was clicked makes no difference, as it is the primary view that is given up. During
// a screen share the click is ignored and not tracked.
void TeacherClassBoard::doubleClickedPreview(const PreviewFrame *)
{
    if (isScreenSharing())
        return;
    showWelcomeMask();
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Offstage_Click"), {{QStringLiteral("offstage_type"), QStringLiteral("offstage_double_click")}});
}

// Runs when a seat has been pulled out of the strip. The user is authorised and the record stored
// before the class is told, so that the list and the count sent with later messages already
// include this seat.
void TeacherClassBoard::slot_changePreviewToFloat(const PreviewVideoHolder *, QString userId, StreamType streamType)
{
    qDebug().noquote() << "TeacherClassBoard::slot_changePreviewToFloat:" + loggedMessage(userId);
    // This case returns before any record is made or float announced, so the teacher's own seat is
    // not counted among the floating ones here.
    if (classMode() == 3 && userId == ownId()) {
        // The teacher dropped his own seat: his video takes the primary view instead. The seat goes
        // back to the strip rather than being closed, since closing deletes the holder flipped next.
        if (ActorsPreviewFrame *seats = actorsPreviewFrame())
            seats->changeFloatToPreview(userId, streamType);
        flipPreviewToPrimary(selfPreviewHolder());
        return;
    }
    if (canAuthorizeUserStream(userId))
        controlUserStreamForSmallClass(userId, StreamTypeVideoAudio);
    // A user and stream type have one record at most, so floating the same seat again adds none,
    // though the announcement below is repeated. A new record starts with an empty rectangle and a
    // content size of -1 by -1 until the first geometry signal fills it.
    if (!findFloatPreviewRecord(userId, streamType)) {
        floatPreviewRecords.append(FloatPreviewRecord{userId, streamType, QRect(), QSize(-1, -1)});
        // In automatic layout the message carries the whole seat list, so it has to follow the
        // append; sent earlier, it would lack the new seat.
        if (floatLayoutMode_ == 1)
            sendFloatPreviewLayoutModeMessage(1, QString());
        showAutoLayoutView();
    }
    sendChangePreviewToFloat(userId, streamType, QString());
    reportStageChange(userId, true);
    slot_seatupStatusChanged();
}

// The way back into the strip, undoing what floating did: the record goes, the class is told, the
// authorisation is withdrawn and the layout switch is hidden or placed again.
void TeacherClassBoard::slot_changeFloatToPreview(QString userId, StreamType streamType)
{
    qDebug().noquote() << "TeacherClassBoard::slot_changeFloatToPreview:" + loggedMessage(userId);
    // The record shows that the seat really was floating, so it must be looked up before the next
    // call removes it. A repeated signal for the same seat finds none and gives no second reward.
    if (findFloatPreviewRecord(userId, streamType))
        giveAutoReward(userId, classController());
    removeFloatPreviewRecord(userId, streamType);
    sendChangeFloatToPreview(userId, streamType, QString());
    if (authorizedStreams.contains(userId))
        controlUserStream(userId, StreamTypeNone);
    // The layout switch stays as long as one floating seat is left; calling show again also puts
    // it back in its position over the document area.
    if (floatPreviewRecords.isEmpty()) {
        hideAutoLayoutView();
    } else {
        showAutoLayoutView();
    }
    reportStageChange(userId, false);
    slot_seatupStatusChanged();
}

void TeacherClassBoard::slot_floatPreviewGeometryChanged(QString userId, StreamType streamType, QRect geometry)
{
    // The link-up window's place goes to its student alone.
    if (isStreamTalkWindow(userId))
        return;
    // A position means little without the area it was measured in, so the document area's size is
    // stored and sent along: a seat 160 wide in an area 640 wide takes a quarter of it. Without an
    // area the size is -1 by -1.
    const QSize content = sliderFrame() ? sliderFrame()->size() : QSize(-1, -1);
    if (FloatPreviewRecord *record = findFloatPreviewRecord(userId, streamType)) {
        record->geometry = geometry;
        record->contentSize = content;
    }
    // The place is sent even when no record was found for it. The final 0 tells the sender to fill
    // in the number of records.
    sendFloatPreviewGeometry(userId, streamType, geometry, content, QString(), 0);
}

void TeacherClassBoard::requestStreamGeometry(QString userId, StreamType streamType, QString, QString from)
{
    qDebug().noquote() << "TeacherClassBoard::requestStreamGeometry:" + loggedMessage(userId) + ", from=" +
                              loggedMessage(from);
    // The answer goes to the asker the server names; a record is copied, the list may change.
    const FloatPreviewRecord *record = findFloatPreviewRecord(userId, streamType);
    if (!record)
        return;
    const FloatPreviewRecord copy = *record;
    // The asker receives the same two messages, in the same order, as the class did when the seat
    // was floated: first that it floats, then where. If no geometry signal has come yet, the
    // second one carries a rectangle of width and height 0.
    sendChangePreviewToFloat(userId, streamType, from);
    sendFloatPreviewGeometry(userId, streamType, copy.geometry, copy.contentSize, from, 0);
}

// Both parts of the key must match, so one user can have separate records for two stream types.
// The pointer leads into the list and must not be kept across an append or a removal.
FloatPreviewRecord *TeacherClassBoard::findFloatPreviewRecord(const QString &userId, StreamType streamType)
{
    for (FloatPreviewRecord &record : floatPreviewRecords) {
        if (record.actorId == userId && record.streamType == streamType)
            return &record;
    }
    return nullptr;
}

// Returns after the first match, which suffices because records are not duplicated, and avoids
// going on with an index that has shifted. With A, B and C floating in automatic layout, removing
// B sends "A;C". No match sends nothing.
void TeacherClassBoard::removeFloatPreviewRecord(const QString &userId, StreamType streamType)
{
    for (int i = 0; i < floatPreviewRecords.size(); ++i) {
        if (floatPreviewRecords[i].actorId == userId && floatPreviewRecords[i].streamType == streamType) {
            floatPreviewRecords.removeAt(i);
            if (floatLayoutMode_ == 1)
                sendFloatPreviewLayoutModeMessage(1, QString());
            return;
        }
    }
}

// Mode 3 announces no floating seats. In a super small class another user's seat carries "false"
// as its mute value when it floats and "true" when it returns; the teacher's own seat and the
// other classes send an empty string. An empty target is used for the class, a user id for one
// asker.
void TeacherClassBoard::sendChangePreviewToFloat(const QString &userId, StreamType streamType, const QString &target)
{
    if (classMode() == 3)
        return;
    const QString muteAudio = superSmallClass() && userId != ownId() ? QStringLiteral("false") : QString();
    if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
        docs->sendChangePreviewToFloat(userId, streamType, muteAudio, target);
}

void TeacherClassBoard::sendChangeFloatToPreview(const QString &userId, StreamType streamType, const QString &target)
{
    if (classMode() == 3)
        return;
    const QString muteAudio = superSmallClass() && userId != ownId() ? QStringLiteral("true") : QString();
    if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
        docs->sendChangeFloatToPreview(userId, streamType, muteAudio, target);
}

// Mode 3 is silent here too, except in the mixed link-up, where the talking student needs his
// window's place. A floatCount of 0 is replaced by the number of records, so three floating seats
// send 3; with no records it stays 0.
void TeacherClassBoard::sendFloatPreviewGeometry(const QString &userId, StreamType streamType, const QRect &geometry,
                                                 const QSize &contentSize, const QString &target, int floatCount)
{
    if (classMode() == 3 && !isMixedLinkUpMode())
        return;
    if (floatCount == 0)
        floatCount = floatPreviewRecords.size();
    if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
        docs->sendFloatPreviewGeometryChanged(userId, streamType, geometry.x(), geometry.y(), geometry.width(),
                                              geometry.height(), contentSize.width(), contentSize.height(), floatCount,
                                              target);
}

// Mode 1 sends the floating ids joined by semicolons, any other mode an empty list. A user who
// floats with two stream types appears twice, since he has two records.
void TeacherClassBoard::sendFloatPreviewLayoutModeMessage(int mode, const QString &targetId)
{
    qDebug() << "TeacherClassBoard::sendVideoPreviewModeMessage:" << mode;
    QStringList seats;
    if (mode == 1) {
        for (const FloatPreviewRecord &record : floatPreviewRecords)
            seats << record.actorId;
    }
    if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
        docs->sendFloatPreviewLayoutMode(mode, seats.join(QLatin1Char(';')), targetId);
}

// Sends one user the ids of the floating seats, joined by commas here and not by semicolons. An
// empty list is sent as well; without a session or receiver nothing goes out.
void TeacherClassBoard::sendFloatPreviewList(const QString &toUserId)
{
    DefaultImSession *session = DefaultImSession::instance();
    if (!session || toUserId.isEmpty())
        return;
    QStringList seats;
    for (const FloatPreviewRecord &record : floatPreviewRecords)
        seats << record.actorId;
    const QString command = JsonObjectWriter()
                                .add(QStringLiteral("requestID"), session->nextRequestId())
                                .add(QStringLiteral("needAck"), 0)
                                .add(QStringLiteral("cmd"), QStringLiteral("floatPreviewList"))
                                .add(QStringLiteral("seats"), seats.join(QLatin1Char(',')))
                                .toString();
    // The command is finished first because it goes into the outer object as ready JSON text; a
    // plain add would turn it into a quoted string.
    const QString message = JsonObjectWriter()
                                .add(QStringLiteral("api"), QStringLiteral("floatstream"))
                                .addRaw(QStringLiteral("command"), command)
                                .add(QStringLiteral("version"), QStringLiteral("2"))
                                .toString();
    // Like the seat commands, also before the class starts; kept while the session has not started.
    session->sendOrQueueStreamMessage(message, toUserId);
}

// The mode is stored as well as sent, because later floats and removals consult it to decide
// whether the seat list must go out again. Switching off sends mode 0 with no seats.
void TeacherClassBoard::slot_AutoAdjustLayoutStatuChange(bool bisAutoAdjust)
{
    floatLayoutMode_ = bisAutoAdjust ? 1 : 0;
    sendFloatPreviewLayoutModeMessage(floatLayoutMode_, QString());
}

void TeacherClassBoard::hideAutoLayoutView()
{
    if (autoLayoutView_)
        autoLayoutView_->hide();
}

AutoLayoutView *TeacherClassBoard::autoLayoutView() const
{
    return autoLayoutView_;
}

void TeacherClassBoard::showAutoLayoutView()
{
    const int mode = classMode();
    if (mode != 2 && mode != 4)
        return;
    // The switch is made when the class's documents are set up and goes with the reset: a seat
    // floated outside a class brings none back.
    QFrame *slider = sliderFrame();
    if (!autoLayoutView_ || !slider)
        return;
    // Centred, 40 pixels above the lower edge. In an area of 640x480, a switch of 200x50 lands at
    // x = (640 - 200) / 2 = 220 and y = 480 - 50 - 40 = 390, which is then mapped to screen
    // coordinates for the move.
    const QPoint local((slider->width() - autoLayoutView_->width()) / 2,
                       slider->height() - autoLayoutView_->height() - 40);
    autoLayoutView_->move(slider->mapToGlobal(local));
    autoLayoutView_->showView();
}

void TeacherClassBoard::notifyWebPageShow(bool flag)
{
    MutiDocManager *docs = docManager();
    if (!docs)
        return;
    // The flag is turned round on its way to the page: true here tells the page that it is not
    // shown. The cast gives null for other kinds of documents, which are left alone.
    if (auto *page = qobject_cast<CefWebPPTAdapter *>(currentDocAdapter()))
        page->notifyWebPageShow(!flag);
}

// The record is removed before the base class handles the stream, so finding its user does not
// depend on what the base class leaves of the player entry. Unlike a seat returned by hand, this
// gives no reward and sends no return announcement.
void TeacherClassBoard::streamRemoved(QString streamInfo)
{
    const QString url = Json(streamInfo).getString(QStringLiteral("streamUrl"));
    if (PlayerEntry *entry = findPlayerEntry(url)) {
        if (entry->user)
            removeFloatPreviewRecord(entry->user->getId(), entry->streamType);
    }
    ClassBoard::streamRemoved(streamInfo);
    if (floatPreviewRecords.isEmpty()) {
        hideAutoLayoutView();
    } else {
        showAutoLayoutView();
    }
}
