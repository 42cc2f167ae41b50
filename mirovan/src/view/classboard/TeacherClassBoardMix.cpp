// The teacher board's mixed streams: the layout is rebuilt whole after every change of the
// picture, at most every 100 ms, from class start until the class ends or the board leaves.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "view/sharescreenview/ScreenshareManager.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/classboard/BoardContext.h"
#include "view/classboard/MixStreamLayout.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/FloatPreviewFrame.h"

#include <QDebug>
#include <cmath>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

constexpr int kMixUpdateDelayMs = 100;

bool backupMixMode()
{
    return classMode() == 3 && config("backupMixStream") == QLatin1String("true");
}

// The two permissions have opposite defaults: the main mix runs unless the setting says
// "disabled", while the H5 mix needs an explicit "enabled".
bool mainMixAllowed()
{
    return config("largeClassMixStream") != QLatin1String("disabled");
}

bool h5MixAllowed()
{
    return config("largeClassH5MixStream") == QLatin1String("enabled");
}

// The backup line mixes the H5 picture only when it has no main mix.
bool h5MixRuns()
{
    // With H5 enabled it runs in every case but one: backup mode with the main mix allowed. If the
    // main mix is disabled there, the H5 mix takes its turn.
    return h5MixAllowed() && (!backupMixMode() || !mainMixAllowed());
}

// Both parts are filled in by one arg() call, so a percent sign followed by a digit in the server
// address is not taken for the second placeholder.
QString mixTarget(const QString &streamName)
{
    return QStringLiteral("%1/%2").arg(config("streamServerUrl"), streamName);
}

} // namespace

// One permitted mix is enough. Experience lessons are left out; with no current class there is
// nothing to exclude, so the permissions alone decide.
bool TeacherClassBoard::isMixStreamEnabled()
{
    if (!mainMixAllowed() && !h5MixAllowed())
        return false;
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    return !(entry && entry->isExperienceLesson());
}

// While a sink is set, every mix configuration goes to it instead of StreamContext, stops
// included. Setting an empty one restores the normal way.
void TeacherClassBoard::setMixStreamSink(MixStreamSink sink)
{
    mixSink_ = std::move(sink);
}

void TeacherClassBoard::sendMix(const MixStreamConfig &config)
{
    if (mixSink_)
        mixSink_(config);
    else
        StreamContext::mixStream(config);
}

// Here 0 stands for no timer, unlike the -1 of the backup check. startTimer() also returns 0 when
// it fails, so a failed start reads as not running.
void TeacherClassBoard::killMixTimer()
{
    if (mixTimerId_ > 0)
        killTimer(mixTimerId_);
    mixTimerId_ = 0;
}

// Builds the first layout at once, without the delay that later changes go through.
void TeacherClassBoard::startMixStreams()
{
    if (!isMixStreamEnabled())
        return;
    qDebug() << "TeacherClassBoard::startMixStreams";
    doUpdateMixStreams();
}

// Each call starts the wait afresh, so a burst of changes ends in one rebuild: calls at 0, 60 and
// 120 ms lead to a single one at about 220 ms, which sees the final picture.
void TeacherClassBoard::updateMixStreams()
{
    if (!isMixStreamEnabled())
        return;
    qDebug() << "TeacherClassBoard::updateMixStreams";
    killMixTimer();
    mixTimerId_ = startTimer(kMixUpdateDelayMs, Qt::CoarseTimer);
}

void TeacherClassBoard::doUpdateMixStreams()
{
    if (!isMixStreamEnabled())
        return;
    qDebug().noquote() << "TeacherClassBoard::doUpdateMixStreams: mixStreamPerm=" + config("largeClassMixStream") +
                              ", h5MixStreamPerm=" + config("largeClassH5MixStream");
    // A rebuild that was still waiting is covered by this one, and the timer would otherwise keep
    // firing, since Qt's timers repeat until killed.
    killMixTimer();
    ClassController *controller = classController();
    QString primary;
    QString teacher;
    // Height over width, so 0.75 is a 4:3 picture; it stays unless a shared screen supplies its
    // own shape.
    float ratio = 0.75f;
    CaptureAdapter *screen = screenCapture();
    CaptureAdapter *camera = cameraCapture();
    // The inputs carry the ids the captures publish under, so that the mixer finds each of them.
    if (screen && !screen->isStopped()) {
        // A running screen capture leads the picture and the camera, if it runs, becomes the
        // teacher's small one. Without a screen the camera leads, provided it is on the primary
        // view; otherwise both names stay empty and the mix is built without them.
        primary = controller ? controller->getScreenStreamId() : QString();
        auto *region = dynamic_cast<IScreenCapture *>(screen);
        // If the capture does not offer the screen interface the size is invalid and the ratio
        // keeps its default; the check on both sides also prevents a division by zero. A shared
        // screen of 1920x1080 gives 1080 / 1920 = 0.5625.
        const QSize size = region ? region->captureContent().screenSize : QSize();
        if (isScreenSharing() && size.width() > 0 && size.height() > 0)
            ratio = float(double(size.height()) / size.width());
        if (camera && !camera->isStopped())
            teacher = controller ? controller->getCameraStreamId() : QString();
    } else if (camera && !camera->isStopped() && coreVideoHolder() && coreVideoHolder()->videoSource() == camera) {
        primary = controller ? controller->getCameraStreamId() : QString();
    }
    // The two mixes are decided separately, so one rebuild may send both, one or neither. They get
    // the same inputs and differ in layout and target.
    if (mainMixAllowed())
        mixStreams(primary, teacher, streamTalkStreamNames, ratio);
    if (h5MixRuns())
        mixStreamsForH5(primary, teacher, streamTalkStreamNames, ratio);
}

FloatPreviewFrame *TeacherClassBoard::streamTalkPreviewFrame() const
{
    // The invited student's seat floats over the content area while he talks. Only the mixed
    // link-up talks so: elsewhere an authorised student's floating seat is an ordinary one.
    if (!isMixedLinkUpMode() || authorizedStreams.isEmpty() || !actorsPreviewFrame())
        return nullptr;
    // The emptiness check above is needed here, as firstKey() must not be called on an empty map.
    // The first entry is the talking student because the mixed link-up authorises one at a time.
    return actorsPreviewFrame()->getFloatPreviewFrameByID(authorizedStreams.firstKey());
}

// Collects everything the layout needs into plain values, so that MixStreamLayout works from them
// without asking the board. A missing controller or device controller leaves rates at 0 and camera
// states at false.
MixStreamFacts TeacherClassBoard::mixFacts(const QString &primaryStream, const QString &teacherStream,
                                           const QStringList &studentStreams, float ratio, bool h5) const
{
    ClassController *controller = classController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    MixStreamFacts facts;
    facts.frameRate = controller ? controller->getCaptureFps() : 0;
    facts.bitrate = controller ? controller->getCaptureBitrate() : 0;
    facts.primaryStream = primaryStream;
    facts.teacherStream = teacherStream;
    facts.studentStreams = studentStreams;
    facts.primaryAspectRatio = ratio;
    facts.backupMode = backupMixMode();
    facts.screenSharing = isScreenSharing();
    facts.previewViewMode = StreamContext::getPreviewViewMode();
    const VideoHolder *core = coreVideoHolder();
    facts.coreShowsLocalCamera =
        core && core->sourceType() == VideoSourceLocalCamera && (core->streamTypes() & StreamTypeVideo);
    const QSize encoded = cameraCapture() ? cameraCapture()->encodedResolution() : QSize();
    // The shape is compared with a tiny tolerance because the quotient is a floating-point number:
    // 640x480 passes, 1280x720 (about 1.78) does not. The height test comes first, as without a
    // camera the size is invalid.
    facts.cameraIs4x3 = encoded.height() > 0 && std::abs(double(encoded.width()) / encoded.height() - 4.0 / 3.0) < 1e-6;
    facts.teacherCameraNormal = devices && devices->cameraStatus(QString()) == 1;

    FloatPreviewFrame *seat = streamTalkPreviewFrame();
    QWidget *content = contentWidget();
    if (!studentStreams.isEmpty() && seat && content && content->width() > 0) {
        // Converts the seat from screen coordinates to a picture 960 wide. With a content area of
        // 640 the scale is 1.5, so a seat at (10, 20) of 160x120 becomes (15, 30) with 240x180.
        // The width test above keeps the division valid.
        const float scale = 960.0f / content->width();
        const QPoint at = content->mapFromGlobal(seat->pos());
        facts.studentRect = QRect(qRound(at.x() * scale), qRound(at.y() * scale), int(seat->width() * scale),
                                  int(seat->height() * scale));
        const PreviewVideoHolder *holder = seat->previewHolder();
        facts.studentCameraNormal = holder && devices && devices->cameraStatus(holder->actorId()) == 1;
    }

    // The H5 mix leaves here with its own target and no background image; everything below
    // concerns the main mix alone.
    if (h5) {
        facts.target = mixTarget(controller ? controller->getH5MixStreamId() : QString());
        return facts;
    }
    facts.target = mixTarget(controller ? controller->getStreamId7() : QString());
    const User *me = currentUser();
    const QString myId = me ? me->getId() : QString();
    // The first match wins: backup mode, then the teacher on stage, then his muted video, then the
    // normal picture. A teacher on stage with his video muted therefore gets the on-stage image.
    if (facts.backupMode)
        facts.backgroundImage = QStringLiteral(":/bkg/images/largeclass_background_720P.jpg");
    else if (isUserOnStage(myId))
        facts.backgroundImage = QStringLiteral("preset-id://1736011776_live_onplatform.jpg");
    else if (devices && devices->isVideoMuted(myId))
        facts.backgroundImage = QStringLiteral("preset-id://1736011776_live_closecamera.jpg");
    else
        facts.backgroundImage = QStringLiteral("preset-id://1736011776_live_normal.jpg");
    return facts;
}

void TeacherClassBoard::mixStreams(const QString &primaryStream, const QString &teacherStream,
                                   const QStringList &studentStreams, float primaryStreamAspectRatio)
{
    qDebug().noquote() << "TeacherClassBoard::mixStreams: primaryStream=" + primaryStream +
                              ", teacherStream=" + teacherStream + ", studentStreams=" + studentStreams.join(',') +
                              ", primaryStreamAspectRatio=" + QString::number(primaryStreamAspectRatio);
    sendMix(MixStreamLayout::mainMix(
        mixFacts(primaryStream, teacherStream, studentStreams, primaryStreamAspectRatio, false)));
}

void TeacherClassBoard::mixStreamsForH5(const QString &primaryStream, const QString &teacherStream,
                                        const QStringList &studentStreams, float primaryStreamAspectRatio)
{
    qDebug().noquote() << "TeacherClassBoard::mixStreamsForH5: primaryStream=" + primaryStream +
                              ", teacherStream=" + teacherStream + ", studentStreams=" + studentStreams.join(',') +
                              ", primaryStreamAspectRatio=" + QString::number(primaryStreamAspectRatio);
    sendMix(MixStreamLayout::h5Mix(mixFacts(primaryStream, teacherStream, studentStreams, primaryStreamAspectRatio, true)));
}

void TeacherClassBoard::stopMixStreams()
{
    if (!isMixStreamEnabled())
        return;
    qDebug().noquote() << "TeacherClassBoard::stopMixStreams: mixStreamPerm=" + config("largeClassMixStream") +
                              ", h5MixStreamPerm=" + config("largeClassH5MixStream");
    // A rebuild still waiting would start the mix again after the stop, so it is cancelled first.
    killMixTimer();
    ClassController *controller = classController();
    MixStreamConfig stop;
    // A stop is a configuration with just the sequence and target set, 1 for the main mix and 2
    // for H5. The conditions are those of doUpdateMixStreams(), so each mix that it would send
    // also gets its stop.
    if (mainMixAllowed()) {
        stop.mixSequence = 1;
        stop.outputTarget = mixTarget(controller ? controller->getStreamId7() : QString());
        sendMix(stop);
    }
    if (h5MixRuns()) {
        stop.mixSequence = 2;
        stop.outputTarget = mixTarget(controller ? controller->getH5MixStreamId() : QString());
        sendMix(stop);
    }
}

// Results outside class status 2 and successes (0) need no action. Code 1 comes with the names of
// streams to publish again; any other code is shown to the teacher without a retry.
void TeacherClassBoard::onMixStreamResult(int code, QStringList errorStreams)
{
    qDebug().noquote() << "TeacherClassBoard::onMixStreamResult:code=" + QString::number(code) +
                              ", errorStreams=" + errorStreams.join(',');
    if (getCurrentClassStatus() != 2 || code == 0)
        return;
    if (code != 1) {
        showToast(AutoCloseToast, QStringLiteral("mixStreamError"), 3000);
        return;
    }
    for (const QString &name : errorStreams) {
        CaptureAdapter *camera = cameraCapture();
        CaptureAdapter *screen = screenCapture();
        if (camera && camera->isPublishingStream(name)) {
            // The name belongs to the camera even if the camera is stopped, so the screen is not
            // tried. A stopped capture stays stopped: restarting it would publish a picture that
            // had been switched off.
            if (!camera->isStopped()) {
                camera->stop();
                camera->start();
                qDebug().noquote() << "-- republish camera stream:" + name;
            }
        } else if (screen && screen->isPublishingStream(name) && !screen->isStopped()) {
            screen->stop();
            screen->start();
            qDebug().noquote() << "-- republish screen stream:" + name;
        }
    }
    // The mix is sent again at once, without the 100 ms wait, even if none of the names belonged
    // to a local capture.
    doUpdateMixStreams();
}

void TeacherClassBoard::slot_largeClassUpdateMixStreams()
{
    auto *region = dynamic_cast<IScreenCapture *>(screenCapture());
    if (!region) {
        qWarning() << "ScreenshareManager::startScreenshare() iScreenCapture is null";
        return;
    }
    if (classMode() == 3) {
        // In mode 3 the backup snapshots are stopped before the capture is detached from its
        // external provider, and the mix is then rebuilt through the usual delay. Without a screen
        // capture none of this happens.
        if (WindowSnapShotProvider *backup = backupSnapshotProvider())
            backup->stop();
        region->setExternalScreenProvider(nullptr);
    }
    updateMixStreams();
}

bool TeacherClassBoard::largeClassRunning() const
{
    return classMode() == 3 && getCurrentClassStatus() == 2;
}

bool TeacherClassBoard::mixesInMediaRoom() const
{
    const DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
    // The class-room flag comes before the media room: only the media room's own flag says the pictures are there.
    return largeClassRunning() && devices && devices->isStreamRoomEntered();
}

void TeacherClassBoard::onStreamDeviceStatusChanged(QString userId, StreamType type, StreamDeviceStatus status)
{
    ClassBoard::onStreamDeviceStatusChanged(userId, type, status);
    // A student on the primary view whose camera went off gives the place back to the document.
    const VideoHolder *core = coreVideoHolder();
    // The primary view must show exactly video plus audio of this user, while the report needs
    // just to include video; trouble with the microphone alone leaves him there. Going back
    // through showWelcomeMask() also reports him off stage and withdraws his authorisation.
    if (core && core->videoSource() && core->streamTypes() == StreamTypeVideoAudio && coreVideoShowsUser(userId) &&
        (type & StreamTypeVideo) && status != StreamDeviceStatusNormal)
        showWelcomeMask();
    // Comes after the seat has been given back, so the scheduled mix shows the document and no
    // longer the lost camera. Here the type must be video alone.
    if (type == StreamTypeVideo && mixesInMediaRoom())
        updateMixStreams();
}

// The capture state is read after the base class has made its adjustment, so the mix follows the
// result and not the state before it.
void TeacherClassBoard::adjustCapture()
{
    ClassBoard::adjustCapture();
    // The mix follows the capture only once the media room is entered, as the capture itself does.
    if (mixesInMediaRoom() && isCaptureStarted())
        updateMixStreams();
}
