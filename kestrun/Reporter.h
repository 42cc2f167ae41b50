#pragma once
// Works off one upload task: the master's crash dumps with their text reports, then the log
// files of the task's staging folder; asks, uploads, registers and deletes what is done.
#include "ReportAPISevice.h"

#include <QHash>
#include <QObject>
#include <QStringList>

namespace kestrun {

// The bug reporter's dump folder: the temporary folder + "Qor_dmp/".
QString dumpFolder();
// A standard zip of the files, each under its file name; false for an empty list or a path of
// more than 511 UTF-16 units.
bool zipFiles(const QStringList &files, const QString &zipPath);
// Deletes a folder and everything in it; links are removed, never followed.
bool removeDir(const QString &path);

class Reporter : public QObject
{
public:
    explicit Reporter(const ReportFilePara &task);

    bool run();
    bool collectDumpFiles();
    bool uploadDumpFiles();
    QString getDupmSignature(const QString &textReportPath);
    bool getAllLogFilePath();
    void getLogFilePathList(const QString &folder, const QString &nameFilter, QStringList &list);
    bool uploadAllLogFiles();
    bool uploadLogFile(const QString &path);
    bool zipLogFiles(const QStringList &files, const QString &zipPath);
    static QString fileMd5(const QString &path);
    static void removeFiles(const QString &a, const QString &b, const QString &c);
    static QString zipPathOf(const QString &dumpPath);

private:
    UploadFileParam m_param;
    QHash<QString, QString> m_dumps;
    QStringList m_logFiles;
};

} // namespace kestrun
