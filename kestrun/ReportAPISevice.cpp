#include "ReportAPISevice.h"

#include "ossHelper.h"
#include "Settings.h"
#include "report/ReportModule.h"
#include "utils/json/Json.h"
#include "win32/FileTimes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace kestrun {

namespace {

// The head of both log lines: the task's fields after their labels, up to ",fileurl:".
QString formLogText(const UploadFileParam &p)
{
    return p.fileType + QStringLiteral(",md5:") + p.fileMd5 + QStringLiteral(",version:") + p.version +
           QStringLiteral(",guid:") + p.guid + QStringLiteral(",userid:") + p.userId + QStringLiteral(",instid:") +
           p.institutionId + QStringLiteral(",description:") + p.description + QStringLiteral(",ip:127.0.0.1,fileurl:");
}

QHttpMultiPart *makeForm(const QList<QPair<QString, QString>> &fields)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &f : fields)
        ReportAPISevice::addFormField(multipart, f.first, f.second);
    return multipart;
}

} // namespace

void waitMs(int ms)
{
    if (ms <= 0)
        return;
    // The nested loop sleeps until an event or the timer comes, instead of polling.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

ReportAPISevice::ReportAPISevice()
    : m_manager(new QNetworkAccessManager)
    , m_oss(std::make_unique<ossHelper>())
{
}


QString ReportAPISevice::apiUrl(const UploadFileParam &param, const QString &path) const
{
    QString base = param.serverUrl;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    return base + path;
}

void ReportAPISevice::addFormField(QHttpMultiPart *multipart, const QString &name, const QString &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QString(QStringLiteral("form-data; name=\"") + name + QLatin1Char('"')));
    part.setBody(value.toUtf8());
    multipart->append(part);
}

bool ReportAPISevice::waitReply(QNetworkReply *reply, int ms)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(qMax(0, ms));
        loop.exec();
    }
    if (reply->isFinished())
        return false;
    // The old manager takes its unfinished replies with it.
    m_manager->deleteLater();
    m_manager = new QNetworkAccessManager;
    return true;
}

int ReportAPISevice::requestToUploadEx(const UploadFileParam &param, int attempts)
{
    for (int i = 1; i <= attempts; ++i) {
        qDebug() << "ReportAPISevice::requestToUploadEx:time:" << i;
        const int r = requestToUpload(param);
        if (r != 0)
            return r;
        waitMs(scaledMs(3000));
    }
    return 0;
}

int ReportAPISevice::requestToUpload(const UploadFileParam &p)
{
    if (!m_manager)
        return 0;
    QHttpMultiPart *multipart = makeForm({{"filetype", p.fileType}, {"md5", p.fileMd5}, {"version", p.version},
                                          {"guid", p.guid}, {"userid", p.userId}, {"instid", p.institutionId},
                                          {"utype", p.utype}, {"tn", p.tn}, {"pn", p.pn}, {"framework", "0"},
                                          {"description", p.description}, {"ip", "127.0.0.1"}});
    qDebug().noquote() << QStringLiteral("ReportAPISevice:clientdebug:param:filetype:") + formLogText(p) +
                              QStringLiteral(",pn:") + p.pn + QStringLiteral(",tn:") + p.tn + QStringLiteral(",utype:") +
                              p.utype;
    QNetworkReply *reply = m_manager->post(QNetworkRequest(QUrl(apiUrl(p, QStringLiteral("tool/clientdebug")))), multipart);
    multipart->setParent(reply);
    if (waitReply(reply, scaledMs(20000)) || reply->error() != QNetworkReply::NoError) {
        const QString error = reply->errorString();
        qDebug().noquote() << QStringLiteral("ReportAPISevice::requestToUpload net error ") + error;
        reportEvent(QStringLiteral("kestrun:ReportAPISevice-requestToUpload-net-error ") + error);
        reply->deleteLater();
        return 0;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    qDebug().noquote() << QStringLiteral("ReportAPISevice::requestToUpload ret:") + body;
    const QString status = Json(body).getString(QStringLiteral("status"));
    if (status == QLatin1String("2"))
        return 2;
    if (status == QLatin1String("1"))
        return 1;
    return 0;
}

bool ReportAPISevice::uploadWithRetry(const UploadFileParam &param, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        if (m_manager && param.uploadMode == QLatin1String("oss") && getStsToken(param) && putAndRegister(param))
            return true;
        waitMs(scaledMs(3000));
    }
    return false;
}

QString ReportAPISevice::makeAppSign(const QString &appUniqId)
{
    const QString text = QStringLiteral("appuniqid=%1&appkey=%2").arg(appUniqId, Settings::get().appKey);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool ReportAPISevice::getStsToken(const UploadFileParam &param)
{
    if (!m_manager)
        return false;
    if (!m_oss->needsToken())
        return true;
    const Settings &settings = Settings::get();
    QUrl url(apiUrl(param, QStringLiteral("tool/sts/gettoken/pc")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("appuniqid"), settings.appId);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("appid", settings.appIdHeader.toUtf8());
    request.setRawHeader("appsign", makeAppSign(settings.appId).toUtf8());
    // A custom POST: the plain one adds a form content type, which this empty request has not.
    QNetworkReply *reply = m_manager->sendCustomRequest(request, "POST", QByteArray());
    if (waitReply(reply, scaledMs(20000)) || reply->error() != QNetworkReply::NoError) {
        qDebug() << "ReportAPISevice::getStsToken failed due to Network Time out";
        reportEvent(QStringLiteral("kestrun:ReportAPISevice-getStsToken-net-error"));
        reply->deleteLater();
        return false;
    }
    // The reply carries credentials: it is never logged.
    Json json(QString::fromUtf8(reply->readAll()));
    reply->deleteLater();
    if (json.getString(QStringLiteral("status")) != QLatin1String("200"))
        return false;
    const QString token = json.getString(QStringLiteral("SecurityToken"));
    const QString expiration = json.getString(QStringLiteral("Expiration"));
    const QString bucket = json.getString(QStringLiteral("OssBucket"));
    const QString server = json.getString(QStringLiteral("OssServer"));
    const QString accessToken = json.getString(QStringLiteral("AccessToken"));
    if (accessToken.isEmpty()) {
        qDebug() << "ReportAPISevice::getStsToken AccessToken is empty";
        return false;
    }
    const QByteArray b = QByteArray::fromBase64(accessToken.toUtf8().mid(3));
    const QString secret = QString::fromUtf8(b.left(44));
    const QString keyId = QStringLiteral("STS.") + QString::fromUtf8(b.size() > 48 ? b.mid(46, b.size() - 48) : QByteArray());
    m_oss->setCredentials(keyId, secret, token, expiration);
    m_oss->setBucket(bucket);
    m_oss->setEndpoint(server);
    return true;
}

void ReportAPISevice::forgetCredentials()
{
    m_oss->setCredentials(QString(), QString(), QString(), QString());
}

QString ReportAPISevice::md5Prefix(const QString &text, int n)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()).left(n);
}

QString ReportAPISevice::makeObjectKey(const UploadFileParam &p)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString guid = p.guid;
    if (guid.isEmpty())
        guid = QUuid::createUuid().toString(QUuid::Id128);
    const QFileInfo info(p.filePath);
    const QDateTime created = win32::fileCreationTime(info);
    const QString fileName = QStringLiteral("%1_%2_%3.%4")
                                 .arg(md5Prefix(guid, 4), created.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz")), guid,
                                      // The file name's own suffix: a name without a dot has none, where
                                      // the path's last dot gave the whole local path or a folder's tail.
                                      info.suffix());
    return QStringLiteral("%1/%2/%3/%4/%5/%6")
        .arg(now.toString(QStringLiteral("yyyy.MM")), p.version.isEmpty() ? QStringLiteral("1.0.0.0") : p.version,
             p.userId + QLatin1Char('_') + p.institutionId, now.toString(QStringLiteral("MM.dd")),
             now.toString(QStringLiteral("hh.mm.ss")) + QLatin1Char('_') +
                 (p.fileType.isEmpty() ? QStringLiteral("log") : p.fileType),
             fileName);
}

bool ReportAPISevice::putAndRegister(const UploadFileParam &param)
{
    if (!m_manager)
        return false;
    const QString key = makeObjectKey(param);
    const bool ok = m_oss->putObjectFromFile(key, param.filePath);
    qDebug().noquote() << QStringLiteral("==upload== oss_key:") + key;
    qDebug().noquote() << QStringLiteral("oss_path:") + param.filePath;
    if (ok)
        return uploadFile(param, key);
    reportEvent(QStringLiteral("up-to-oss-failed-%1").arg(param.fileMd5));
    return false;
}

bool ReportAPISevice::uploadFile(const UploadFileParam &p, const QString &objectKey)
{
    QString url;
    if (!m_oss->generateObjectUrl(objectKey, url)) {
        qDebug() << "Generate OSS Url Failed";
        reportEvent(QStringLiteral("Generate-OSS-Url-Failed"));
        return false;
    }
    qDebug() << "Generate OSS Url Succeed";
    if (!m_manager)
        return false;
    QHttpMultiPart *multipart = makeForm({{"filetype", p.fileType}, {"md5", p.fileMd5}, {"version", p.version},
                                          {"guid", p.guid}, {"userid", p.userId}, {"instid", p.institutionId},
                                          {"description", p.description}, {"utype", p.utype}, {"tn", p.tn},
                                          {"pn", p.pn}, {"framework", "0"}, {"ip", "127.0.0.1"}, {"fileurl", url}});
    // The signed URL is a credential: the log names the object instead.
    qDebug().noquote() << QStringLiteral("ReportAPISevice:clientdebugfilesave:param:filetype:") + formLogText(p) +
                              objectKey + QStringLiteral(",pn:") + p.pn + QStringLiteral(",tn:") + p.tn;
    QNetworkReply *reply =
        m_manager->post(QNetworkRequest(QUrl(apiUrl(p, QStringLiteral("tool/clientdebugfilesave")))), multipart);
    multipart->setParent(reply);
    if (waitReply(reply, scaledMs(60000)) || reply->error() != QNetworkReply::NoError) {
        qDebug() << "ReportAPISevice-uploadFile-net-error";
        reportEvent(QStringLiteral("kestrun-ReportAPISevice-uploadFile-net-error"));
        reply->deleteLater();
        return false;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    qDebug().noquote() << QStringLiteral("ReportAPISevice::uploadFile ret:") + body;
    return Json(body).getString(QStringLiteral("status")) == QLatin1String("1");
}

} // namespace kestrun
