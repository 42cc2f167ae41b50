// The request frame of the business service: addresses, headers, bodies, trace ids, signatures,
// sending, waiting and reading replies; the server time check and the generic blocking GET.
#include "adapter/business/DefaultBusinessService.h"

#include "ClientContext.h"
#include "adapter/business/FormData.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/json/Json.h"
#include "utils/utility/Utility.h"

#include "logtext/LoggedMessage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <random>

namespace {

const QString kBusinessKey = QStringLiteral("businessServerUrl");

// The signing secret of each environment ("evniornment"), a setting whose default is the
// deployment's value.
struct SigningSecret
{
    const char *environment;
    const char *settingKey;
    const char *defaultValue;
};
const SigningSecret kSigningSecrets[] = {
    {"develop", "businessSignSecretDevelop", "D3v9kQ2mX7pL4wR8tY1uZ6nB5cH0sJeA"},
    {"test", "businessSignSecretTest", "T8rW2qL5mN9xK3vB7cJ1pZ4hG6yF0dSa"},
    {"preonline", "businessSignSecretPreonline", "P4nH7kR2wQ9mL5xT1bV8cZ3jY6gF0sDe"},
    {"online", "businessSignSecretOnline", "O6mK1xR9tW3qN7pL2vB5cZ8hJ4yG0fSa"},
};

// The two time sources: the product's own site over plain HTTP, then a large public site.
const char *const kServerTimeKey = "serverTimeUrl";
const char *const kServerTimeDefault = "http://www.lumivo.com/";
const char *const kServerTimeBackupKey = "serverTimeBackupUrl";
const char *const kServerTimeBackupDefault = "https://www.microsoft.com/";

// How often a blocking wait wakes to look at its clock while no event arrives.
constexpr int kWaitTickMs = 20;

// The generator of the trace ids, seeded by the first service with the seconds since local
// midnight. Not the C library's: the reward animation reseeds that one with the current second,
// and so would every further service (the class-mode ones) with its own, repeating the ids.
std::mt19937 &traceRandom()
{
    static std::mt19937 generator(static_cast<unsigned>(QTime(0, 0).secsTo(QTime::currentTime())));
    return generator;
}

QString configValue(const QString &key)
{
    const ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(key) : QString();
}

QString settingOr(const char *key, const char *fallback)
{
    const QString value = configValue(QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

DefaultBusinessService::DefaultBusinessService(QObject *parent)
    : BusinessService(parent)
{
    traceRandom(); // the first service seeds the trace ids' generator
    // The network manager comes with the first request: making it loads the bearer plugins,
    // which the client's start does not need.
}

DefaultBusinessService::~DefaultBusinessService()
{
    // The replies go with their manager while the tables that name them still exist.
    delete m_manager;
}

void DefaultBusinessService::setTimeoutUnitMs(int milliseconds)
{
    m_timeoutUnitMs = std::max(1, milliseconds);
}

bool DefaultBusinessService::isTestIsolated() const
{
    return configValue(QStringLiteral("startMode")) == QLatin1String("testisolated");
}

QString DefaultBusinessService::clientVersion() const
{
    return ClientContext::getClientVersion();
}

// ---- Building requests ----

QString DefaultBusinessService::loggableUrl(const QString &url)
{
    static const QRegularExpression tokens(QStringLiteral("([?&](?:token|third_token|access_token)=)[^&#]*"));
    QString text = url;
    text.replace(tokens, QStringLiteral("\\1"));
    return text;
}

QNetworkRequest DefaultBusinessService::createRequest(const QString &path, const QString &token)
{
    const QString address = HostUrlCenter::instance()->getUrl(kBusinessKey) + path;
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    qDebug().noquote() << "DefaultBusinessService::createRequest:" + loggedMessage(loggableUrl(address));
    if (!token.isEmpty())
        setBearerToken(request, token);
    return request;
}

void DefaultBusinessService::setBearerToken(QNetworkRequest &request, const QString &token)
{
    request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + token).toUtf8());
}

std::unique_ptr<QHttpMultiPart> DefaultBusinessService::createFormBody()
{
    return std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
}

std::unique_ptr<QHttpMultiPart> DefaultBusinessService::createFormBody(const QueryItems &fields)
{
    auto body = createFormBody();
    for (const auto &field : fields)
        addFormPart(body.get(), field.first, field.second);
    return body;
}

void DefaultBusinessService::addFormPart(QHttpMultiPart *body, const QString &name, const QString &value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", formdata::disposition(name));
    part.setBody(value.toUtf8());
    body->append(part);
}

bool DefaultBusinessService::addImageFilePart(QHttpMultiPart *body, const QString &fileName,
                                              const QString &localPath)
{
    auto file = std::make_unique<QFile>(localPath);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    QHttpPart part;
    part.setRawHeader("Content-Type", "image/jpeg");
    part.setRawHeader("Content-Disposition", formdata::fileDisposition(QStringLiteral("image"), fileName));
    part.setBodyDevice(file.get());
    file.release()->setParent(body);
    body->append(part);
    return true;
}

QString DefaultBusinessService::queryText(const QueryItems &items)
{
    QStringList pairs;
    pairs.reserve(items.size());
    for (const auto &item : items)
        pairs.append(item.first + QLatin1Char('=') + percentEncodeText(item.second));
    return pairs.join(QLatin1Char('&'));
}

QString DefaultBusinessService::signedQueryText(QueryItems items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) { return a.first < b.first; });
    // The values as they are: the server signs what it received, whatever the transport encoded.
    QStringList pairs;
    pairs.reserve(items.size());
    for (const auto &item : items)
        pairs.append(item.first + QLatin1Char('=') + item.second);
    return pairs.join(QLatin1Char('&'));
}

QString DefaultBusinessService::signingSecret() const
{
    const QString environment = configValue(QStringLiteral("evniornment"));
    for (const SigningSecret &secret : kSigningSecrets) {
        if (environment == QLatin1String(secret.environment))
            return settingOr(secret.settingKey, secret.defaultValue);
    }
    return QString();
}

QString DefaultBusinessService::makeSign(const QString &query) const
{
    const QString secret = signingSecret();
    // An unknown environment signs with the empty secret, which only a server without one accepts.
    if (secret.isEmpty())
        qCritical().noquote() << "DefaultBusinessService::makeSign: no signing secret for the environment \"" +
                                     configValue(QStringLiteral("evniornment")) + "\"";
    return md5Hex(md5Hex(query) + secret);
}

DefaultBusinessService::QueryItems DefaultBusinessService::withSign(QueryItems fields) const
{
    fields.append({QStringLiteral("sign"), makeSign(signedQueryText(fields))});
    return fields;
}

QString DefaultBusinessService::generateTraceId() const
{
    std::uniform_int_distribution<int> draw(0, 32767);
    QString digits = QString::number(draw(traceRandom()));
    while (digits.size() <= 15)
        digits += QString::number(draw(traceRandom()));
    const QString traceId = QStringLiteral("win_%1_%2").arg(clientVersion(), digits.left(16));
    qDebug().noquote() << "API call: trace_id:" + traceId;
    return traceId;
}

// ---- Sending and waiting ----

void DefaultBusinessService::ensureNetworkManager()
{
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    if (m_manager->networkAccessible() != QNetworkAccessManager::Accessible)
        m_manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    QT_WARNING_POP
}

void DefaultBusinessService::resetNetworkManager()
{
    QNetworkAccessManager *old = m_manager;
    m_manager = nullptr;
    ensureNetworkManager();
    if (!old)
        return;
    // Deleting the manager would destroy its running replies with no signal at all: abort them
    // first, so that every waiting operation and reply slot sees its request fail.
    // A reply whose own failure led here is left to finish its signals.
    const QNetworkReply *failing = senderReply();
    QList<QPointer<QNetworkReply>> running;
    const QList<QNetworkReply *> replies = old->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (reply != failing && !reply->isFinished())
            running.append(reply);
    }
    for (const QPointer<QNetworkReply> &reply : qAsConst(running)) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
    old->deleteLater();
}

QNetworkReply *DefaultBusinessService::waitForReply(QNetworkReply *reply, int timeoutSeconds)
{
    const qint64 limitMs = qint64(timeoutSeconds <= 0 ? 1000 : timeoutSeconds) * m_timeoutUnitMs;
    QPointer<QNetworkReply> guard(reply);
    QElapsedTimer clock;
    clock.start();
    // Events keep being processed while the caller waits; the loop sleeps until an event or the
    // tick instead of spinning, so a blocking call does not keep a processor busy.
    QTimer tick;
    tick.start(kWaitTickMs);
    while (guard && !guard->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // A reply that finished during these events is taken even when the time-out has passed.
        if (!guard || guard->isFinished())
            break;
        if (clock.elapsed() >= limitMs) {
            resetNetworkManager();
            return nullptr;
        }
        // Set by main once its event loop has returned: waiting on would hold up the exit.
        if (isApplicationQuitting)
            return nullptr;
    }
    // A reply destroyed meanwhile (its manager replaced by a nested wait) is no reply.
    return guard.data();
}

QNetworkReply *DefaultBusinessService::postFormAsync(const QNetworkRequest &request,
                                                     std::unique_ptr<QHttpMultiPart> body)
{
    ensureNetworkManager();
    addFormPart(body.get(), QStringLiteral("trace_id"), generateTraceId());
    QNetworkReply *reply = m_manager->post(request, body.get());
    body.release()->setParent(reply);
    return reply;
}

QNetworkReply *DefaultBusinessService::postForm(const QNetworkRequest &request, std::unique_ptr<QHttpMultiPart> body,
                                                int timeoutSeconds)
{
    return waitForReply(postFormAsync(request, std::move(body)), timeoutSeconds);
}

QNetworkReply *DefaultBusinessService::getAsync(const QNetworkRequest &request)
{
    ensureNetworkManager();
    return m_manager->get(request);
}

QNetworkReply *DefaultBusinessService::getSync(const QNetworkRequest &request, int timeoutSeconds)
{
    return waitForReply(getAsync(request), timeoutSeconds);
}

// ---- Reading replies ----

int DefaultBusinessService::readReply(QNetworkReply *reply, QString &text)
{
    if (!reply)
        return 99;
    if (reply->error() != QNetworkReply::NoError)
        return int(reply->error());
    text = QString::fromUtf8(reply->readAll());
    return 0;
}

int DefaultBusinessService::parseResponse(QNetworkReply *reply, ResultStatus &record)
{
    if (!reply) {
        record.code = ResultNoReply;
        return ResultNoReply;
    }
    QString text;
    const int result = readReply(reply, text);
    if (result != 0) {
        record.code = ResultTransportError;
        return result;
    }
    record.parse(text);
    return 0;
}

DefaultBusinessService::ReplyText DefaultBusinessService::takeReply(QNetworkReply *reply)
{
    ReplyText result;
    if (!reply)
        return result;
    result.arrived = true;
    result.code = readReply(reply, result.text);
    reply->deleteLater();
    return result;
}

int DefaultBusinessService::postForResult(const QString &path, const QString &token, const QueryItems &fields,
                                          int timeoutSeconds, ResultStatus &result, const char *codeLog)
{
    const QNetworkRequest request = createRequest(path, token);
    QNetworkReply *reply = postForm(request, createFormBody(fields), timeoutSeconds);
    const int code = parseResponse(reply, result);
    qDebug() << codeLog << code;
    if (reply)
        reply->deleteLater();
    return code;
}

bool DefaultBusinessService::statusData(const QString &text, const QString &operation, const QString &dataTag,
                                        QString &data)
{
    Json json(text);
    // Replies may carry settings such as the media signing keys: their values stay out of the log.
    if (json.getInt(QStringLiteral("status"), 0) != 1) {
        qCritical().noquote() << operation + "-failed:" +
                                     loggedMessage(percentEncodeText(ClientContext::withoutSecretSettings(text)));
        return false;
    }
    data = json.getString(QStringLiteral("data"));
    qDebug().noquote() << dataTag + loggedMessage(ClientContext::withoutSecretSettings(data));
    return true;
}

bool DefaultBusinessService::replyData(const ReplyText &reply, const QString &operation, const QString &dataTag,
                                       QString &data)
{
    if (!reply.arrived) {
        qDebug() << "-- error:reply is null";
        qCritical().noquote() << operation + "-timeout";
        return false;
    }
    if (reply.code != 0) {
        qDebug() << "-- net error:" << reply.code;
        qCritical().noquote() << operation + QStringLiteral("-neterror:%1").arg(reply.code);
        return false;
    }
    return statusData(reply.text, operation, dataTag, data);
}

bool DefaultBusinessService::gotText(const ReplyText &reply, const char *netErrorLog)
{
    if (!reply.arrived)
        qDebug() << "-- time out";
    else if (reply.code != 0)
        qDebug() << netErrorLog;
    return reply.arrived && reply.code == 0;
}

QNetworkReply *DefaultBusinessService::senderReply() const
{
    return qobject_cast<QNetworkReply *>(sender());
}

void DefaultBusinessService::deleteSenderReply()
{
    if (QNetworkReply *reply = senderReply())
        reply->deleteLater();
}

void DefaultBusinessService::switchBusinessLine()
{
    HostUrlCenter::instance()->changeLine(kBusinessKey);
}

// ---- Generic blocking GET ----

void DefaultBusinessService::checkReply(const QNetworkRequest &request, QString &body, QString &error)
{
    body.clear();
    error.clear();
    QNetworkReply *reply = getSync(request, 20);
    if (!reply) {
        error = QStringLiteral("reply is null");
        return;
    }
    if (reply->error() != QNetworkReply::NoError)
        error = QStringLiteral("net error,code=%1").arg(int(reply->error()));
    else {
        QByteArray bytes = reply->readAll();
        bytes.replace(' ', QByteArray()).replace('\n', QByteArray());
        body = QString::fromUtf8(bytes);
    }
    reply->deleteLater();
}

// ---- Server time ----

void DefaultBusinessService::fetchServerTime()
{
    getServerTime(true);
}

void DefaultBusinessService::getServerTime(bool primary)
{
    const QString address = primary ? settingOr(kServerTimeKey, kServerTimeDefault)
                                    : settingOr(kServerTimeBackupKey, kServerTimeBackupDefault);
    QNetworkReply *reply = getAsync(QNetworkRequest(QUrl(address)));
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onGetServerTimeFinished);
    // Only the first source falls back, so a failure leads to exactly one second request.
    if (primary)
        connect(reply, &QNetworkReply::errorOccurred, this, &DefaultBusinessService::onGetServerTimeError);
}

void DefaultBusinessService::onGetServerTimeError(QNetworkReply::NetworkError)
{
    QTimer::singleShot(0, this, [this] { getServerTime(false); });
}

void DefaultBusinessService::onGetServerTimeFinished()
{
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "DefaultBusinessService::onGetServerTimeFinished-reply-is-null";
        return;
    }
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray date = reply->rawHeader("Date");
        if (!date.isEmpty()) {
            const QDateTime time = parseHttpDate(QString::fromLatin1(date));
            if (time.isValid())
                emit NotificationCenter::instance()->signal_fetchservertime_success(time);
        }
    }
    reply->deleteLater();
}
