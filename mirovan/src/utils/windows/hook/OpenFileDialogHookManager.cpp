#include "utils/windows/hook/OpenFileDialogHookManager.h"

#include "utils/UtilityHost.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"
#include "utils/windows/hook/FileOpenDialogHook.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

using filedialoghook::CapturedFileOpenDialog;

namespace {

// The newest file-open dialog of the process; dialogs may open on any thread.
QMutex g_captureMutex;
std::shared_ptr<CapturedFileOpenDialog> g_captured;

void captureDialog(const std::shared_ptr<CapturedFileOpenDialog> &dialog)
{
    QMutexLocker lock(&g_captureMutex);
    g_captured = dialog;  // the earlier one is released
}

std::shared_ptr<CapturedFileOpenDialog> takeCapturedDialog()
{
    QMutexLocker lock(&g_captureMutex);
    std::shared_ptr<CapturedFileOpenDialog> dialog;
    dialog.swap(g_captured);
    return dialog;
}

bool isAudioOrVideo(const QString &name)
{
    return name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive);
}

} // namespace

OpenFileDialogHookManager::OpenFileDialogHookManager()
{
    if (!filedialoghook::FileOpenDialogHook::install(&captureDialog)) {
        qWarning() << "OpenFileDialogHookManager::OpenFileDialogHookManager: the file dialog hook cannot be installed";
        return;
    }
    utilityHost().connectUploadNotices(this);
}

QString OpenFileDialogHookManager::linkFilePath(const QString &docURL)
{
    QString media;
    if (!StandardPath::getDataSubPath(QStringLiteral("media"), media))
        return QString();
    return QStringLiteral("%1/%2.link").arg(media, md5Hex(docURL));
}

void OpenFileDialogHookManager::onProcessBeforeUpload(const QString &docGUID)
{
    // A dialog serves one upload at most.
    const std::shared_ptr<CapturedFileOpenDialog> dialog = takeCapturedDialog();
    QString path;
    if (!dialog || !dialog->getResultPath(path) || !isAudioOrVideo(path))
        return;
    m_pendingFiles.insert(docGUID, path);
    // The GUID comes from the page and the path from the user's folders: either may hold a line break.
    qDebug().noquote() << QStringLiteral("OpenFileDialogHookManager::onProcessBeforeUpload: docGUID = ") +
                              loggedMessage(docGUID) + QStringLiteral(", strLocalFilePath = ") + loggedMessage(path);
}

void OpenFileDialogHookManager::onProcessAfterUpload(int status, const QString &docName, const QString &docURL,
                                                     const QString &docGUID)
{
    if (!isAudioOrVideo(docName))
        return;
    const auto entry = m_pendingFiles.constFind(docGUID);
    if (entry == m_pendingFiles.constEnd())
        return;
    const QString localPath = entry.value();
    m_pendingFiles.remove(docGUID);
    if (status != 0)
        return;
    const QString linkPath = linkFilePath(docURL);
    QFile link(linkPath);
    if (linkPath.isEmpty() || !link.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    link.write(localPath.toUtf8());
    qDebug().noquote() << QStringLiteral("OpenFileDialogHookManager::onProcessAfterUpload: docGUID = ") +
                              loggedMessage(docGUID) + QStringLiteral(", strLocalFilePath = ") + loggedMessage(localPath) +
                              QStringLiteral(", docName = ") + loggedMessage(docName) + QStringLiteral(", docURL = ") +
                              loggedMessage(docURL) + QStringLiteral(", LinkFilePath = ") + linkPath;
}
