#include "report/ReportFunctions.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/FrequencyFilter.h"
#include "report/ReportConstants.h"
#include "report/ReportConstants.h"
#include "report/ReportManager.h"
#include "utils/utility/Utility.h"

namespace {

void postKeyTip(const QString &filterKey, const QVariantMap &fields)
{
    if (!FrequencyFilter::instance()->isPassCheck(filterKey))
        return;
    ReportMessage message;
    message.channel = QStringLiteral("critical.gif");
    message.fields = fields;
    message.fields.insert(QStringLiteral("source"), QStringLiteral("window_client"));
    ReportManager::instance()->post(message);
}

} // namespace

void reportKeyTip(const QString &module, const QString &code, const QString &text)
{
    postKeyTip(module + code + text, {{"event", "key_tip"}, {"module", module}, {"code", code}, {"text", text}});
}

void reportKeyTipWithMessage(const QString &module, const QString &code, const QString &message, const QString &extra)
{
    postKeyTip(module + code + message,
               {{"event", "error"}, {"module", module}, {"code", code}, {"message", message}, {"extra", extra}});
}

void reportTip(const QString &module, const QString &code, const QString &message)
{
    reportKeyTip(module, code, message);
}

void reportKeyTipWithProperties(const QString &module, const QString &code, const QString &event,
                                const QVariantMap &properties)
{
    postKeyTip(module + code + event, {{"event", event}, {"module", module}, {"code", code}, {"properties", properties}});
}

void reportKeyTipExtraParam(const QString &module, const QString &code, const QString &event,
                            const QMap<QString, QString> &params, int level, const QString &description,
                            const QString &text)
{
    QVariantMap extra;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        extra.insert(it.key(), it.value());
    postKeyTip(module + code + event, {{"event", event}, {"module", module}, {"code", code}, {"params", extra},
                                       {"level", level}, {"description", description}, {"text", text}});
}

void reportKeyTipWithParams(const QString &module, const QString &code, const QString &name,
                            const QMap<QString, QString> &params, const QString &event)
{
    QVariantMap extra;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        extra.insert(it.key(), it.value());
    postKeyTip(module + code + event, {{"event", event}, {"type", "useropt"}, {"module", module}, {"code", code},
                                       {"name", name}, {"params", extra}});
}

void reportUserOperation(const QString &module, const QString &code, const QString &event,
                         const QVariantMap &properties)
{
    postKeyTip(module + code + event, {{"event", "useropt"}, {"module", module}, {"code", code}, {"operation", event},
                                       {"properties", properties}});
}

void reportKeyEventWithLevel(const QString &module, const QString &code, const QString &event, int level,
                             const QString &message, const QString &extra)
{
    postKeyTip(module + code + event + message, {{"event", event}, {"module", module}, {"code", code},
                                                 {"level", level}, {"message", message}, {"extra", extra}});
}

void reportClassOperate(bool start, const QString &text)
{
    reportKeyEventWithLevel(ReportModule::common, QString(), start ? ReportEvent::startClass : ReportEvent::endClass, 0,
                            text);
}

void reportClassOperateResult(bool start, int result, const QString &reason)
{
    reportKeyEventWithLevel(ReportModule::common, QString::number(result),
                            start ? ReportEvent::startClassRet : ReportEvent::endClassRet, result, reason);
}

void reportVirovovuEnterRoomResult(int failed, const QString &reason)
{
    reportKeyEventWithLevel(ReportModule::virovovu, QString::number(failed), ReportEvent::joinRet, failed, reason);
}

void reportDeviceInfo()
{
    ClientContext *context = ClientContext::instance();
    if (!context || !context->getCurrentUser())
        return;
    ReportMessage message;
    message.channel = QStringLiteral("device.gif");
    ReportManager::instance()->post(message);
}

namespace {

// The guest of the last authorisation request whose acknowledgement has not been reported.
struct PendingVirovovuAuth
{
    bool pending = false;
    QString guestId;
};

PendingVirovovuAuth &pendingVirovovuAuth()
{
    static PendingVirovovuAuth pending;
    return pending;
}

QString currentUserId(const QString &fallback)
{
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    return user ? user->getId() : fallback;
}

void postVirovovuAuth(const QString &opt, const QString &extra, const QString &ownerId, const QString &guestId,
                      const QVariant &status = QVariant())
{
    ReportMessage message;
    message.channel = QStringLiteral("critical.gif");
    message.fields = {{"source", "window_client"}, {"opt", opt},        {"extra", extra},
                      {"ownerid", ownerId},        {"guestid", guestId}};
    if (status.isValid())
        message.fields.insert(QStringLiteral("status"), status);
    ReportManager::instance()->post(message);
}

} // namespace

void reportVirovovuAuth(bool isAuth, const QString &guestId)
{
    postVirovovuAuth(isAuth ? ReportEvent::virovovuAuth : ReportEvent::virovovuUnauth, QString(),
                     currentUserId(QStringLiteral("u")), guestId);
    pendingVirovovuAuth() = {true, guestId};
}

void reportVirovovuAuthResult(bool isAuth, const QString &guestId, int status)
{
    PendingVirovovuAuth &pending = pendingVirovovuAuth();
    if (!pending.pending || pending.guestId != guestId)
        return;
    pending = {};
    postVirovovuAuth(isAuth ? ReportEvent::virovovuAuthRet : ReportEvent::virovovuUnauthRet, QString(),
                     currentUserId(QString()), guestId, status);
}

void reportVirovovuAuthorized(bool isAuthorized)
{
    postVirovovuAuth(isAuthorized ? ReportEvent::virovovuAuthorized : ReportEvent::virovovuUnauthorized,
                     isAuthorized ? QStringLiteral("authorize") : QStringLiteral("unauthorize"),
                     currentUserId(QStringLiteral("u")), QString());
}

void reportUploadTip(const QString &text)
{
    if (!FrequencyFilter::instance()->isPassCheck(text))
        return;
    ReportMessage message;
    message.channel = QStringLiteral("common.gif");
    message.fields = {{"source", "window_client"}, {"key", "upload_tip"}, {"text", percentEncodeText(text)}};
    ReportManager::instance()->post(message);
}

void reportChannelRecvKey(const QString &subOption, const QString &data, const QString &message)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    static const QList<int> largeClassTypes = {1, 2, 5, 6};
    if (entry && largeClassTypes.contains(entry->getClassType()))
        return;
    const QString query = QStringLiteral("subopt=%1&data=%2").arg(percentEncodeText(subOption), percentEncodeText(data));
    postKeyTip(QStringLiteral("msg_recv") + query + message,
               {{"event", "msg_recv"}, {"module", ReportModule::channel}, {"query", query}, {"message", message}});
}

void reportChannelLog(const QString &event, const QString &detail)
{
    reportKeyTip(ReportModule::channel, detail.isEmpty() ? QStringLiteral("3000") : detail, event);
}

void reportChannelJoin(int mode)
{
    const QString query = QStringLiteral("mode=%1").arg(mode);
    postKeyTip(ReportEvent::channelJoin + query,
               {{"event", ReportEvent::channelJoin}, {"module", ReportModule::channel}, {"query", query}});
}

void reportChannelJoinRet(int mode, int status, qint64 duration, qint64 connDuration, const QString &text)
{
    const QString query = QStringLiteral("mode=%1&status=%2&duration=%3&connduration=%4")
                              .arg(mode).arg(status).arg(duration).arg(connDuration);
    postKeyTip(ReportEvent::channelJoinRet + query + text,
               {{"event", ReportEvent::channelJoinRet}, {"module", ReportModule::channel}, {"query", query}, {"text", text}});
}

void reportChannelDisconnect()
{
    reportKeyEventWithLevel(ReportModule::channel, QString(), ReportEvent::channelDisconnect, 0, QString());
}

void reportChannelResend(int resendCount, int unconfirmedCount, int serverCachedCount)
{
    const QString query =
        QStringLiteral("count=%1&uccount=%2&cachecount=%3").arg(resendCount).arg(unconfirmedCount).arg(serverCachedCount);
    postKeyTip(QStringLiteral("ChannelResendMsg") + query,
               {{"event", "ChannelResendMsg"}, {"module", ReportModule::channel}, {"query", query}});
}

void reportLineChange(int fromSupplier, int toSupplier, const QString &cause)
{
    const QString message = QStringLiteral("%1-%2").arg(fromSupplier).arg(toSupplier);
    postKeyTip(QStringLiteral("autochangeline") + message + cause,
               {{"module", "av_event"},
                {"event", "autochangeline"},
                {"code", "1025"},
                {"type", ReportModule::media},
                {"message", message},
                {"properties", QVariantMap{{"fromline", QString::number(fromSupplier)},
                                           {"toline", QString::number(toSupplier)},
                                           {"cause", cause}}}});
}

void reportKeyEvent(const QString &module, const QString &code, const QString &event, const QString &message,
                    const QString &extra)
{
    postKeyTip(module + code + event + message + extra, {{"event", event}, {"module", module}, {"code", code},
                                                         {"message", message}, {"extra", extra}});
}

void reportKeyEventWithProperties(const QString &code, const QString &event, const QMap<QString, QString> &properties,
                                  const QString &message, const QString &extra)
{
    QVariantMap values;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        values.insert(it.key(), it.value());
    postKeyTip(QStringLiteral("av_event") + code + event + message + extra,
               {{"event", event}, {"module", QStringLiteral("av_event")}, {"code", code}, {"properties", values},
                {"message", message}, {"extra", extra}});
}

void reportPlayerState(const QString &state, const QString &service, const QString &stream, int code)
{
    static const QStringList kStates{"start", "stop", "started", "buffering", "buffered", "update", "error"};
    if (!kStates.contains(state))
        return;
    postKeyTip(QStringLiteral("player") + state + stream + QString::number(code),
               {{"event", "player_state"}, {"module", "av_event"}, {"state", state}, {"service", service},
                {"stream", stream}, {"code", code}});
}

void reportKeyEventWithLevelAndProperties(const QString &code, const QString &event,
                                          const QMap<QString, QString> &properties, int level, const QString &message,
                                          const QString &extra)
{
    QVariantMap values;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        values.insert(it.key(), it.value());
    postKeyTip(QStringLiteral("av_event") + code + event + message + extra,
               {{"event", event}, {"module", QStringLiteral("av_event")}, {"code", code}, {"properties", values},
                {"level", level}, {"message", message}, {"extra", extra}});
}

void reportMediaTip(const QString &code, const QString &message, const QString &serviceName,
                    const QString &engineError)
{
    postKeyTip(QStringLiteral("media-") + code + message,
               {{"event", "error"}, {"module", "media"}, {"code", code}, {"extra", message},
                {"sdkType", serviceName}, {"subcode", engineError}});
}

void reportCommonTip(const QString &module, const QString &text)
{
    postKeyTip(QStringLiteral("common") + module + text, {{"event", "common_tip"}, {"module", module}, {"text", text}});
}
