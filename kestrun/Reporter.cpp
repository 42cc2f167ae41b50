/*
 * Works off one upload task: it finds crash dumps by name prefix, asks the server about each, zips
 * and sends the ones it wants, then packs and sends the logs of the task's folder. run() drives
 * both halves, which share m_param: its path, hash, type and description are rewritten for each
 * request, so calls on one Reporter must not overlap. Dumps are deleted only once the server has
 * them, while oversized or old logs are deleted as the list is built. A false result from run()
 * means an upload failed, and the task can be run again with a new Reporter.
 */
#include "Reporter.h"

#include "kits/zipkit/ZipKit.h"
#include "report/ReportModule.h"
#include "win32/FileTimes.h"
#include "win32/RuntimeDir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kestrun {

namespace {

// 100 * 1024 * 1024 bytes and 7 * 24 * 3600 seconds. Both limits are exclusive: a log of 104857599
// bytes is kept, one of 104857600 is deleted.
constexpr qint64 kMaxLogBytes = 104857600;
constexpr qint64 kMaxLogAgeSeconds = 604800;
constexpr int kMaxPathUnits = 511;

// Looks at the whole path, case-sensitively, and the first match wins. A match replaces the
// description outright; otherwise it stays as it is.
void applyRecorderName(UploadFileParam &param, const QString &dumpPath)
{
    if (dumpPath.contains(QLatin1String("trtcwriter")))
        param.description = QStringLiteral("trtcwriter");
    else if (dumpPath.contains(QLatin1String("zegowriter")))
        param.description = QStringLiteral("zegowriter");
}

// The file beside a dump with another suffix. Every ".dmp" is replaced whatever its case: the dumps
// are listed without regard to case, and a case-sensitive replacement leaves a "X.DMP" as it is,
// so the dump would be zipped onto itself and deleted as its own zip or text report.
QString besideDump(const QString &dumpPath, const QString &suffix)
{
    return QString(dumpPath).replace(QStringLiteral(".dmp"), suffix, Qt::CaseInsensitive);
}

} // namespace

// The name is appended without a separator, so the temporary path has to end in one. An empty
// result tells collectDumpFiles() that there is no folder to search.
QString dumpFolder()
{
    const QString temp = win32::tempPath();
    return temp.isEmpty() ? QString() : temp + QStringLiteral("Qor_dmp/");
}

// All or nothing: the first file that cannot be added ends the job. A partly written archive may
// then stay at zipPath, and both callers in this class delete it.
bool zipFiles(const QStringList &files, const QString &zipPath)
{
    if (files.isEmpty()) {
        qDebug() << "zipFiles:sourcepaths is empty";
        return false;
    }
    if (zipPath.size() > kMaxPathUnits) {
        qDebug() << "zipFiles:CreateZip failed";
        return false;
    }
    zipkit::HZIP zip = zipkit::CreateZip(zipPath);
    if (!zip) {
        qDebug() << "zipFiles:CreateZip failed";
        return false;
    }
    for (const QString &path : files) {
        // Keeps what follows the last '/', so "a/b/log_1.txt" is stored as "log_1.txt". Without a
        // '/' lastIndexOf gives -1 and the whole path is used.
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (path.size() > kMaxPathUnits || zipkit::ZipAdd(zip, name, path) != zipkit::ZR_OK) {
            qDebug() << "zipFiles:ZipAdd failed";
            zipkit::CloseZip(zip);
            return false;
        }
    }
    // Closing writes the archive's directory: a failed close leaves no usable zip.
    return zipkit::CloseZip(zip) == zipkit::ZR_OK;
}

// A folder that is already gone counts as removed, but an empty path is refused, because Qt would
// take it for the working folder.
bool removeDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo self(path);
    // exists() follows links and is false for a dangling one, so the link test is needed to have
    // such a link removed too.
    if (!self.exists() && !self.isSymLink())
        return true;
    // A link is removed, never followed: what it points to lies outside the folder.
    if (self.isSymLink())
        return QFile::remove(path);
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Results of the single deletions are not checked here: whatever survives makes the final
        // rmdir fail, since that removes empty folders only.
        if (entry.isSymLink() || entry.isFile()) {
            QFile::remove(entry.absoluteFilePath());
        } else if (entry.isDir()) {
            removeDir(entry.absoluteFilePath());
        } else {
            // Neither link, file nor folder, for instance a device or socket: the removal stops
            // here and the folder stays with what is left in it.
            return false;
        }
    }
    return QDir().rmdir(path);
}

// Takes over what describes the upload. searchLog and attemptsLeft stay behind, as they steer the
// manager's queue and not the transfer.
Reporter::Reporter(const ReportFilePara &task)
{
    m_param.serverUrl = task.serverUrl;
    m_param.fileType = task.fileType;
    m_param.guid = task.guid;
    m_param.masterName = task.masterName;
    m_param.version = task.version;
    m_param.institutionId = task.institutionId;
    m_param.userId = task.userId;
    m_param.description = task.description;
    m_param.uploadMode = task.uploadMode;
    m_param.fileDir = task.fileDir;
    m_param.noUpload = task.noUpload;
    m_param.tn = task.tn;
    m_param.pn = task.pn;
    m_param.utype = task.utype;
    setReportIdentity({task.guid, task.userId, task.institutionId, QStringLiteral("none"), task.version});
}

// With noUpload "1" the task counts as done although nothing is sent, and dumps and logs stay on
// disk. Otherwise the result is true only if both halves succeed; UploadManger::run() queues a
// failed task again with one attempt fewer.
bool Reporter::run()
{
    reportEvent(QStringLiteral("start-run-") + m_param.description);
    if (m_param.noUpload == QLatin1String("1")) {
        qDebug() << "debug mode,do not upload dump";
        return true;
    }
    bool result = uploadDumpFiles();
    if (!m_param.fileDir.isEmpty()) {
        // The call stands left of && so that the logs are sent even when a dump has failed.
        result = uploadAllLogFiles() && result;
    } else {
        reportEvent(QStringLiteral("log-upload-filedir-is-empty:") + m_param.fileType + QLatin1Char('-') +
                    m_param.description);
    }
    return result;
}

QString Reporter::zipPathOf(const QString &dumpPath)
{
    return besideDump(dumpPath, QStringLiteral(".zip"));
}

// Fills m_dumps with dump path to text report path, the latter empty when there is no report.
// False means only that nothing was found, which uploadDumpFiles() treats as success.
bool Reporter::collectDumpFiles()
{
    m_dumps.clear();
    const QString folder = dumpFolder();
    qDebug().noquote() << QStringLiteral("dump file dir ") + folder;
    // Without a master name the pattern would take, and then delete, every program's dumps; without
    // a temporary folder it would list the working folder.
    if (!folder.isEmpty() && !m_param.masterName.isEmpty()) {
        QDir dir(folder);
        // For a master name "demo" the pattern is "demo*.dmp".
        dir.setNameFilters({m_param.masterName + QStringLiteral("*.dmp")});
        dir.setFilter(QDir::Files);
        dir.setSorting(QDir::Name);
        for (const QFileInfo &info : dir.entryInfoList()) {
            const QString dump = info.absoluteFilePath();
            const QString text = besideDump(dump, QStringLiteral(".txt"));
            m_dumps.insert(dump, QFileInfo::exists(text) ? text : QString());
        }
    }
    if (m_dumps.isEmpty()) {
        qDebug() << "no dump file exist";
        reportEvent(QStringLiteral("no-dump-file-to-upload"));
        return false;
    }
    return true;
}

// An answer of 2 means the server wants the file, 1 that it has it already. Zipping waits for the
// answer, so dumps that the server knows cost no compression.
bool Reporter::uploadDumpFiles()
{
    if (!collectDumpFiles())
        return true;
    bool result = true;
    ReportAPISevice *service = ReportAPISevice::instance();
    for (auto it = m_dumps.constBegin(); it != m_dumps.constEnd(); ++it) {
        const QString dump = it.key();
        const QString text = it.value();
        const QString zip = zipPathOf(dump);
        // The hash is taken from the dump itself, while filePath names the zip, which does not
        // exist yet at this point.
        m_param.fileMd5 = fileMd5(dump);
        m_param.filePath = zip;
        m_param.fileType = QStringLiteral("dump");
        reportEvent(QStringLiteral("upload-dump-begin-") + m_param.fileMd5);
        qDebug().noquote() << QStringLiteral("Reporter::uploadDumpFiles:upload-dump-begin-") + m_param.fileMd5;
        applyRecorderName(m_param, dump);
        const int answer = service->requestToUploadEx(m_param, 3);
        // The request above needed the dump's hash. From here on the same field carries the crash
        // signature, so the upload and the events after it report that; it is empty for a dump
        // without a text report.
        m_param.fileMd5 = getDupmSignature(text);
        if (answer == 2) {
            // Kept so that a prefix added for this upload is taken off again before the next dump.
            const QString description = m_param.description;
            QStringList sources{dump};
            if (!text.isEmpty())
                sources.append(text);
            if (!zipFiles(sources, zip)) {
                qDebug() << "zip dump file path failed";
                reportEvent(QStringLiteral("zip-dump-file-path-failed"));
                // The broken archive is dropped and the bare dump is sent in its place, marked by
                // a description such as "dumpfile_abc" for "abc".
                QFile::remove(zip);
                m_param.filePath = dump;
                m_param.description = QStringLiteral("dumpfile_") + m_param.description;
            }
            applyRecorderName(m_param, dump);
            if (service->uploadWithRetry(m_param, 3)) {
                qDebug() << "dump uploadFile success";
                removeFiles(dump, text, zip);
                reportEvent(QStringLiteral("upload-dump-success-") + m_param.fileMd5);
            } else {
                qDebug() << "dump uploadFile failed";
                // Only the archive goes; dump and report stay, so a later attempt can zip and send
                // them again.
                QFile::remove(zip);
                reportEvent(QStringLiteral("upload-dump-failed-") + m_param.fileMd5);
                result = false;
            }
            m_param.description = description;
        } else if (answer == 1) {
            reportEvent(QStringLiteral("upload-dump-already-on-server-") + m_param.fileMd5);
            removeFiles(dump, text, QString());
            qDebug().noquote() << QStringLiteral("upload-dump-already-on-server-") + m_param.fileMd5 +
                                      QStringLiteral(",will not upload,delete local");
        } else {
            reportEvent(QStringLiteral("requestToUpload-failed-") + m_param.fileMd5);
        }
    }
    m_dumps.clear();
    return result;
}

// Returns the first line holding the marker, without the marker and line end: "Crash Signature:
// ab12" gives "ab12". An empty result stands for no path, no readable file or no such line.
QString Reporter::getDupmSignature(const QString &textReportPath)
{
    if (textReportPath.isEmpty()) {
        qCritical() << "Reporter::getDupmSignature:txtFileName is empty";
        return QString();
    }
    if (!QFileInfo::exists(textReportPath)) {
        qCritical() << "Reporter::getDupmSignature:file is not exist";
        return QString();
    }
    QFile file(textReportPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCritical() << "Reporter::getDupmSignature:open file failed";
        return QString();
    }
    static const QString marker = QStringLiteral("Crash Signature: ");
    char buffer[256];
    for (;;) {
        // Reads at most 255 bytes, as one is kept for the terminating zero. A longer line arrives
        // in several pieces, each searched on its own.
        const qint64 n = file.readLine(buffer, sizeof buffer);
        if (n <= 0)
            break;
        QString piece = QString::fromUtf8(buffer, int(n));
        if (piece.contains(marker)) {
            piece.remove(marker).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            return piece;
        }
    }
    return QString();
}

// Builds m_logFiles anew from four filters, the named ones first, which fixes the order of
// sending. The calls add to one list, so each can skip what an earlier one found.
bool Reporter::getAllLogFilePath()
{
    qDebug() << "Reporter::getAllLogFilePath";
    m_logFiles.clear();
    for (const char *filter : {"log_*.txt", "log_*.log", "*.xlog"})
        getLogFilePathList(m_param.fileDir, QLatin1String(filter), m_logFiles);
    // The folder's other logs go too: removing the folder afterwards must lose nothing unsent.
    getLogFilePathList(m_param.fileDir, QStringLiteral("log_*"), m_logFiles);
    if (m_logFiles.isEmpty()) {
        qDebug() << "no logfile file exist";
        reportEvent(QStringLiteral("logfile-no-file-to-upload"));
        return false;
    }
    return true;
}

// Appends matching files to the list and deletes those over the size or age limit on the way, so
// calling it is not a mere query.
void Reporter::getLogFilePathList(const QString &folder, const QString &nameFilter, QStringList &list)
{
    qDebug().noquote() << QStringLiteral("Reporter::getLogFilePathList:") + folder;
    QDir dir(folder);
    dir.setNameFilters({nameFilter});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo &info : dir.entryInfoList()) {
        // The catch-all filter meets the files the named filters listed already.
        if (list.contains(info.absoluteFilePath()))
            continue;
        const qint64 size = info.size();
        // Age counts from creation, not from the last write, so a log still being written can be
        // too old. A creation time in the future gives a negative age and passes the limit.
        const qint64 age = win32::fileCreationTime(info).secsTo(now);
        if (size >= kMaxLogBytes || age >= kMaxLogAgeSeconds) {
            QFile::remove(info.absoluteFilePath());
            reportEvent(QStringLiteral("kestrun-logfile-exceed-size-or-time"));
            reportEvent(QStringLiteral("kestrun-ReportAPISevice-logfile-error-filesize-%1-filesizeLimit-%2-timespace-%3- "
                                       "timespaceLimit-%4")
                            .arg(size)
                            .arg(kMaxLogBytes)
                            .arg(age)
                            .arg(kMaxLogAgeSeconds));
            continue;
        }
        list.append(info.absoluteFilePath());
    }
}

// Tries one archive first and falls back to single files when zipping fails. No logs to send
// counts as success and leaves the folder in place.
bool Reporter::uploadAllLogFiles()
{
    if (!getAllLogFilePath())
        return true;
    bool result = true;
    m_param.fileType = QStringLiteral("log");
    // fileDir must end in a separator, as in "x/a_1/" giving "x/a_1/log.zip". The name matches
    // none of the log filters, so an archive left by an earlier attempt is never packed as a log.
    const QString zip = m_param.fileDir + QStringLiteral("log.zip");
    QString folder = m_param.fileDir;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    if (zipLogFiles(m_logFiles, zip)) {
        if (uploadLogFile(zip)) {
            // uploadLogFile() has deleted only the zip; this takes the packed logs and the rest of
            // the folder.
            removeDir(folder);
            qDebug() << "Reporter::uploadAllLogFiles:upload zipfile success";
        } else {
            qDebug() << "Reporter::uploadAllLogFiles:upload zipfile failed";
            QFile::remove(zip);
            result = false;
        }
    } else {
        qDebug() << "Reporter::uploadAllLogFiles:zip failed,start upload single file";
        reportEvent(QStringLiteral("zip-file-failed"));
        const QString description = m_param.description;
        m_param.description = QStringLiteral("unzip_") + m_param.description;
        bool all = true;
        // The upload stands left of && so that one failure does not skip the remaining files.
        // Files that were sent are deleted at once, so a repeated task finds only the others.
        for (const QString &path : qAsConst(m_logFiles))
            all = uploadLogFile(path) && all;
        if (!all) {
            qDebug() << "Reporter::uploadAllLogFiles:upload single files failed";
            result = false;
        } else {
            removeDir(folder);
            qDebug() << "Reporter::uploadAllLogFiles:upload single files success";
        }
        m_param.description = description;
    }
    m_logFiles.clear();
    return result;
}

// Asks about the file, sends it if wanted, and deletes it once it is sent or already on the
// server. On false the file is still there.
bool Reporter::uploadLogFile(const QString &path)
{
    m_param.filePath = path;
    m_param.fileMd5 = fileMd5(path);
    reportEvent(QStringLiteral("upload-log-begin-") + m_param.fileMd5);
    ReportAPISevice *service = ReportAPISevice::instance();
    const int answer = service->requestToUploadEx(m_param, 2);
    if (answer == 2) {
        qDebug() << "upload log : requestToUpload : need upload";
        if (!service->uploadWithRetry(m_param, 2)) {
            qDebug() << "upload media : uploadFile failed";
            reportEvent(QStringLiteral("upload-logfile-uploadFile-failed-") + m_param.fileMd5);
            return false;
        }
        qDebug() << "upload media : uploadFile success";
        reportEvent(QStringLiteral("logfile-upload-success-") + m_param.fileMd5);
    } else if (answer == 1) {
        reportEvent(QStringLiteral("upload-logfile-already-on-server-") + m_param.fileMd5);
    } else {
        reportEvent(QStringLiteral("upload-logfile-api-failed-") + m_param.fileMd5);
        return false;
    }
    QFile::remove(path);
    return true;
}

bool Reporter::zipLogFiles(const QStringList &files, const QString &zipPath)
{
    if (files.isEmpty())
        return false;
    for (int i = 0; i < 3; ++i) {
        // An archive left by the previous try or run must not be in the way of the new one.
        QFile::remove(zipPath);
        if (zipFiles(files, zipPath))
            return true;
    }
    qCritical() << "upload logs : zipFiles failed";
    QFile::remove(zipPath);
    reportEvent(QStringLiteral("upload-log-zipFiles-failed"));
    return false;
}

// Gives lowercase hex and reads the file in pieces, so a large dump is not loaded whole. A file
// that cannot be opened yields the hash of no data, not an empty string.
QString Reporter::fileMd5(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Callers pass an empty string for a file they do not have. The isFile test keeps folders from
// being touched.
void Reporter::removeFiles(const QString &a, const QString &b, const QString &c)
{
    for (const QString &path : {a, b, c}) {
        if (!path.isEmpty() && QFileInfo(path).isFile())
            QFile::remove(path);
    }
}

} // namespace kestrun
