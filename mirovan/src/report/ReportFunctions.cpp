#include "report/ReportFunctions.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/KeyEventMsg.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctionSupport.h"
#include "utils/sysinfo/SystemInfoManager.h"

#include <QUrl>

using namespace reportsupport;

namespace {

std::unique_ptr<keyTipmsg> keyTip(const QString &opt, const QString &module, const QString &code,
                                  const QString &message)
{
    auto msg = keyEvent<keyTipmsg>();
    msg->setOpt(opt);
    msg->setModule(module);
    msg->setCode(code);
    msg->setExtra(enc(message));
    return msg;
}

QString orDefault(const QString &code, const QString &fallback)
{
    return code.isEmpty() ? fallback : code;
}

} // namespace

void fillCommonFields(ReportMsgBase *msg)
{
    SystemInfoManager *info = SystemInfoManager::instance();
    if (!info || !msg)
        return;
    ClientContext *context = ClientContext::instance();
    msg->setGuid(info->getGuid());
    msg->setOs(info->getOsName());
    if (const User *user = context ? context->getCurrentUser() : nullptr) {
        msg->setUid(user->getId());
        msg->setUtype(user->getType());
        msg->setUname(user->getName());
        msg->setUphone(user->getMobile());
        msg->setUemail(user->getEmail());
    }
    if (context)
        msg->setInstId(context->getInstitutionId());
    msg->setCv(info->getClientVersion());
    if (context)
        msg->setInstIdText(context->getConfigValue(QStringLiteral("innerInstId")));
    msg->setPlatform(QStringLiteral("1"));
    msg->setOsv(info->getArchitecture());
    if (const ClassEntry *entry = context ? context->getCurrentClass() : nullptr) {
        msg->setCategory(QString::number(entry->getClassType()));
        msg->setCourseId(entry->getRoomId());
        msg->setLid(entry->getClassUniqueId());
        msg->setLessonType(QString::number(entry->getLessonType()));
        msg->setLessonState(entry->getStatus() == 2 ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void prepareKeyEvent(KeyEventMsg *msg)
{
    fillCommonFields(msg);
    msg->setChannel(kCritical);
    const ClientContext *context = ClientContext::instance();
    if (context && context->getCurrentClass())
        msg->setSdkType(streamService());
}

// Key tips.

void reportKeyTip(const QString &module, const QString &code, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportKeyTip(module, code, message));
    if (!passes(module + code + message))
        return;
    auto msg = keyTip(ReportEvent::keyTip, module, code, message);
    msg->setSdkType(streamService());
    send(std::move(msg));
}

void reportTip(const QString &module, const QString &code, const QString &message)
{
    reportKeyTip(module, code, message);
}

void reportChannelLog(const QString &message, const QString &code)
{
    reportTip(ReportModule::channel, orDefault(code, KeyTipCode::channel3000), message);
}

void reportVirovovuLog(const QString &message, const QString &code)
{
    reportTip(ReportModule::virovovu, orDefault(code, KeyTipCode::virovovu4000), message);
}

void reportDocLog(const QString &message, const QString &code)
{
    reportTip(ReportModule::doc, orDefault(code, KeyTipCode::doc5000), message);
}

void reportRecordMessage(const QString &message, const QString &code)
{
    reportTip(ReportModule::replay, orDefault(code, KeyTipCode::replay2008), message);
}

void reportNetworkEvent(const QString &message)
{
    reportTip(ReportModule::common, KeyTipCode::common40, message);
}

// Error tips.

void reportKeyTipWithMessage(const QString &module, const QString &code, const QString &message,
                             const QString &sdkType)
{
    REPORT_ON_MAIN_THREAD(reportKeyTipWithMessage(module, code, message, sdkType));
    if (!passes(module + code + message))
        return;
    auto msg = keyTip(ReportEvent::error, module, code, message);
    msg->setSdkType(sdkType);
    send(std::move(msg));
}

void reportErrorTip(const QString &module, const QString &code, const QString &message, const QString &sdkType)
{
    reportKeyTipWithMessage(module, code, message, sdkType);
}

void reportChannelError(const QString &message, const QString &code)
{
    reportErrorTip(ReportModule::channel, orDefault(code, ErrorCode::channel4000), message, QString());
}

void reportVirovovuError(const QString &message, const QString &code)
{
    reportErrorTip(ReportModule::virovovu, orDefault(code, ErrorCode::virovovu3002), message, QString());
}

void reportDocError(const QString &message, const QString &code)
{
    reportErrorTip(ReportModule::doc, orDefault(code, ErrorCode::doc5000), message, QString());
}

void reportReplayError(const QString &message, const QString &code)
{
    reportErrorTip(ReportModule::replay, orDefault(code, ErrorCode::replay2001), message, QString());
}

void reportFatalError(const QString &module, const QString &code, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportFatalError(module, code, message));
    if (!passes(module + code + message))
        return;
    send(keyTip(ReportEvent::fatalErrorHappen, module, code, message));
}

ReportSignalReceiver *ReportSignalReceiver::instance()
{
    static ReportSignalReceiver *receiver = new ReportSignalReceiver();
    return receiver;
}

void ReportSignalReceiver::onMediaDeviceError(int code, const QString &errormsg)
{
    reportKeyTipWithMessage(ReportModule::media, QString::number(code), errormsg, QString());
}

// Media tips.

void reportMediaTip(const QString &code, const QString &message, const QString &sdkType, const QString &origCode)
{
    REPORT_ON_MAIN_THREAD(reportMediaTip(code, message, sdkType, origCode));
    if (!passes(QStringLiteral("media-") + code + message))
        return;
    auto msg = keyEvent<mediaTipmsg>();
    msg->setOpt(ReportEvent::error);
    msg->setModule(ReportModule::media);
    msg->setCode(code);
    msg->setSdkType(sdkType);
    msg->setExtra(enc(message));
    msg->setOrigCode(origCode);
    send(std::move(msg));
}

void reportMediaError(const QString &code, const QString &message, const QString &sdkType, const QString &origCode)
{
    reportMediaTip(code, message, sdkType, origCode);
}

// Tips with parameters.

namespace {

std::unique_ptr<keyTipExtraParamMsg> paramTip(const QString &module, const QString &opt, const QString &code,
                                              const QString &subopt, const QString &sdkType)
{
    auto msg = keyEvent<keyTipExtraParamMsg>();
    msg->setOpt(opt);
    msg->setModule(module);
    msg->setCode(code);
    msg->setSubopt(subopt);
    msg->setSdkType(sdkType.isEmpty() ? streamService() : sdkType);
    return msg;
}

} // namespace

void reportExtraParamTip(const QString &module, const QString &opt, const QString &code, const QString &subopt,
                         const ReportParams &params, const QString &message, int status, const QString &sdkType)
{
    REPORT_ON_MAIN_THREAD(reportExtraParamTip(module, opt, code, subopt, params, message, status, sdkType));
    auto msg = paramTip(module, opt, code, subopt, sdkType);
    msg->setParams(params);
    msg->setExtra(enc(message));
    msg->setStatus(status);
    send(std::move(msg));
}

void reportKeyTipParams(const QString &module, const QString &code, const QString &subopt, const ReportParams &params,
                        int status, const QString &message, const QString &sdkType)
{
    reportExtraParamTip(module, ReportEvent::keyTip, code, subopt, params, message, status, sdkType);
}

void reportKeyTipParamsEx(const QString &module, const QString &code, const QString &subopt,
                          const ReportParams &params, int status, const QString &message, const QString &sdkType)
{
    reportKeyTipParams(module, code, subopt, params, status, message, sdkType);
}

void reportKeyTipResult(const QString &module, const QString &subopt, const QString &code, int status,
                        const QString &message)
{
    reportKeyTipParamsEx(module, code, subopt, ReportParams(), status, message, QString());
}

void reportErrorTipParams(const QString &module, const QString &code, const QString &subopt,
                          const ReportParams &params, const QString &message, const QString &sdkType, int status)
{
    reportExtraParamTip(module, ReportEvent::error, code, subopt, params, message, status, sdkType);
}

void reportErrorTipEx(const QString &module, const QString &code, const QString &subopt, const ReportParams &params,
                      const QString &message, const QString &sdkType, int status)
{
    reportErrorTipParams(module, code, subopt, params, message, sdkType, status);
}

void reportUserOptTip(const QString &module, const QString &code, const QString &subopt, const ReportParams &params,
                      const QString &message, int status)
{
    reportExtraParamTip(module, ReportEvent::userOpt, code, subopt, params, message, status, QString());
}

void reportUserOpt(const QString &module, const QString &code, const QString &subopt, const ReportParams &params,
                   const QString &message, int status)
{
    reportUserOptTip(module, code, subopt, params, message, status);
}

void reportKeyTipWithParams(const QString &channel, const QString &code, const QString &module,
                            const ReportParams &params, const QString &event, int level)
{
    ReportParams all = params;
    all.insert(QStringLiteral("channel"), channel);
    reportUserOptTip(module, code, event, all, QString(), level);
}

void reportClickEvent(const QString &type, const QString &code, const QString &module, const ReportParams &params,
                      const QString &event)
{
    reportKeyTipWithParams(type, code, module, params, event, 0);
}

namespace {

void avKeyTip(const QString &keyPrefix, const QString &code, const QString &subopt, const QString &sdkType,
              const ReportParams &params, int status, const QString &message)
{
    if (!passes(keyPrefix + subopt + message))
        return;
    auto msg = paramTip(ReportModule::media, ReportEvent::avEvent, code, subopt, sdkType);
    msg->setParams(params);
    msg->setExtra(enc(message));
    msg->setStatus(status);
    send(std::move(msg));
}

} // namespace

void reportAvKeyTip(const QString &keyPrefix, const QString &code, const QString &subopt, const QString &sdkType,
                    const ReportParams &params, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportAvKeyTip(keyPrefix, code, subopt, sdkType, params, message));
    avKeyTip(keyPrefix, code, subopt, sdkType, params, 0, message);
}

void reportAvKeyTipWithStatus(const QString &keyPrefix, const QString &code, const QString &subopt,
                              const QString &sdkType, const ReportParams &params, int status, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportAvKeyTipWithStatus(keyPrefix, code, subopt, sdkType, params, status, message));
    avKeyTip(keyPrefix, code, subopt, sdkType, params, status, message);
}

void reportAvEventTip(const QString &code, const QString &subopt, const ReportParams &params, const QString &sdkType,
                      const QString &message)
{
    reportAvKeyTip(ReportEvent::avEvent, code, subopt, sdkType, params, message);
}

void reportAvEventTipWithStatus(const QString &code, const QString &subopt, const ReportParams &params, int status,
                                const QString &sdkType, const QString &message)
{
    reportAvKeyTipWithStatus(ReportEvent::avEvent, code, subopt, sdkType, params, status, message);
}

void reportDeviceChanged(int deviceType, const QString &deviceName, int foreState, int newState)
{
    REPORT_ON_MAIN_THREAD(reportDeviceChanged(deviceType, deviceName, foreState, newState));
    auto msg = paramTip(ReportModule::media, ReportEvent::keyTip, KeyTipCode::media1004,
                        ReportEvent::deviceChanged, QString());
    msg->insertParam(QStringLiteral("device_type"), QString::number(deviceType));
    msg->insertEncodedParam(QStringLiteral("device_name"), enc(deviceName));
    msg->insertParam(QStringLiteral("fore_state"), QString::number(foreState));
    msg->insertParam(QStringLiteral("new_state"), QString::number(newState));
    // One pass: the encoded name's "%2C" or "%3A" is text, not a place for the numbers.
    msg->setExtra(QStringLiteral("name:%1,type:%2,fore:%3,new:%4")
                      .arg(enc(deviceName), QString::number(deviceType), QString::number(foreState),
                           QString::number(newState)));
    send(std::move(msg));
}

void reportLineSwitch(const QString &fromLine, const QString &toLine)
{
    REPORT_ON_MAIN_THREAD(reportLineSwitch(fromLine, toLine));
    auto msg = paramTip(ReportModule::media, ReportEvent::userOpt, KeyTipCode::media1005,
                        ReportEvent::liveChangeLine, QString());
    msg->insertParam(QStringLiteral("fromline"), fromLine);
    msg->insertParam(QStringLiteral("toline"), toLine);
    msg->setExtra(fromLine + QLatin1Char('-') + toLine);
    send(std::move(msg));
}

void reportReplayLineSwitch(const QString &fromLine, const QString &toLine, const QString &fromUrl,
                            const QString &toUrl)
{
    REPORT_ON_MAIN_THREAD(reportReplayLineSwitch(fromLine, toLine, fromUrl, toUrl));
    auto msg = paramTip(ReportModule::replay, ReportEvent::userOpt, UserOptCode::line2007,
                        ReportEvent::replayChangeLine, QString());
    msg->setExtra(fromLine + QLatin1Char('-') + toLine);
    msg->insertParam(QStringLiteral("fromline"), fromLine);
    msg->insertParam(QStringLiteral("toline"), toLine);
    msg->insertEncodedParam(QStringLiteral("fromurl"), enc(fromUrl));
    msg->insertEncodedParam(QStringLiteral("tourl"), enc(toUrl));
    send(std::move(msg));
}

void reportAutoLineChange(int fromLine, int toLine, const QString &cause)
{
    REPORT_ON_MAIN_THREAD(reportAutoLineChange(fromLine, toLine, cause));
    auto msg = paramTip(ReportModule::media, ReportEvent::avEvent, UserOptCode::line1025,
                        ReportEvent::autoChangeLine, QString());
    msg->setExtra(QStringLiteral("%1-%2").arg(fromLine).arg(toLine));
    msg->insertParam(QStringLiteral("fromline"), QString::number(fromLine));
    msg->insertParam(QStringLiteral("toline"), QString::number(toLine));
    msg->insertParam(QStringLiteral("cause"), cause);
    send(std::move(msg));
}

void reportUrlSwitch(const QString &fromUrl, const QString &toUrl)
{
    REPORT_ON_MAIN_THREAD(reportUrlSwitch(fromUrl, toUrl));
    const QString fromHost = QUrl(fromUrl).host(QUrl::FullyDecoded);
    const QString toHost = QUrl(toUrl).host(QUrl::FullyDecoded);
    auto msg = paramTip(ReportModule::media, ReportEvent::avEvent, UserOptCode::line1035,
                        ReportEvent::inlinePageChange, QString());
    msg->setExtra(QStringLiteral("fromUrl:") + enc(fromHost) + QStringLiteral(",toUrl:") + enc(toHost));
    msg->insertEncodedParam(QStringLiteral("from_url"), enc(fromHost));
    msg->insertEncodedParam(QStringLiteral("to_url"), enc(toHost));
    send(std::move(msg));
}

void reportDeviceState(int deviceType, const QString &deviceId, const QString &deviceName, bool inClassroom,
                       int testResult, int sdkResult)
{
    REPORT_ON_MAIN_THREAD(reportDeviceState(deviceType, deviceId, deviceName, inClassroom, testResult, sdkResult));
    auto msg = paramTip(ReportModule::media, ReportEvent::userOpt, UserOptCode::media1008,
                        ReportEvent::deviceTest, QString());
    msg->insertParam(QStringLiteral("device_type"), QString::number(deviceType));
    msg->insertEncodedParam(QStringLiteral("device_id"), enc(deviceId));
    msg->insertEncodedParam(QStringLiteral("device_name"), enc(deviceName));
    msg->insertParam(QStringLiteral("in_classroom"), inClassroom ? QStringLiteral("true") : QStringLiteral("false"));
    msg->insertParam(QStringLiteral("test_result"), QString::number(testResult));
    msg->insertParam(QStringLiteral("sdk_result"), QString::number(sdkResult));
    msg->setExtra(QStringLiteral("name:") + enc(deviceName));
    send(std::move(msg));
}

// Interaction keys and common tips.

void reportInteractionKey(int optMode, const QString &opt, const QString &subopt, const QString &suboptId,
                          const QString &suboptData, const QString &suboptError)
{
    REPORT_ON_MAIN_THREAD(reportInteractionKey(optMode, opt, subopt, suboptId, suboptData, suboptError));
    auto msg = std::make_unique<interactionKeymsg>();
    msg->setChannel(kCritical);
    fillCommonFields(msg.get());
    msg->setModule(ReportModule::interaction);
    msg->setOpt(opt);
    msg->setSubopt(subopt);
    msg->setOptMode(optMode);
    msg->setSuboptId(suboptId);
    msg->setSuboptData(suboptData);
    msg->setSuboptError(suboptError);
    msg->setSdkType(streamService());
    send(std::move(msg));
}

void sendCommonTip(const QString &itype, const QString &message)
{
    REPORT_ON_MAIN_THREAD(sendCommonTip(itype, message));
    auto msg = std::make_unique<commonTipmsg>();
    fillCommonFields(msg.get());
    msg->setChannel(kCommon);
    msg->setItype(itype);
    msg->setExtra(enc(message));
    send(std::move(msg));
}

void reportCommonTipChecked(const QString &itype, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportCommonTipChecked(itype, message));
    if (passes(message))
        sendCommonTip(itype, message);
}

void reportCommonTip(const QString &itype, const QString &message)
{
    reportCommonTipChecked(itype, message);
}

void reportUploadTip(const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportUploadTip(message));
    if (passes(message))
        sendCommonTip(QStringLiteral("info"), message);
}

// Media session events.

void reportKeyEvent(const QString &opt, const QString &code, const QString &subopt, const QString &sdkType,
                    const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportKeyEvent(opt, code, subopt, sdkType, message));
    if (!passes(opt + subopt + sdkType + message))
        return;
    auto msg = keyEvent<AVEventMsg>();
    msg->setOpt(opt);
    msg->setCode(code);
    msg->setSubopt(subopt);
    msg->setSdkType(sdkType.isEmpty() ? streamService() : sdkType);
    msg->setExtra(enc(message));
    send(std::move(msg));
}

void reportKeyEventWithLevel(const QString &opt, const QString &code, const QString &subopt, int status,
                             const QString &message, const QString &sdkType)
{
    REPORT_ON_MAIN_THREAD(reportKeyEventWithLevel(opt, code, subopt, status, message, sdkType));
    if (!passes(opt + subopt + message))
        return;
    auto msg = keyEvent<AVEventRetMsg>();
    msg->setOpt(opt);
    msg->setCode(code);
    msg->setSubopt(subopt);
    msg->setSdkType(sdkType.isEmpty() ? streamService() : sdkType);
    msg->setStatus(status);
    msg->setExtra(message);
    send(std::move(msg));
}

// Plain events.

void reportOptEvent(const QString &opt, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportOptEvent(opt, message));
    auto msg = keyEvent<KeyEventMsg>();
    msg->setOpt(opt);
    msg->setExtra(message);
    send(std::move(msg));
}

void reportOptSubEvent(const QString &opt, const QString &subopt, const QString &message)
{
    REPORT_ON_MAIN_THREAD(reportOptSubEvent(opt, subopt, message));
    auto msg = keyEvent<KeyEventMsg>();
    msg->setOpt(opt);
    msg->setSubopt(subopt);
    msg->setExtra(enc(message));
    send(std::move(msg));
}

void reportKeyEventResult(const QString &opt, const QString &subopt, const QString &message, int status)
{
    REPORT_ON_MAIN_THREAD(reportKeyEventResult(opt, subopt, message, status));
    auto msg = keyEvent<KeyEventRetMsg>();
    msg->setOpt(opt);
    msg->setSubopt(subopt);
    msg->setStatus(status);
    msg->setExtra(enc(message));
    send(std::move(msg));
}
