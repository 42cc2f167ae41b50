#pragma once
// Package archives: unzipFile extracts a downloaded package before it is installed, zipFiles
// packs the run's log for its upload. Blocking and stateless; unzipFile runs on a worker thread.
#include <QString>
#include <QStringList>

// Extracts every entry below destDir (made when missing), keeping the entries' mode bits. An
// entry whose name would leave destDir (absolute, "..", a backslash) or that is a link stops the
// extraction. True only when every entry was written; an archive without entries gives false.
bool unzipFile(const QString &zipPath, const QString &destDir);

// A new archive holding each file under its bare file name. False for an empty list or any
// failure; a partly written archive is left in place.
bool zipFiles(const QStringList &files, const QString &zipPath);
