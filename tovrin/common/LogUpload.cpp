#include "common/LogUpload.h"

#include "app/MainApplication.h"
#include "common/FileDigest.h"
#include "common/PackageUnzip.h"
#include "common/UpdaterLog.h"
#include "common/WinHelpers.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace {

constexpr int kUploadWaitMs = 30000;

void appendFormField(QHttpMultiPart *multi, const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name).toUtf8());
    part.setBody(value.toUtf8());
    multi->append(part);
}

bool appendFileField(QHttpMultiPart *multi, const QString &name, const QString &path)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    part.setRawHeader("Content-Transfer-Encoding", "binary");
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, QFileInfo(path).fileName()).toUtf8());
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return false;
    }
    part.setBodyDevice(file);
    file->setParent(multi);
    multi->append(part);
    return true;
}

} // namespace

void uploadUpdaterLog()
{
    const QString logPath = QFileInfo(updaterLogPath()).absoluteFilePath();
    if (updaterLogPath().isEmpty() || !QFile::exists(logPath))
        return;
    const QString md5 = fileMd5(logPath);
    // Only the file's own name becomes ".zip": a folder with ".log" in its name (a user called
    // "j.logan") would otherwise point the archive at no folder, and no log would ever be sent.
    const QFileInfo logInfo(logPath);
    const QString zipName = logInfo.fileName().replace(QStringLiteral(".log"), QStringLiteral(".zip"));
    const QString zipPath = logInfo.absolutePath() + QLatin1Char('/') + zipName;
    if (!zipFiles({logPath}, zipPath))
        return;
    app::MainApplication *application = app::MainApplication::instance();
    QNetworkRequest request(QUrl(application->productLogUploadUrl(), QUrl::TolerantMode));
    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    appendFormField(multi.get(), QStringLiteral("filetype"), QStringLiteral("log"));
    appendFormField(multi.get(), QStringLiteral("md5"), md5);
    appendFormField(multi.get(), QStringLiteral("version"), application->selfVersion());
    appendFormField(multi.get(), QStringLiteral("guid"), application->guid());
    appendFormField(multi.get(), QStringLiteral("userid"), QStringLiteral("undef"));
    appendFormField(multi.get(), QStringLiteral("instid"), application->productTn());
    appendFormField(multi.get(), QStringLiteral("description"), application->action() + QStringLiteral("log"));
    appendFormField(multi.get(), QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    if (!appendFileField(multi.get(), QStringLiteral("dump"), zipPath))
        return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(kUploadWaitMs);
    {
        QNetworkAccessManager manager;
        QEventLoop loop;
        QNetworkReply *reply = manager.post(request, multi.get());
        multi.release()->setParent(reply);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start();
        loop.exec();
        reply->deleteLater();
    }
    deleteFileOrDelay(zipPath);
}
