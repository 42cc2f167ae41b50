#pragma once
// The gateway's door to object storage: the endpoint, bucket and temporary credentials of the
// last credential answer, and uploads, class downloads and prefix listings over the storage
// kit, one APR pool per operation. Used from the worker thread only, one call at a time.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include "kits/oss/OssKit.h"

#include <functional>
#include <string>

struct apr_pool_t;

namespace vantor {

class OSSHelper : public QObject
{
public:
    explicit OSSHelper(QObject *parent = nullptr);
    ~OSSHelper() override;

    void setStsToken(const QString &keyId, const QString &keySecret, const QString &securityToken,
                     const QString &expiration);
    void setBucket(const QString &bucket) { m_bucket = bucket; }
    void setEndpoint(const QString &endpoint) { m_endpoint = endpoint; }
    QString bucket() const { return m_bucket; }
    QString endpoint() const { return m_endpoint; }

    // Expired when the expiration is empty, unparsable or less than 60 s ahead.
    bool isTokenExpired() const;
    bool isTokenExpiredAt(const QDateTime &nowUtc) const;

    bool uploadFile(const QString &objectKey, const QString &localPath);
    // Every object under the prefix into the cache folder F (ending with "/") as F + key,
    // skipping what is present. True only when every listing and every get succeeded.
    bool downloadActionFiles(const QString &prefix, const QString &classId, const QString &cacheFolder);
    bool downloadNoteFiles(const QString &prefix, const QString &classId, const QString &cacheFolder, QString &error);
    // The keys under the prefix; folder keys ("…/") become folders below the working folder
    // instead. Empty when a listing failed, as for a prefix without objects.
    QStringList downloadDirectory(const QString &prefix);

    // Whether a listed key may be used as a relative local path below the asked prefix: no
    // leading "/", no empty, "." or ".." parts, no backslash or NUL.
    static bool isSafeListedKey(const QString &key, const QString &prefix);

private:
    // The text's UTF-8 bytes with their count, as the kit takes every text.
    static std::string toAosString(const QString &text);
    osskit::oss_request_options_t requestOptions() const;
    // A refusal by the store makes the credentials worthless: the next token step fetches new ones.
    void checkRefusal(const osskit::aos_status_t &status);
    // Lists every page of the prefix, one sub-pool a page; the failed listing's status, or the
    // last one's.
    using PageVisitor = std::function<void(const osskit::oss_list_object_params_t &page)>;
    osskit::aos_status_t listPages(apr_pool_t *pool, const osskit::oss_request_options_t &options, const QString &prefix,
                                   const PageVisitor &visit);
    enum class Kind { Action, Note };
    bool downloadFiles(Kind kind, const QString &prefix, const QString &classId, const QString &cacheFolder,
                       QString *error);

    QString m_endpoint;
    QString m_bucket;
    QString m_keyId;
    QString m_keySecret;
    QString m_securityToken;
    QString m_expiration;
};

} // namespace vantor
