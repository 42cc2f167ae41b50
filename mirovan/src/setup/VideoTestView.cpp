/*
 * Runs the camera section of the setup pages: a live preview, the camera list and, for a teacher,
 * switches for mirroring and picture fit. Showing the page clears a counter; the preview's next
 * paint then queues initData(), which fills the controls and lets changeUI() start the picture or
 * show a message. Device changes and picks from the list store the new camera and restart the
 * preview, and hiding the page detaches it. A click on a mirror switch is just a request: the
 * switch moves when SetupManager signals the result.
 */
#include "setup/VideoTestView.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "report/SensorsReportManager.h"
#include "setup/SetupManager.h"
#include "setup/VideoHelp.h"
#include "setup/qSetupCombobox.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Id of the entry shown when there is no camera. It has to become an empty id before it reaches
// the device controller.
const QString kNoCamera = QStringLiteral("cameraId_none");

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key), QString());
}

// Without a client context or a current user the answer is no, so a true result also proves that
// ClientContext::instance() is not null.
bool isTeacher()
{
    const User *user = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

QRadioButton *switchRadio(const char *key, QWidget *parent)
{
    auto *radio = new QRadioButton(text(key), parent);
    // An auto-exclusive radio button cannot be switched off by clicking it; without exclusivity
    // each one works as an independent on/off switch.
    radio->setAutoExclusive(false);
    radio->setFixedHeight(30);
    radio->setObjectName(QStringLiteral("radiocheck"));
    return radio;
}

} // namespace

// With a null engine Qt draws nothing on the widget while WA_PaintOnScreen is set, so it does not
// paint over the camera picture. With the attribute off, painting goes through the window's
// backing store and the label's text appears as usual.
QPaintEngine *VideoShow::paintEngine() const
{
    return nullptr;
}

void VideoShow::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    emit signal_paintevent();
}

VideoTestView::VideoTestView(QWidget *parent) : QDeviceTestBase(parent)
{
    setObjectName(QStringLiteral("videotestview"));
    initView();
    // These connections are made for students too, who have no mirror switches; the slots
    // therefore test for null.
    connect(SetupManager::instance(), &SetupManager::signals_updateMirrorUI, this,
            &VideoTestView::slot_sendTeacherSetting);
    connect(SetupManager::instance(), &SetupManager::signals_updateMirrorStudentUI, this,
            &VideoTestView::slot_sendTeacherSettingStudentMirror);
}

void VideoTestView::initView()
{
    m_preview = new VideoShow;
    m_preview->setFixedSize(307, 173);
    m_preview->setObjectName(QStringLiteral("videoShowFrame"));
    // Queued because the slot leads to repaint() of this same widget, which must not happen inside
    // its own paintEvent().
    connect(m_preview, &VideoShow::signal_paintevent, this, &VideoTestView::slot_delayUpdateUI, Qt::QueuedConnection);

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("VideoTestView_titleWidget"));
    title->setFixedSize(307, 32);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    auto *titleLabel = new QLabel(text("setup_video_title"), title);
    titleLabel->setObjectName(QStringLiteral("videotestview_title"));
    auto *help = new VideoHelp(title);
    help->setObjectName(QStringLiteral("audiohelp"));
    help->setFixedSize(14, 14);
    help->setTipInfo(QStringLiteral("camera"), text("setup_cameraExceptionEffectHint"), true, true);
    titleRow->addWidget(titleLabel);
    titleRow->addSpacing(6);
    titleRow->addWidget(help);
    // With any other stream service m_rotation stays null, so each later use tests it.
    if (StreamContextManager::instance()->getStreamService() == QLatin1String("trtc")) {
        m_rotation = new QPushButton(this);
        m_rotation->setObjectName(QStringLiteral("VideoRotationBtn"));
        m_rotation->setIcon(QIcon(QStringLiteral(":/icon/setup/videorotation.png")));
        m_rotation->setIconSize(QSize(17, 16));
        m_rotation->setText(text("setup_video_rotation"));
        m_rotation->setFixedHeight(32);
        connect(m_rotation, &QPushButton::clicked, this, &VideoTestView::slot_videoRotationClicked);
        titleRow->addStretch();
        titleRow->addWidget(m_rotation);
    }
    m_deviceList = new qSetupCombobox(this);
    initDeviceCombobox();

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(40, 30, 40, 20);
    page->setSpacing(5);
    page->addWidget(m_preview);
    page->addSpacing(5);
    page->addWidget(title);
    page->addSpacing(5);
    page->addWidget(m_deviceList);
    if (isTeacher()) {
        // Puts a switch into a frame of its own and returns the frame with its layout, so that the
        // caller can still add a help icon before the closing stretch.
        const auto row = [this, page](QRadioButton *radio) {
            auto *frame = new QFrame(this);
            frame->setFixedSize(250, 32);
            auto *line = new QHBoxLayout(frame);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(0);
            radio->setParent(frame);
            line->addWidget(radio);
            page->addStretch();
            page->addWidget(frame);
            return std::make_pair(frame, line);
        };
        m_mirror = switchRadio("setup_video_mirror", this);
        connect(m_mirror, &QRadioButton::toggled, this, &VideoTestView::slot_MirrorClicked);
        row(m_mirror).second->addStretch();
        m_studentMirror = switchRadio("setup_video_mirrorstudent", this);
        connect(m_studentMirror, &QRadioButton::toggled, this, &VideoTestView::slot_MirrorStudentClicked);
        row(m_studentMirror).second->addStretch();
        if (ClientContext::instance()->getClassMode() == 3) {
            m_render = switchRadio("setup_video_render_fit", this);
            connect(m_render, &QRadioButton::toggled, this, &VideoTestView::slot_localVideoRenderModeClicked);
            auto made = row(m_render);
            m_renderRow = made.first;
            auto *renderHelp = new VideoHelp(m_renderRow);
            renderHelp->setObjectName(QStringLiteral("audiohelp"));
            renderHelp->setFixedSize(14, 14);
            renderHelp->setTipInfo(QStringLiteral("render"), QString(), false, false);
            made.second->addSpacing(6);
            made.second->addWidget(renderHelp);
            made.second->addStretch();
        }
    }
    page->addStretch();
}

void VideoTestView::initData()
{
    DeviceController *local = devices();
    QStringList ids = local ? local->cameraIds() : QStringList();
    QStringList names = local ? local->cameraNames(ids) : QStringList();
    // An empty list gets one placeholder entry, so the combo box has something to show.
    if (ids.isEmpty()) {
        ids = QStringList{kNoCamera};
        names = QStringList{text("setup_cameraNoFindHint")};
        m_preview->setObjectName(QStringLiteral("videoShowFrame_noinput"));
        m_preview->setStyleSheet(m_preview->styleSheet());
        m_preview->setText(text("setup_camerainput"));
        m_preview->setAlignment(Qt::AlignCenter);
        m_preview->setAttribute(Qt::WA_PaintOnScreen, false);
    }
    {
        // Refilling the list changes its selection, which must not be taken for a pick by the
        // user.
        const QSignalBlocker blocker(m_deviceList);
        setDeviceList(ids, names);
        setCurrentDeviceId(local ? local->currentCameraId() : QString());
    }
    if (isTeacher()) {
        SetupManager *setup = SetupManager::instance();
        {
            // Unblocked, setChecked() would run the click slots, which would turn the switch back
            // and send a request nobody made.
            const QSignalBlocker mirror(m_mirror);
            const QSignalBlocker student(m_studentMirror);
            m_mirror->setChecked(setup->isMirrorOn());
            m_studentMirror->setChecked(setup->isStudentMirrorOn());
        }
        // A request may still be open when the page is filled again; its switch stays locked until
        // the answer comes.
        m_mirror->setEnabled(!setup->isMirrorPending());
        m_studentMirror->setEnabled(!setup->isStudentMirrorPending());
        if (m_render)
            m_render->setChecked(setup->localRenderMode() == 0);
    }
    const int status = local ? local->cameraStatus() : 3;
    qDebug() << "VideoTestView::initData" << 287 << status;
    changeUI(StreamDeviceStatus(status), local ? local->currentCameraId() : QString());
}

// Switching the attribute off lets Qt paint the label once, which wipes the old frame or message.
// It is then set again so that Qt leaves the area to the camera picture. The paint must be the
// immediate repaint(): a deferred update() would come after the attribute is back.
void VideoTestView::restartPreview()
{
    m_preview->setAttribute(Qt::WA_PaintOnScreen, false);
    m_preview->repaint();
    m_preview->setAttribute(Qt::WA_PaintOnScreen, true);
}

void VideoTestView::changeUI(StreamDeviceStatus status, const QString &cameraId)
{
    qDebug().noquote() << "VideoTestView::changeUI" << ":" << int(status) << cameraId;
    if (status == StreamDeviceStatusNormal) {
        // The text has to be gone before restartPreview() paints the label for the last time, or
        // the old message would be painted once more.
        m_preview->setText(QString());
        restartPreview();
        StreamContext::testInputDevices(QString(), cameraId, m_preview);
        if (m_rotation)
            m_rotation->show();
        return;
    }
    // Muted gives 0, an error 1, and every other status 2, which stateDisplay() words as a missing
    // permission.
    stateDisplay(status == StreamDeviceStatusMuted ? 0 : status == StreamDeviceStatusError ? 1 : 2);
    m_preview->repaint();
    if (m_rotation)
        m_rotation->hide();
}

void VideoTestView::stateDisplay(int display)
{
    // The message is drawn by Qt, which needs the attribute off.
    m_preview->setAttribute(Qt::WA_PaintOnScreen, false);
    m_preview->setObjectName(display == 0 ? QStringLiteral("videoShowFrame_muted")
                                          : QStringLiteral("videoShowFrame_noinput"));
    // Setting the same sheet again makes Qt match its rules against the new object name; a changed
    // name alone does not restyle the widget.
    m_preview->setStyleSheet(m_preview->styleSheet());
    if (display == 0)
        m_preview->setText(text(isTeacher() ? "camera_is_muted" : "camera_is_muted_student"));
    else
        m_preview->setText(text(display == 1 ? "camera_error" : "camera_unauthorized"));
    m_preview->setAlignment(Qt::AlignCenter);
}

void VideoTestView::restartDeviceTest()
{
    // Detaches the preview with a null widget first, then wipes it, and only then hands it over
    // again with the current camera.
    StreamContext::testInputDevices(QString(), QString(), nullptr);
    restartPreview();
    DeviceController *local = devices();
    StreamContext::testInputDevices(QString(), local ? local->currentCameraId() : QString(), m_preview);
}

void VideoTestView::connecSignalsSlot()
{
    QDeviceTestBase::connecSignalsSlot();
    if (DeviceController *local = devices())
        m_videoMuteConnection = connect(local, &DeviceController::signal_videoMuted, this,
                                        &VideoTestView::slot_audioMuteChanged, Qt::QueuedConnection);
    qDebug() << "VideoTestView::connecSignalsSlot" << 416 << bool(m_videoMuteConnection);
}

void VideoTestView::disConnectSignalsSlot()
{
    QDeviceTestBase::disConnectSignalsSlot();
    const bool removed = disconnect(m_videoMuteConnection);
    qDebug() << "VideoTestView::disConnectSignalsSlot" << 423 << removed;
}

void VideoTestView::onDeviceStateChanged(StreamDeviceType deviceType, QString, StreamDeviceWorkingState state)
{
    const bool camera = deviceType == StreamDeviceTypeCamera;
    // A change reported for all devices counts only in the general state; events of other device
    // types end here.
    const bool all = deviceType == StreamDeviceTypeAll && state == StreamDeviceWorkingStateGeneral;
    if (!camera && !all)
        return;
    // Read before initData() rebuilds the list, since the comparison below decides whether the
    // camera really changed.
    const QString before = currentDeviceId();
    if (state == StreamDeviceWorkingStateNotPresent) {
        stateDisplay(1);
        // A camera that failed to open has no picture to rotate: hidden as with every state display.
        if (m_rotation)
            m_rotation->hide();
        return;
    }
    if (state == StreamDeviceWorkingStateAdded || state == StreamDeviceWorkingStateRemoved
        || state == StreamDeviceWorkingStateGeneral)
        initData();
    QString now = currentDeviceId();
    if (now == before)
        return;
    if (now == kNoCamera)
        now.clear();
    DeviceController *local = devices();
    // After a removal the controller may already be on the camera now selected, and then there is
    // nothing to store. If the last camera "A" goes and the placeholder is selected, now becomes
    // empty: with the controller still on "A" the empty id is stored and the test restarted, with
    // its id already empty the method ends here.
    if (!local || (state == StreamDeviceWorkingStateRemoved && now == local->currentCameraId()))
        return;
    local->setCurrentCamera(now);
    restartDeviceTest();
}

void VideoTestView::slot_deviceSelectChanged(QString deviceId)
{
    // The entry of an empty list is no camera: the user's pick of it must not make its id the
    // current (and remembered) camera, nor start a preview of it.
    if (deviceId == kNoCamera)
        deviceId.clear();
    DeviceController *local = devices();
    // Picking the camera already in use must not interrupt its preview.
    if (!local || deviceId == local->currentCameraId())
        return;
    local->setCurrentCamera(deviceId);
    restartDeviceTest();
}

void VideoTestView::onDevicelistChanged(int)
{
    slot_deviceSelectChanged(currentDeviceId());
}

void VideoTestView::slot_beatutyClicked(bool checked)
{
    SetupManager::instance()->setBeauty(checked);
}

// The page has no beauty control to follow the server's answer, and a teacher's server value for
// beauty is never applied; the option lives only in the local store (slot_beatutyClicked).
void VideoTestView::slot_sendTeacherSettingBeauty(bool) {}

void VideoTestView::slot_delayUpdateUI()
{
    qDebug() << "VideoTestView::slot_delayUpdateUI" << 570 << m_delayedStart;
    if (m_delayedStart > 0)
        return;
    // Counted before the call: initData() repaints the preview, and each paint queues this slot
    // again. Those later calls find 1 and return, otherwise the page would refill itself
    // endlessly.
    ++m_delayedStart;
    initData();
}

// Connected to the controller's video mute signal. The flag is ignored and the status read afresh,
// so an error or a missing permission is shown as well, not just muting.
void VideoTestView::slot_audioMuteChanged(bool)
{
    qDebug() << "VideoTestView::slot_audioMuteChanged" << 563;
    DeviceController *local = devices();
    if (local)
        changeUI(StreamDeviceStatus(local->cameraStatus()), local->currentCameraId());
}

// The click has already moved the switch, so it is moved back and locked until
// slot_sendTeacherSetting() brings the result. From off, a click arrives as true: the switch
// returns to off, true is requested, and an answer of true turns it on. The blocker is needed
// because moving it back would otherwise call this slot again with the opposite value.
void VideoTestView::slot_MirrorClicked(bool checked)
{
    {
        const QSignalBlocker blocker(m_mirror);
        m_mirror->setChecked(!checked);
    }
    // Locked before the request goes out: an answer arriving during setMirror() would unlock the
    // switch, and locking it afterwards would leave it stuck.
    m_mirror->setEnabled(false);
    SetupManager::instance()->setMirror(checked);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Mirror_Click"), {{QStringLiteral("mirror"), checked ? QStringLiteral("mirror")
                                                                             : QStringLiteral("unmirror")}});
}

// Works like slot_MirrorClicked() but with its own lock, so one switch can wait for its answer
// while the other stays usable.
void VideoTestView::slot_MirrorStudentClicked(bool checked)
{
    {
        const QSignalBlocker blocker(m_studentMirror);
        m_studentMirror->setChecked(!checked);
    }
    m_studentMirror->setEnabled(false);
    SetupManager::instance()->setStudentMirror(checked);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_StuMirror_Click"),
        {{QStringLiteral("student_mirror"), checked ? QStringLiteral("student_mirror")
                                                    : QStringLiteral("student_unmirror")}});
}

// Ends the wait begun by slot_MirrorClicked(). The switch is unlocked even if the value is
// unchanged, so a refused request just leaves it as it was. Signals are blocked so that the answer
// is not sent out as a new request.
void VideoTestView::slot_sendTeacherSetting(bool on)
{
    if (!m_mirror)
        return;
    if (m_mirror->isChecked() != on) {
        const QSignalBlocker blocker(m_mirror);
        m_mirror->setChecked(on);
    }
    m_mirror->setEnabled(true);
}

void VideoTestView::slot_sendTeacherSettingStudentMirror(bool on)
{
    if (!m_studentMirror)
        return;
    // As for the other mirror switch, a blocked setChecked() keeps the answer from becoming
    // another click.
    if (m_studentMirror->isChecked() != on) {
        const QSignalBlocker blocker(m_studentMirror);
        m_studentMirror->setChecked(on);
    }
    m_studentMirror->setEnabled(true);
}

void VideoTestView::slot_videoRotationClicked()
{
    if (DeviceController *local = devices())
        SetupManager::instance()->rotateCamera(local->currentCameraId());
}

// Checked is mode 0 and unchecked mode 1, matching the test in initData(). Unlike the mirror
// switches, this one keeps its new position at once and waits for no answer.
void VideoTestView::slot_localVideoRenderModeClicked(bool checked)
{
    SetupManager::instance()->setLocalRenderMode(checked ? 0 : 1);
}

void VideoTestView::showEvent(QShowEvent *event)
{
    QDeviceTestBase::showEvent(event);
    // Lets the next paint of the preview fill the page and start the picture again, since
    // hideEvent() has detached it.
    m_delayedStart = 0;
}

void VideoTestView::hideEvent(QHideEvent *event)
{
    QDeviceTestBase::hideEvent(event);
    StreamContext::testInputDevices(QString(), QString(), nullptr);
    // Until the next start Qt paints the label itself again.
    m_preview->setAttribute(Qt::WA_PaintOnScreen, false);
}
