/*
 * Carries out what a class web page asks of the classroom: switching devices, rewards, seats, chat
 * muting and questions about groups. The functions hold no classroom state and look up the
 * context, class and controllers anew on each call, so they can run when no class is open. Changes
 * pass mayControlClass first, while queries only read. The changing functions return true even
 * when refused or without effect, so a page cannot tell from the result whether anything happened.
 */
#include "view/dialog/webuidialog/GroupPageActions.h"

#include "ClientContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/StreamTypes.h"
#include "model/User.h"
#include "plugins/GroupManager.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/previewframe/ControlDevice.h"

#include <QDebug>

namespace grouppage {
namespace {

// Null as soon as one link of the chain is missing, so callers must test the result.
DeviceController *deviceController()
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    return controller ? controller->getDeviceController() : nullptr;
}

// The page is outside input: it may change other users' devices, seats, rewards or chat only
// where the class's own controls could, on a teacher's or an assistant's client.
bool mayControlClass(const char *dialog, const char *what)
{
    // Without a context or a current user the answer is a refusal, the same as for an ordinary
    // student.
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (user && (user->isTeacher() || user->isAssistant()))
        return true;
    qWarning().noquote() << QLatin1String(dialog) + QStringLiteral(": refused on this client:") << what;
    return false;
}

// With class id "c7" and page id "3" the result is "c7_3". Without a current class it is an empty
// string, which the callers hand to the group lookup unchecked.
QString fullGroupId(const QString &groupId)
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry)
        return QString();
    return entry->getClassUniqueId() + QLatin1Char('_') + groupId;
}

// The page names the state it wants; the seat control only toggles. The reported status says
// whether a toggle is asked for, the class's own mute state that it goes the asked way (a failed
// or missing device is not normal, yet a toggle would mute it).
struct DeviceSwitch
{
    const char *what;
    // Member pointers let the microphone and the camera share the steps in switchDevice.
    int (DeviceController::*status)(const QString &) const;
    bool (DeviceController::*muted)(const QString &) const;
    // Takes no target state, so it may be called only when the device is known to be in the
    // opposite one.
    void (ControlDevice::*toggle)(const QString &);
    const char *openText;
    const char *closeText;
};

bool switchDevice(const char *dialog, const DeviceSwitch &device, const QString &userId, bool flag)
{
    DeviceController *devices = deviceController();
    // A missing device controller ends the call before the permission test, so no refusal is
    // logged in that case.
    if (!devices || !mayControlClass(dialog, device.what))
        return true;
    const bool normal = (devices->*device.status)(userId) == StreamDeviceStatusNormal;
    const bool muted = (devices->*device.muted)(userId);
    // Opening toggles only a device that is not normal and is muted; one that is not normal but
    // unmuted is left alone. Closing toggles only a normal, unmuted device. A request for the
    // state already reached therefore changes nothing, even when repeated.
    if (flag ? (!normal && muted) : (normal && !muted)) {
        qDebug().noquote() << QLatin1String(flag ? device.openText : device.closeText) + loggedMessage(userId);
        ControlDevice control;
        (control.*device.toggle)(userId);
    }
    return true;
}

} // namespace

bool mic(const char *dialog, const QString &userId, bool flag)
{
    // The values are matched to the fields of DeviceSwitch by position. The two log texts have the
    // same type, so swapping them would compile without complaint.
    static const DeviceSwitch microphone {"mic", &DeviceController::microphoneStatus, &DeviceController::isAudioMuted,
                                          &ControlDevice::toggleMic, "toggle open mic from webpage,userId=",
                                          "toggle close mic from webpage,userId="};
    return switchDevice(dialog, microphone, userId, flag);
}

bool camera(const char *dialog, const QString &userId, bool flag)
{
    static const DeviceSwitch video {"camera", &DeviceController::cameraStatus, &DeviceController::isVideoMuted,
                                      &ControlDevice::toggleCamera, "toggle open Camera from webpage,userId=",
                                      "toggle close Camera from webpage,userId="};
    return switchDevice(dialog, video, userId, flag);
}

// The log line is written before the permission test, so it shows that a reward was requested, not
// that it was given.
bool reward(const char *dialog, const QString &userId, int point, bool rewardAll)
{
    qDebug().noquote() << "reward,userId=" + loggedMessage(userId);
    if (mayControlClass(dialog, "reward"))
        ControlDevice().reward(userId, point, rewardAll);
    return true;
}

// Answers with the number of students in the group, not with their ids; emMemberList gives those.
int emGroupList(const QString &groupId)
{
    qDebug().noquote() << "emGroupList,data=" + loggedMessage(groupId);
    return GroupManager::instance()->getStudents(fullGroupId(groupId)).size();
}

// Students "u1" and "u2" give "u1,u2", in the order the group manager lists them.
QString emMemberList(const QString &groupId)
{
    QStringList ids;
    for (User *user : GroupManager::instance()->getStudents(fullGroupId(groupId)))
        ids << user->getId();
    const QString result = ids.join(QLatin1Char(','));
    qDebug().noquote() << "emMemberList,result=" + loggedMessage(result);
    return result;
}

// Only emits the signal; the seat change itself is left to whoever is connected to it.
bool updateSeat(const char *dialog, const QString &groupId, bool up)
{
    if (mayControlClass(dialog, "updateSeat"))
        emit GroupManager::instance()->signal_updateSeat(fullGroupId(groupId), up);
    return true;
}

// Without a chat view the request ends silently, before the permission test and the log.
bool unspeakOperate(const char *dialog, const QString &targetId, const QString &unspeak)
{
    ClientContext *context = ClientContext::instance();
    ChatWebView *chat = context ? context->chatWebView() : nullptr;
    if (!chat || !mayControlClass(dialog, "unspeakOperate"))
        return true;
    qDebug().noquote() << "unspeakOperate,targetid=" + loggedMessage(targetId) << loggedMessage(unspeak);
    // The local shared pointer keeps the channel alive during the call, and a null channel skips
    // it.
    if (QSharedPointer<ChatwebChannel> channel = chat->channel())
        channel->unspeakOperate(targetId, unspeak);
    return true;
}

// Goes by the reported status alone, so a failed device counts as muted here, although
// switchDevice also asks for the class's own mute state. Without a device controller the answer is
// true as well.
bool isAudioMuted(const QString &userId)
{
    DeviceController *devices = deviceController();
    return !devices || devices->microphoneStatus(userId) != StreamDeviceStatusNormal;
}

bool isVideoMuted(const QString &userId)
{
    DeviceController *devices = deviceController();
    return !devices || devices->cameraStatus(userId) != StreamDeviceStatusNormal;
}

// An unknown group counts as not seated.
bool isSeatByGroupId(const QString &groupId)
{
    const LargeGroup *group = GroupManager::instance()->findGroup(fullGroupId(groupId));
    return group && group->onSeat;
}

} // namespace grouppage
