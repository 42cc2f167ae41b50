#include "kits/analytics/SensorsAnalytics.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <curl/curl.h>

#include <atomic>
#include <memory>

namespace sensors {
namespace {

constexpr long kConnectTimeoutSecs = 5;
constexpr long kTimeoutSecs = 15;

struct Kit
{
    QString stagingFile;
    QString serverUrl;
    QString distinctId;
    bool isLoginId = true;
    int maxStaged = 200;
    bool flushEach = false;
    Properties superProperties;
};

QMutex &kitMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<Kit> &kit()
{
    static std::unique_ptr<Kit> instance;
    return instance;
}

// Held for the whole of a flush, post included: one flush at a time, and shutdown waits on it.
QMutex &flushMutex()
{
    static QMutex mutex;
    return mutex;
}

// Raised by abortFlush: a post under way gives up at its next progress call.
std::atomic<bool> &postsAborted()
{
    static std::atomic<bool> aborted{false};
    return aborted;
}

int abortWhenShutDown(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return postsAborted().load() ? 1 : 0;
}

QList<QByteArray> stagedLines(const QString &path)
{
    QFile file(path);
    QList<QByteArray> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines;
}

bool writeLines(const QString &path, const QList<QByteArray> &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QByteArray &line : lines)
        file.write(line + '\n');
    return true;
}

size_t discardBody(char *, size_t size, size_t count, void *)
{
    return size * count;
}

bool post(const QString &url, const QByteArray &body)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return false;
    const QByteArray address = url.toUtf8();
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSecs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSecs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenShutDown);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        qDebug().noquote() << "sensors::flush: post failed:" << curl_easy_strerror(code);
    return code == CURLE_OK && status >= 200 && status < 300;
}

} // namespace

bool init(const QString &stagingFile, const QString &serverUrl, const QString &distinctId, bool isLoginId,
          int maxStaged)
{
    QMutexLocker lock(&kitMutex());
    kit().reset();
    QFile file(stagingFile);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        qWarning().noquote() << "sensors::init: staging file cannot be opened:" << stagingFile;
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto running = std::make_unique<Kit>();
    running->stagingFile = stagingFile;
    running->serverUrl = serverUrl;
    running->distinctId = distinctId;
    running->isLoginId = isLoginId;
    running->maxStaged = qMax(1, maxStaged);
    kit() = std::move(running);
    return true;
}

void shutdown()
{
    {
        QMutexLocker lock(&kitMutex());
        kit().reset();
    }
    // A flush under way on another thread ends before this returns: its thread may be joined and
    // the kit's statics may go after it.
    QMutexLocker waitForFlush(&flushMutex());
}

void abortFlush()
{
    postsAborted() = true;
    QMutexLocker waitForFlush(&flushMutex());
    postsAborted() = false;
}

bool isRunning()
{
    QMutexLocker lock(&kitMutex());
    return kit() != nullptr;
}

void setFlushEachEvent(bool flushEach)
{
    QMutexLocker lock(&kitMutex());
    if (kit())
        kit()->flushEach = flushEach;
}

bool registerSuperProperties(const Properties &properties)
{
    QMutexLocker lock(&kitMutex());
    if (!kit())
        return false;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        kit()->superProperties.insert(it.key(), it.value());
    return true;
}

bool track(const QString &event, const Properties &properties)
{
    QMutexLocker lock(&kitMutex());
    Kit *running = kit().get();
    if (!running || event.isEmpty())
        return false;
    QJsonObject values;
    for (auto it = running->superProperties.cbegin(); it != running->superProperties.cend(); ++it)
        values.insert(it.key(), it.value());
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        values.insert(it.key(), it.value());
    const QJsonObject record{{QStringLiteral("distinct_id"), running->distinctId},
                             {QStringLiteral("is_login_id"), running->isLoginId},
                             {QStringLiteral("event"), event},
                             {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()},
                             {QStringLiteral("properties"), values}};
    QList<QByteArray> lines = stagedLines(running->stagingFile);
    lines.append(QJsonDocument(record).toJson(QJsonDocument::Compact));
    while (lines.size() > running->maxStaged)
        lines.removeFirst();
    if (!writeLines(running->stagingFile, lines))
        return false;
    const bool flushNow = running->flushEach;
    lock.unlock();
    return !flushNow || flush();
}

bool flush()
{
    // One flush at a time; tracking goes on while the post is under way.
    QMutexLocker flushing(&flushMutex());
    QString path;
    QString url;
    QList<QByteArray> lines;
    {
        QMutexLocker lock(&kitMutex());
        if (!kit())
            return false;
        path = kit()->stagingFile;
        url = kit()->serverUrl;
        lines = stagedLines(path);
    }
    if (lines.isEmpty())
        return true;
    if (!post(url, '[' + lines.join(',') + ']'))
        return false;
    QMutexLocker lock(&kitMutex());
    // A kit shut down meanwhile leaves its file behind: the sent events still leave it, or the
    // next start would post them again.
    if (kit() && kit()->stagingFile != path)
        return true;
    // Events tracked during the post stay; the oldest may have been dropped meanwhile.
    QList<QByteArray> now = stagedLines(path);
    for (const QByteArray &sent : qAsConst(lines))
        now.removeOne(sent);
    return writeLines(path, now);
}

} // namespace sensors
