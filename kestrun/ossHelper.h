#pragma once
// The uploader's hold on the object-storage kit: the temporary credentials and bucket of the
// last token reply, a put from a file and a signed download URL.
#include <QDateTime>
#include <QObject>
#include <QString>

namespace osskit {
struct oss_request_options_t;
}

namespace kestrun {

class ossHelper : public QObject
{
public:
    // Runs the kit's global set-up; ends the process with 1 when that fails.
    ossHelper();
    ~ossHelper() override;

    void setCredentials(const QString &keyId, const QString &keySecret, const QString &securityToken,
                        const QString &expiration);
    void setBucket(const QString &bucket) { m_bucket = bucket; }
    void setEndpoint(const QString &endpoint) { m_endpoint = endpoint; }
    // True when no credentials are held or they expire within 59 seconds.
    bool needsToken() const;
    bool putObjectFromFile(const QString &objectKey, const QString &path);
    bool generateObjectUrl(const QString &objectKey, QString &url);

private:
    // The kit's request options from the held endpoint and credentials.
    osskit::oss_request_options_t initOptions() const;

    QString m_endpoint, m_bucket, m_keyId, m_keySecret, m_securityToken, m_expiration;
};

} // namespace kestrun
