/*
 * Follows the playback position through a list of timed moments, keeping at most one of them open
 * at a time. init fills records_ and wires the timer, start lets position ticks through, and
 * slot_timechange then opens and closes moments through aiStart and aiStop. The id that aiStart
 * reads from the service is held in interactionId_ and reused by the stop and result requests.
 * Requests wait in a nested event loop, so slots of the same object can run again before a request
 * returns; running_ and current_ are therefore set ahead of the requests made by the position and
 * play state slots.
 */
#include "aimanager/aiManager.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

namespace {

// A time limit, though the requests were meant to wait for good: a service that never answers
// would hold the moments in their nested loop for the rest of the video.
int g_requestTimeoutMs = 20000;

// Waits for the reply in a local event loop, under the time limit; the whole body, empty on failure.
QByteArray await(QNetworkReply *reply)
{
    // The finished signal is delivered from the event loop, so connecting after the request was
    // issued still catches it.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The body is copied out here because the reply belongs to the caller's local network manager
    // and goes away with it.
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// The transfer timeout counts time without any bytes moving, so a slow download that keeps
// progressing is not cut off. A timeout ends as a reply error and so yields an empty body.
QByteArray fetch(const QString &url)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(g_requestTimeoutMs);
    return await(network.get(request));
}

} // namespace

aiManager::aiManager()
{
    // As a child, the timer follows the manager if that is moved to another thread. Being a
    // member, it is destroyed before the QObject base and unregisters itself, so the parent does
    // not delete it again.
    resultTimer_.setParent(this);
    resultTimer_.setSingleShot(true);
}

// The limit is shared by all managers and is read as each request is built, so a change affects
// later requests only. In Qt a value of 0 turns the timeout off.
void aiManager::setRequestTimeout(int ms)
{
    g_requestTimeoutMs = ms;
}

int aiManager::toMilliseconds(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+):(\\d+):(\\d+):(\\d+)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return -1;
    // For "01:00:00:250" this is 250 + 3600000 = 3600250. Fields are not range checked, and the
    // last one is a plain count of milliseconds: "0:0:1:5" gives 1005, not 1500.
    return match.captured(4).toInt() + 1000 * match.captured(3).toInt() + 60000 * match.captured(2).toInt()
           + 3600000 * match.captured(1).toInt();
}

QVector<_AIRecord> aiManager::parse(const QByteArray &addins, const QByteArray &components)
{
    QVector<_AIRecord> records;
    QJsonParseError addinsError, componentsError;
    const QJsonDocument description = QJsonDocument::fromJson(addins, &addinsError);
    const QJsonDocument list = QJsonDocument::fromJson(components, &componentsError);
    // A failed fetch arrives here as empty bytes, which is no valid JSON, so it also ends with no
    // moments.
    if (addinsError.error != QJsonParseError::NoError || componentsError.error != QJsonParseError::NoError) {
        qWarning() << "JSON格式错误";
        return records;
    }
    // The list decides which moments exist and in which order. A cid without a description yields
    // an empty object and drops out at the radioTimes check.
    for (const QJsonValue &element : list.array()) {
        const QString cid = element.toObject().value(QStringLiteral("cid")).toString();
        const QJsonObject moment = description.object().value(cid).toObject();
        const QJsonValue times = moment.value(QStringLiteral("radioTimes"));
        // A moment without its times has nothing to follow: it is skipped.
        if (!times.isArray())
            continue;
        _AIRecord record;
        record.cid = cid;
        // An array with fewer than two entries gives an empty string here, which toMilliseconds
        // turns into -1, so the span check below rejects it.
        record.begin = toMilliseconds(times.toArray().at(0).toString());
        record.end = toMilliseconds(times.toArray().at(1).toString());
        record.time = record.end - record.begin;
        // A time not of the form hh:mm:ss:zzz leaves no span to follow, as an empty one does.
        if (record.begin < 0 || record.end < 0 || record.time < 1) {
            qWarning() << "aiManager::parseJson endtime-starttime<=0";
            continue;
        }
        const QJsonValue words = moment.value(QStringLiteral("words"));
        if (!words.isArray())
            continue;
        // Only the first word is kept. An empty words array still passes and leaves the word
        // empty.
        record.word = words.toArray().at(0).toObject().value(QStringLiteral("word")).toString();
        records.append(record);
    }
    qInfo() << "aiManager::parseJson begin, num=" << records.size();
    for (const _AIRecord &record : qAsConst(records))
        qInfo().noquote() << "aiManager::parseJson cid=" + record.cid + " begin=" + QString::number(record.begin)
                                 + " end=" + QString::number(record.end) + " word=" + record.word;
    qInfo() << "aiManager::parseJson end";
    return records;
}

void aiManager::init(const QString &addinsUrl, const QString &componentsUrl)
{
    qInfo().noquote() << "aiManager:Start addInsJson=" + addinsUrl + " componentsJson=" + componentsUrl;
    // The unique connection keeps a repeated init from running the result slot twice for one
    // timeout.
    connect(&resultTimer_, &QTimer::timeout, this, &aiManager::slot_aiGetResult, Qt::UniqueConnection);
    // The texts are UTF-8: the words are not Latin-1.
    records_ = parse(fetch(addinsUrl), fetch(componentsUrl));
}

void aiManager::start()
{
    started_ = true;
}

// Unlike the end of a moment by position or pause, this starts no result timer.
void aiManager::stop()
{
    if (running_)
        aiStop(current_);
    running_ = false;
    started_ = false;
}

void aiManager::slot_timechange(qint64 position)
{
    qDebug() << "aiManager::slot_timechange, bStart=" << started_ << " bRun=" << running_ << " times=" << position;
    if (!started_)
        return;
    if (running_) {
        // The window is a second wider than the moment on both sides: 10000 to 12500 stays open
        // from 9000 through 13500 and closes at 13501. A seek to before 9000 closes it too.
        if (position >= current_.begin - 1000 && position <= current_.end + 1000)
            return;
        // Cleared before the request, since a tick delivered in its nested loop would otherwise
        // close the same moment again.
        running_ = false;
        aiStop(current_);
        // The three seconds count from the end of the stop request, not from the tick that caused
        // it.
        resultTimer_.start(3000);
        return;
    }
    for (const _AIRecord &record : qAsConst(records_)) {
        // Opening depends on the start only, so a seek into the middle of a long moment does not
        // open it.
        if (position >= record.begin - 1000 && position <= record.begin + 1000) {
            // A result fetch still pending for the previous moment is dropped, because aiStart is
            // about to replace the id it would send.
            resultTimer_.stop();
            running_ = true;
            current_ = record;
            aiStart(record);
        }
    }
}

// States 2 and 0 are the paused and stopped values of QMediaPlayer. Both close the moment, but
// only a pause schedules the result fetch. Resuming within a second of the moment's start opens it
// anew.
void aiManager::slot_playStateChanged(int newState, int)
{
    if (!started_ || !running_)
        return;
    if (newState == 2) {
        qInfo() << "aiManager::slot_playStateChanged pause";
        running_ = false;
        aiStop(current_);
        resultTimer_.start(3000);
    } else if (newState == 0) {
        qInfo() << "aiManager::slot_playStateChanged stop";
        running_ = false;
        aiStop(current_);
    }
}

QByteArray aiManager::post(const QString &path, const QJsonObject &body)
{
    // User, token and base address are looked up for every request, so a later sign-in is picked
    // up. Without a user the header is sent empty.
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    const QString base = context ? context->interactionServiceUrl() : QString();
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(base + path)};
    request.setTransferTimeout(g_requestTimeoutMs);
    // The token goes in the header only, never into a log line.
    request.setRawHeader("Authorization", user ? user->getToken().toUtf8() : QByteArray());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return await(network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

void aiManager::aiStart(const _AIRecord &record)
{
    qInfo() << "AiManager::aiStart()";
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    const QByteArray reply = post(QStringLiteral("/api/interaction/start"),
                                  {{QStringLiteral("type"), type_},
                                   {QStringLiteral("lesson_id"), entry ? entry->getClassUniqueId() : QString()},
                                   {QStringLiteral("course_id"), entry ? entry->getRoomId() : QString()},
                                   {QStringLiteral("is_Ai"), 1}});
    QJsonParseError error;
    const QJsonDocument answer = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "JSON格式错误";
    else
        interactionId_ = answer.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("interaction_id")).toInt();
    qInfo().noquote() << "aiManager::http_TeachStartInteraction response=" + QString::fromUtf8(reply);
    qInfo() << "aiManager::http_TeachStartInteraction, interaction_id=" << interactionId_;
    // Emitted after the wait whatever the reply held, so listeners hear of the moment even when
    // the service failed.
    emit signal_aiStart(QString::number(interactionId_), record.word, record.time, record.begin);
}

void aiManager::aiStop(const _AIRecord &record)
{
    qInfo() << "AiManager::aiStop()";
    const QByteArray reply = post(QStringLiteral("/api/interaction/stop"), {{QStringLiteral("interaction_id"), interactionId_}});
    qInfo().noquote() << "aiManager::http_TeachStopInteraction response=" + QString::fromUtf8(reply);
    emit signal_aiStop(QString::number(interactionId_), record.word, record.time);
}

void aiManager::slot_aiGetResult()
{
    // The slot is public; a direct call cancels the pending timeout so that the scores are not
    // fetched twice.
    resultTimer_.stop();
    const QByteArray reply = post(QStringLiteral("/api/interaction/process"),
                                  {{QStringLiteral("type"), type_}, {QStringLiteral("interaction_id"), interactionId_}});
    qInfo().noquote() << "aiManager::http_TeachGetResult response=" + QString::fromUtf8(reply);
    QJsonParseError error;
    const QJsonDocument answer = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "JSON格式错误";
    } else {
        const QJsonValue info = answer.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("info"));
        // Looked up only after the reply, as the class or user may change while the request waits.
        ClientContext *context = ClientContext::instance();
        BusinessService *service = context ? context->getBusinessService() : nullptr;
        ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
        User *user = context ? context->getCurrentUser() : nullptr;
        for (const QJsonValue &student : info.toArray()) {
            if (!service || !entry)
                break;
            const QJsonObject row = student.toObject();
            const bool sent = service->sendClassReward(
                entry->getClassUniqueId(), user ? user->getToken() : QString(),
                {QString::number(row.value(QStringLiteral("student_id")).toVariant().toLongLong())},
                row.value(QStringLiteral("point")).toInt(), false);
            qInfo() << "aiManager::http_TeachGetResult AI Send Reward Finish:" << sent;
        }
    }
    // Listeners get this fixed message rather than the service's answer, also when that could not
    // be parsed.
    const QJsonObject result{{QStringLiteral("type"), 1}, {QStringLiteral("interaction_id"), interactionId_},
                             {QStringLiteral("start"), 0}};
    emit signal_aiGetReslut(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
}
