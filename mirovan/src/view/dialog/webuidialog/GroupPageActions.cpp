#include "view/dialog/webuidialog/GroupPageActions.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamTypes.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "plugins/GroupManager.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/previewframe/ControlDevice.h"

#include <QDebug>

namespace grouppage {
namespace {

DeviceController *deviceController()
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    return controller ? controller->getDeviceController() : nullptr;
}

bool mayControlClass(const char *dialog, const char *what)
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (user && (user->isTeacher() || user->isAssistant()))
        return true;
    qWarning().noquote() << QLatin1String(dialog) + QStringLiteral(": refused on this client:") << what;
    return false;
}

QString fullGroupId(const QString &groupId)
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry)
        return QString();
    return entry->getClassUniqueId() + QLatin1Char('_') + groupId;
}

} // namespace

// The page names the state it wants; the seat control only toggles. The reported status says
// whether a toggle is asked for, the class's own mute state that it goes the asked way (a failed
// or missing device is not normal, yet a toggle would mute it).
bool mic(const char *dialog, const QString &userId, bool flag)
{
    DeviceController *devices = deviceController();
    if (!devices || !mayControlClass(dialog, "mic"))
        return true;
    const bool normal = devices->microphoneStatus(userId) == StreamDeviceStatusNormal;
    const bool muted = devices->isAudioMuted(userId);
    if (flag && !normal && muted) {
        qDebug().noquote() << "toggle open mic from webpage,userId=" + userId;
        ControlDevice().toggleMic(userId);
    } else if (!flag && normal && !muted) {
        qDebug().noquote() << "toggle close mic from webpage,userId=" + userId;
        ControlDevice().toggleMic(userId);
    }
    return true;
}

bool camera(const char *dialog, const QString &userId, bool flag)
{
    DeviceController *devices = deviceController();
    if (!devices || !mayControlClass(dialog, "camera"))
        return true;
    const bool normal = devices->cameraStatus(userId) == StreamDeviceStatusNormal;
    const bool muted = devices->isVideoMuted(userId);
    if (flag && !normal && muted) {
        qDebug().noquote() << "toggle open Camera from webpage,userId=" + userId;
        ControlDevice().toggleCamera(userId);
    } else if (!flag && normal && !muted) {
        qDebug().noquote() << "toggle close Camera from webpage,userId=" + userId;
        ControlDevice().toggleCamera(userId);
    }
    return true;
}

bool reward(const char *dialog, const QString &userId, int point, bool rewardAll)
{
    qDebug().noquote() << "reward,userId=" + userId;
    if (mayControlClass(dialog, "reward"))
        ControlDevice().reward(userId, point, rewardAll);
    return true;
}

int emGroupList(const QString &groupId)
{
    qDebug().noquote() << "emGroupList,data=" + groupId;
    return GroupManager::instance()->getStudents(fullGroupId(groupId)).size();
}

QString emMemberList(const QString &groupId)
{
    QStringList ids;
    for (User *user : GroupManager::instance()->getStudents(fullGroupId(groupId)))
        ids << user->getId();
    const QString result = ids.join(QLatin1Char(','));
    qDebug().noquote() << "emMemberList,result=" + result;
    return result;
}

bool updateSeat(const char *dialog, const QString &groupId, bool up)
{
    if (mayControlClass(dialog, "updateSeat"))
        emit GroupManager::instance()->signal_updateSeat(fullGroupId(groupId), up);
    return true;
}

bool unspeakOperate(const char *dialog, const QString &targetId, const QString &unspeak)
{
    ClientContext *context = ClientContext::instance();
    ChatWebView *chat = context ? context->chatWebView() : nullptr;
    if (!chat || !mayControlClass(dialog, "unspeakOperate"))
        return true;
    qDebug().noquote() << "unspeakOperate,targetid=" + targetId << unspeak;
    if (QSharedPointer<ChatwebChannel> channel = chat->channel())
        channel->unspeakOperate(targetId, unspeak);
    return true;
}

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

bool isSeatByGroupId(const QString &groupId)
{
    const LargeGroup *group = GroupManager::instance()->findGroup(fullGroupId(groupId));
    return group && group->onSeat;
}

} // namespace grouppage
