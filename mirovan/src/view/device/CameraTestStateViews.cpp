#include "view/device/CameraTestStateViews.h"

#include "ClientContext.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "view/device/StepDeviceTestDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

bool checkedByAssistant()
{
    RemoteDeviceCheckSession *session = RemoteDeviceCheckSession::instance();
    return session && session->assistantController();
}

} // namespace

CameraTestNormalStateView::CameraTestNormalStateView(StepDeviceTestDialog *owner) : DeviceTestNormalStateView(owner)
{
    m_deviceType = 1;
}

CameraTestNormalStateView::~CameraTestNormalStateView()
{
    if (!remoteMode)
        StreamContext::testInputDevices(QString(), QString(), nullptr);
    else if (remotePlayer)
        remotePlayer->setVideoFrame(savedPlayerFrame);
}

void CameraTestNormalStateView::setupCoreView()
{
    DeviceTestNormalStateView::setupCoreView();
    titleLabel->setText(text("currentCamera"));
    QHBoxLayout *row = addTestRow();
    previewFrame = new QFrame(this);
    previewFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const bool km = ClientContext::instance() && ClientContext::instance()->getStreamService() == QLatin1String("km");
    previewFrame->setFixedSize(km ? QSize(156, 117) : QSize(210, 118));
    previewFrame->setStyleSheet(QStringLiteral("background: black;"));
    row->addWidget(previewFrame);
    row->addSpacing(25);
    addQuestion(row, "cameraStateQuestion", QSizePolicy::Preferred, Qt::AlignVCenter);
    reloadOptions();
    connect(this, &DeviceTestNormalStateView::signal_optionChanged, this, &CameraTestNormalStateView::onCameraChanged);
    DeviceController *devices = controller();
    connect(devices, &DeviceController::signal_deviceStateChanged, this, &CameraTestNormalStateView::onDeviceStateChanged);
    if (owner->isRemoteMode()) {
        remoteMode = true;
        auto *remote = qobject_cast<RemoteDeviceController *>(devices);
        if (auto *player = remote ? qobject_cast<PlayerAdapter *>(remote->remotePlayer()) : nullptr) {
            remotePlayer = player;
            savedPlayerFrame = player->videoFrame();
            player->setVideoFrame(previewFrame);
        }
    } else {
        devices->clearCameraError();
        StreamContext::testInputDevices(QString(), devices->currentCameraId(), previewFrame);
    }
    if (checkedByAssistant())
        disableDeviceChoice();
}

bool CameraTestNormalStateView::offerOtherDevice()
{
    const bool offered = DeviceTestNormalStateView::offerOtherDevice();
    if (offered)
        showDeviceChangePopup(QStringLiteral("camera"));
    return offered;
}

void CameraTestNormalStateView::onCameraChanged(QString cameraId)
{
    DeviceController *devices = controller();
    if (!devices)
        return;
    if (cameraId == devices->currentCameraId())
        return;
    devices->setCurrentCamera(cameraId);
    if (!owner->isRemoteMode())
        StreamContext::testInputDevices(QString(), cameraId, previewFrame);
}

void CameraTestNormalStateView::onDeviceStateChanged(StreamDeviceType type, QString, StreamDeviceWorkingState state)
{
    if (!(int(type) == 1 || (int(type) == 0 && int(state) == 5)))
        return;
    QString current;
    if (!followDeviceChange(state, &current))
        return;
    if (!owner->isRemoteMode())
        StreamContext::testInputDevices(QString(), current, previewFrame);
    emit signal_optionChanged(current);
}

void CameraTestExceptionStateView::setupCoreView()
{
    DeviceTestExceptionStateView::setupCoreView();
    setupKind(1, "image:url(':/icon/images/icon_camera_exception_large_hint');", "cameraExceptionNegativeEffectHint",
              "cameraNotFoundNegativeEffectHint", QStringLiteral("camera"));
}
