#include "setup/SetupManager.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/channelmanager/ChannelSignals.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "model/User.h"
#include "model/serialization/StateLocalSaver.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

namespace {

const QString kMirror = QStringLiteral("setup_mirror_on");
const QString kStudentMirror = QStringLiteral("setup_mirror_student_on");
const QString kBeauty = QStringLiteral("setup_beauty_on");
const QString kAutoReward = QStringLiteral("setup_autoreward_on");
const QString kRotation = QStringLiteral("setup_camera_rotation");
const QString kRenderMode = QStringLiteral("setup_local_render_mode");

QString stored(const QString &key)
{
    return StateLocalSaver::getDataBindUser(key);
}

void store(const QString &key, const QString &value)
{
    StateLocalSaver::saveDataBindUser(key, value, true);
}

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

int mirroringStatus()
{
    return ClientContext::instance()->getMirroringStatus().toInt();
}

bool isStudent()
{
    const User *user = ClientContext::instance()->getCurrentUser();
    return user && user->isStudent();
}

} // namespace

SetupManager::SetupManager()
{
    business();
    if (MsgChannelManager *channels = MsgChannelManager::instance()) {
        if (ChannelSignals *channel = channels->getChannelSignals())
            connect(channel, &ChannelSignals::streamLogInSuccess, this, &SetupManager::slot_streamConnected);
    }
}

BusinessService *SetupManager::business()
{
    BusinessService *service = ClientContext::instance() ? ClientContext::instance()->getBusinessService() : nullptr;
    if (service) {
        connect(service, &BusinessService::signal_sendTeacherSetting, this, &SetupManager::slot_sendTeacherSetting,
                Qt::UniqueConnection);
        connect(service, &BusinessService::signal_getTeacherSetting, this, &SetupManager::slot_getTeacherSetting,
                Qt::UniqueConnection);
    }
    return service;
}

bool SetupManager::isMirrorOn() const
{
    return stored(kMirror) == QLatin1String("true");
}

bool SetupManager::isStudentMirrorOn() const
{
    return stored(kStudentMirror) == QLatin1String("true");
}

bool SetupManager::isBeautyOn() const
{
    return stored(kBeauty) == QLatin1String("true");
}

bool SetupManager::isAutoRewardOn() const
{
    const ClassController *controller = ClientContext::instance()->getClassController();
    return controller && controller->isAutoRewardOn();
}

int SetupManager::cameraRotation(const QString &cameraId) const
{
    return stored(kRotation + QLatin1Char('_') + cameraId).toInt();
}

int SetupManager::localRenderMode() const
{
    return stored(kRenderMode).toInt();
}

void SetupManager::setMirror(bool on)
{
    mirrorPending = true;
    if (BusinessService *service = business())
        service->sendTeacherSetting(QStringLiteral("mirror"), boolText(on));
}

void SetupManager::setStudentMirror(bool on)
{
    studentMirrorPending = true;
    if (BusinessService *service = business())
        service->sendTeacherSetting(QStringLiteral("studentmirror"), boolText(on));
}

void SetupManager::setAutoReward(bool on)
{
    autoRewardPending = true;
    if (BusinessService *service = business())
        service->sendTeacherSetting(QStringLiteral("autoreward"), boolText(on));
}

void SetupManager::rotateCamera(const QString &cameraId)
{
    int rotation = (cameraRotation(cameraId) + 2) % 4;
    if (rotation != 0 && rotation != 2)
        rotation = 0;
    StreamContext::setCaptureRotation(rotation);
    store(kRotation + QLatin1Char('_') + cameraId, QString::number(rotation));
}

void SetupManager::setLocalRenderMode(int mode)
{
    StreamContext::setPreviewViewMode(mode);
    store(kRenderMode, QString::number(mode));
    emit signals_updateRenderMode();
}

void SetupManager::setBeauty(bool on)
{
    store(kBeauty, boolText(on));
}

void SetupManager::applyConfirmed(const QString &key, const QString &value)
{
    const bool on = value == QLatin1String("true");
    if (key == QLatin1String("mirror")) {
        store(kMirror, value);
        StreamContext::setVideoMirror(on, mirroringStatus());
        emit signals_updateMirrorUI(on);
    } else if (key == QLatin1String("studentmirror")) {
        if (StreamSession *session = StreamSession::instance())
            session->sendMirrorCommand(on);
        store(kStudentMirror, value);
        emit signals_updateMirrorStudentUI(on);
    } else if (key == QLatin1String("autoreward")) {
        if (ClassController *controller = ClientContext::instance()->getClassController())
            controller->setAutoRewardOn(on);
        store(kAutoReward, value);
        emit signals_updateAutoRewardUI(on);
    }
}

void SetupManager::slot_sendTeacherSetting(bool success, QString key, QString value)
{
    qDebug().noquote() << "SetupManager::slot_sendTeacherSetting:" << success << key + "=" + value;
    if (key == QLatin1String("mirror"))
        mirrorPending = false;
    else if (key == QLatin1String("studentmirror"))
        studentMirrorPending = false;
    else if (key == QLatin1String("autoreward"))
        autoRewardPending = false;
    if (success) {
        applyConfirmed(key, value);
        return;
    }
    // The switch goes back to what it showed before the click.
    const bool previous = value != QLatin1String("true");
    if (key == QLatin1String("mirror"))
        emit signals_updateMirrorUI(previous);
    else if (key == QLatin1String("studentmirror"))
        emit signals_updateMirrorStudentUI(previous);
    else if (key == QLatin1String("autoreward"))
        emit signals_updateAutoRewardUI(previous);
}

void SetupManager::requestTeacherSetting()
{
    teacherSettingRequested = true;
    if (isStudent()) {
        if (StreamSession *session = StreamSession::instance())
            connect(session, &StreamSession::signal_mirrorCommand, this, &SetupManager::slot_studentMirrorCommand,
                    Qt::UniqueConnection);
    }
    if (BusinessService *service = business())
        service->getTeacherSetting(QString());
}

void SetupManager::slot_streamConnected()
{
    if (teacherSettingRequested) {
        streamConnectDeferred = true;
        return;
    }
    requestTeacherSetting();
}

void SetupManager::slot_getTeacherSetting(QString text)
{
    teacherSettingRequested = false;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject data = document.object().value(QStringLiteral("data")).toObject();
    if (!document.isObject() || data.isEmpty())
        qWarning().noquote() << "SetupManager::slot_getTeacherSetting: no options in the answer, nothing changes";
    // Only the options the answer names count: a reply that lost one turns nothing off.
    const auto option = [&data](const QString &key, QString &value) {
        const QJsonValue member = data.value(key);
        if (!member.isString())
            return false;
        value = member.toString();
        return true;
    };
    QString value;
    if (isStudent()) {
        if (option(QStringLiteral("studentmirror"), value) && value != stored(kStudentMirror))
            slot_studentMirrorCommand(value == QLatin1String("true"));
        // Two answers before the first timer fired would leave that one running unkept.
        if (timerId != 0)
            killTimer(timerId);
        timerId = startTimer(1, Qt::CoarseTimer);
        return;
    }
    const struct
    {
        const char *server;
        const QString &local;
    } options[] = {{"mirror", kMirror}, {"studentmirror", kStudentMirror}, {"beauty", kBeauty},
                   {"autoreward", kAutoReward}};
    for (const auto &one : options) {
        if (option(QLatin1String(one.server), value) && value != stored(one.local))
            applyConfirmed(QLatin1String(one.server), value);
    }
}

void SetupManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(timerId);
    timerId = 0;
    if (streamConnectDeferred) {
        streamConnectDeferred = false;
        requestTeacherSetting();
    }
}

void SetupManager::slot_studentMirrorCommand(bool on)
{
    StreamContext::setVideoMirror(on, mirroringStatus());
    store(kStudentMirror, boolText(on));
    ClientContext::instance()->setConfigValue(QStringLiteral("videomirrormode"), on ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"));
}

void SetupManager::slot_mirrorCommand(bool on)
{
    store(kMirror, boolText(on));
    StreamContext::setVideoMirror(on, mirroringStatus());
}
