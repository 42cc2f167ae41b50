#pragma once
// Uploads a file to the business side's HTTP upload service: one multipart form POST with the
// bucket id, the object key split into folder and name, the file streamed from disk and an MD5
// signature made with the sign key (a shared secret, never sent or logged). One per process.
#include <QMutex>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace vantor {

class OssHttpHelper : public QObject
{
public:
    static OssHttpHelper *instance();

    // Written by the configuration on the main thread, read by uploads on the worker.
    void setUploadUrl(const QString &url);
    void setSignKey(const QString &key);
    void setBucketId(const QString &bucketId);

    // True when the service answered "status" "0". A local file that cannot be opened sends
    // nothing and fails, so the caller never takes an unsent file for stored.
    bool uploadFileByHttp(const QString &objectKey, const QString &localPath);

    // The form's signature: MD5 of "bucket_id=%1&file_name=%2&file_path=%3&key=%4".
    static QString signature(const QString &bucketId, const QString &fileName, const QString &filePath,
                             const QString &signKey);

private:
    OssHttpHelper();
    // True on a time-out; the client is then replaced.
    bool waitForReply(QNetworkReply *reply, int timeoutMs);

    QNetworkAccessManager *m_client = nullptr; // on the worker thread
    mutable QMutex m_lock;                     // guards the three settings
    QString m_uploadUrl;
    QString m_signKey;
    QString m_bucketId = QStringLiteral("1");
};

} // namespace vantor
