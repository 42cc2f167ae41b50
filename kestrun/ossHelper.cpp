#include "ossHelper.h"

#include "kits/oss/OssKit.h"

#include <QDebug>
#include <cstdlib>

namespace kestrun {

ossHelper::ossHelper()
{
    if (osskit::aos_http_io_initialize("kestrun", 0) != osskit::AOSE_OK) {
        qCritical() << "ossHelper: object storage kit initialisation failed";
        std::exit(1);
    }
}

ossHelper::~ossHelper()
{
    osskit::aos_http_io_deinitialize();
}

void ossHelper::setCredentials(const QString &keyId, const QString &keySecret, const QString &securityToken,
                               const QString &expiration)
{
    m_keyId = keyId;
    m_keySecret = keySecret;
    m_securityToken = securityToken;
    m_expiration = expiration;
}

osskit::oss_request_options_t ossHelper::initOptions() const
{
    osskit::oss_request_options_t options;
    options.config.endpoint = m_endpoint.toStdString();
    options.config.access_key_id = m_keyId.toStdString();
    options.config.access_key_secret = m_keySecret.toStdString();
    options.config.sts_token = m_securityToken.toStdString();
    options.config.is_cname = false;
    return options;
}

bool ossHelper::needsToken() const
{
    if (m_expiration.isEmpty())
        return true;
    const QDateTime until = QDateTime::fromString(m_expiration, Qt::ISODate);
    const qint64 left = until.isValid() ? QDateTime::currentDateTimeUtc().secsTo(until) : 0;
    return left <= 59;
}

bool ossHelper::putObjectFromFile(const QString &objectKey, const QString &path)
{
    qDebug() << "start upload file";
    const auto options = initOptions();
    const osskit::aos_status_t status = osskit::oss_put_object_from_file(
        options, m_bucket.toStdString(), objectKey.toStdString(), path.toStdString(), {{"x-oss-meta-author", "oss"}});
    if (status.is_ok()) {
        qDebug() << "put object from buffer succeeded";
        return true;
    }
    qDebug() << "put object from buffer failed" << status.code << QString::fromStdString(status.error_code);
    return false;
}

bool ossHelper::generateObjectUrl(const QString &objectKey, QString &url)
{
    qDebug() << "start generate url";
    const auto options = initOptions();
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 1036800;
    url = QString::fromStdString(
        osskit::oss_gen_signed_url(options, m_bucket.toStdString(), objectKey.toStdString(), expires, "GET"));
    if (url.isEmpty()) {
        qDebug() << "generate oss url failed";
        return false;
    }
    return true;
}

} // namespace kestrun
