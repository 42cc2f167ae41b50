#include "OSSHelper.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <apr_file_info.h>
#include <apr_file_io.h>
#include <apr_general.h>
#include <apr_pools.h>

#include <cstdlib>

namespace vantor {

namespace {

QString fromAos(const std::string &text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// A pool that goes with its scope, so every return releases what the operation allocated.
class Pool
{
public:
    explicit Pool(apr_pool_t *parent = nullptr) { apr_pool_create_ex(&m_pool, parent, nullptr, nullptr); }
    ~Pool() { apr_pool_destroy(m_pool); }
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    apr_pool_t *get() const { return m_pool; }

private:
    apr_pool_t *m_pool = nullptr;
};

// The action file an archive name was made from: only the name's suffix ".zip" becomes ".log",
// the reverse of zipFileName, so a cache folder or prefix with ".zip" in it is not changed.
QString logNameOfArchive(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".zip")) ? fileName.left(fileName.size() - 4) + QStringLiteral(".log") : fileName;
}

} // namespace

std::string OSSHelper::toAosString(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

OSSHelper::OSSHelper(QObject *parent)
    : QObject(parent)
{
    if (apr_initialize() != APR_SUCCESS || osskit::aos_http_io_initialize(nullptr, 0) != osskit::AOSE_OK)
        std::exit(1);
}

OSSHelper::~OSSHelper()
{
    osskit::aos_http_io_deinitialize();
    apr_terminate();
}

void OSSHelper::setStsToken(const QString &keyId, const QString &keySecret, const QString &securityToken,
                            const QString &expiration)
{
    m_keyId = keyId;
    m_keySecret = keySecret;
    m_securityToken = securityToken;
    m_expiration = expiration;
}

bool OSSHelper::isTokenExpired() const
{
    return isTokenExpiredAt(QDateTime::currentDateTimeUtc());
}

bool OSSHelper::isTokenExpiredAt(const QDateTime &nowUtc) const
{
    if (m_expiration.isEmpty())
        return true;
    QDateTime until = QDateTime::fromString(m_expiration, Qt::ISODate);
    if (!until.isValid())
        return true;
    if (until.timeSpec() == Qt::LocalTime)
        until.setTimeSpec(Qt::UTC); // the service writes UTC
    // Whole seconds: the expiration has no fraction, so the current time drops its own.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(nowUtc.toSecsSinceEpoch(), Qt::UTC);
    return now.secsTo(until) < 60;
}

bool OSSHelper::isSafeListedKey(const QString &key, const QString &prefix)
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('/')) || key.contains(QLatin1Char('\\')) || key.contains(QChar(0)))
        return false;
    const QString base = prefix.endsWith(QLatin1Char('/')) ? prefix : prefix + QLatin1Char('/');
    if (!key.startsWith(base))
        return false;
    QStringList parts = key.split(QLatin1Char('/'));
    if (key.endsWith(QLatin1Char('/')))
        parts.removeLast(); // a folder key
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

osskit::oss_request_options_t OSSHelper::requestOptions() const
{
    osskit::oss_request_options_t options;
    options.config.endpoint = toAosString(m_endpoint);
    options.config.access_key_id = toAosString(m_keyId);
    options.config.access_key_secret = toAosString(m_keySecret);
    options.config.sts_token = toAosString(m_securityToken);
    options.config.is_cname = false;
    return options;
}

void OSSHelper::checkRefusal(const osskit::aos_status_t &status)
{
    if (status.code != 403)
        return;
    qDebug() << "OSSHelper: credentials refused, fetched again next time";
    m_keyId.clear();
    m_keySecret.clear();
    m_securityToken.clear();
    m_expiration.clear();
}

bool OSSHelper::uploadFile(const QString &objectKey, const QString &localPath)
{
    qDebug().noquote() << QStringLiteral("OSSHelper::uploadFile:") + localPath;
    const Pool pool;
    const osskit::oss_request_options_t options = requestOptions();
    const osskit::aos_table_t headers = {{"x-oss-meta-author", "oss"}};
    const osskit::aos_status_t status = osskit::oss_put_object_from_file(options, toAosString(m_bucket), toAosString(objectKey),
                                                                       toAosString(localPath), headers);
    checkRefusal(status);
    if (status.is_ok()) {
        qDebug() << "--put object from buffer succeeded";
        return true;
    }
    // A failure without a message (no answer at all) names its code, so the line still says why.
    qDebug().noquote() << QStringLiteral("--put object from buffer failed,code:") + QString::number(status.code) +
                              QStringLiteral(",msg:") + fromAos(status.error_msg.empty() ? status.error_code : status.error_msg);
    return false;
}

bool OSSHelper::downloadActionFiles(const QString &prefix, const QString &classId, const QString &cacheFolder)
{
    qDebug().noquote() << QStringLiteral("OSSHelper::downloadActionFiles:") + prefix;
    return downloadFiles(Kind::Action, prefix, classId, cacheFolder, nullptr);
}

bool OSSHelper::downloadNoteFiles(const QString &prefix, const QString &classId, const QString &cacheFolder, QString &error)
{
    qDebug().noquote() << QStringLiteral("OSSHelper::downloadActionFiles:") + prefix + QLatin1Char(' ') + classId +
                              QLatin1Char(' ') + cacheFolder;
    return downloadFiles(Kind::Note, prefix, classId, cacheFolder, &error);
}

osskit::aos_status_t OSSHelper::listPages(apr_pool_t *pool, const osskit::oss_request_options_t &options,
                                          const QString &prefix, const PageVisitor &visit)
{
    osskit::oss_list_object_params_t params = osskit::oss_create_list_object_params();
    params.prefix = toAosString(prefix);
    params.truncated = true;
    osskit::aos_status_t listed;
    while (params.truncated) {
        {
            const Pool page(pool);
            listed = osskit::oss_list_object(options, toAosString(m_bucket), params);
        }
        checkRefusal(listed);
        if (!listed.is_ok()) {
            qDebug() << "--list objects of dir fail";
            return listed;
        }
        visit(params);
        if (!params.next_marker.empty())
            params.marker = params.next_marker;
        params.object_list.clear();
    }
    return listed;
}

bool OSSHelper::downloadFiles(Kind kind, const QString &prefix, const QString &classId, const QString &cacheFolder,
                              QString *error)
{
    const Pool pool;
    const osskit::oss_request_options_t options = requestOptions();
    int count = 0;
    // Every get, not only the last call: a file skipped on an earlier page is missing all the same.
    bool allOk = true;
    const osskit::aos_status_t listed = listPages(pool.get(), options, prefix, [&](const osskit::oss_list_object_params_t &page) {
        // One key: false when the rest of the page is to be left for the next download.
        auto fetch = [&](const osskit::oss_list_object_content_t &content) {
            ++count;
            const QString key = fromAos(content.key);
            // A listed key becomes a local path: one that climbs out of the cache is not written, one
            // of a longer id sharing the prefix (class 123 for 12) is another class's, and a folder
            // key has no content to write.
            if (!isSafeListedKey(key, prefix) || key.endsWith(QLatin1Char('/'))) {
                qDebug().noquote() << QStringLiteral("--skipped listed key:") + key;
                return true;
            }
            const QString local = cacheFolder + key;
            if (QFileInfo::exists(local))
                return true;
            const QString name = QFileInfo(local).fileName();
            if (name.endsWith(QLatin1String(".zip"))) {
                const QString logPath = kind == Kind::Action
                                            ? QStringLiteral("%1/%2/%3_t_%4").arg(cacheFolder, prefix, classId, logNameOfArchive(name))
                                            : QStringLiteral("%1%2/%3").arg(cacheFolder, prefix, logNameOfArchive(name));
                if (kind == Kind::Note)
                    qDebug().noquote() << QStringLiteral("zipFileName:") + name << QStringLiteral("logFilePath:") + logPath;
                if (QFileInfo::exists(logPath))
                    return true;
            }
            // The kit writes into an existing folder only; a key below a sub-folder of the prefix has none yet.
            QDir().mkpath(QFileInfo(local).absolutePath());
            osskit::aos_status_t got;
            {
                const Pool one(pool.get());
                got = osskit::oss_get_object_to_file(options, toAosString(m_bucket), content.key, {}, {}, toAosString(local));
            }
            checkRefusal(got);
            if (!got.is_ok()) {
                qDebug().noquote() << QStringLiteral("--get object[%1] fail").arg(key);
                allOk = false;
                return false;
            }
            return true;
        };
        for (const osskit::oss_list_object_content_t &content : page.object_list) {
            if (kind == Kind::Action) {
                if (!fetch(content))
                    break;
                continue;
            }
            try {
                if (!fetch(content))
                    break;
            } catch (...) {
                qDebug() << "---download note file catch";
                allOk = false; // the keys left on this page are missing as after a failed get
                break;
            }
        }
        qDebug().noquote() << (kind == Kind::Action ? QStringLiteral("--download ActionFiles counts:")
                                                    : QStringLiteral("--download downloadNoteFiles counts:"))
                                  + QString::number(count);
    });
    if (!listed.is_ok()) {
        if (error) {
            *error += QStringLiteral("error_code:") + fromAos(listed.error_code) + QStringLiteral(" error_msg:") +
                      fromAos(listed.error_msg) + QStringLiteral(" req_id:") + fromAos(listed.request_id);
        }
        return false;
    }
    qDebug() << (allOk ? "--get dir succeeded" : "--get dir failed");
    if (count == 0)
        qDebug() << "--download ActionFiles failed:files is not uploaded";
    if (!allOk && error)
        *error += QStringLiteral("get dir failed");
    return allOk;
}

QStringList OSSHelper::downloadDirectory(const QString &prefix)
{
    qDebug().noquote() << QStringLiteral("OSSHelper::downloadDirectory:") + prefix;
    const Pool pool;
    QStringList keys;
    const osskit::aos_status_t listed = listPages(pool.get(), requestOptions(), prefix, [&](const osskit::oss_list_object_params_t &page) {
        for (const osskit::oss_list_object_content_t &content : page.object_list) {
            const QString key = fromAos(content.key);
            // A folder key is made below the working folder: one that climbs out of it is not, and a
            // key of a longer id sharing the prefix (media/55 for 5) is another class's stream.
            if (!isSafeListedKey(key, prefix)) {
                qDebug().noquote() << QStringLiteral("--skipped listed key:") + key;
                continue;
            }
            if (key.endsWith(QLatin1Char('/'))) {
                const Pool folder(pool.get());
                apr_dir_make_recursive(content.key.c_str(), APR_FPROT_OS_DEFAULT, folder.get());
                continue;
            }
            keys.append(key);
        }
    });
    return listed.is_ok() ? keys : QStringList();
}

} // namespace vantor
