#pragma once
// Remembers which local audio or video file the user picked in a file-open dialog for a web
// page's upload, and once the upload succeeded leaves a link file from the uploaded file's URL
// to that local path, which the overlay media player then plays in place of the URL.
#include "utils/SafeSingleton.h"

#include <QHash>
#include <QObject>
#include <QString>

class OpenFileDialogHookManager : public QObject, public SafeSingleton<OpenFileDialogHookManager>
{
    Q_OBJECT
public:
    // "<media folder>/<md5 of the URL>.link"; empty when the media folder cannot be made.
    static QString linkFilePath(const QString &docURL);

public slots:
    void onProcessBeforeUpload(const QString &docGUID);
    void onProcessAfterUpload(int status, const QString &docName, const QString &docURL, const QString &docGUID);

private:
    friend class SafeSingleton<OpenFileDialogHookManager>;
    // Installs the dialog hook and connects the upload notices; without the hook it never reacts.
    OpenFileDialogHookManager();

    QHash<QString, QString> m_pendingFiles;  // document GUID -> picked local file
};
