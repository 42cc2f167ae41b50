/*
 * Turns a user id into a device switch or a reward, and reports the click. The two toggles go from
 * the client context through the class controller to its device controller, read the student's
 * present mute state there, ask for the opposite and hand the result to one shared report
 * function. Rewards take the class reward object from the same context instead. Nothing is kept
 * between calls, and a missing link in the chain ends a call before anything is sent or reported.
 */
#include "view/previewframe/ControlDevice.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "modules/reward/ClassReward.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"

#include <QDebug>

namespace {
// Null while there is no client context; the toggles check the result before they ask it for
// devices.
ClassController *classController()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassController() : nullptr;
}

// Muting with device "toggleMic" and user "42" gives btnname "off" and the text
// "toggleMic-close-student:42". The id is appended after arg(), so a percent sign in it is never
// taken for a placeholder.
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
    ClassController *controller = classController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    if (!devices)
        return;
    const bool muted = devices->isAudioMuted(userId);
    // The new state is the inverse of the one just read: a muted student gives mute = false, a
    // request to open the microphone. Only that direction can be stopped by the check below;
    // muting always goes through.
    const bool mute = !muted;
    // Unmuting would let the shared computer sound loop back through the student.
    if (muted && controller->isScreenSharing() && controller->isMixSpeaker())
        return;
    devices->muteAudio(mute, userId, true, false);
    qDebug().noquote() << "--mute audio: id=" + loggedMessage(userId) + ",muted=" << mute;
    reportStudentSwitch("4", "toggle_mic_student", "toggleMic", mute, userId);
}

void ControlDevice::toggleCamera(const QString &userId)
{
    qDebug() << "ControlDevice::toggleCamera";
    ClassController *controller = classController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    if (!devices)
        return;
    const bool mute = !devices->isVideoMuted(userId);
    // The device controller shows its own tips when it refuses; the click is reported either way.
    devices->muteVideo(mute, userId, true);
    qDebug().noquote() << "--mute audio: id=" + loggedMessage(userId) + ",muted=" << mute;
    reportStudentSwitch("5", "toggle_camera_student", "toggleCamera", mute, userId);
}

void ControlDevice::reward(const QString &userIds, int count, bool flag)
{
    qDebug() << "ControlDevice::reward";
    ClientContext *context = ClientContext::instance();
    ClassReward *classReward = context ? context->getClassReward() : nullptr;
    if (!classReward)
        return;
    // split() keeps empty parts, so "7,9" gives two entries but "7,,9" gives three, the middle one
    // empty.
    const int error = classReward->sendReward(userIds.split(QLatin1Char(',')), count, flag);
    if (error != 0)
        qDebug() << "--[ERROR] onClickClassRewardButton:" << error;
    // Both reports carry the unsplit id list and are sent even after an error, so they count
    // clicks, not rewards granted.
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("48"), QStringLiteral("reward_single"),
                       {{"student_id", userIds}}, 0, QStringLiteral("teacher_click_reward_single:") + userIds);
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Reward_Click"), {{"student_id", userIds}});
}
