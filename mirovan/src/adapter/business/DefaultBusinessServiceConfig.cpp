// The configuration requests of the business service: user and class parameters, the token
// refresh, the signalling server address, update information, virtual device names and the
// device test data.
#include "adapter/business/DefaultBusinessService.h"

#include "ClientContext.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QMetaEnum>

#include <functional>

namespace {

const QString kWindows = QStringLiteral("windows");
constexpr int kConfigTimeoutSeconds = 20;

QString errorName(int code)
{
    return QString::fromLatin1(
        QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
}

// "status" read as an integer, a numeric text counting; absent or anything else is 0.
int statusOf(Json &json)
{
    return json.getInt(QStringLiteral("status"), 0);
}

// Up to three attempts until one brings a text; when none does, the next business line is taken.
QString textInThreeAttempts(DefaultBusinessService &service, const std::function<QString()> &attempt)
{
    QString text;
    for (int i = 0; i < 3 && text.isEmpty(); ++i)
        text = attempt();
    if (text.isEmpty())
        service.switchBusinessLine();
    return text;
}

} // namespace

// ---- User and class parameters ----

QHash<QString, QString> DefaultBusinessService::getUserConfigParams(const QString &appId, const QString &userId,
                                                                    const QString &userType,
                                                                    const QString &language, const QString &token)
{
    QHash<QString, QString> params;
    for (int attempt = 0; attempt < 3; ++attempt) {
        params = getUserConfigParamsInner(appId, userId, userType, language, token);
        if (!params.isEmpty())
            break;
        switchBusinessLine();
    }
    return params;
}

QHash<QString, QString> DefaultBusinessService::getUserConfigParamsInner(const QString &appId,
                                                                         const QString &userId,
                                                                         const QString &userType,
                                                                         const QString &language,
                                                                         const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::getUserConfigParams: appId=" + appId + ", userId=" + userId +
                              ", userType=" + userType + ", lang=" + language;
    if (isTestIsolated())
        return loadConfigParamsFromAppLocalFile(QStringLiteral("user_config.ini"));

    const QString version = clientVersion();
    QNetworkRequest request = createRequest(QStringLiteral("/service/ini/user"), QString());
    setBearerToken(request, token);
    const QueryItems fields = withSign({{"client_type", kWindows},
                                        {"app_id", appId},
                                        {"user_id", userId},
                                        {"user_type", userType},
                                        {"lang", language},
                                        {"version", version}});
    const ReplyText reply = takeReply(postForm(request, createFormBody(fields), kConfigTimeoutSeconds));
    if (!reply.arrived) {
        qCritical() << "getUserConfigParams-timeout";
        qDebug() << "--error:reply is null";
        return {};
    }
    if (reply.code != 0) {
        qCritical().noquote() << QStringLiteral("getUserConfigParams-neterror:%1").arg(reply.code);
        qDebug().noquote() << "-- neterror:" + errorName(reply.code);
        return {};
    }
    QString data;
    if (statusData(reply.text, QStringLiteral("getUserConfigParams"), QStringLiteral("--data; 5 "), data))
        return Json(data).toStringHash();
    // A refused reply may still carry secret settings: their values are masked.
    qDebug().noquote() << "-- result:" + loggedMessage(ClientContext::withoutSecretSettings(reply.text));
    return {};
}

QHash<QString, QString> DefaultBusinessService::getClassConfigParams(const QString &appId, const QString &roomId,
                                                                     const QString &userId,
                                                                     const QString &userType,
                                                                     const QString &language, const QString &token,
                                                                     const QString &roomType,
                                                                     const QString &teacherId, QString &rawText)
{
    if (isTestIsolated())
        return loadConfigParamsFromAppLocalFile(QStringLiteral("class_config.ini"));

    const QString text = textInThreeAttempts(*this, [&] {
        return getClassConfigParamsInner(appId, roomId, userId, userType, language, token, roomType, teacherId,
                                         QStringLiteral("/service/ini/class"));
    });
    rawText = text;
    return Json(text).toStringHash();
}

QString DefaultBusinessService::getLargeClassLines(const QString &appId, const QString &roomId, const QString &userId,
                                                   const QString &userType, const QString &language,
                                                   const QString &token, const QString &roomType,
                                                   const QString &teacherId)
{
    return textInThreeAttempts(*this, [&] {
        return getClassConfigParamsInner(appId, roomId, userId, userType, language, token, roomType, teacherId,
                                         QStringLiteral("/service/large/lines"));
    });
}

QString DefaultBusinessService::getClassConfigParamsInner(const QString &appId, const QString &roomId,
                                                          const QString &userId, const QString &userType,
                                                          const QString &language, const QString &token,
                                                          const QString &roomType, const QString &teacherId,
                                                          const QString &path)
{
    const QString version = clientVersion();
    const QString services = ClientContext::instance() ? ClientContext::instance()->getSupportedStreamServices()
                                                       : QString();
    qDebug().noquote() << "DefaultBusinessService::getClassConfigParamsInner: app_id=" + appId +
                              ", client_type=" + kWindows + ", room_id=" + roomId + ", user_id=" + userId +
                              ", user_type=" + userType + ", lang=" + language + ", room_type=" + roomType +
                              ", teacher_id=" + teacherId + ", version=" + version +
                              ", supportStreamServices=" + services + ", main=1, url=" + path;

    QNetworkRequest request = createRequest(path, QString());
    setBearerToken(request, token);
    // The signature covers the fields before "supportStreamServices".
    QueryItems fields = {{"client_type", kWindows}, {"app_id", appId},         {"room_id", roomId},
                         {"user_id", userId},       {"user_type", userType},   {"lang", language},
                         {"room_type", roomType},   {"teacher_id", teacherId}, {"version", version}};
    const QString sign = makeSign(signedQueryText(fields));
    fields += QueryItems{{"supportStreamServices", services}, {"main", "1"}, {"sign", sign}, {"agora_upgrade", "1"}};
    auto body = createFormBody(fields);
    qDebug().noquote() << "DefaultBusinessService::getClassConfigParamsInner: param extra \"sign\"=" + sign;

    QString result;
    QString lastError;
    const ReplyText reply = takeReply(postForm(request, std::move(body), kConfigTimeoutSeconds));
    if (!reply.arrived) {
        qDebug() << "-- error:reply is null";
        qCritical() << "getClassConfigParams-timeout";
    } else if (reply.code != 0) {
        lastError = QStringLiteral("net error,code-%1").arg(reply.code);
        qDebug().noquote() << "-- net error:" + errorName(reply.code);
        qCritical().noquote() << QStringLiteral("getClassConfigParams-neterror:%1").arg(reply.code);
    } else {
        statusData(reply.text, QStringLiteral("getClassConfigParams"), QStringLiteral("--data; 6 "), result);
        lastError = reply.text;
    }
    // The last error may be a refused reply that carries secret settings: their values are masked.
    if (result.isEmpty())
        qCritical().noquote() << "Failed to fetch current class configparams-" +
                                     loggedMessage(ClientContext::withoutSecretSettings(lastError));
    return result;
}

QHash<QString, QString> DefaultBusinessService::loadConfigParamsFromAppLocalFile(const QString &fileName) const
{
    const QString path = getApplicationDirPath() + QLatin1Char('/') + fileName;
    qDebug().noquote() << "ini: " + path;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return Json(QString::fromUtf8(file.readAll())).toStringHash();
}

// ---- Token and signalling address ----

bool DefaultBusinessService::updateToken(QString &token)
{
    qDebug() << "DefaultBusinessService::updateToken: ";
    const QNetworkRequest request = createRequest(QStringLiteral("/user/refreshtoken"), token);
    const ReplyText reply =
        takeReply(postForm(request, createFormBody({{"version", clientVersion()}}), kConfigTimeoutSeconds));
    if (!reply.arrived)
        return false;
    if (reply.code != 0) {
        qDebug() << "-- net error";
        return false;
    }
    // The reply carries the new token: it is not logged.
    qDebug() << "-- ret successed:";
    Json json(reply.text);
    const QString status = json.getString(QStringLiteral("status"));
    const QString fresh = json.getVariant(QStringLiteral("data")).toMap().value(QStringLiteral("token")).toString();
    if (status != QLatin1String("1")) {
        // A refused reply may carry a token as well: it is logged with the token masked.
        qDebug().noquote() << "-- ret failed:" + loggedMessage(ClientContext::withoutSecretSettings(reply.text));
        return false;
    }
    if (fresh.isEmpty()) {
        // Storing an empty token would sign the user out; the old one stays in use.
        qWarning() << "DefaultBusinessService::updateToken: the reply has no token";
        return false;
    }
    token = fresh;
    return true;
}

bool DefaultBusinessService::getImServerAddr(int institutionId, int classType, const QString &roomId,
                                             QString &address, QString &time)
{
    qDebug().noquote() << QStringLiteral("DefaultBusinessService::getImServerAddr:instid:%1,classtype:%2,roomid:%3")
                              .arg(institutionId)
                              .arg(classType)
                              .arg(roomId);
    if (roomId.isEmpty())
        return false;
    // Values are percent-encoded so that a room id cannot add or change query items.
    const QString query = queryText({{"i", QString::number(institutionId)},
                                     {"t", QString::number(classType)},
                                     {"l", roomId},
                                     {"sign", QStringLiteral("0")},
                                     {"version", clientVersion()},
                                     {"trace_id", generateTraceId()}});
    const ReplyText reply =
        takeReply(getSync(createRequest(QStringLiteral("/service/chat?") + query, QString()), kConfigTimeoutSeconds));
    if (!gotText(reply, "--  net error")) {
        switchBusinessLine();
        return false;
    }
    bool ok = false;
    Json json(reply.text);
    if (statusOf(json) == 1) {
        address = json.getString(QStringLiteral("data"));
        time = json.getString(QStringLiteral("time"));
        ok = true;
    }
    qDebug().noquote() << "-- ret:" + loggedMessage(reply.text);
    return ok;
}

// ---- Update information, virtual devices, device test data ----

QString DefaultBusinessService::getUpdateInfo(const QString &innerInstId)
{
    qDebug().noquote() << "DefaultBusinessService::getUpdateInfo: inner_inst_id =" + innerInstId;
    const User *user = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
    QString platform = QStringLiteral("3");
    if (user && user->getType() == QLatin1String("student"))
        platform = QStringLiteral("2");
    else if (user && user->getType() == QLatin1String("teacher"))
        platform = QStringLiteral("1");

    const QNetworkRequest request = createRequest(QStringLiteral("/tool/version/check_institution"), QString());
    auto body = createFormBody({{"inner_institution_id", innerInstId},
                                {"client_type", "1"},
                                {"architecture", "1"},
                                {"version_name", ::getClientVersion()},
                                {"platform", platform}});
    QString result;
    replyData(takeReply(postForm(request, std::move(body), kConfigTimeoutSeconds)), QStringLiteral("getUpdateInfo"),
              QStringLiteral("--data; 12 "), result);
    return result;
}

QStringList DefaultBusinessService::getVirtualDeviceNames(int &version, const QString &token)
{
    qDebug() << "DefaultBusinessService::getVirtualDeviceNames: nameSetVersion=" << version;
    if (isTestIsolated())
        return {};
    const QString clientVer = clientVersion();
    QNetworkRequest request = createRequest(QStringLiteral("/service/ini/virtualDeviceNames"), QString());
    setBearerToken(request, token);
    auto body = createFormBody(
        withSign({{"client_type", kWindows}, {"name_version", QString::number(version)}, {"version", clientVer}}));
    const ReplyText reply = takeReply(postForm(request, std::move(body), kConfigTimeoutSeconds));
    if (!reply.arrived) {
        qDebug() << "-- error:reply is null";
        return {};
    }
    if (reply.code != 0) {
        qDebug() << "-- neterror:" << reply.code;
        return {};
    }
    QStringList names;
    Json json(reply.text);
    if (statusOf(json) == 1) {
        const QString data = json.getString(QStringLiteral("data"));
        qDebug().noquote() << "--data; 1 " + loggedMessage(data);
        Json content(data);
        version = content.getInt(QStringLiteral("version"), 0);
        names = content.getString(QStringLiteral("names")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    qDebug().noquote() << "-- result:" + loggedMessage(reply.text);
    return names;
}

QString DefaultBusinessService::getDeviceTestData(const QString &appId, const QString &userId,
                                                  const QString &userType, const QString &language,
                                                  const QString &token, const QString &institutionId)
{
    qDebug().noquote() << "DefaultBusinessService::getDeviceTestData: appId=" + appId + ", userId=" + userId +
                              ", userType=" + userType + ", lang=" + language;
    QNetworkRequest request = createRequest(QStringLiteral("/service/check/equipment"), QString());
    setBearerToken(request, token);
    auto body = createFormBody({{"client_type", kWindows},
                                {"app_id", appId},
                                {"user_id", userId},
                                {"user_type", userType},
                                {"lang", language},
                                {"institution_id", institutionId}});
    const ReplyText reply = takeReply(postForm(request, std::move(body), kConfigTimeoutSeconds));
    // The failure texts name the failure and never parse as a JSON object.
    if (!reply.arrived || reply.code != 0) {
        const QString failure = reply.arrived ? QStringLiteral("getDeviceTestData-neterror:%1").arg(reply.code)
                                              : QStringLiteral("getDeviceTestData-timeout");
        qCritical().noquote() << failure;
        return failure;
    }
    Json json(reply.text);
    if (statusOf(json) != 1)
        return QStringLiteral("getDeviceTestData-failed");
    const QString result = json.getString(QStringLiteral("data"));
    qDebug().noquote() << "--data; 5 " + loggedMessage(result);
    return result;
}
