/*
 * Asks the update service which update applies by posting a form that describes this installation,
 * and saves the answer to a file. initialize() copies the needed values from the application
 * object, so postData() works from members filled there. run() opens the file, builds the body and
 * sends it; the event loop then drives the slots that write the answer and report the end to the
 * delegate.
 */
#include "downloader/UpdateInfoDownloader.h"

#include "app/MainApplication.h"
#include "common/WinHelpers.h"

#include <QDebug>
#include <QHostInfo>
#include <QNetworkReply>

namespace downloader {

namespace {

// Each value is percent-encoded, so an "&" or "=" in a setting or option cannot add or split pairs.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString localIpv4Address()
{
    // fromName() blocks the calling thread until the lookup ends, and run() waits for it through
    // postData(). A failed lookup gives an empty list, which ends in the loopback address below.
    const QList<QHostAddress> addresses = QHostInfo::fromName(QHostInfo::localHostName()).addresses();
    for (const QHostAddress &a : addresses) {
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}

bool UpdateInfoDownloader::initialize(std::weak_ptr<Delegate> d, const QUrl &u, const QString &path)
{
    delegate = std::move(d);
    filePath = path;
    app::MainApplication *application = app::MainApplication::instance();
    // The url argument is ignored in favour of the application's own address; only the file path
    // and the delegate come from the caller.
    url = QUrl(application->updateUrl());
    productName = application->productName();
    productExe = application->productExe();
    checkMode = application->mode();
    productVersion = getFileVersion(application->productExePath());
    selfVersion = application->selfVersion();
    selfName = application->selfName();
    productTn = application->productTn();
    guid = application->guid();
    innerInstitutionId = application->innerInstId();
    Q_UNUSED(u)
    qInfo() << QStringLiteral("updateinfo downloader initialize: url:%1productname:%2, productexe:%3, checkmode:%4, "
                              "producttn:%5, guid:%6productversion:%7, selfname:%8, serlversion:%9")
                   .arg(url.toString(), productName, productExe, checkMode, productTn, guid, productVersion, selfName,
                        selfVersion);
    // These values are mandatory. The institution id and the name and version of the updater
    // itself may be empty and are then sent as empty values.
    if (!url.isValid() || productName.isEmpty() || productExe.isEmpty() || checkMode.isEmpty()
        || productTn.isEmpty() || guid.isEmpty() || productVersion.isEmpty()) {
        qCritical() << QStringLiteral("updateinfo downloader initialize failed");
        return false;
    }
    if (!isSafeTransferUrl(url)) {
        qCritical() << QStringLiteral("updateinfo downloader url is not https:%1").arg(url.toString());
        qCritical() << QStringLiteral("updateinfo downloader initialize failed");
        return false;
    }
    return true;
}

QByteArray UpdateInfoDownloader::postData() const
{
    // A silent check is sent as a manual one; other modes go out unchanged.
    const QString mode = checkMode == QLatin1String("silent") ? QStringLiteral("manual") : checkMode;
    QString body;
    // Both values must go into one arg() call, which fills the places in a single pass. An encoded
    // value such as "a%20b" holds "%20", which a second, chained arg() would take for another
    // place marker.
    body += QStringLiteral("%1=%2&").arg(QStringLiteral("pn"), encoded(productName));
    body += QStringLiteral("%1=%2&").arg(QStringLiteral("tp"), encoded(mode));
    // The comma between product and updater is a literal separator; a comma inside either value is
    // sent as "%2C", so the two parts stay distinct. The versions below follow the same order.
    body += QStringLiteral("%1=%2,%3&").arg(QStringLiteral("cn"), encoded(productName), encoded(selfName));
    body += QStringLiteral("%1=%2,%3&").arg(QStringLiteral("cv"), encoded(productVersion), encoded(selfVersion));
    body += QStringLiteral("%1=%2&").arg(QStringLiteral("uv"), QStringLiteral("1.0"));
    body += QStringLiteral("%1=%2&").arg(QStringLiteral("os"), encoded(getOsVersion()));
    body += QStringLiteral("%1=%2&").arg(QStringLiteral("iip"), encoded(localIpv4Address()));
    body += QStringLiteral("%1=%2&").arg(QStringLiteral("guid"), encoded(guid));
    body += QStringLiteral("%1=%2&").arg(QStringLiteral("inner_institution_id"), encoded(innerInstitutionId));
    body += QStringLiteral("%1=%2").arg(QStringLiteral("tn"), encoded(productTn));
    qDebug() << QStringLiteral("updateinfodownloader postdata:%1").arg(body);
    return body.toUtf8();
}

bool UpdateInfoDownloader::run()
{
    qInfo() << QStringLiteral("updateinfo downloader run");
    qInfo() << QStringLiteral("updateinfo downloader open file, path:%1").arg(filePath);
    if (!openFile(filePath, QStringLiteral("updateinfo downloader open file failed")))
        return false;
    const QByteArray body = postData();
    qInfo() << QStringLiteral("updateinfo downloader startrequest, postdata:%1").arg(QString::fromUtf8(body));
    reply = send(url, &body);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateInfoDownloader::httpReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateInfoDownloader::httpFinished);
    return true;
}

void UpdateInfoDownloader::httpReadyRead()
{
    if (reply && file)
        file->write(reply->readAll());
}

void UpdateInfoDownloader::httpFinished()
{
    if (!reply)
        return;
    file->close();
    // The code is kept before the reply is let go, because error() answers from this field alone.
    errorCode = int(reply->error());
    reply->deleteLater();
    reply = nullptr;
    const bool ok = errorCode == 0;
    qInfo() << QStringLiteral("updateinfo downloader finished, errorcode:%1").arg(errorCode);
    // The delegate must not delete this object during the call, since filePath is still read
    // afterwards when the request failed. SilentRunner therefore uses deleteLater() on its
    // downloader.
    if (const auto d = delegate.lock())
        d->onDownloadComplete(ok);
    if (!ok)
        QFile::remove(filePath);
}

bool UpdateInfoDownloader::cancel()
{
    qInfo() << QStringLiteral("updateinfo downloader cancel");
    // Aborting ends in httpFinished() with an error, so the delegate hears
    // onDownloadComplete(false) and not a separate cancel call. With no request under way nothing
    // happens.
    if (reply)
        reply->abort();
    return true;
}

} // namespace downloader
