// Times the uploader's two heavy steps for one log folder: zipping (against copying the files)
// and the signed put to object storage (against a bare PUT of the same bytes to the same server).
#include "Reporter.h"
#include "kits/oss/OssKit.h"

#include "ObjectStorage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFiles = 16;
constexpr int kFileBytes = 2 * 1024 * 1024;
constexpr int kRounds = 3;

// Log-like text: repeated lines with changing numbers, so deflate has the usual work.
QByteArray logBytes(int size)
{
    QByteArray out;
    out.reserve(size);
    quint32 n = QRandomGenerator::global()->generate();
    while (out.size() < size)
        out += "[DEBUG][2020-03-05T14:08:09][4712]UploadManger::run: tick " + QByteArray::number(n++ * 2654435761u) + "\n";
    out.truncate(size);
    return out;
}

qint64 bareHttpPut(const QString &url, const QByteArray &bytes)
{
    QNetworkAccessManager manager;
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = manager.put(QNetworkRequest(QUrl(url)), bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 ms = timer.elapsed();
    reply->deleteLater();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = dir.filePath(QStringLiteral("log_nbc_%1.txt").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(logBytes(kFileBytes));
        files.append(path);
    }
    qortest::ObjectStorage store;
    if (!store.start())
        return 1;
    const auto c = store.issue(QDateTime::currentDateTimeUtc().addSecs(3600));
    osskit::aos_http_io_initialize("bench", 0);
    osskit::oss_request_options_t options;
    options.config.endpoint = store.endpoint().toStdString();
    options.config.access_key_id = c.accessKeyId.toStdString();
    options.config.access_key_secret = c.accessKeySecret.toStdString();
    options.config.sts_token = c.securityToken.toStdString();

    qint64 zipMs = 0, copyMs = 0, putMs = 0, bareMs = 0;
    const QString zip = dir.filePath(QStringLiteral("log.zip"));
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(zip);
        QElapsedTimer t;
        t.start();
        if (!kestrun::zipFiles(files, zip))
            return 1;
        zipMs += t.elapsed();

        const QString copies = dir.filePath(QStringLiteral("copy%1").arg(round));
        QDir().mkpath(copies);
        t.restart();
        for (const QString &f : files)
            QFile::copy(f, copies + QLatin1Char('/') + QFileInfo(f).fileName());
        copyMs += t.elapsed();

        t.restart();
        if (!osskit::oss_put_object_from_file(options, store.bucket().toStdString(), "bench/log.zip", zip.toStdString(),
                                              {{"x-oss-meta-author", "oss"}})
                 .is_ok())
            return 1;
        putMs += t.elapsed();

        QFile z(zip);
        z.open(QIODevice::ReadOnly);
        bareMs += bareHttpPut(store.endpoint() + QStringLiteral("/bare/log.zip"), z.readAll());
    }
    const double ratioZip = copyMs > 0 ? double(zipMs) / copyMs : 0;
    const double ratioPut = bareMs > 0 ? double(putMs) / bareMs : 0;
    std::printf("uploader: %d MiB of logs, %d rounds\n", kFiles * kFileBytes / (1024 * 1024), kRounds);
    std::printf("zip logs        %8.1f ms   baseline file copy  %8.1f ms   ratio %.2f\n", double(zipMs) / kRounds,
                double(copyMs) / kRounds, ratioZip);
    std::printf("signed put      %8.1f ms   baseline bare PUT   %8.1f ms   ratio %.2f  (zip %lld bytes)\n",
                double(putMs) / kRounds, double(bareMs) / kRounds, ratioPut, QFileInfo(zip).size());
    osskit::aos_http_io_deinitialize();
    return 0;
}
