// The configuration requests of the business service: user and class parameters, the token
// refresh, the signalling server address, update information, virtual device names and the
// device test data.
#include "adapter/business/DefaultBusinessService.h"

#include "ClientContext.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QMetaEnum>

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
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("client_type"), kWindows);
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("user_type"), userType);
    addFormPart(body.get(), QStringLiteral("lang"), language);
    addFormPart(body.get(), QStringLiteral("version"), version);
    addFormPart(body.get(), QStringLiteral("sign"),
                makeSign(signedQueryText({{"app_id", appId},
                                          {"client_type", kWindows},
                                          {"lang", language},
                                          {"user_id", userId},
                                          {"user_type", userType},
                                          {"version", version}})));
    QNetworkReply *reply = postForm(request, std::move(body), kConfigTimeoutSeconds);
    if (!reply) {
        qCritical() << "getUserConfigParams-timeout";
        qDebug() << "--error:reply is null";
        return {};
    }

    QHash<QString, QString> params;
    QString text;
    const int code = readReply(reply, text);
    if (code != 0) {
        qCritical().noquote() << QStringLiteral("getUserConfigParams-neterror:%1").arg(code);
        qDebug().noquote() << "-- neterror:" + errorName(code);
    } else {
        Json json(text);
        if (statusOf(json) == 1) {
            const QString data = json.getString(QStringLiteral("data"));
            qDebug().noquote() << "--data; 5 " + data;
            params = Json(data).toStringHash();
        } else {
            qCritical().noquote() << "getUserConfigParams-failed:" + percentEncodeText(text);
            qDebug().noquote() << "-- result:" + text;
        }
    }
    reply->deleteLater();
    return params;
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

    QString text;
    for (int attempt = 0; attempt < 3 && text.isEmpty(); ++attempt)
        text = getClassConfigParamsInner(appId, roomId, userId, userType, language, token, roomType, teacherId,
                                         QStringLiteral("/service/ini/class"));
    if (text.isEmpty())
        switchBusinessLine();
    rawText = text;
    return Json(text).toStringHash();
}

QString DefaultBusinessService::getLargeClassLines(const QString &appId, const QString &roomId, const QString &userId,
                                                   const QString &userType, const QString &language,
                                                   const QString &token, const QString &roomType,
                                                   const QString &teacherId)
{
    QString text;
    for (int attempt = 0; attempt < 3 && text.isEmpty(); ++attempt)
        text = getClassConfigParamsInner(appId, roomId, userId, userType, language, token, roomType, teacherId,
                                         QStringLiteral("/service/large/lines"));
    if (text.isEmpty())
        switchBusinessLine();
    return text;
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
    const QString sign = makeSign(signedQueryText({{"app_id", appId},
                                                   {"client_type", kWindows},
                                                   {"lang", language},
                                                   {"room_id", roomId},
                                                   {"room_type", roomType},
                                                   {"teacher_id", teacherId},
                                                   {"user_id", userId},
                                                   {"user_type", userType},
                                                   {"version", version}}));
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("client_type"), kWindows);
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("room_id"), roomId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("user_type"), userType);
    addFormPart(body.get(), QStringLiteral("lang"), language);
    addFormPart(body.get(), QStringLiteral("room_type"), roomType);
    addFormPart(body.get(), QStringLiteral("teacher_id"), teacherId);
    addFormPart(body.get(), QStringLiteral("version"), version);
    addFormPart(body.get(), QStringLiteral("supportStreamServices"), services);
    addFormPart(body.get(), QStringLiteral("main"), QStringLiteral("1"));
    addFormPart(body.get(), QStringLiteral("sign"), sign);
    addFormPart(body.get(), QStringLiteral("agora_upgrade"), QStringLiteral("1"));
    qDebug().noquote() << "DefaultBusinessService::getClassConfigParamsInner: param extra \"sign\"=" + sign;

    QString result;
    QString lastError;
    QNetworkReply *reply = postForm(request, std::move(body), kConfigTimeoutSeconds);
    if (!reply) {
        qDebug() << "-- error:reply is null";
        qCritical() << "getClassConfigParams-timeout";
    } else {
        QString text;
        const int code = readReply(reply, text);
        if (code != 0) {
            lastError = QStringLiteral("net error,code-%1").arg(code);
            qDebug().noquote() << "-- net error:" + errorName(code);
            qCritical().noquote() << QStringLiteral("getClassConfigParams-neterror:%1").arg(code);
        } else {
            Json json(text);
            if (statusOf(json) == 1) {
                result = json.getString(QStringLiteral("data"));
                qDebug().noquote() << "--data; 6 " + result;
            } else {
                qCritical().noquote() << QStringLiteral("getClassConfigParams-failed:%1").arg(percentEncodeText(text));
            }
            lastError = text;
        }
        reply->deleteLater();
    }
    if (result.isEmpty())
        qCritical().noquote() << "Failed to fetch current class configparams-" + lastError;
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
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postForm(request, std::move(body), kConfigTimeoutSeconds);
    if (!reply)
        return false;

    bool updated = false;
    QString text;
    if (readReply(reply, text) != 0) {
        qDebug() << "-- net error";
    } else {
        // The reply carries the new token: it is not logged.
        qDebug() << "-- ret successed:";
        Json json(text);
        const QString status = json.getString(QStringLiteral("status"));
        const QString fresh = json.getVariant(QStringLiteral("data")).toMap().value(QStringLiteral("token")).toString();
        if (status != QLatin1String("1")) {
            qDebug() << "-- ret failed: status" << status;
        } else if (fresh.isEmpty()) {
            // Storing an empty token would sign the user out; the old one stays in use.
            qWarning() << "DefaultBusinessService::updateToken: the reply has no token";
        } else {
            token = fresh;
            updated = true;
        }
    }
    reply->deleteLater();
    return updated;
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
    const QString query = queryText({{"i", QString::number(institutionId)},
                                     {"t", QString::number(classType)},
                                     {"l", roomId},
                                     {"sign", QStringLiteral("0")},
                                     {"version", clientVersion()},
                                     {"trace_id", generateTraceId()}});
    QNetworkReply *reply = getSync(createRequest(QStringLiteral("/service/chat?") + query, QString()),
                                   kConfigTimeoutSeconds);
    if (!reply) {
        qDebug() << "-- time out";
        switchBusinessLine();
        return false;
    }
    QString text;
    if (readReply(reply, text) != 0) {
        qDebug() << "--  net error";
        reply->deleteLater();
        switchBusinessLine();
        return false;
    }
    bool ok = false;
    Json json(text);
    if (statusOf(json) == 1) {
        address = json.getString(QStringLiteral("data"));
        time = json.getString(QStringLiteral("time"));
        ok = true;
    }
    qDebug().noquote() << "-- ret:" + text;
    reply->deleteLater();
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
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("inner_institution_id"), innerInstId);
    addFormPart(body.get(), QStringLiteral("client_type"), QStringLiteral("1"));
    addFormPart(body.get(), QStringLiteral("architecture"), QStringLiteral("1"));
    addFormPart(body.get(), QStringLiteral("version_name"), ::getClientVersion());
    addFormPart(body.get(), QStringLiteral("platform"), platform);
    QNetworkReply *reply = postForm(request, std::move(body), kConfigTimeoutSeconds);
    if (!reply) {
        qDebug() << "-- error:reply is null";
        qCritical() << "getUpdateInfo-timeout";
        return QString();
    }
    QString result;
    QString text;
    const int code = readReply(reply, text);
    if (code != 0) {
        qDebug() << "-- net error:" << code;
        qCritical().noquote() << QStringLiteral("getUpdateInfo-neterror:%1").arg(code);
    } else {
        Json json(text);
        if (statusOf(json) == 1) {
            result = json.getString(QStringLiteral("data"));
            qDebug().noquote() << "--data; 12 " + result;
        } else {
            qCritical().noquote() << QStringLiteral("getUpdateInfo-failed:%1").arg(percentEncodeText(text));
        }
    }
    reply->deleteLater();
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
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("client_type"), kWindows);
    addFormPart(body.get(), QStringLiteral("name_version"), QString::number(version));
    addFormPart(body.get(), QStringLiteral("version"), clientVer);
    addFormPart(body.get(), QStringLiteral("sign"),
                makeSign(signedQueryText({{"client_type", kWindows},
                                          {"name_version", QString::number(version)},
                                          {"version", clientVer}})));
    QNetworkReply *reply = postForm(request, std::move(body), kConfigTimeoutSeconds);
    if (!reply) {
        qDebug() << "-- error:reply is null";
        return {};
    }
    QStringList names;
    QString text;
    const int code = readReply(reply, text);
    if (code != 0) {
        qDebug() << "-- neterror:" << code;
    } else {
        Json json(text);
        if (statusOf(json) == 1) {
            const QString data = json.getString(QStringLiteral("data"));
            qDebug().noquote() << "--data; 1 " + data;
            Json content(data);
            version = content.getInt(QStringLiteral("version"), 0);
            names = content.getString(QStringLiteral("names")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
        qDebug().noquote() << "-- result:" + text;
    }
    reply->deleteLater();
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
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("client_type"), kWindows);
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("user_type"), userType);
    addFormPart(body.get(), QStringLiteral("lang"), language);
    addFormPart(body.get(), QStringLiteral("institution_id"), institutionId);
    QNetworkReply *reply = postForm(request, std::move(body), kConfigTimeoutSeconds);
    // The failure texts name the failure and never parse as a JSON object.
    if (!reply) {
        const QString failure = QStringLiteral("getDeviceTestData-timeout");
        qCritical().noquote() << failure;
        return failure;
    }
    QString result;
    QString text;
    const int code = readReply(reply, text);
    if (code != 0) {
        result = QStringLiteral("getDeviceTestData-neterror:%1").arg(code);
        qCritical().noquote() << result;
    } else {
        Json json(text);
        if (statusOf(json) == 1) {
            result = json.getString(QStringLiteral("data"));
            qDebug().noquote() << "--data; 5 " + result;
        } else {
            result = QStringLiteral("getDeviceTestData-failed");
        }
    }
    reply->deleteLater();
    return result;
}
