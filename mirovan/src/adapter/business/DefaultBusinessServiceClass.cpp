// The login and class life-cycle requests of the business service, their local answers in the
// "testisolated" start mode, and the large-class sign-in and blackboard picture requests.
#include "adapter/business/DefaultBusinessService.h"

#include "ClientContext.h"
#include "adapter/business/AsyncNetworkCallback.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/ClassEntry.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>

namespace {

constexpr int kClassActionTimeoutSeconds = 20;
constexpr int kSignInTimeoutSeconds = 20;

const ClassEntry *currentClass()
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

} // namespace

// ---- Login and class life cycle ----

ResultStatus DefaultBusinessService::login(const LoginInfo &info, int timeoutSeconds)
{
    ResultStatus result;
    if (isTestIsolated()) {
        result.code = ResultAccepted;
        result.time = QDateTime::currentDateTime();
        return result;
    }
    const QNetworkRequest request = createRequest(QStringLiteral("/brisova/user/login"), QString());
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("access_token"), info.token);
    addFormPart(body.get(), QStringLiteral("user_id"), info.userId);
    addFormPart(body.get(), QStringLiteral("expires_in"), info.expiresIn);
    addFormPart(body.get(), QStringLiteral("app_id"), info.appId);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postForm(request, std::move(body), timeoutSeconds);
    const int code = parseResponse(reply, result);
    qDebug() << "--network reply code:" << code;
    if (reply)
        reply->deleteLater();
    return result;
}

ClassStatusResult DefaultBusinessService::joinClassRoom(const JoinRoomInfo &info, int timeoutSeconds)
{
    ClassStatusResult result;
    result.action = QStringLiteral("join");
    if (isTestIsolated()) {
        const ClientContext *context = ClientContext::instance();
        const ClassEntry *entry = currentClass();
        result = ClassStatusResult();
        result.code = ResultAccepted;
        result.time = QDateTime::currentDateTime();
        result.appId = info.appId;
        result.id = info.classEntryId;
        result.roomId = info.roomId;
        if (entry) {
            result.teacherId = entry->getTeacherId();
            result.teacherName = entry->getTeacherName();
            result.status = entry->getStatus();
        }
        if (context) {
            result.category = context->getConfigValue(QStringLiteral("scenario"));
            result.sdkType = context->getStreamService();
            if (context->getClassMode() == 4) {
                const int teacher = entry ? entry->getTeacherId().toInt() : 0;
                for (int i = 1; i <= 16; ++i) {
                    const QString id = QString::number(teacher + i);
                    result.students.append({{QStringLiteral("id"), id}, {QStringLiteral("name"), id}});
                }
            }
        }
        return result;
    }
    qDebug().noquote() << "DefaultBusinessService::joinClassRoom:appId=" + info.appId +
                              ",classentryId=" + info.classEntryId + ",roomid=" + info.roomId +
                              ",roomName=" + info.roomName + ",roomType=" + info.roomType + ",userId=" + info.userId +
                              ",userType=" + info.userType + ",startTime=" + info.startTime +
                              ",endTime=" + info.endTime;
    const QNetworkRequest request = createRequest(QStringLiteral("/brisova/class/join"), info.token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("app_id"), info.appId);
    addFormPart(body.get(), QStringLiteral("id"), info.classEntryId);
    addFormPart(body.get(), QStringLiteral("room_id"), info.roomId);
    addFormPart(body.get(), QStringLiteral("type"), info.roomType.isEmpty() ? QStringLiteral("1") : info.roomType);
    addFormPart(body.get(), QStringLiteral("room_name"), info.roomName);
    addFormPart(body.get(), QStringLiteral("user_type"), info.userType);
    addFormPart(body.get(), QStringLiteral("user_id"), info.userId);
    addFormPart(body.get(), QStringLiteral("start_time"), info.startTime);
    addFormPart(body.get(), QStringLiteral("end_time"), info.endTime);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postForm(request, std::move(body), timeoutSeconds);
    const int code = parseResponse(reply, result);
    qDebug() << "--joinClassRoom:network reply code:" << code;
    if (code != 0)
        switchBusinessLine();
    if (reply)
        reply->deleteLater();
    return result;
}

bool DefaultBusinessService::leaveClassRoom(const QString &, const QString &, const QString &)
{
    return true;
}

LightWeightClassStatusResult DefaultBusinessService::joinLightWeightClassRoom(const JoinRoomInfo &info,
                                                                             int timeoutSeconds)
{
    LightWeightClassStatusResult result;
    if (isTestIsolated()) {
        result.code = ResultAccepted;
        result.institutionId = info.appId.toInt();
        result.sdkType = ClientContext::instance() ? ClientContext::instance()->getStreamService() : QString();
        return result;
    }
    qDebug() << "DefaultBusinessService::joinLightWeightClassRoom";
    const QNetworkRequest request = createRequest(QStringLiteral("/institution/get/sdk"), QString());
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("institution_id"), info.appId);
    addFormPart(body.get(), QStringLiteral("user_id"), info.userId);
    addFormPart(body.get(), QStringLiteral("lesson_id"), info.classEntryId);
    addFormPart(body.get(), QStringLiteral("lesson_type"), info.roomType);
    addFormPart(body.get(), QStringLiteral("third_token"), info.token);
    QNetworkReply *reply = postForm(request, std::move(body), timeoutSeconds);
    if (!reply) {
        result.code = ResultNoReply;
        return result;
    }
    QString text;
    if (readReply(reply, text) != 0) {
        qDebug() << "-- net error";
        result.code = ResultTransportError;
    } else {
        result.parse(text);
        qDebug().noquote() << "-- ret:" + text;
    }
    reply->deleteLater();
    return result;
}

InstitutionInfoResult DefaultBusinessService::getInstitutionInfo(const GetInstitutionInfo &info, int timeoutSeconds)
{
    InstitutionInfoResult result;
    if (isTestIsolated()) {
        result.institutionId = info.institutionId;
        result.joinMode = 1;
        return result;
    }
    qDebug().noquote() << QStringLiteral("DefaultBusinessService::getInstitutionInfo: userId%1, lessonId=%2, "
                                         "lessonType=%3")
                              .arg(info.userId)
                              .arg(info.lessonId)
                              .arg(info.lessonType);
    const QNetworkRequest request = createRequest(QStringLiteral("/institution/get/model"), QString());
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("institution_id"), QString::number(info.institutionId));
    addFormPart(body.get(), QStringLiteral("user_id"), info.userId);
    addFormPart(body.get(), QStringLiteral("lesson_id"), QString::number(info.lessonId));
    addFormPart(body.get(), QStringLiteral("lesson_type"), QString::number(info.lessonType));
    addFormPart(body.get(), QStringLiteral("third_token"), info.thirdToken);
    QNetworkReply *reply = postForm(request, std::move(body), timeoutSeconds);
    if (!reply) {
        result.code = ResultNoReply;
        return result;
    }
    QString text;
    if (readReply(reply, text) != 0) {
        qDebug() << "--  net error";
        result.code = ResultTransportError;
    } else {
        result.parse(text);
        qDebug().noquote() << "-- ret:" + text;
    }
    reply->deleteLater();
    return result;
}

QStringList DefaultBusinessService::requestInnerInstId(const QString &token, int timeoutSeconds)
{
    qDebug() << "DefaultBusinessService::requestInnerInstId:";
    const QString query = queryText({{"token", token}, {"trace_id", generateTraceId()}});
    QNetworkReply *reply = getSync(createRequest(QStringLiteral("/user/iniinfo?") + query, QString()), timeoutSeconds);
    if (!reply) {
        qDebug() << "-- time out";
        return {};
    }
    QString text;
    if (readReply(reply, text) != 0) {
        qDebug() << "-- net error";
        reply->deleteLater();
        return {};
    }
    QStringList ids;
    Json json(text);
    if (json.getInt(QStringLiteral("status"), 0) == 1) {
        const QString data = json.getString(QStringLiteral("data"));
        if (!data.isEmpty()) {
            qDebug().noquote() << "--data: 4 " + data;
            const QVariantList institutions = Json(data).getArray(QStringLiteral("institution"));
            for (const QVariant &id : institutions)
                ids.append(id.toString());
        }
    }
    qDebug().noquote() << "-- ret:" + text;
    reply->deleteLater();
    return ids;
}

ClassActionResult DefaultBusinessService::startClass(const QString &appId, const QString &userId,
                                                     const QString &roomId, int recordMode, const QString &token)
{
    ClassActionResult result;
    result.action = QStringLiteral("start");
    if (isTestIsolated()) {
        result.code = ResultAccepted;
        result.time = QDateTime::currentDateTime();
        result.appId = appId;
        result.roomId = roomId;
        result.status = 2;
        return result;
    }
    qDebug().noquote() << "DefaultBusinessService::startClass:appId=" + appId + ",userId=" + userId +
                              ",roomId=" + roomId;
    const QNetworkRequest request = createRequest(QStringLiteral("/brisova/class/start"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("room_id"), roomId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("record_mode"), QString::number(recordMode));
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postForm(request, std::move(body), kClassActionTimeoutSeconds);
    const int code = parseResponse(reply, result);
    qDebug() << "--startClass:network reply code:" << code;
    if (code != 0)
        switchBusinessLine();
    if (reply)
        reply->deleteLater();
    return result;
}

ClassActionResult DefaultBusinessService::endClass(const QString &appId, const QString &userId,
                                                   const QString &roomId, const QString &token)
{
    ClassActionResult result;
    result.action = QStringLiteral("end");
    if (isTestIsolated()) {
        result.code = ResultAccepted;
        result.time = QDateTime::currentDateTime();
        result.appId = appId;
        result.roomId = roomId;
        result.status = 3;
        return result;
    }
    qDebug().noquote() << "DefaultBusinessService::endClass:appId=" + appId + ",userId=" + userId +
                              ",roomId=" + roomId;
    const QNetworkRequest request = createRequest(QStringLiteral("/brisova/class/end"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("room_id"), roomId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postForm(request, std::move(body), kClassActionTimeoutSeconds);
    const int code = parseResponse(reply, result);
    qDebug() << "--endClass:network reply code:" << code;
    if (code != 0)
        switchBusinessLine();
    if (reply)
        reply->deleteLater();
    return result;
}

ClassStatusResult DefaultBusinessService::getClassStatus(const QString &appId, const QString &roomId,
                                                         const QString &token)
{
    ClassStatusResult result;
    result.action = QStringLiteral("status");
    if (isTestIsolated()) {
        const ClassEntry *entry = currentClass();
        result = ClassStatusResult();
        result.code = ResultAccepted;
        result.appId = appId;
        result.roomId = roomId;
        result.status = entry && entry->getStatus() != 0 ? entry->getStatus() : 1;
        if (result.status == 3)
            result.endTime = QDateTime::currentDateTime();
        return result;
    }
    qDebug().noquote() << "DefaultBusinessService::getClassStatus:,appId=" + appId + ",roomId=" + roomId;
    const QNetworkRequest request = createRequest(QStringLiteral("/brisova/class/info"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("room_id"), roomId);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postForm(request, std::move(body), kClassActionTimeoutSeconds);
    const int code = parseResponse(reply, result);
    qDebug() << "-- network reply code:" << code;
    if (reply)
        reply->deleteLater();
    return result;
}

void DefaultBusinessService::getClassInfo(const QString &appId, const QString &roomId, const QString &token,
                                          const CallbackDescription &callback)
{
    const QNetworkRequest request = createRequest(QStringLiteral("/brisova/class/info"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("room_id"), roomId);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    addFormPart(body.get(), QStringLiteral("trace_id"), generateTraceId());
    // A manager of its own: the callback deletes it with itself once the reply is in.
    auto *manager = new QNetworkAccessManager(this);
    auto *handler = new AsyncNetworkCallback(manager, this);
    handler->bind(AsyncNetworkCallback::RoomMemberCount, callback);
    QNetworkReply *reply = manager->post(request, body.get());
    body.release()->setParent(reply);
}

// ---- Large-class sign-in and blackboard pictures ----

bool DefaultBusinessService::postSignInForm(const QString &path, const QueryItems &items, const QString &token,
                                            const QString &operation, const QString &dataTag, QString &data)
{
    QNetworkRequest request(QUrl(HostUrlCenter::instance()->getUrl(QStringLiteral("businessServerUrl")) + path,
                                 QUrl::TolerantMode));
    setBearerToken(request, token);
    auto body = createFormBody();
    for (const auto &item : items)
        addFormPart(body.get(), item.first, item.second);
    QNetworkReply *reply = postForm(request, std::move(body), kSignInTimeoutSeconds);
    if (!reply) {
        qDebug() << "-- error:reply is null";
        qCritical().noquote() << operation + "-timeout";
        return false;
    }
    bool ok = false;
    QString text;
    const int code = readReply(reply, text);
    if (code != 0) {
        qDebug() << "-- net error:" << code;
        qCritical().noquote() << operation + QStringLiteral("-neterror:%1").arg(code);
    } else {
        Json json(text);
        if (json.getInt(QStringLiteral("status"), 0) == 1) {
            data = json.getString(QStringLiteral("data"));
            qDebug().noquote() << dataTag + data;
            ok = true;
        } else {
            qCritical().noquote() << operation + "-failed:" + percentEncodeText(text);
        }
    }
    reply->deleteLater();
    return ok;
}

bool DefaultBusinessService::largeClassUserSignIn(const QString &userId, const QString &teacherId,
                                                  const QString &lessonId, const QString &institutionId,
                                                  const QString &signKey, const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::largeClassUserSignIn: userId=" + userId + ", teacherId=" +
                              teacherId + ", lessonId=" + lessonId + ", institutionId=" + institutionId +
                              ", key=" + signKey;
    QString data;
    return postSignInForm(QStringLiteral("/roll/stusign"),
                          {{"user_id", userId},
                           {"teacher_id", teacherId},
                           {"lesson_id", lessonId},
                           {"institution_id", institutionId},
                           {"key", signKey},
                           {"third_token", token}},
                          token, QStringLiteral("largeClassUserSignIn"), QStringLiteral("--data; 7 "), data);
}

bool DefaultBusinessService::largeClassUserSignInTimeout(const QString &userId, const QString &teacherId,
                                                         const QString &lessonId, const QString &institutionId,
                                                         const QString &signKey, const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::largeClassUserSignInTimeout: userId=" + userId +
                              ", teacherId=" + teacherId + ", lessonId=" + lessonId +
                              ", institutionId=" + institutionId + ", key=" + signKey;
    QString data;
    return postSignInForm(QStringLiteral("/roll/stusignoff"),
                          {{"user_id", userId},
                           {"teacher_id", teacherId},
                           {"lesson_id", lessonId},
                           {"institution_id", institutionId},
                           {"key", signKey},
                           {"third_token", token}},
                          token, QStringLiteral("largeClassUserSignInTimeout"), QStringLiteral("--data; 8 "), data);
}

void DefaultBusinessService::largeClassUserRegist(const QString &userId, const QString &userName,
                                                  const QString &lessonId, const QString &institutionId,
                                                  const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::largeClassUserRegist: userId=" + userId + ", userName=" +
                              userName + ", lessonId=" + lessonId + ", institutionId=" + institutionId;
    QString data;
    postSignInForm(QStringLiteral("/roll/addstudent"),
                   {{"user_id", userId},
                    {"user_name", userName},
                    {"lesson_id", lessonId},
                    {"institution_id", institutionId},
                    {"third_token", token}},
                   token, QStringLiteral("largeClassUserRegist"), QStringLiteral("--data; 9 "), data);
}

QString DefaultBusinessService::largeClassGetSignInKey(const QString &teacherId, const QString &lessonId,
                                                       const QString &institutionId, const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::largeClassGetSignInKey: teacherId=" + teacherId +
                              ", lessonId=" + lessonId + ", institutionId=" + institutionId;
    QString key;
    if (!postSignInForm(QStringLiteral("/roll/setkey"),
                        {{"teacher_id", teacherId},
                         {"lesson_id", lessonId},
                         {"third_token", token},
                         {"user_id", teacherId},
                         {"institution_id", institutionId}},
                        token, QStringLiteral("largeClassGetSignInKey"), QStringLiteral("--data; 10 "), key))
        return QString();
    return key;
}

void DefaultBusinessService::updateBlackboardSavingUrl(const QString &teacherId, const QString &lessonId,
                                                       const QString &institutionId, const QString &pictureUrl,
                                                       const QString &fileName, const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::updateBlackboardSavingUrl: teacherId=" + teacherId +
                              ", lessonId=" + lessonId + ", institutionId=" + institutionId + ", url=" + pictureUrl +
                              ", name=" + fileName;
    QString data;
    postSignInForm(QStringLiteral("/wb/addSnapshot"),
                   {{"teacher_id", teacherId},
                    {"lesson_id", lessonId},
                    {"wb_url", pictureUrl},
                    {"name", fileName},
                    {"institution_id", institutionId},
                    {"third_token", token},
                    {"user_id", teacherId}},
                   token, QStringLiteral("updateBlackboardSavingUrlKey"), QStringLiteral("--data; 11 "), data);
}
