#include "Vantor.h"

#include "ArchiveCheck.h"
#include "CommandProcessor.h"
#include "GatewayJson.h"
#include "GatewayMessages.h"
#include "GatewaySettings.h"
#include "OSSHelper.h"
#include "OssHttpHelper.h"
#include "ReplyWait.h"
#include "report/ReportModule.h"
#include "utils/standardpath/AppDataLocation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <unistd.h>

namespace vantor {

namespace {

constexpr int kExitGraceMs = 200;

QString threadText()
{
    return QString::number(quintptr(QThread::currentThreadId()));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString text(const QByteArray &payload)
{
    // Texts end at the first NUL (the sender's terminator included in the payload).
    const int nul = payload.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? payload : payload.left(nul));
}

} // namespace

void reportCommonTipChecked(const QString &text)
{
    kestrun::reportEvent(text);
}

Vantor::Vantor()
    : m_storage(new OSSHelper(this))
    , m_processor(new CommandProcessor(this))
{
    connect(m_processor, &CommandProcessor::signal_exit, this, &Vantor::onExit, Qt::QueuedConnection);
    m_processor->setup();
}

Vantor::~Vantor()
{
    // The token client lives on the worker: it goes there, at the latest as the thread ends.
    if (m_tokenClient)
        m_tokenClient->deleteLater();
    m_processor->quitWorker();
    m_processor->worker()->wait();
    delete m_processor;
    delete m_downloadClient;
}

GatewayConfig Vantor::config() const
{
    QMutexLocker lock(&m_configLock);
    return m_config;
}

void Vantor::processCommand(int kind, const QByteArray &payload)
{
    qDebug() << "Vantor::processCommand:" << kind;
    m_lastCommand = kind;
    m_processor->appendCommand(kind, payload);
    if (kind == GATEWAY_CMD_CONFIG)
        applyConfig(payload);
}

void Vantor::applyConfig(const QByteArray &payload)
{
    const GatewayJson json(text(payload));
    GatewayConfig c;
    c.serverUrl = json.value(QStringLiteral("serverUrl"));
    c.appKey = json.value(QStringLiteral("appKey"));
    c.appId = json.value(QStringLiteral("appId"));
    c.srcWnd = json.value(QStringLiteral("srcWnd"));
    c.appName = json.value(QStringLiteral("AppName"));
    c.httpUpload = json.value(QStringLiteral("httpupload"));
    {
        QMutexLocker lock(&m_configLock);
        m_config = c;
    }
    OssHttpHelper *http = OssHttpHelper::instance();
    http->setSignKey(c.appKey);
    http->setUploadUrl(json.value(QStringLiteral("httpUploadUrl")));
    http->setBucketId(json.value(QStringLiteral("httpBucket")));
    kestrun::ReportIdentity who = kestrun::reportIdentity();
    who.uid = json.value(QStringLiteral("uid"));
    who.instid = json.value(QStringLiteral("lid"));
    kestrun::setReportIdentity(who);
    qDebug().noquote() << QStringLiteral("Vantor::config: server=") + c.serverUrl << QStringLiteral("app=") + c.appName
                       << QStringLiteral("httpupload=") + c.httpUpload;
}

QString Vantor::makeAppSign(const QString &appUniqueId) const
{
    const QString t = QStringLiteral("appuniqid=%1&appkey=%2").arg(appUniqueId, config().appKey);
    return QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Md5).toHex());
}

void Vantor::ensureTokenClient()
{
    if (!m_tokenClient)
        m_tokenClient = new QNetworkAccessManager;
}

bool Vantor::waitForReply(QNetworkReply *reply, int timeoutMs)
{
    if (!replyTimedOut(reply, timeoutMs))
        return false;
    m_tokenClient->deleteLater();
    m_tokenClient = new QNetworkAccessManager;
    return true;
}

void Vantor::ensureDownloadClient()
{
    if (m_downloadClient)
        return;
    m_downloadClient = new QNetworkAccessManager;
    connect(m_downloadClient, &QNetworkAccessManager::finished, this, &Vantor::asyncRequestFinished);
}

bool Vantor::getMasterProcessDataDir(QString &path) const
{
    path.clear();
    QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // With its parents: the data home above it is missing on a fresh account.
    if (own.isEmpty() || !QDir().mkpath(own)) {
        qCritical() << "Vantor::getMasterProcessDataDir:getAppDataDir failed";
        return false;
    }
    if (own.endsWith(QLatin1Char('/')) || own.endsWith(QLatin1Char('\\')))
        own.chop(1);
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Program files have no ".exe" on this system: the file name is the base name itself.
    if (base.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        base.chop(4);
    if (base.isEmpty()) {
        qCritical() << "Vantor::getMasterProcessDataDir:exefilename not right";
        return false;
    }
    // The name's length is cut off the end below: only a path that ends with it gives the sibling.
    if (!own.endsWith(base)) {
        qCritical() << "Vantor::getMasterProcessDataDir:data dir not right";
        return false;
    }
    const QString appName = config().appName;
    // The configured name becomes one folder level: "..", "/" or "\" would lead the caches out of it.
    if (!isPlainName(appName)) {
        qCritical() << "Vantor::getMasterProcessDataDir:app name not right";
        return false;
    }
    path = own.left(own.size() - base.size()) + appName;
    // The client keeps its data in "data" when its data and configuration folders coincide.
    if (appDataLocation(appName) == path + QStringLiteral("/data"))
        path += QStringLiteral("/data");
    return true;
}

bool Vantor::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void Vantor::onExit()
{
    if (m_lastCommand != GATEWAY_CMD_EXIT) {
        m_processor->resume();
        return;
    }
    qDebug() << "Vantor::onExit";
    // The answer to the exit command's own send is still on its way to the client: it leaves
    // first. A command that comes meanwhile spends the exit request, as one before it would.
    QTimer::singleShot(kExitGraceMs, this, [this] {
        if (m_lastCommand != GATEWAY_CMD_EXIT) {
            m_processor->resume();
            return;
        }
        // An exit behind an upload that keeps failing does not wait for it: the client's next
        // gateway could not start while this one runs. What is unsent goes with the next run.
        keepPendingUploads(m_processor->queuedCommands());
        ::_exit(0);
    });
}

bool Vantor::isUploadKind(int kind)
{
    return kind == GATEWAY_CMD_UPLOAD_ACTION_FILE || kind == GATEWAY_CMD_UPLOAD_VIROVOVU_FILE ||
           kind == GATEWAY_CMD_UPLOAD_NOTE_FILE || kind == GATEWAY_CMD_UPLOAD_IMAGE_NOTE_FILE ||
           kind == GATEWAY_CMD_UPLOAD_NOTE_LOG_FILE;
}

QString Vantor::pendingUploadsPath()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return own.isEmpty() ? QString() : own + QStringLiteral("/pending-uploads.json");
}

void Vantor::keepPendingUploads(const QList<QPair<int, QByteArray>> &commands)
{
    const QString path = pendingUploadsPath();
    if (path.isEmpty())
        return;
    QJsonArray list = QJsonDocument::fromJson(fileBytes(path)).array();
    const int before = list.size();
    for (const auto &command : commands) {
        if (!isUploadKind(command.first))
            continue;
        list.append(QJsonObject{{QStringLiteral("kind"), command.first},
                                {QStringLiteral("payload"), text(command.second)}});
    }
    if (list.size() == before)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) < 0 ||
        !file.commit())
        qDebug().noquote() << QStringLiteral("pending uploads not kept:") + path;
    else
        qDebug() << "pending uploads kept:" << list.size() - before;
}

QList<QPair<int, QByteArray>> Vantor::takePendingUploads()
{
    QList<QPair<int, QByteArray>> commands;
    const QString path = pendingUploadsPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return commands;
    const QJsonArray list = QJsonDocument::fromJson(fileBytes(path)).array();
    QFile::remove(path);
    for (const QJsonValue &entry : list) {
        const int kind = entry.toObject().value(QStringLiteral("kind")).toInt();
        const QString payload = entry.toObject().value(QStringLiteral("payload")).toString();
        if (isUploadKind(kind) && !payload.isEmpty())
            commands.append({kind, payload.toUtf8()});
    }
    return commands;
}

void Vantor::giveUp(int kind, const QByteArray &payload)
{
    switch (kind) {
    case GATEWAY_CMD_QUERY_RTC_STREAMS: // no listing: as an empty one
        emit signal_commandDone(GATEWAY_CMD_QUERY_RTC_STREAMS, text(payload).toUtf8());
        break;
    case GATEWAY_CMD_DOWNLOAD_CLASS_NOTE_FILES:
        emit signal_note_commandDone(m_noteDownloadError.toUtf8(), false);
        break;
    default:
        if (isUploadKind(kind))
            keepPendingUploads({{kind, payload}});
        break;
    }
}

void Vantor::reportLater(const QString &event)
{
    QTimer::singleShot(1, this, [event] { reportCommonTipChecked(event); });
}

void Vantor::retryPause() const
{
    QEventLoop loop;
    QTimer::singleShot(GatewaySettings::get().retryMs, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Vantor::httpMode(bool haveToken) const
{
    return !haveToken || config().httpUpload == QLatin1String("1");
}

// ---- The token step ----

bool Vantor::getStsToken(const QString &serverUrl)
{
    if (!m_storage->isTokenExpired())
        return true;
    ensureTokenClient();
    qDebug() << "Vantor::getStsToken";
    QString base = serverUrl;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    QUrl url(base + QStringLiteral("tool/sts/gettoken"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("appuniqid"), QStringLiteral("vantor_v10"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("appid", config().appId.toUtf8());
    request.setRawHeader("appsign", makeAppSign(QStringLiteral("vantor_v10")).toUtf8());
    // Qt sends this type for a POST without one anyway, with a warning in the log.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_tokenClient->post(request, QByteArray());
    const bool timedOut = waitForReply(reply, GatewaySettings::get().tokenWaitMs);
    if (timedOut || reply->error() != QNetworkReply::NoError) {
        // An unfinished reply has no error of its own: a time-out is reported as Qt's time-out error.
        const int error = timedOut ? int(QNetworkReply::TimeoutError) : int(reply->error());
        qDebug() << "--failed: Timeout=" << timedOut << reply->error();
        reportLater(QStringLiteral("getStsToken-failed:time-out-or-neterror:%1").arg(error));
        if (!timedOut)
            reply->deleteLater();
        return false;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    const GatewayJson json(body);
    if (json.value(QStringLiteral("status")) != QLatin1String("200")) {
        // A refusal may still carry credentials: logged and reported with their values masked.
        const QString shown = GatewayJson::loggable(body);
        qDebug().noquote() << QStringLiteral("--failed get token:") + shown;
        reportLater(QStringLiteral("getStsToken-failed:") + shown);
        return false;
    }
    m_storage->setStsToken(json.value(QStringLiteral("AccessKeyId")), json.value(QStringLiteral("AccessKeySecret")),
                           json.value(QStringLiteral("SecurityToken")), json.value(QStringLiteral("Expiration")));
    m_storage->setBucket(json.value(QStringLiteral("OssBucket")));
    m_storage->setEndpoint(json.value(QStringLiteral("OssServer")));
    return true;
}

// ---- Handlers ----

void Vantor::moveIntoFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QString target = folder + QFileInfo(path).fileName();
    const bool copied = QFile::copy(path, target);
    if (copied || QFileInfo::exists(target))
        QFile::remove(path);
    qDebug().noquote() << QStringLiteral("moved:") + path << QStringLiteral("to:") + target << copied;
}

void Vantor::finishUpload(UploadResult result, const std::function<void()> &afterStore)
{
    if (result == UploadResult::Failed) {
        retryPause();
        return;
    }
    if (result == UploadResult::Stored) {
        afterStore();
        qDebug() << "--ok";
    }
    m_processor->removeFirstCommand();
}

void Vantor::doUploadActionFile(const QByteArray &payload)
{
    const QString path = text(payload);
    qDebug().noquote() << QStringLiteral("Vantor::doUploadActionFile:") + path << threadText();
    reportCommonTipChecked(QStringLiteral("doUploadActionFile:") + path);
    const bool token = getStsToken(config().serverUrl);
    finishUpload(uploadActionFile(path, httpMode(token)), [&] {
        const QString classId = QFileInfo(path).fileName().split(QStringLiteral("_t_")).first();
        // The class id names a folder level: one that could climb out of the play folders leaves the file.
        if (isPlainName(classId))
            moveIntoFolder(path, createClassPlayFolder(classId));
    });
}

void Vantor::doDownloadClassActionFiles(const QByteArray &payload)
{
    const QStringList parts = text(payload).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    qDebug().noquote() << QStringLiteral("Vantor::doDownloadClassActionFiles:") + text(payload) << threadText();
    if (parts.isEmpty()) {
        m_processor->removeFirstCommand();
        return;
    }
    const QString classId = parts.first();
    // The class id names the local play folder: one that is not one plain level is refused.
    if (!isPlainName(classId)) {
        qDebug().noquote() << QStringLiteral("refused class id:") + classId;
        m_processor->removeFirstCommand();
        return;
    }
    reportCommonTipChecked(QStringLiteral("start-download-file:") + text(payload));
    if (!getStsToken(config().serverUrl) || !downloadClassActionFiles(classId)) {
        retryPause();
        return;
    }
    qDebug() << "--ok";
    m_processor->removeFirstCommand();
    emit signal_commandDone(GATEWAY_CMD_DOWNLOAD_CLASS_ACTION_FILES, classId.toUtf8());
}

void Vantor::doQueryRtcStreams(const QByteArray &payload)
{
    const QString classId = text(payload);
    qDebug().noquote() << QStringLiteral("Vantor::doQueryRtcStreams:") + classId << threadText();
    // An id that is no plain level (empty above all) would list and make the folders of other
    // classes: not listed, and answered as an empty listing so the client still hears back.
    if (!isPlainName(classId)) {
        qDebug().noquote() << QStringLiteral("refused class id:") + classId;
        m_processor->removeFirstCommand();
        emit signal_commandDone(GATEWAY_CMD_QUERY_RTC_STREAMS, classId.toUtf8());
        return;
    }
    if (!getStsToken(config().serverUrl)) {
        retryPause();
        return;
    }
    // A failed listing counts as an empty one: the command is answered either way.
    const QStringList names = m_storage->downloadDirectory(QStringLiteral("%1/%2").arg(QStringLiteral("media"), classId));
    QString reply = classId;
    if (!names.isEmpty())
        reply += QLatin1Char(';') + names.join(QLatin1Char(';'));
    qDebug() << "--ok";
    m_processor->removeFirstCommand();
    emit signal_commandDone(GATEWAY_CMD_QUERY_RTC_STREAMS, reply.toUtf8());
}

void Vantor::doDownloadResourceFile(const QByteArray &payload)
{
    const QStringList parts = text(payload).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    qDebug().noquote() << QStringLiteral("Vantor::doDownloadResourceFile:") + text(payload);
    m_processor->removeFirstCommand();
    if (parts.size() != 2)
        return;
    // The download client, the folder map and the reply live on the main thread, where the
    // download ends: the map then has one thread and needs no lock.
    const QString url = parts.at(0);
    const QString folder = parts.at(1);
    QMetaObject::invokeMethod(this, [this, url, folder] { startDownload(url, folder); }, Qt::QueuedConnection);
}

bool Vantor::startDownload(const QString &url, const QString &folder)
{
    ensureDownloadClient();
    m_downloadFolders[url].append(folder);
    m_downloadClient->get(QNetworkRequest(QUrl(url)));
    return true;
}

void Vantor::asyncRequestFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    QString url = reply->url().toString();
    if (!m_downloadFolders.contains(url)) {
        // The URL as it was asked for, when Qt wrote it differently.
        for (auto it = m_downloadFolders.cbegin(); it != m_downloadFolders.cend(); ++it) {
            if (QUrl(it.key()) == reply->url()) {
                url = it.key();
                break;
            }
        }
    }
    QString folder;
    const auto pending = m_downloadFolders.find(url);
    if (pending != m_downloadFolders.end()) {
        folder = pending->takeFirst();
        if (pending->isEmpty())
            m_downloadFolders.erase(pending);
    }
    bool written = false;
    QString name;
    for (const QString &part : url.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        name = part;
    // No folder on record would put the file at the root ("/" + name): counted as not written.
    if (reply->error() == QNetworkReply::NoError && isPlainName(name) && !folder.isEmpty()) {
        // Written beside its place and renamed when whole: a cut transfer leaves nothing.
        QSaveFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly)) {
            bool ok = true;
            while (ok && !reply->atEnd()) {
                const QByteArray chunk = reply->read(65536);
                ok = file.write(chunk) == chunk.size();
            }
            written = ok && file.commit();
        }
    } else if (!isPlainName(name)) {
        qDebug().noquote() << QStringLiteral("refused download name:") + name;
    }
    if (written && name.endsWith(QLatin1String(".zip"))) {
        const QString archive = folder + QLatin1Char('/') + name;
        // An archive refused by the check (or no archive at all) leaves nothing usable: failed.
        if (unpackChecked(archive, folder) == Unpack::Bad) {
            written = false;
            reportCommonTipChecked(QStringLiteral("archive-refused:") + url);
        }
        QFile::remove(archive);
    }
    qDebug().noquote() << QStringLiteral("Download file: ") + (written ? QStringLiteral("true") : QStringLiteral("false"))
                       << url << name;
    emit signal_commandDone(written ? GATEWAY_CMD_DOWNLOAD_RESOURCE_FILE : GATEWAY_RESULT_RESOURCE_FAILED,
                            url.toUtf8());
}

void Vantor::doUploadVirovovuFile(const QByteArray &payload)
{
    const QString path = text(payload);
    qDebug().noquote() << QStringLiteral("Vantor::doUploadVirovovuFile:") + path << threadText();
    reportCommonTipChecked(QStringLiteral("doUploadVirovovuFile:") + path);
    finishUpload(uploadVirovovuFile(path, httpMode(getStsToken(config().serverUrl))), [&] { QFile::remove(path); });
}

void Vantor::doUploadNoteFile(const QByteArray &payload)
{
    const QString raw = text(payload);
    const bool nameMode = !raw.split(QLatin1Char(';'), Qt::SkipEmptyParts).isEmpty();
    const QString path = nameMode ? raw.left(raw.size() - 1) : raw;
    m_noteNameMode = nameMode;
    qDebug().noquote() << QStringLiteral("Vantor::doUploadNoteFile:") + path << threadText();
    reportCommonTipChecked(QStringLiteral("doUploadLoadFile:") + path);
    const QStringList parts = QFileInfo(path).fileName().split(QLatin1Char('_'));
    const QString keyPart = noteKeyPart(QFileInfo(path).fileName(), nameMode);
    // Without its key sections, or with a key that is no plain folder level, the note has no backup folder.
    if (parts.size() < (nameMode ? 3 : 2) || !isPlainName(keyPart)) {
        qDebug().noquote() << QStringLiteral("note file name without its key:") + path;
        m_processor->removeFirstCommand();
        return;
    }
    finishUpload(uploadNoteFile(path, httpMode(getStsToken(config().serverUrl))),
                 [&] { moveIntoFolder(path, createNoteBfFolder(keyPart)); });
}

void Vantor::doDownloadClassNoteFiles(const QByteArray &payload)
{
    const QString classId = text(payload);
    qDebug().noquote() << QStringLiteral("Vantor::doDownloadClassNoteFiles:") + classId << threadText();
    // The id names the local backup folder: one that is not one plain level fails at once.
    if (!isPlainName(classId)) {
        qDebug().noquote() << QStringLiteral("refused class id:") + classId;
        m_processor->removeFirstCommand();
        emit signal_note_commandDone(QByteArray("invalid class id"), false);
        return;
    }
    reportCommonTipChecked(QStringLiteral("start-downloadload-file:") + classId);
    if (!getStsToken(config().serverUrl)) {
        retryPause();
        return;
    }
    if (downloadClassNoteFiles(classId)) {
        qDebug() << "--ok";
        m_processor->removeFirstCommand();
        emit signal_note_commandDone(classId.toUtf8(), true);
        return;
    }
    m_processor->removeFirstCommand();
    emit signal_note_commandDone(m_noteDownloadError.toUtf8(), false);
    retryPause();
}

void Vantor::doUploadImageNoteFile(const QByteArray &payload)
{
    const QString raw = text(payload);
    const bool nameMode = !raw.split(QLatin1Char(';'), Qt::SkipEmptyParts).isEmpty();
    const QString path = nameMode ? raw.left(raw.size() - 1) : raw;
    m_imageNoteNameMode = nameMode;
    qDebug().noquote() << QStringLiteral("Vantor::doUploadImageNoteFile:") + path << threadText();
    reportCommonTipChecked(QStringLiteral("doUploadImageNoteFile:") + path);
    // The key section is one level of the object key: without one the image has no place.
    if (!isPlainName(noteKeyPart(QFileInfo(path).fileName(), nameMode))) {
        qDebug().noquote() << QStringLiteral("image note name without its key:") + path;
        m_processor->removeFirstCommand();
        return;
    }
    finishUpload(uploadImageNoteFile(path, httpMode(getStsToken(config().serverUrl))), [&] { QFile::remove(path); });
}

void Vantor::doUploadNoteLogFile(const QByteArray &payload)
{
    const QString path = text(payload);
    qDebug().noquote() << QStringLiteral("Vantor::doUploadNoteLogFile:") + path << threadText();
    reportCommonTipChecked(QStringLiteral("doUploadNoteLogFile:") + path);
    finishUpload(uploadNoteLogFile(path, httpMode(getStsToken(config().serverUrl))), [&] { QFile::remove(path); });
}

void Vantor::doUploadBlackBoardWritingFile(const QByteArray &payload)
{
    const QStringList parts = text(payload).split(QLatin1Char(','));
    qDebug().noquote() << QStringLiteral("Vantor::doUploadBlackBoardWritingFile:") + text(payload) << threadText();
    if (parts.size() < 2) {
        qDebug() << "error cmd length";
        m_processor->removeFirstCommand();
        return;
    }
    if (parts.size() != 2)
        qDebug() << "error cmd length";
    const QString path = parts.at(0);
    const QString recordId = parts.at(1);
    reportCommonTipChecked(QStringLiteral("doUploadBlackBoardWritingFile:") + path);
    QString address;
    const UploadResult result = uploadBlackBoardWritingFile(path, address, httpMode(getStsToken(config().serverUrl)));
    // Stored without an address is answered as a failure: the client could open nothing.
    if (result == UploadResult::Stored && !address.isEmpty()) {
        QFile::remove(path); // a folder stays
        qDebug() << "--ok";
        m_processor->removeFirstCommand();
        emit signal_BlackboardwritingCommandDone((recordId + QLatin1Char(',') + address).toUtf8(), true);
        return;
    }
    emit signal_BlackboardwritingCommandDone((recordId + QLatin1Char(',') + recordId).toUtf8(), false);
    retryPause();
    m_processor->removeFirstCommand();
}

} // namespace vantor
