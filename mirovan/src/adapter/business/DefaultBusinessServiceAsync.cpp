// The asynchronous requests of the business service: media-service change and remote values,
// class rewards, lesson courseware, question results, replay status and teacher settings. Each
// reports its outcome once; the remote value reads pass on whatever arrived, and failed remote
// value writes report nothing.
#include "adapter/business/DefaultBusinessService.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// Set on a reply whose failure its error slot has already reported; its finished slot then
// stays silent, so that listeners (which show a tip per failure) see one failure once.
const char *const kFailureReported = "businessFailureReported";

const User *currentUser()
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

const ClassEntry *currentClass()
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

QString currentToken()
{
    const User *user = currentUser();
    return user ? user->getToken() : QString();
}

// The reply parsed as JSON: false when it does not parse; a reply that is not an object gives an
// empty object.
bool parsedObject(const QByteArray &body, QJsonObject &object, bool *isObject = nullptr)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    object = document.object();
    if (isObject)
        *isObject = document.isObject();
    return true;
}

// The reply as a JSON object; false for anything else.
bool replyObject(const QString &text, QJsonObject &object)
{
    bool isObject = false;
    return parsedObject(text.toUtf8(), object, &isObject) && isObject;
}

void markFailureReported(QNetworkReply *reply)
{
    reply->setProperty(kFailureReported, true);
}

bool failureReported(const QNetworkReply *reply)
{
    return reply->property(kFailureReported).toBool();
}

} // namespace

// ---- Media-service change ----

void DefaultBusinessService::changeStreamService(const QString &appId, const QString &userId,
                                                 const QString &lessonId, const QString &lessonType,
                                                 const QString &serviceName, bool force, const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::changeStreamService: appId=" + loggedMessage(appId) +
                              ", userId=" + loggedMessage(userId) + ", lessonId=" + loggedMessage(lessonId) +
                              ", lessonType=" + loggedMessage(lessonType) +
                              ", serviceName=" + loggedMessage(serviceName) + ", force=" + (force ? "true" : "false");
    const QString version = clientVersion();
    const QNetworkRequest request = createRequest(QStringLiteral("/service/changeStreamService"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("app_id"), appId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("lesson_id"), lessonId);
    addFormPart(body.get(), QStringLiteral("lesson_type"), lessonType);
    addFormPart(body.get(), QStringLiteral("stream_name"), serviceName);
    addFormPart(body.get(), QStringLiteral("force"), force ? QStringLiteral("1") : QStringLiteral("0"));
    addFormPart(body.get(), QStringLiteral("version"), version);
    addFormPart(body.get(), QStringLiteral("sign"),
                makeSign(signedQueryText({{"app_id", appId},
                                          {"lesson_id", lessonId},
                                          {"lesson_type", lessonType},
                                          {"stream_name", serviceName},
                                          {"user_id", userId},
                                          {"version", version}})));
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onChangeStreamServiceFinished);
}

void DefaultBusinessService::onChangeStreamServiceFinished()
{
    qDebug() << "DefaultBusinessService::onChangeStreamServiceFinished";
    QNetworkReply *reply = senderReply();
    if (!reply)
        return;
    QString text;
    const int code = readReply(reply, text);
    if (code != 0) {
        qDebug().noquote() << QStringLiteral("--api onChangeStreamServiceFinished with Error [%1] %2")
                                  .arg(code)
                                  .arg(loggedMessage(reply->errorString()));
        emit signal_changeStreamServiceFailed(code, reply->errorString());
    } else {
        qDebug().noquote() << "--api changeStreamServiceFinished succeed:" + loggedMessage(text);
        Json json(text);
        if (json.getInt(QStringLiteral("status"), 0) == 1) {
            const QString data = json.getString(QStringLiteral("data"));
            qDebug().noquote() << "--data; 2 " + loggedMessage(data);
            emit signal_changeStreamServiceSuccessed(Json(data).getString(QStringLiteral("stream_name")));
        } else {
            emit signal_changeStreamServiceFailed(0, json.getString(QStringLiteral("msg")));
        }
    }
    deleteSenderReply();
}

// ---- Remote values ----

void DefaultBusinessService::getRemoteRawData(int dataType, int institutionId, const QString &lessonId)
{
    const QNetworkRequest request = createRequest(QStringLiteral("/comment/get/value"), currentToken());
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("data_type"), QString::number(dataType));
    addFormPart(body.get(), QStringLiteral("institution_id"), QString::number(institutionId));
    addFormPart(body.get(), QStringLiteral("lesson_id"), lessonId);
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onGetRemoteRawDataFinished);
}

void DefaultBusinessService::onGetRemoteRawDataFinished()
{
    QNetworkReply *reply = senderReply();
    if (!reply)
        return;
    // Whatever arrived, also after a transport error: the store judges the text itself.
    emit signal_getRemoteRawDataOK(reply->isReadable() ? QString::fromUtf8(reply->readAll()) : QString());
    reply->deleteLater();
}

void DefaultBusinessService::setRemoteRawData(int dataType, int institutionId, const QString &lessonId,
                                              const QString &userId, const QString &value)
{
    const QNetworkRequest request = createRequest(QStringLiteral("/comment/put/value"), currentToken());
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("data_type"), QString::number(dataType));
    addFormPart(body.get(), QStringLiteral("institution_id"), QString::number(institutionId));
    addFormPart(body.get(), QStringLiteral("lesson_id"), lessonId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("value"), value);
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onSetRemoteRawDataFinished);
}

void DefaultBusinessService::onSetRemoteRawDataFinished()
{
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "DefaultBusinessService::onSetRemoteRawDataFinished:reply-is-null";
        return;
    }
    // A failed write leaves the caller's state as it was: only a write with status 1 is reported.
    QString text;
    const int code = readReply(reply, text);
    QJsonObject object;
    if (code != 0) {
        qDebug() << "DefaultBusinessService::onSetRemoteRawDataFinished: net error" << code;
    } else if (!replyObject(text, object)) {
        qDebug().noquote() << "DefaultBusinessService::onSetRemoteRawDataFinished: parse error:" + loggedMessage(text);
    } else {
        Json json(text);
        const QString status = json.getString(QStringLiteral("status"));
        const QVariantMap data = json.getVariant(QStringLiteral("data")).toMap();
        if (status == QLatin1String("1"))
            emit signal_setRemoteRawDataOK(data.value(QStringLiteral("data_type")).toInt(),
                                           data.value(QStringLiteral("user_id")).toString(), text);
    }
    reply->deleteLater();
}

// ---- Class rewards ----

bool DefaultBusinessService::sendClassReward(const QString &roomId, const QString &token,
                                             const QList<QString> &targetIds, int count, bool rewardAll)
{
    qDebug().noquote() << "DefaultBusinessService::sendClassReward:roomId:" + loggedMessage(roomId) +
                              ",target_useridList:" + loggedMessage(QStringList(targetIds)) +
                              QStringLiteral(",rewardNumber:%1,rewardAll:%2").arg(count).arg(rewardAll ? "true" : "false");
    if (targetIds.isEmpty())
        return false;

    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("target_id"), QStringList(targetIds).join(QLatin1Char(',')));
    addFormPart(body.get(), QStringLiteral("award_num"), QString::number(count));
    const ClassEntry *entry = currentClass();
    if (entry && entry->hasInstitution()) {
        const User *user = currentUser();
        addFormPart(body.get(), QStringLiteral("lesson_id"), roomId);
        addFormPart(body.get(), QStringLiteral("user_id"), user ? user->getId() : QString());
        addFormPart(body.get(), QStringLiteral("third_token"), token);
        addFormPart(body.get(), QStringLiteral("institution_id"), QString::number(entry->getInstitutionId()));
    }
    // Encoded: a room id with "/", "?" or "#" must not change the path.
    const QNetworkRequest request = createRequest(QStringLiteral("/kelvo/lesson/") + percentEncodeText(roomId) + "/new/award", token);
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    m_rewardAllByReply.insert(reply, rewardAll);
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::sendClassRewardFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &DefaultBusinessService::sendClassRewardError);
    connect(reply, &QObject::destroyed, this, [this, reply] { m_rewardAllByReply.remove(reply); });
    return true;
}

void DefaultBusinessService::sendClassRewardError(QNetworkReply::NetworkError)
{
    QNetworkReply *reply = senderReply();
    if (!reply)
        return;
    m_rewardAllByReply.remove(reply);
    markFailureReported(reply);
    emit signal_sendClassRewardFailed();
    reply->deleteLater();
}

void DefaultBusinessService::sendClassRewardFinished()
{
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "DefaultBusinessService::sendClassRewardFinished:reply-is-null";
        return;
    }
    const bool rewardAll = m_rewardAllByReply.take(reply);
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("DefaultBusinessService::sendClassReward:sendClassRewardFinished with "
                                             "Error [%1] %2")
                                  .arg(int(reply->error()))
                                  .arg(reply->errorString());
        if (!failureReported(reply))
            emit signal_sendClassRewardFailed();
        return;
    }

    QString result = QString::fromUtf8(reply->readAll());
    QJsonObject object;
    const QString status = replyObject(result, object) ? Json(result).getString(QStringLiteral("status")) : QString();
    // A refusal is a failure: as a success it would go to the class as stars the server never stored.
    if (status != QLatin1String("1") && status != QLatin1String("ok")) {
        qDebug().noquote() << "DefaultBusinessService::sendClassReward:sendClassRewardFinished refused:" +
                                  loggedMessage(result);
        emit signal_sendClassRewardFailed();
        return;
    }
    qDebug() << "DefaultBusinessService::sendClassReward:sendClassRewardFinished succeed";
    if (object.contains(QStringLiteral("data")))
        result = QString::fromUtf8(QJsonDocument(object.value(QStringLiteral("data")).toObject()).toJson());
    QList<QString> targets;
    int rewarded = 0;
    const QVariantList list = Json(result).getArray(QStringLiteral("data"));
    for (const QVariant &element : list) {
        const QVariantMap entry = element.toMap();
        targets.append(entry.value(QStringLiteral("targetid")).toString());
        rewarded = entry.value(QStringLiteral("currentcnt")).toInt();
    }
    emit signal_sendClassRewardSuccessed(targets, rewarded, rewardAll, result);
}

bool DefaultBusinessService::getClassReward(const QString &roomId, const QString &token, const QString &targetId)
{
    qDebug().noquote() << "DefaultBusinessService::getClassReward:roomId=" + loggedMessage(roomId) +
                              ",target:" + loggedMessage(targetId);
    QueryItems items = {{"target_id", targetId.isEmpty() ? QStringLiteral("all") : targetId},
                        {"trace_id", generateTraceId()}};
    const ClassEntry *entry = currentClass();
    if (entry && entry->hasInstitution()) {
        items.append({"lesson_id", roomId});
        items.append({"institution_id", QString::number(entry->getInstitutionId())});
        items.append({"user_id", targetId});
        items.append({"third_token", token});
    }
    items.append({"version", clientVersion()});
    // Encoded: a room id, target or token with "/", "&" or "#" must not change the path or add items.
    const QString path = QStringLiteral("/kelvo/lesson/") + percentEncodeText(roomId) + "/award?" + queryText(items);
    QNetworkReply *reply = getAsync(createRequest(path, token));
    reply->setProperty("allTargets", targetId.isEmpty());
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::getClassRewardFinished);
    return true;
}

void DefaultBusinessService::getClassRewardFinished()
{
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "DefaultBusinessService::getClassRewardFinished:reply-is-null";
        return;
    }
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote()
            << QStringLiteral("getClassRewardFinished with Error [%1] %2").arg(int(reply->error())).arg(reply->errorString());
        return;
    }
    QJsonObject top;
    const QByteArray body = reply->readAll();
    if (!parsedObject(body, top)) {
        // Logged, not dropped silently: a reply that is no JSON would otherwise leave no trace.
        qCritical().noquote() << "getClassRewardFinished return value:parse error:" + loggedMessage(QString::fromUtf8(body));
        return;
    }
    if (!top.contains(QStringLiteral("status")) || !top.contains(QStringLiteral("data"))) {
        qCritical() << "getClassRewardFinished return value:status or data is null";
        return;
    }
    // Read as a text: a JSON number has none, so only "1" and "ok" written as texts pass.
    const QString status = top.value(QStringLiteral("status")).toString();
    if (status != QLatin1String("1") && status != QLatin1String("ok")) {
        qCritical() << "getClassRewardFinished return value:status is not 1";
        return;
    }
    const QJsonObject data = top.value(QStringLiteral("data")).toObject();
    if (!data.contains(QStringLiteral("count"))) {
        qCritical() << "getClassRewardFinished return value:count array is null";
        return;
    }
    const int total = data.contains(QStringLiteral("total")) ? data.value(QStringLiteral("total")).toVariant().toInt() : 0;
    QList<QJsonObject> entries;
    const QJsonValue count = data.value(QStringLiteral("count"));
    if (count.isArray()) {
        for (const QJsonValue &element : count.toArray()) {
            if (element.isObject())
                entries.append(element.toObject());
        }
    } else if (count.isObject()) {
        entries.append(count.toObject());
    } else {
        qCritical() << "getClassRewardFinished return value:count param type error";
        return;
    }
    // The answer for all users carries the class's count, which the reward limit follows; a reply
    // without a usable "count" is refused whole, so the limit keeps its previous count.
    if (reply->property("allTargets").toBool() && data.contains(QStringLiteral("total")))
        emit signal_getClassReward(total);
    for (const QJsonObject &entry : qAsConst(entries)) {
        if (entry.isEmpty() || !entry.contains(QStringLiteral("id")))
            continue;
        const QJsonValue id = entry.value(QStringLiteral("id"));
        const QString idText = id.isDouble() ? QString::number(qint64(id.toDouble()))
                                             : (id.isString() ? id.toString() : QString());
        if (!idText.isEmpty())
            emit signal_classRewardCountChanged(idText, total, entry.value(QStringLiteral("count")).toInt(), QString());
    }
}

// ---- Lesson courseware, question result, replay status ----

void DefaultBusinessService::getLessonCourseware(const QString &lessonId, const QString &token)
{
    qDebug().noquote() << "DefaultBusinessService::getLessonCourseware: lessonId=" + loggedMessage(lessonId);
    const QNetworkRequest request = createRequest(QStringLiteral("/file/get/clilistlessondoc"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("lid"), lessonId);
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onGetLessonCoursewareFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &DefaultBusinessService::onGetLessonCoursewareFailed);
}

void DefaultBusinessService::onGetLessonCoursewareFinished()
{
    qDebug() << "DefaultBusinessService::onGetLessonCoursewareFinished";
    QNetworkReply *reply = senderReply();
    if (!reply)
        return;
    reply->deleteLater();
    const QString body = QString::fromUtf8(reply->readAll());
    const int code = int(reply->error());
    QStringList urls;
    if (code != 0) {
        qDebug() << "-- net error:" << code;
        qCritical().noquote() << QStringLiteral("getLessonCourseware-neterror:%1").arg(code);
    } else {
        Json json(body);
        if (json.getInt(QStringLiteral("status"), 0) == 1) {
            const QVariantList files = json.getArray(QStringLiteral("data"));
            for (const QVariant &file : files)
                urls.append(file.toMap().value(QStringLiteral("attach_convert_url")).toString());
        } else {
            qCritical().noquote() << QStringLiteral("getLessonCourseware-failed:%1").arg(loggedMessage(percentEncodeText(body)));
        }
        qDebug().noquote() << "-- result" << loggedMessage(body);
    }
    // Every request ends in this signal, empty on failure: the downloader finishes its run on it.
    emit signal_getLessonCoursewareSuccess(urls);
}

void DefaultBusinessService::onGetLessonCoursewareFailed(QNetworkReply::NetworkError err)
{
    QNetworkReply *reply = senderReply();
    if (!reply)
        return;
    emit signal_getLessonCoursewareFailed(QStringLiteral("net-error-%1").arg(int(err)));
    reply->deleteLater();
}

void DefaultBusinessService::getQuestionResult(const QString &token, const QMap<QString, QString> &items)
{
    const QNetworkRequest request = createRequest(QStringLiteral("/question/result"), token);
    auto body = createFormBody();
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        addFormPart(body.get(), it.key(), it.value());
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    // Nobody reads the answer; the reply only has to go once it is in.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void DefaultBusinessService::getServerReplayVideoStatus(const QString &lessonId, const QString &token)
{
    const QNetworkRequest request = createRequest(QStringLiteral("/stream/info"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("lesson_id"), lessonId);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onGetServerReplayVideoStatusFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &DefaultBusinessService::onGetServerReplayVideoStatusFailed);
}

void DefaultBusinessService::getServerReplayVideoStatusForUser(const QString &institutionId, const QString &userId,
                                                               const QString &lessonId, const QString &token)
{
    const QNetworkRequest request = createRequest(QStringLiteral("/stream/info"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("institution_id"), institutionId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("lesson_id"), lessonId);
    addFormPart(body.get(), QStringLiteral("lesson_type"), QStringLiteral("0"));
    addFormPart(body.get(), QStringLiteral("third_token"), token);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onGetServerReplayVideoStatusFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &DefaultBusinessService::onGetServerReplayVideoStatusFailed);
}

void DefaultBusinessService::onGetServerReplayVideoStatusFinished()
{
    QNetworkReply *reply = senderReply();
    if (!reply)
        return;
    reply->deleteLater();
    const QString body = QString::fromUtf8(reply->readAll());
    qDebug().noquote() << "DefaultBusinessService::onGetServerReplayVideoStatusFinished:" + loggedMessage(body);
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("-- Error [%1] %2").arg(int(reply->error())).arg(loggedMessage(reply->errorString()));
        // Once only: the class board asks again after each failure, so a second report would double its requests.
        if (!failureReported(reply))
            emit signal_getServerReplayVideoStatusFailed(reply->errorString());
        return;
    }
    Json json(body);
    const QString status = json.getString(QStringLiteral("status"));
    if (status != QLatin1String("1")) {
        qDebug().noquote() << "onGetServerReplayVideoStatusFinished:-- successed: " + loggedMessage(body);
        emit signal_getServerReplayVideoStatusFailed(QStringLiteral("api-status-wrong:") + status);
        return;
    }
    const QVariantMap data = json.getVariant(QStringLiteral("data")).toMap();
    if (data.value(QStringLiteral("can_replay")).toString() != QLatin1String("1")) {
        emit signal_replayVideoExpired();
        qDebug() << "DefaultBusinessService::updateClassReplayUrlFinished: replay video expired";
        return;
    }
    const QString recordState = data.value(QStringLiteral("status")).toString();
    const QString lessonId = data.value(QStringLiteral("lesson_id")).toString();
    const QString playUrl = data.value(QStringLiteral("play_url")).toString();
    if (recordState.toInt() == 1 && playUrl.size() > 1)
        emit signal_getServerReplayVideoStatusSuccess(lessonId, playUrl);
    else
        emit signal_getServerReplayVideoStatusFailed(QStringLiteral("record-state-wrong:") + recordState);
    qDebug() << "DefaultBusinessService::updateClassReplayUrlFinished: succeed";
}

void DefaultBusinessService::onGetServerReplayVideoStatusFailed(QNetworkReply::NetworkError err)
{
    QNetworkReply *reply = senderReply();
    if (!reply)
        return;
    markFailureReported(reply);
    emit signal_getServerReplayVideoStatusFailed(QStringLiteral("net-error-%1").arg(int(err)));
    reply->deleteLater();
}

// ---- Teacher settings ----

bool DefaultBusinessService::sendTeacherSetting(QString key, QString value)
{
    const User *user = currentUser();
    const ClassEntry *entry = currentClass();
    const QString teacherId = user ? user->getId() : QString();
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("config_key"), key);
    addFormPart(body.get(), QStringLiteral("config_value"), value);
    qDebug().noquote() << "sendTeacherSetting id" << loggedMessage(teacherId);
    addFormPart(body.get(), QStringLiteral("teacher_id"), teacherId);
    addFormPart(body.get(), QStringLiteral("institution_id"), QString::number(entry ? entry->getInstitutionId() : 0));
    QNetworkReply *reply = postFormAsync(createRequest(QStringLiteral("/client/set/teacher/config"), QString()),
                                         std::move(body));
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, key, value] { sendTeacherSettingFinished(reply, key, value); });
    return true;
}

void DefaultBusinessService::sendTeacherSettingFinished(QNetworkReply *reply, QString key, QString value)
{
    if (!reply) {
        qCritical() << "DefaultBusinessService::sendTeacherSettingFinished:reply-is-null";
        emit signal_sendTeacherSetting(false, key, value);
        return;
    }
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("DefaultBusinessService::sendTeacherSettingFinished with Error [%1] %2")
                                  .arg(int(reply->error()))
                                  .arg(reply->errorString());
        emit signal_sendTeacherSetting(false, key, value);
        return;
    }
    qDebug() << "DefaultBusinessService::sendTeacherSettingFinished succeed" << reply->request().rawHeaderList();
    QJsonObject object;
    replyObject(QString::fromUtf8(reply->readAll()), object);
    const QJsonValue code = object.value(QStringLiteral("code"));
    emit signal_sendTeacherSetting(code.isDouble() && int(code.toDouble()) == 1, key, value);
}

bool DefaultBusinessService::getTeacherSetting(QString)
{
    const ClassEntry *entry = currentClass();
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("teacher_id"), entry ? entry->getTeacherId() : QString());
    addFormPart(body.get(), QStringLiteral("institution_id"), QString::number(entry ? entry->getInstitutionId() : 0));
    QNetworkReply *reply = postFormAsync(createRequest(QStringLiteral("/client/get/teacher/config"), QString()),
                                         std::move(body));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::getTeacherSettingFinished);
    return true;
}

void DefaultBusinessService::getTeacherSettingFinished()
{
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "DefaultBusinessService::getTeacherSettingFinished:reply-is-null";
        emit signal_getTeacherSetting(QString());
        return;
    }
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << QStringLiteral("getTeacherSettingFinished with Error [%1] %2")
                                  .arg(int(reply->error()))
                                  .arg(reply->errorString());
        emit signal_getTeacherSetting(QString());
        return;
    }
    emit signal_getTeacherSetting(QString::fromUtf8(reply->readAll()));
}
