#include "view/previewframe/ControlDevice.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "modules/reward/ClassReward.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"

#include <QDebug>

namespace {
// The class controller when this client is the class's teacher, else null.
ClassController *teacherController()
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    if (!controller || !controller->isTeacherController()) {
        qWarning() << "ControlDevice: refused, this client is not the teacher's";
        return nullptr;
    }
    return controller;
}

bool isPresentStudent(const QString &userId)
{
    UserManager *users = UserManager::instance();
    User *user = users->getUserById(userId);
    if (user && user->isStudent() && users->getOnlineStudentIds().contains(userId))
        return true;
    qWarning().noquote() << "ControlDevice: refused, not a student in the class: " + userId;
    return false;
}

void reportStudentSwitch(const char *key, const char *event, const char *device, bool mute, const QString &userId)
{
    const QString text = QStringLiteral("%1-%2-student:").arg(QLatin1String(device), mute ? "close" : "open") + userId;
    reportKeyTipParams(QStringLiteral("common"), QLatin1String(key), QLatin1String(event),
                           {{"studentid", userId}, {"btnname", mute ? "off" : "on"}}, 0, text);
}
} // namespace

void ControlDevice::toggleMic(const QString &userId)
{
    qDebug() << "ControlDevice::toggleMic";
    ClassController *controller = teacherController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    if (!devices || !isPresentStudent(userId))
        return;
    const bool muted = devices->isAudioMuted(userId);
    const bool mute = !muted;
    if (muted && controller->isScreenSharing() && controller->isMixSpeaker())
        return;
    devices->muteAudio(mute, userId, false, false);
    qDebug().noquote() << "--mute audio: id=" + userId + ",muted=" << mute;
    reportStudentSwitch("4", "toggle_mic_student", "toggleMic", mute, userId);
}

void ControlDevice::toggleCamera(const QString &userId)
{
    qDebug() << "ControlDevice::toggleCamera";
    ClassController *controller = teacherController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    if (!devices || !isPresentStudent(userId))
        return;
    const bool mute = !devices->isVideoMuted(userId);
    devices->muteVideo(mute, userId, false);
    qDebug().noquote() << "--mute audio: id=" + userId + ",muted=" << mute;
    reportStudentSwitch("5", "toggle_camera_student", "toggleCamera", mute, userId);
}

void ControlDevice::reward(const QString &userIds, int count, bool flag)
{
    qDebug() << "ControlDevice::reward";
    ClientContext *context = ClientContext::instance();
    ClassReward *classReward = context ? context->getClassReward() : nullptr;
    if (!teacherController() || !classReward)
        return;
    if (count < 1 || count > kMaxRewardCount) {
        qWarning() << "ControlDevice::reward: refused, count out of 1 to" << kMaxRewardCount << ":" << count;
        return;
    }
    QStringList ids;
    for (const QString &id : userIds.split(QLatin1Char(','))) {
        if (isPresentStudent(id) && !ids.contains(id))
            ids << id;
    }
    if (ids.isEmpty() || ids.size() > kMaxRewardStudents) {
        qWarning() << "ControlDevice::reward: refused, students:" << ids.size();
        return;
    }
    const int error = classReward->sendReward(ids, count, flag);
    if (error != 0)
        qDebug() << "--[ERROR] onClickClassRewardButton:" << error;
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("48"), QStringLiteral("reward_single"),
                           {{"student_id", userIds}}, 0, QStringLiteral("teacher_click_reward_single:") + userIds);
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Reward_Click"), {{"student_id", userIds}});
}
