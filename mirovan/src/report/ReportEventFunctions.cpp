// The event report functions: signalling channel, class room, whiteboard, devices, platform.
#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/AVQualityMsg.h"
#include "report/KeyEventMsg.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctionSupport.h"
#include "report/ReportHost.h"
#include "utils/UtilityHost.h"
#include "utils/sysinfo/SystemInfoManager.h"

#include <QDebug>

using namespace reportsupport;

namespace {

constexpr int kJsonLimit = 300;

// Whiteboard state of the reports, main thread only.
bool virovovuRoomEntered = false;
struct PendingVirovovuAuth
{
    bool pending = false;
    QString guestId;
} pendingVirovovuAuth;

const ClassEntry *currentClass()
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

QString inClassroomText()
{
    const ClassEntry *entry = currentClass();
    return entry ? QString::number(entry->getStatus()) : QString();
}

QString currentUserId(const QString &fallback)
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user ? user->getId() : fallback;
}

void plainEvent(const QString &opt)
{
    auto msg = keyEvent<KeyEventMsg>();
    msg->setOpt(opt);
    send(std::move(msg));
}

template <typename Msg>
std::unique_ptr<Msg> classroomEvent(const QString &opt, const QString &message)
{
    auto msg = keyEvent<Msg>();
    msg->setOpt(opt);
    msg->setExtra(message);
    msg->setInClassroom(inClassroomText());
    return msg;
}

QString nimbaraUtype()
{
    ClientContext *context = ClientContext::instance();
    return context && context->getClientType() == QLatin1String("teacher") ? QStringLiteral("0")
                                                                             : QStringLiteral("1");
}

} // namespace

// Signalling channel.

void reportChannelJoin(int mode)
{
    REPORT_ON_MAIN_THREAD(reportChannelJoin(mode));
    auto msg = keyEvent<ChannelJoinMsg>();
    msg->setOpt(ReportEvent::channelJoin);
    msg->setMode(mode);
    send(std::move(msg));
}

void reportChannelLeave()
{
    REPORT_ON_MAIN_THREAD(reportChannelLeave());
    plainEvent(ReportEvent::channelLeave);
}

void reportChannelJoinResult(int mode, int status, int duration, int connDuration, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportChannelJoinResult(mode, status, duration, connDuration, message));
    auto msg = keyEvent<ChannelJoinRetMsg>();
    msg->setOpt(ReportEvent::channelJoinRet);
    msg->setMode(mode);
    msg->setStatus(status);
    msg->setDuration(duration);
    msg->setExtra(message);
    msg->setConnDuration(connDuration);
    send(std::move(msg));
}

void reportChannelDisconnect()
{
    REPORT_ON_MAIN_THREAD(reportChannelDisconnect());
    plainEvent(ReportEvent::channelDisconnect);
}

void reportChannelResend(int count, int ucCount, int cacheCount)
{
    REPORT_ON_MAIN_THREAD(reportChannelResend(count, ucCount, cacheCount));
    auto msg = keyEvent<ChannelResendMsg>();
    msg->setOpt(ReportEvent::channelResend);
    msg->setCount(count);
    msg->setUcCount(ucCount);
    msg->setCacheCount(cacheCount);
    send(std::move(msg));
}

void reportChannelRecvKey(const QString &msgSubopt, const QString &data, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportChannelRecvKey(msgSubopt, data, message));
    if (ReportContext::instance()->isLargeClass())
        return;
    auto msg = keyEvent<ChannelRecvKeyMsg>();
    msg->setOpt(ReportEvent::msgRecv);
    msg->setMsgSubopt(msgSubopt);
    msg->setExtra(message);
    msg->setData(data);
    send(std::move(msg));
}

void reportChannelKey(const QString &msgSubopt, const QString &opt, const QString &data, const QString &json)
{
    REPORT_ON_MAIN_THREAD(reportChannelKey(msgSubopt, opt, data, json));
    if (ReportContext::instance()->isLargeClass())
        return;
    auto msg = keyEvent<ChannelKeyMsg>();
    msg->setOpt(opt);
    msg->setMsgSubopt(msgSubopt);
    msg->setData(data);
    msg->setStrJson(json.left(kJsonLimit));
    send(std::move(msg));
}

// Class room and class operations.

void reportJoinClassroom(const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportJoinClassroom(message));
    send(classroomEvent<JoinclassroomMsg>(ReportEvent::join, message));
    ReportContext *context = ReportContext::instance();
    context->setObsFoundReported(false);
    context->setKmFoundReported(false);
    context->setZegoFoundReported(false);
    context->setTrtcFoundReported(false);
}

void reportJoinClassroomResult(int status, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportJoinClassroomResult(status, message));
    auto msg = classroomEvent<JoinclassroomRetMsg>(ReportEvent::joinRet, message);
    msg->setStatus(status);
    send(std::move(msg));
}

void reportLeaveClassroom(const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportLeaveClassroom(message));
    send(classroomEvent<LeaveclassroomMsg>(ReportEvent::leave, message));
}

void reportClassOperate(bool isStart, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportClassOperate(isStart, message));
    auto msg = keyEvent<KeyEventMsg>();
    msg->setOpt(isStart ? ReportEvent::startClass : ReportEvent::endClass);
    msg->setExtra(message);
    send(std::move(msg));
}

void reportClassOperateResult(bool isStart, int status, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportClassOperateResult(isStart, status, message));
    auto msg = keyEvent<ClassOperateRetMsg>();
    msg->setOpt(isStart ? ReportEvent::startClassRet : ReportEvent::endClassRet);
    msg->setStatus(status);
    msg->setExtra(message);
    send(std::move(msg));
}

// Whiteboard room and authorisation.

void reportVirovovuAuth(bool isAuth, const QString &guestId)
{
    REPORT_ON_MAIN_THREAD(reportVirovovuAuth(isAuth, guestId));
    auto msg = keyEvent<VirovovuAuthMsg>();
    msg->setOpt(isAuth ? ReportEvent::virovovuAuth : ReportEvent::virovovuUnauth);
    msg->setOwnerId(currentUserId(QStringLiteral("u")));
    msg->setGuestId(guestId);
    if (!ReportManager::instance())
        return;
    send(std::move(msg));
    pendingVirovovuAuth = {true, guestId};
}

void reportVirovovuAuthResult(bool isAuth, const QString &guestId, int status)
{
    REPORT_ON_MAIN_THREAD(reportVirovovuAuthResult(isAuth, guestId, status));
    if (!pendingVirovovuAuth.pending || pendingVirovovuAuth.guestId != guestId)
        return;
    pendingVirovovuAuth = {};
    auto msg = keyEvent<VirovovuAuthRetMsg>();
    msg->setOpt(isAuth ? ReportEvent::virovovuAuthRet : ReportEvent::virovovuUnauthRet);
    msg->setOwnerId(currentUserId(QString()));
    msg->setGuestId(guestId);
    msg->setStatus(status);
    send(std::move(msg));
}

void reportVirovovuAuthorized(bool isAuthorized)
{
    REPORT_ON_MAIN_THREAD(reportVirovovuAuthorized(isAuthorized));
    auto msg = keyEvent<VirovovuAuthMsg>();
    msg->setOpt(isAuthorized ? ReportEvent::virovovuAuthorized : ReportEvent::virovovuUnauthorized);
    msg->setExtra(isAuthorized ? QStringLiteral("authorize") : QStringLiteral("unauthorize"));
    msg->setOwnerId(currentUserId(QStringLiteral("u")));
    send(std::move(msg));
}

void reportVirovovuEnterRoom(int roomType)
{
    REPORT_ON_MAIN_THREAD(reportVirovovuEnterRoom(roomType));
    virovovuRoomEntered = true;
    const bool ak = utilityHost().serviceUrl(QStringLiteral("virovovuServerUrl")).contains(QLatin1String("ak-"));
    auto msg = keyEvent<KeyEventMsg>();
    msg->setOpt(ReportEvent::dabloJoin);
    msg->setExtra(QString::number(roomType) + (ak ? QStringLiteral(",AK") : QStringLiteral(",WS")));
    send(std::move(msg));
}

void reportVirovovuEnterRoomResult(int status, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportVirovovuEnterRoomResult(status, message));
    if (status != 0)
        virovovuRoomEntered = false;
    auto msg = keyEvent<VirovovuEnterRoomRetMsg>();
    msg->setOpt(ReportEvent::dabloJoinRet);
    msg->setStatus(status);
    msg->setExtra(message);
    send(std::move(msg));
}

void reportVirovovuLeaveRoom()
{
    REPORT_ON_MAIN_THREAD(reportVirovovuLeaveRoom());
    virovovuRoomEntered = false;
    plainEvent(ReportEvent::dabloLeave);
}

void reportVirovovuDisconnect()
{
    REPORT_ON_MAIN_THREAD(reportVirovovuDisconnect());
    if (!virovovuRoomEntered || !passes(QStringLiteral("virovovudisconnect")))
        return;
    plainEvent(ReportEvent::dabloDisconnect);
}

void reportVirovovuReconnect()
{
    REPORT_ON_MAIN_THREAD(reportVirovovuReconnect());
    if (!passes(QStringLiteral("virovovureconnected")))
        return;
    plainEvent(ReportEvent::dabloReconnect);
}

// Devices and platform.

void reportDeviceInfo()
{
    REPORT_ON_MAIN_THREAD(reportDeviceInfo());
    const ClientContext *context = ClientContext::instance();
    SystemInfoManager *info = SystemInfoManager::instance();
    if (!context || !context->getCurrentUser() || !info)
        return;
    auto msg = std::make_unique<DeviceInfoMsg>();
    fillCommonFields(msg.get());
    msg->setChannel(QStringLiteral("device.gif"));
    msg->setCpu(info->getCpuName());
    msg->setMem(info->getMemorySize());
    msg->setRes(info->getResolutionRatio());
    send(std::move(msg));
}

void reportMediaDeviceInfo()
{
    REPORT_ON_MAIN_THREAD(reportMediaDeviceInfo());
    SystemInfoManager *info = SystemInfoManager::instance();
    if (!info)
        return;
    auto msg = std::make_unique<MediaDeviceInfoMsg>();
    fillCommonFields(msg.get());
    msg->setChannel(QStringLiteral("mediaDevice.gif"));
    // The class's current devices by name; without a class the names stored last are sent.
    ReportHost::DeviceNames devices;
    if (reportHost().currentDeviceNames(devices)) {
        info->setCameraName(devices.camera);
        info->setMicrophoneName(devices.microphone);
        info->setSpeakerName(devices.speaker);
    }
    msg->setCam(info->getCameraName());
    msg->setMic(info->getMicrophoneName());
    msg->setSk(info->getSpeakerName());
    msg->setCpu(info->getCpuName());
    int total = 0;
    int available = 0;
    info->getMemoryStatus(total, available);
    msg->setMem(total);
    msg->setSdkType(streamService());
    send(std::move(msg));
}

void ReportNimbara::reportNimbaraStart()
{
    REPORT_ON_MAIN_THREAD(reportNimbaraStart());
    auto msg = std::make_unique<NimbaraMsg>();
    msg->setChannel(kCritical);
    msg->setAction(QStringLiteral("start"));
    fillCommonFields(msg.get());
    msg->setUtype(nimbaraUtype());
    qDebug() << "ReportNimbara::reportNimbaraStart";
    send(std::move(msg));
}

void ReportNimbara::reportNimbaraInstall()
{
    REPORT_ON_MAIN_THREAD(reportNimbaraInstall());
    auto msg = std::make_unique<NimbaraMsg>();
    msg->setChannel(kCritical);
    qDebug() << "ReportNimbara::reportNimbaraInstall";
    fillCommonFields(msg.get());
    msg->setAction(QStringLiteral("install"));
    msg->setUtype(nimbaraUtype());
    send(std::move(msg));
}
