#pragma once
// Where the uploader and its master keep their data, and the gathering of the master's logs
// into a fresh staging folder once the master has ended.
#include <QString>
#include <QStringList>

namespace kestrun {

// The uploader's own data folder (the client's rule for the executable's name), made when missing.
bool getAppDataDir(QString &dir);
// The master's data folder with a trailing "/", by the client's own rule; false for a name
// that is no plain program name or without a data location.
bool getMasterProcessDataDir(const QString &masterName, QString &dir);
// The staging root of a master: its data folder + "logs/zip/".
QString stagingRootOf(const QString &masterName);
// A plain program name: letters, digits, ".", "-", "_", not starting with ".".
bool isPlainProgramName(const QString &name);
// Whether `folder` (existing) lies below the master's staging root, links resolved.
bool isBelowStagingRoot(const QString &masterName, const QString &folder);

QString makeStagingFolderName();
QString uploadInfoFileName(bool withPrefix);

// Moves the master's logs and the media components' logs below data folder `dataDir` into a
// new staging folder `stagingDir` (removed again when nothing came).
bool collectMasterLogs(const QString &dataDir, QString &stagingDir);
// Copies each file to target + prefix + name (never overwriting) and deletes the source unless
// a process of this user still has it open; true when every copy succeeded.
bool moveFilesWithPrefix(const QString &target, const QStringList &files, const QString &prefix);
// Whether some process of this user holds the file open (/proc/*/fd).
bool isFileOpenByThisUser(const QString &path);

} // namespace kestrun
