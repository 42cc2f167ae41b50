// The login and class life-cycle requests of the business service, their local answers in the
// "testisolated" start mode, and the large-class sign-in and blackboard picture requests.
#include "adapter/business/DefaultBusinessService.h"

#include "ClientContext.h"
#include "adapter/business/AsyncNetworkCallback.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/ClassEntry.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include "logtext/LoggedMessage.h"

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

// A result record from a reply, with netErrorLog logged on a network error and the text once parsed.
void readResult(const DefaultBusinessService::ReplyText &reply, ResultStatus &result, const char *netErrorLog)
{
    if (!reply.arrived) {
        result.code = ResultNoReply;
        return;
    }
    if (reply.code != 0) {
        qDebug() << netErrorLog;
        result.code = ResultTransportError;
        return;
    }
    result.parse(reply.text);
    qDebug().noquote() << "-- ret:" + loggedMessage(reply.text);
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
    postForResult(QStringLiteral("/brisova/user/login"), QString(),
                  {{"access_token", info.token},
                   {"user_id", info.userId},
                   {"expires_in", info.expiresIn},
                   {"app_id", info.appId},
                   {"version", clientVersion()}},
                  timeoutSeconds, result, "--network reply code:");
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
    qDebug().noquote() << "DefaultBusinessService::joinClassRoom:appId=" + loggedMessage(info.appId) +
                              ",classentryId=" + loggedMessage(info.classEntryId) + ",roomid=" +
                              loggedMessage(info.roomId) + ",roomName=" + loggedMessage(info.roomName) +
                              ",roomType=" + loggedMessage(info.roomType) + ",userId=" + loggedMessage(info.userId) +
                              ",userType=" + loggedMessage(info.userType) + ",startTime=" +
                              loggedMessage(info.startTime) + ",endTime=" + loggedMessage(info.endTime);
    if (postForResult(QStringLiteral("/brisova/class/join"), info.token,
                      {{"app_id", info.appId},
                       {"id", info.classEntryId},
                       {"room_id", info.roomId},
                       {"type", info.roomType.isEmpty() ? QStringLiteral("1") : info.roomType},
                       {"room_name", info.roomName},
                       {"user_type", info.userType},
                       {"user_id", info.userId},
                       {"start_time", info.startTime},
                       {"end_time", info.endTime},
                       {"version", clientVersion()}},
                      timeoutSeconds, result, "--joinClassRoom:network reply code:") != 0)
        switchBusinessLine();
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
    const QueryItems fields = {{"institution_id", info.appId},
                               {"user_id", info.userId},
                               {"lesson_id", info.classEntryId},
                               {"lesson_type", info.roomType},
                               {"third_token", info.token}};
    readResult(takeReply(postForm(request, createFormBody(fields), timeoutSeconds)), result, "-- net error");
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
                              .arg(loggedMessage(info.userId), QString::number(info.lessonId),
                                   QString::number(info.lessonType));
    const QNetworkRequest request = createRequest(QStringLiteral("/institution/get/model"), QString());
    const QueryItems fields = {{"institution_id", QString::number(info.institutionId)},
                               {"user_id", info.userId},
                               {"lesson_id", QString::number(info.lessonId)},
                               {"lesson_type", QString::number(info.lessonType)},
                               {"third_token", info.thirdToken}};
    readResult(takeReply(postForm(request, createFormBody(fields), timeoutSeconds)), result, "--  net error");
    return result;
}

QStringList DefaultBusinessService::requestInnerInstId(const QString &token, int timeoutSeconds)
{
    qDebug() << "DefaultBusinessService::requestInnerInstId:";
    // Values are percent-encoded: a token's "+", "/" or "=" would otherwise change on the way.
    const QString query = queryText({{"token", token}, {"trace_id", generateTraceId()}});
    const ReplyText reply =
        takeReply(getSync(createRequest(QStringLiteral("/user/iniinfo?") + query, QString()), timeoutSeconds));
    if (!gotText(reply, "-- net error"))
        return {};
    QStringList ids;
    Json json(reply.text);
    if (json.getInt(QStringLiteral("status"), 0) == 1) {
        const QString data = json.getString(QStringLiteral("data"));
        if (!data.isEmpty()) {
            qDebug().noquote() << "--data: 4 " + loggedMessage(data);
            const QVariantList institutions = Json(data).getArray(QStringLiteral("institution"));
            for (const QVariant &id : institutions)
                ids.append(id.toString());
        }
    }
    qDebug().noquote() << "-- ret:" + loggedMessage(reply.text);
    return ids;
}

ClassActionResult DefaultBusinessService::classAction(const QString &action, int isolatedStatus, const QString &appId,
                                                      const QString &userId, const QString &roomId,
                                                      const QueryItems &extraFields, const QString &token)
{
    ClassActionResult result;
    result.action = action;
    if (isTestIsolated()) {
        result.code = ResultAccepted;
        result.time = QDateTime::currentDateTime();
        result.appId = appId;
        result.roomId = roomId;
        result.status = isolatedStatus;
        return result;
    }
    qDebug().noquote() << "DefaultBusinessService::" + action + "Class:appId=" + loggedMessage(appId) + ",userId=" +
                              loggedMessage(userId) + ",roomId=" + loggedMessage(roomId);
    const QueryItems fields = QueryItems{{"app_id", appId}, {"room_id", roomId}, {"user_id", userId}} + extraFields +
                              QueryItems{{"version", clientVersion()}};
    const QByteArray codeLog = "--" + action.toLatin1() + "Class:network reply code:";
    if (postForResult("/brisova/class/" + action, token, fields, kClassActionTimeoutSeconds, result,
                      codeLog.constData()) != 0)
        switchBusinessLine();
    return result;
}

ClassActionResult DefaultBusinessService::startClass(const QString &appId, const QString &userId,
                                                     const QString &roomId, int recordMode, const QString &token)
{
    return classAction(QStringLiteral("start"), 2, appId, userId, roomId,
                       {{"record_mode", QString::number(recordMode)}}, token);
}

ClassActionResult DefaultBusinessService::endClass(const QString &appId, const QString &userId,
                                                   const QString &roomId, const QString &token)
{
    return classAction(QStringLiteral("end"), 3, appId, userId, roomId, {}, token);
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
    qDebug().noquote() << "DefaultBusinessService::getClassStatus:,appId=" + loggedMessage(appId) + ",roomId=" +
                              loggedMessage(roomId);
    postForResult(QStringLiteral("/brisova/class/info"), token,
                  {{"app_id", appId}, {"room_id", roomId}, {"version", clientVersion()}}, kClassActionTimeoutSeconds,
                  result, "-- network reply code:");
    return result;
}

void DefaultBusinessService::getClassInfo(const QString &appId, const QString &roomId, const QString &token,
                                          const CallbackDescription &callback)
{
    const QNetworkRequest request = createRequest(QStringLiteral("/brisova/class/info"), token);
    auto body = createFormBody(
        {{"app_id", appId}, {"room_id", roomId}, {"version", clientVersion()}, {"trace_id", generateTraceId()}});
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
    return replyData(takeReply(postForm(request, createFormBody(items), kSignInTimeoutSeconds)), operation, dataTag,
                     data);
}

bool DefaultBusinessService::postStudentSignIn(const QString &path, const QString &operation, const QString &dataTag,
                                               const QString &userId, const QString &teacherId,
                                               const QString &lessonId, const QString &institutionId,
                                               const QString &signKey, const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::" + operation + ": userId=" + loggedMessage(userId) +
                              ", teacherId=" + loggedMessage(teacherId) + ", lessonId=" + loggedMessage(lessonId) +
                              ", institutionId=" + loggedMessage(institutionId) + ", key=" + loggedMessage(signKey);
    QString data;
    return postSignInForm(path,
                          {{"user_id", userId},
                           {"teacher_id", teacherId},
                           {"lesson_id", lessonId},
                           {"institution_id", institutionId},
                           {"key", signKey},
                           {"third_token", token}},
                          token, operation, dataTag, data);
}

bool DefaultBusinessService::largeClassUserSignIn(const QString &userId, const QString &teacherId,
                                                  const QString &lessonId, const QString &institutionId,
                                                  const QString &signKey, const QString &token)
{
    return postStudentSignIn(QStringLiteral("/roll/stusign"), QStringLiteral("largeClassUserSignIn"),
                             QStringLiteral("--data; 7 "), userId, teacherId, lessonId, institutionId, signKey, token);
}

bool DefaultBusinessService::largeClassUserSignInTimeout(const QString &userId, const QString &teacherId,
                                                         const QString &lessonId, const QString &institutionId,
                                                         const QString &signKey, const QString &token)
{
    return postStudentSignIn(QStringLiteral("/roll/stusignoff"), QStringLiteral("largeClassUserSignInTimeout"),
                             QStringLiteral("--data; 8 "), userId, teacherId, lessonId, institutionId, signKey, token);
}

void DefaultBusinessService::largeClassUserRegist(const QString &userId, const QString &userName,
                                                  const QString &lessonId, const QString &institutionId,
                                                  const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::largeClassUserRegist: userId=" + loggedMessage(userId) +
                              ", userName=" + loggedMessage(userName) + ", lessonId=" + loggedMessage(lessonId) +
                              ", institutionId=" + loggedMessage(institutionId);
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
    qDebug().noquote() << "DefaultBusinessService::largeClassGetSignInKey: teacherId=" + loggedMessage(teacherId) +
                              ", lessonId=" + loggedMessage(lessonId) + ", institutionId=" + loggedMessage(institutionId);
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
    qDebug().noquote() << "DefaultBusinessService::updateBlackboardSavingUrl: teacherId=" + loggedMessage(teacherId) +
                              ", lessonId=" + loggedMessage(lessonId) + ", institutionId=" +
                              loggedMessage(institutionId) + ", url=" + loggedMessage(pictureUrl) +
                              ", name=" + loggedMessage(fileName);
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
