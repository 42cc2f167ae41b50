#include "kits/analytics/SensorsAnalytics.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <type_traits>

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

// libcurl's functions the upload calls, loaded at the first upload: linked, libcurl and its
// TLS, directory and transfer libraries would load with every program of the kit at its start.
struct Curl
{
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

const Curl *loadCurl()
{
    // libcurl's soname has been .4 since its ABI last changed; the library stays for the process.
    void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *error = dlerror();
        qWarning("sensors: cannot load libcurl: %s", error ? error : "unknown error");
        return nullptr;
    }
    static Curl curl;
    bool complete = true;
    const auto find = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function) {
            qWarning("sensors: libcurl has no function %s", name);
            complete = false;
        }
    };
    find(curl.easyInit, "curl_easy_init");
    find(curl.easySetopt, "curl_easy_setopt");
    find(curl.easyPerform, "curl_easy_perform");
    find(curl.easyGetinfo, "curl_easy_getinfo");
    find(curl.easyCleanup, "curl_easy_cleanup");
    find(curl.easyStrerror, "curl_easy_strerror");
    find(curl.slistAppend, "curl_slist_append");
    find(curl.slistFreeAll, "curl_slist_free_all");
    return complete ? &curl : nullptr;
}

const Curl *curlFunctions()
{
    static const Curl *const functions = loadCurl();
    return functions;
}

size_t discardBody(char *, size_t size, size_t count, void *)
{
    return size * count;
}

bool post(const QString &url, const QByteArray &body)
{
    const Curl *lib = curlFunctions();
    if (!lib)
        return false;
    CURL *curl = lib->easyInit();
    if (!curl)
        return false;
    const QByteArray address = url.toUtf8();
    curl_slist *headers = lib->slistAppend(nullptr, "Content-Type: application/json");
    lib->easySetopt(curl, CURLOPT_URL, address.constData());
    lib->easySetopt(curl, CURLOPT_POST, 1L);
    lib->easySetopt(curl, CURLOPT_POSTFIELDS, body.constData());
    lib->easySetopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    lib->easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSecs);
    lib->easySetopt(curl, CURLOPT_TIMEOUT, kTimeoutSecs);
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = lib->easyPerform(curl);
    long status = 0;
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib->slistFreeAll(headers);
    lib->easyCleanup(curl);
    if (code != CURLE_OK)
        qDebug().noquote() << "sensors::flush: post failed:" << lib->easyStrerror(code);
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
    QMutexLocker lock(&kitMutex());
    kit().reset();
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
    static QMutex flushMutex;
    QMutexLocker flushing(&flushMutex);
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
    if (!kit() || kit()->stagingFile != path)
        return true;
    // Events tracked during the post stay; the oldest may have been dropped meanwhile.
    QList<QByteArray> now = stagedLines(path);
    for (const QByteArray &sent : qAsConst(lines))
        now.removeOne(sent);
    return writeLines(path, now);
}

} // namespace sensors
