#pragma once
// Gathers the log files of the client, the media SDKs and the recorder programs into one fresh
// upload folder for the crash and log uploader, and names the upload info file.
#include "utils/logreporter/LogReportTime.h"

#include <QFileInfo>
#include <QList>
#include <QString>

class AppFileCollector
{
public:
    // Copies (removeSource false) or moves every source's files into a new folder under
    // base + "/logs/zip/"; uploadDir receives it, ending in "/", and names it even when it was
    // removed again for holding no file. An empty basePath means the data location. False only
    // when a folder cannot be made; a source that fails is reported and skipped.
    static bool moveLogFilesToUploadPath(eLogReportTime type, QString &uploadDir, const QString &basePath,
                                         bool removeSource);
    // base + "/logs/nbc_uploadinfo.txt"; the data location when basePath is empty.
    static QString uploadInfoFilePath(const QString &basePath);
    // Copies each file to destDir + prefix + its name, never over an existing file, deleting the
    // source of each copy when removeSource is set; true when every copy succeeded.
    static bool copyFilesTo(const QString &destDir, const QList<QFileInfo> &files, const QString &prefix,
                            bool removeSource);
    // "yyyyMMddhhmmss_N" with N a process-wide counter from 1.
    static QString makeUploadFolderName();
};
