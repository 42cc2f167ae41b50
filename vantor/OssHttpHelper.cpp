#include "OssHttpHelper.h"

#include "GatewayJson.h"
#include "GatewaySettings.h"
#include "ReplyWait.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vantor {

namespace {

QHttpPart textPart(const char *name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
    part.setBody(value.toUtf8());
    return part;
}

} // namespace

OssHttpHelper *OssHttpHelper::instance()
{
    static QMutex lock;
    static OssHttpHelper *helper = nullptr;
    QMutexLocker locker(&lock);
    if (!helper)
        helper = new OssHttpHelper;
    return helper;
}

OssHttpHelper::OssHttpHelper()
    : m_signKey(GatewaySettings::get().defaultSignKey)
{
}

void OssHttpHelper::setUploadUrl(const QString &url)
{
    QMutexLocker lock(&m_lock);
    m_uploadUrl = url;
}

void OssHttpHelper::setSignKey(const QString &key)
{
    QMutexLocker lock(&m_lock);
    m_signKey = key;
}

void OssHttpHelper::setBucketId(const QString &bucketId)
{
    QMutexLocker lock(&m_lock);
    m_bucketId = bucketId;
}

QString OssHttpHelper::signature(const QString &bucketId, const QString &fileName, const QString &filePath,
                                 const QString &signKey)
{
    const QString text = QStringLiteral("bucket_id=%1&file_name=%2&file_path=%3&key=%4").arg(bucketId, fileName, filePath, signKey);
    return QString::fromLatin1(QCryptographicHash::hash(text.toLocal8Bit(), QCryptographicHash::Md5).toHex());
}

bool OssHttpHelper::waitForReply(QNetworkReply *reply, int timeoutMs)
{
    if (!replyTimedOut(reply, timeoutMs))
        return false;
    m_client->deleteLater();
    m_client = new QNetworkAccessManager;
    return true;
}

bool OssHttpHelper::uploadFileByHttp(const QString &objectKey, const QString &localPath)
{
    QString url, signKey, bucketId;
    {
        QMutexLocker lock(&m_lock);
        url = m_uploadUrl;
        signKey = m_signKey;
        bucketId = m_bucketId;
    }
    if (url.isEmpty()) {
        qDebug() << "OssHttpHelper::uploadFileByHttp:url is null";
        return false;
    }
    auto file = std::make_unique<QFile>(localPath);
    // Sent without its file, the form could be answered "stored" for nothing: not sent at all.
    if (!file->open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("OssHttpHelper::uploadFileByHttp:file not readable:") + localPath;
        return false;
    }
    if (!m_client)
        m_client = new QNetworkAccessManager;

    const int slash = objectKey.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? objectKey : objectKey.left(slash);
    const QString name = slash < 0 ? objectKey : objectKey.mid(slash + 1);

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart("bucket_id", bucketId));
    form->append(textPart("file_path", folder));
    form->append(textPart("file_name", name));
    QHttpPart data;
    data.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    data.setRawHeader("Content-Transfer-Encoding", "binary");
    data.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file_data\"; filename=\"%1\"").arg(QFileInfo(localPath).fileName()));
    data.setBodyDevice(file.get());
    file.release()->setParent(form);
    form->append(data);
    form->append(textPart("sign", signature(bucketId, name, folder, signKey)));
    qDebug().noquote() << QStringLiteral("ossKey:") + folder << QStringLiteral("ossFileName:") + name;

    QNetworkReply *reply = m_client->post(QNetworkRequest(QUrl(url)), form);
    form->setParent(reply);
    bool stored = false;
    if (!waitForReply(reply, GatewaySettings::get().httpWaitMs) && reply->error() == QNetworkReply::NoError) {
        const GatewayJson answer(QString::fromUtf8(reply->readAll()));
        stored = answer.value(QStringLiteral("status")) == QLatin1String("0");
        qDebug().noquote() << QStringLiteral("--put object from buffer ret,code:msg:") + answer.value(QStringLiteral("msg"));
    }
    qDebug() << "http upload error:" << reply->error();
    delete reply; // with the form and the file
    return stored;
}

} // namespace vantor
