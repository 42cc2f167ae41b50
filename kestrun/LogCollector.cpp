#include "LogCollector.h"

#include "report/ReportModule.h"
#include "utils/standardpath/AppDataLocation.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kestrun {

bool getAppDataDir(QString &dir)
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    dir = name.isEmpty() ? QString() : appDataLocation(name);
    // The whole path is made: on a new account the data home itself may not exist yet.
    return !dir.isEmpty() && (QDir(dir).exists() || QDir().mkpath(dir));
}

bool isPlainProgramName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_\\-][A-Za-z0-9_.\\-]{0,127}$"));
    return plain.match(name).hasMatch();
}

bool getMasterProcessDataDir(const QString &masterName, QString &dir)
{
    // The name comes from outside and becomes a folder name: no separators or parent steps.
    if (!isPlainProgramName(masterName)) {
        qWarning().noquote() << QStringLiteral("getMasterProcessDataDir:master name not right:") + masterName;
        return false;
    }
    // The client's own rule, not a sibling of our folder: the two differ when data and configuration share a home.
    const QString data = appDataLocation(masterName);
    if (data.isEmpty()) {
        qDebug() << "getMasterProcessDataDir:getAppDataDir failed";
        return false;
    }
    dir = data + QLatin1Char('/');
    return true;
}

QString stagingRootOf(const QString &masterName)
{
    QString dir;
    return getMasterProcessDataDir(masterName, dir) ? dir + QStringLiteral("logs/zip/") : QString();
}

bool isBelowStagingRoot(const QString &masterName, const QString &folder)
{
    const QString root = stagingRootOf(masterName);
    if (root.isEmpty())
        return false;
    const QString resolvedRoot = QFileInfo(root).canonicalFilePath();
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    return !resolvedRoot.isEmpty() && !resolved.isEmpty() && resolved.startsWith(resolvedRoot + QLatin1Char('/'));
}

QString makeStagingFolderName()
{
    static QAtomicInt counter(1);
    return QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")) +
           QStringLiteral("_%1").arg(counter.fetchAndAddRelaxed(1));
}

QString uploadInfoFileName(bool withPrefix)
{
    return withPrefix ? QStringLiteral("log_nbc_uploadinfo.txt") : QStringLiteral("nbc_uploadinfo.txt");
}

bool isFileOpenByThisUser(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        // Another user's descriptors cannot be listed, so only this user's processes count.
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == target)
                return true;
        }
    }
    return false;
}

bool moveFilesWithPrefix(const QString &target, const QStringList &files, const QString &prefix)
{
    if (target.isEmpty())
        return false;
    bool all = true;
    for (const QString &file : files) {
        const QString name = QFileInfo(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        const QString destination = target + prefix + name;
        if (!QFile::copy(file, destination)) {
            all = false;
            continue;
        }
        // A log still being written (the uploader's own, a restarted client's) stays where it is.
        if (!isFileOpenByThisUser(file))
            QFile::remove(file);
    }
    return all;
}

namespace {

struct LogSource
{
    const char *folder;
    QStringList filters; // each filter a list of its own, in order
    const char *prefix;
    const char *logLine; // may be null
    const char *event;
};

const LogSource kSources[] = {
    {"/logs/", {"nbc_*.txt"}, "log_", nullptr, "move-main-log-file-failed"},
    {"/zegolog/", {"zego*.txt"}, "log_", "upload logfile error:move zego log file failed", "move-zego-log-file-failed"},
    {"/OBS/logs/", {"*.log"}, "log__obs", "upload logfile error:move obs log file failed", "move-obs-log-file-failed"},
    {"/agoralog/", {"*log*.txt"}, "log__agora", "upload logfile error:move agora log file failed", "move-agora-log-file-failed"},
    {"/kmlog/", {"*log*"}, "log__km", nullptr, "move-km-log-file-failed"},
    {"/qorrtclog/", {"*log*"}, "log__rtc", "upload logfile error:move rtc log file failed", "move-rtc-log-file-failed"},
    {"/kmreclog/", {"*.txt", "*log"}, "log__kmrec", "upload logfile error:move km rec log file failed",
     "move-km-rec-log-file-failed"},
};

bool makeOneLevel(const QString &path)
{
    return QFileInfo(path).isDir() || QDir().mkdir(path);
}

} // namespace

bool collectMasterLogs(const QString &dataDirIn, QString &stagingDir)
{
    QString dataDir = dataDirIn;
    if (dataDir.isEmpty() && !getAppDataDir(dataDir))
        return false;
    const QString root = dataDir + QStringLiteral("/logs/zip/");
    if (!makeOneLevel(root)) {
        qDebug() << "log-upload-logfile-error:make-zip-dir-failed";
        reportEvent(QStringLiteral("log-upload-logfile-error:make-zip-dir-failed"));
        return false;
    }
    stagingDir = root + makeStagingFolderName() + QLatin1Char('/');
    if (!makeOneLevel(stagingDir)) {
        qDebug() << "log-upload-logfile-error:make-sub-dir-failed";
        reportEvent(QStringLiteral("log-upload-logfile-error:make-sub-dir-failed"));
        return false;
    }
    for (const LogSource &source : kSources) {
        const QDir folder(dataDir + QLatin1String(source.folder));
        QStringList files;
        for (const QString &filter : source.filters) {
            for (const QFileInfo &info : folder.entryInfoList({filter}, QDir::Files, QDir::Name))
                files.append(info.absoluteFilePath());
        }
        if (!moveFilesWithPrefix(stagingDir, files, QLatin1String(source.prefix))) {
            if (source.logLine)
                qDebug() << source.logLine;
            reportEvent(QLatin1String(source.event));
        }
    }
    if (QDir(stagingDir).entryList(QDir::Files | QDir::Hidden).isEmpty())
        QDir(stagingDir).removeRecursively();
    return true;
}

} // namespace kestrun
