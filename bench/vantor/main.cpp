// Times the gateway's heavy paths against the bare library calls in the same run: the class
// download through the storage client (listing, skip checks, gets into files) against a loop of
// plain GETs of the same objects, and the zip-and-upload of one action file by object storage and
// by the HTTP service against one bare PUT of the same bytes.
#include "OSSHelper.h"
#include "Vantor.h"
#include "kits/oss/OssKit.h"
#include "report/ReportModule.h"

#include "BusinessServer.h"
#include "ObjectStorage.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <cstdio>

namespace {

constexpr int kObjects = 2000;
constexpr int kObjectBytes = 2048;
constexpr int kFileBytes = 10 * 1024 * 1024;

size_t sinkBody(char *, size_t size, size_t nmemb, void *)
{
    return size * nmemb;
}

qint64 bareGetLoop(const osskit::oss_request_options_t &options, const std::string &bucket, const QStringList &keys)
{
    CURL *curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, sinkBody);
    QElapsedTimer timer;
    timer.start();
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 3600;
    for (const QString &key : keys) {
        const std::string url = osskit::oss_gen_signed_url(options, bucket, key.toStdString(), expires);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_perform(curl);
    }
    const qint64 ms = timer.elapsed();
    curl_easy_cleanup(curl);
    return ms;
}

size_t readBytes(char *buffer, size_t size, size_t nmemb, void *userdata)
{
    auto *state = static_cast<QPair<const QByteArray *, qint64> *>(userdata);
    const qint64 n = qMin<qint64>(qint64(size * nmemb), state->first->size() - state->second);
    memcpy(buffer, state->first->constData() + state->second, size_t(n));
    state->second += n;
    return size_t(n);
}

qint64 barePut(const QString &url, const QByteArray &bytes)
{
    CURL *curl = curl_easy_init();
    QPair<const QByteArray *, qint64> state(&bytes, 0);
    curl_easy_setopt(curl, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBytes);
    curl_easy_setopt(curl, CURLOPT_READDATA, &state);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, sinkBody);
    curl_slist *headers = curl_slist_append(nullptr, "Expect:"); // no 100-continue pause
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    QElapsedTimer timer;
    timer.start();
    curl_easy_perform(curl);
    const qint64 ms = timer.elapsed();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return ms;
}

void print(const char *what, qint64 ms, const char *baseline, qint64 baseMs)
{
    std::printf("%-40s %6lld ms   %-28s %6lld ms   ratio %.2f\n", what, static_cast<long long>(ms), baseline,
                static_cast<long long>(baseMs), baseMs > 0 ? double(ms) / double(baseMs) : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}); // the figures only

    qortest::ObjectStorage store;
    qortest::BusinessServer business;
    qortest::TestHttpServer beacons;
    if (!store.start() || !business.start() || !beacons.start())
        return 1;
    beacons.route("*", qortest::TestHttpServer::Response::ok("GIF89a", "image/gif"));
    kestrun::ReportManager::instance()->setReportUrl(beacons.url("/r/"));
    const QString appKey = QStringLiteral("abcdefghijklmnopqrstuvw");
    business.setHttpUploadKey(appKey);

    vantor::Vantor gateway;
    gateway.applyConfig(QJsonDocument(QJsonObject{{"serverUrl", business.url("/")}, {"appKey", appKey}, {"appId", "1"},
                                                  {"AppName", "mirovan"}, {"httpUploadUrl", business.url("/tool/httpupload")},
                                                  {"httpBucket", "1"}})
                            .toJson(QJsonDocument::Compact));
    const auto c = store.issue(QDateTime::currentDateTimeUtc().addSecs(3600));
    gateway.storage()->setStsToken(c.accessKeyId, c.accessKeySecret, c.securityToken, c.expiration.toString(Qt::ISODate));
    gateway.storage()->setBucket(store.bucket());
    gateway.storage()->setEndpoint(store.endpoint());

    // The class download: 2,000 objects, two listing pages of 1,000.
    QStringList keys;
    for (int i = 0; i < kObjects; ++i) {
        QByteArray bytes(kObjectBytes, '\0');
        for (char &b : bytes)
            b = char(QRandomGenerator::global()->bounded(256));
        keys.append(QStringLiteral("script/12/obj-%1.bin").arg(i, 4, 10, QLatin1Char('0')));
        store.putObject(keys.last(), bytes);
    }
    osskit::oss_request_options_t options;
    options.config.endpoint = store.endpoint().toStdString();
    options.config.access_key_id = c.accessKeyId.toStdString();
    options.config.access_key_secret = c.accessKeySecret.toStdString();
    options.config.sts_token = c.securityToken.toStdString();
    const qint64 bareGets = bareGetLoop(options, store.bucket().toStdString(), keys);
    QElapsedTimer timer;
    timer.start();
    const bool downloaded = gateway.downloadClassActionFiles(QStringLiteral("12"));
    const qint64 classMs = timer.elapsed();
    print(downloaded ? "class download, 2000 objects" : "class download FAILED", classMs, "bare libcurl GET loop", bareGets);

    // One 10 MB action file, zipped and uploaded.
    QByteArray text;
    text.reserve(kFileBytes);
    quint32 n = QRandomGenerator::global()->generate();
    while (text.size() < kFileBytes)
        text += "{\"t\":" + QByteArray::number(n++) + ",\"a\":\"draw\",\"x\":" + QByteArray::number(n * 7919u % 1920) + "}\n";
    text.truncate(kFileBytes);
    const QString file = root.filePath("12_t_7.log");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return 1;
    f.close();
    const qint64 bare = barePut(store.endpoint() + "/" + store.bucket() + "/bare.bin", text);
    timer.restart();
    const bool byStore = gateway.uploadActionFile(file, false) == vantor::UploadResult::Stored;
    print(byStore ? "zip + upload 10 MB by store" : "zip + upload by store FAILED", timer.elapsed(), "bare curl PUT", bare);
    timer.restart();
    const bool byHttp = gateway.uploadActionFile(file, true) == vantor::UploadResult::Stored;
    print(byHttp ? "zip + upload 10 MB by HTTP" : "zip + upload by HTTP FAILED", timer.elapsed(), "bare curl PUT", bare);
    return downloaded && byStore && byHttp ? 0 : 1;
}
