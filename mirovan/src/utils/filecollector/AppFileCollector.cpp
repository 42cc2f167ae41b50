/*
 * Gathers log files from several folders under one base path into a fresh upload folder, and
 * reports each source that could not be copied completely. moveLogFilesToUploadPath() makes the
 * folder, walks a fixed table of sources and lets copyFilesTo() copy each group under a prefix.
 * With removeSource set, a copied original is deleted unless this process still has it open. The
 * only state kept between calls is a counter that keeps folder names apart.
 */
#include "utils/filecollector/AppFileCollector.h"

#include "utils/UtilityHost.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include <QAtomicInt>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPair>
#include <QSet>

#include <sys/stat.h>

namespace {

// One row of the table: a folder below the base path, a wildcard for the files in it, a tag for
// the copies' names and the texts used when copying fails.
struct LogSource
{
    const char *folder;
    const char *nameFilter;
    // Follows "log_" in the copy's name: "a.log" with the tag "_obs_" becomes "log__obs_a.log".
    const char *tag;
    const char *reportText;
    const char *debugLine;  // null: nothing is logged
};

// Visited in this order; "/trtcreclog/" twice, for its two kinds of files.
const LogSource kSources[] = {
    {"/logs/", "nbc_*.txt", "", "move-main-log-file-failed", nullptr},
    {"/zegolog/", "zego*.txt", "", "move-zego-log-file-failed", "upload logfile error:move zego log file failed"},
    {"/OBS/logs/", "*.log", "_obs_", "move-obs-log-file-failed", "upload logfile error:move obs log file failed"},
    {"/agoralog/", "*log*.txt", "_agora_", "move-agora-log-file-failed", "upload logfile error:move agora log file failed"},
    {"/kmlog/", "*log*", "_km_", "move-km-log-file-failed", nullptr},
    {"/qorrtclog/", "*log*", "_rtc_", "move-rtc-log-file-failed", "upload logfile error:move rtc log file failed"},
    {"/zegoreclog/", "*.txt", "_zegorec_", "move-km-rec-log-file-failed",
     "upload logfile error:move km rec log file failed"},
    {"/trtclog/", "*.xlog", "_trtc_", "move-trtc-log-file-failed", "upload logfile error:move trtc log file failed"},
    {"/trtcreclog/", "*.txt", "_trtc_rec_", "move-trtc-rec-log-file-failed",
     "upload logfile error:move trtc-rec log file failed"},
    {"/trtcreclog/", "*.xlog", "_trtc_rec_", "move-trtc-rec-sdk-log-file-failed",
     "upload logfile error:move trtc-rec-sdk log file failed"},
    {"/sdklog/", "*.log", "_sdk_", "move-sdk-log-file-failed", "upload logfile error:move sdk log file failed"},
};

// Atomic, so calls from different threads get different numbers.
QAtomicInt g_folderCounter;

using FileId = QPair<quint64, quint64>;  // device, inode

// The files this process holds open (its running log, the upload info file, the SDK logs).
// Windows refuses to delete such a file and the copy's source stays; here the deletion would
// succeed and the writer would go on writing into a file nobody can read any more.
QSet<FileId> filesOpenInThisProcess()
{
    // Each entry here is a link to something the process has open. QDir::System is needed to list
    // links whose target is no path, such as sockets; the S_ISREG test then drops whatever is not
    // a regular file.
    QSet<FileId> open;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 && S_ISREG(st.st_mode))
            open.insert({quint64(st.st_dev), quint64(st.st_ino)});
    }
    return open;
}

// Device and inode identify the file itself, so it is recognised under another name or through a
// link. A path that cannot be examined counts as not open.
bool isOpenIn(const QSet<FileId> &open, const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && open.contains({quint64(st.st_dev), quint64(st.st_ino)});
}

// May return an empty string, which callers have to handle.
QString basePathOrDataLocation(const QString &basePath)
{
    if (!basePath.isEmpty())
        return basePath;
    QString base;
    StandardPath::getDataLocationPath(base);
    return base;
}

void reportFolderFailure(const char *text)
{
    qDebug() << text;
    utilityHost().reportUploadTip(QString::fromLatin1(text));
}

} // namespace

// Returns false only when a folder cannot be made; failed copies are reported and the result stays
// true. uploadDir is set before its folder is created, and after a run that gathered nothing it
// names a folder that has been removed.
bool AppFileCollector::moveLogFilesToUploadPath(eLogReportTime type, QString &uploadDir, const QString &basePath,
                                                bool removeSource)
{
    Q_UNUSED(type)  // every event gathers the same files
    const QString base = basePathOrDataLocation(basePath);
    // This lies inside "/logs/", itself a source, but the listing below takes only files and does
    // not descend, so earlier upload folders are not gathered again.
    const QString zipRoot = base + QStringLiteral("/logs/zip/");
    // Without a data location (no home folder) the folders would be made at the file-system root.
    if (base.isEmpty() || !ensureDirExists(zipRoot)) {
        reportFolderFailure("log-upload-logfile-error:make-zip-dir-failed");
        return false;
    }
    uploadDir = zipRoot + makeUploadFolderName() + QLatin1Char('/');
    if (!ensureDirExists(uploadDir)) {
        reportFolderFailure("log-upload-logfile-error:make-sub-dir-failed");
        return false;
    }

    for (const LogSource &source : kSources) {
        const QDir folder(base + QLatin1String(source.folder));
        const QFileInfoList files = folder.entryInfoList({QLatin1String(source.nameFilter)}, QDir::Files,
                                                         QDir::Name | QDir::IgnoreCase);
        // A missing folder gives an empty list, which counts as copied, so absent sources are not
        // reported.
        if (copyFilesTo(uploadDir, files, QStringLiteral("log_") + QLatin1String(source.tag), removeSource))
            continue;
        if (source.debugLine)
            qDebug() << source.debugLine;
        utilityHost().reportUploadTip(QString::fromLatin1(source.reportText));
    }

    if (isDirEmpty(uploadDir, true))
        removeDirRecursively(uploadDir);
    return true;
}

// The name matches the "nbc_*.txt" filter for "/logs/", so this file is gathered with the main
// logs.
QString AppFileCollector::uploadInfoFilePath(const QString &basePath)
{
    return basePathOrDataLocation(basePath) + QStringLiteral("/logs/nbc_uploadinfo.txt");
}

// destDir must end in a slash, because the names are simply joined. One failed copy makes the
// result false, but the remaining files are still tried and the failed one keeps its source.
bool AppFileCollector::copyFilesTo(const QString &destDir, const QList<QFileInfo> &files, const QString &prefix,
                                   bool removeSource)
{
    if (destDir.isEmpty())
        return false;
    // Taken once for the whole group, and skipped when nothing will be deleted.
    const QSet<FileId> open = removeSource ? filesOpenInThisProcess() : QSet<FileId>();
    bool allCopied = true;
    for (const QFileInfo &file : files) {
        const QString source = file.absoluteFilePath();
        const QString destination = destDir + prefix + file.fileName();
        if (!copyFileTo(source, destination, false)) {
            allCopied = false;
            continue;
        }
        // A destination equal to the source counts as copied and must not be deleted.
        if (removeSource && QFileInfo(destination).absoluteFilePath() != source && !isOpenIn(open, source))
            QFile::remove(source);
    }
    return allCopied;
}

QString AppFileCollector::makeUploadFolderName()
{
    // fetchAndAddRelaxed() returns the old value, so the first folder of the process ends in "_1".
    // Two folders made under the same time text still differ.
    return currentTimeText() + QLatin1Char('_') + QString::number(g_folderCounter.fetchAndAddRelaxed(1) + 1);
}
