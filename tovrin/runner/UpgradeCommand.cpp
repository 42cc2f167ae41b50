#include "runner/UpgradeCommand.h"

#include "app/MainApplication.h"
#include "common/FileDigest.h"
#include "common/WinHelpers.h"
#include "runner/FileSteps.h"
#include "runner/UpgradeJournal.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace runner {

UpgradeCommand::UpgradeCommand(const QString &n, const QString &m, const QString &d) : name(n), md5(m), dest(d)
{
    const app::MainApplication *application = app::MainApplication::instance();
    const QString action = application ? application->action() : QString();
    upgradeAction = action == QLatin1String("silentupdate") || action == QLatin1String("upgrade");
}

MoveCommand::MoveCommand(const QString &s, const QString &n, const QString &m, const QString &d, const QString &p)
    : UpgradeCommand(n, m, d), sourcePath(s), prefix(p)
{
}

ReplaceCommand::ReplaceCommand(const QString &s, const QString &n, const QString &m, const QString &d)
    : MoveCommand(s, n, m, d, QStringLiteral("replace"))
{
}

DefaultCommand::DefaultCommand(const QString &s, const QString &n, const QString &m, const QString &d)
    : MoveCommand(s, n, m, d, QStringLiteral("default"))
{
}

QString MoveCommand::plainTarget() const
{
    return QDir(dest).absoluteFilePath(QFileInfo(sourcePath).fileName());
}

bool MoveCommand::execute()
{
    if (!QFile::exists(sourcePath)) {
        qCritical() << QStringLiteral("%1 command file not exist, dir:%2").arg(prefix, sourcePath);
        return false;
    }
    if (fileMd5(sourcePath) != md5) {
        qCritical() << QStringLiteral("%1 command md5 not equal").arg(prefix);
        return false;
    }
    const QString fileName = QFileInfo(sourcePath).fileName();
    targetPath = plainTarget();
    const app::MainApplication *application = app::MainApplication::instance();
    if (upgradeAction && application) {
        // The product and the updater's own files are written under their ".protect" names while
        // the updater stands in for them.
        if (targetPath.compare(application->productExePath(), Qt::CaseInsensitive) == 0) {
            targetPath += QStringLiteral(".protect");
        } else if (application->needProtectFiles()) {
            const QStringList targets = application->protectFiles().targets;
            for (const QString &t : targets) {
                if (targetPath.compare(t, Qt::CaseInsensitive) == 0)
                    targetPath += QStringLiteral(".protect");
            }
        }
    }
    // Tested under the name written: a protected name the product never had holds only the
    // updater's stand-in, and its new file goes in as ".protect" instead of failing on no copy.
    existed = pathExists(targetPath);
    if (existed) {
        if (fileMd5(targetPath) == md5) {
            qInfo() << QStringLiteral("%1 command file md5 is the same, %2, file:%3")
                           .arg(prefix, prefix == QLatin1String("move") ? QStringLiteral("continue")
                                                                         : QStringLiteral("continu"),
                                targetPath);
            return true;
        }
        backupPath = QDir(dest).absoluteFilePath(fileName + QStringLiteral(".old"));
        // A backup name another step of this run still holds for its undo is not deleted.
        if (UpgradeJournal::live().backupInUse(backupPath)
            || (pathExists(backupPath) && !deleteFileOrDelay(backupPath))) {
            qCritical() << QStringLiteral("%1 command backup file exists, delete failed, path:%2").arg(prefix, backupPath);
            return false;
        }
    } else {
        QDir().mkpath(QFileInfo(targetPath).absolutePath());
        backupPath = QDir(dest).absoluteFilePath(fileName + QStringLiteral(".old"));
    }
    journalId = UpgradeJournal::live().intent(UpgradeJournal::Kind::Replace, targetPath, backupPath, existed);
    if (existed) {
        // Linked, not renamed: the target keeps its old file until the new one is renamed over it.
        if (!linkTo(targetPath, backupPath)) {
            qCritical() << QStringLiteral("%1 command move file to temp failed, file:%2").arg(prefix, targetPath);
            return false;
        }
        changed = true;
    }
    // Copied, not moved: the package folder may lie on another file system, and the staged copy
    // goes over the target in one rename.
    if (!placeCopy(sourcePath, targetPath)) {
        qCritical() << QStringLiteral("%1 command move file to dest failed, file:%2").arg(prefix, targetPath);
        return false;
    }
    changed = true;
    UpgradeJournal::live().done(journalId);
    return true;
}

bool MoveCommand::undo()
{
    if (!changed)
        return true;
    // The new file was copied, not moved, out of the package folder, so the undo needs nothing of
    // that folder: it puts the kept file back over the target in one step, with one failure line.
    QJsonObject record;
    record.insert(QStringLiteral("kind"), QStringLiteral("replace"));
    record.insert(QStringLiteral("target"), targetPath);
    record.insert(QStringLiteral("backup"), backupPath);
    record.insert(QStringLiteral("existed"), existed);
    if (!UpgradeJournal::undoRecord(record)) {
        qCritical() << QStringLiteral("%1 undo command move backup file to file path failed, file path:%2")
                           .arg(prefix, targetPath);
        return false;
    }
    UpgradeJournal::live().releaseBackup(backupPath);
    return true;
}

bool MoveCommand::cleanUp()
{
    // Only a backup this command made: a new file's ".old" name is merely reserved in the journal.
    return existed && !backupPath.isEmpty() && pathExists(backupPath) && deleteFileOrDelay(backupPath);
}

DeleteCommand::DeleteCommand(const QString &n, const QString &m, const QString &d) : UpgradeCommand(n, m, d)
{
}

QString DeleteCommand::plainTarget() const
{
    return QDir(dest).absoluteFilePath(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
}

bool DeleteCommand::execute()
{
    if (name.contains(QLatin1Char('/')))
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const QDir dir(dest);
    if (!dir.exists()) {
        qCritical() << QStringLiteral("delete command dest dir not exists, dest dir:%1").arg(dir.absolutePath());
        return false;
    }
    const QString entry = dir.absoluteFilePath(name);
    if (!pathExists(entry)) {
        qInfo() << QStringLiteral("delete command dest file not exists, path:%1").arg(entry);
        return true;
    }
    backupPath = dir.absoluteFilePath(name + QStringLiteral(".old"));
    // As for the other commands, a backup name still held by this run is not deleted.
    if (UpgradeJournal::live().backupInUse(backupPath) || (pathExists(backupPath) && !deleteFileOrDelay(backupPath))) {
        qCritical() << QStringLiteral("backup file exists, delete failed, path:%1").arg(backupPath);
        return false;
    }
    journalId = UpgradeJournal::live().intent(UpgradeJournal::Kind::Delete, entry, backupPath, true);
    if (!renameOver(entry, backupPath)) {
        qCritical() << QStringLiteral("delete command move file failed, path:%1").arg(entry);
        return false;
    }
    changed = true;
    UpgradeJournal::live().done(journalId);
    return true;
}

bool DeleteCommand::undo()
{
    if (!changed)
        return true;
    const QDir dir(dest);
    if (!dir.exists()) {
        qCritical() << QStringLiteral("delete undo command dest dir not exists, dest dir:%1").arg(dir.absolutePath());
        return false;
    }
    if (!pathExists(backupPath)) {
        qCritical() << QStringLiteral("delete undo command backup file not exists, path:%1").arg(backupPath);
        return false;
    }
    if (!renameOver(backupPath, dir.absoluteFilePath(name))) {
        qCritical() << QStringLiteral("delete undo command move file failed, path:%1").arg(backupPath);
        return false;
    }
    UpgradeJournal::live().releaseBackup(backupPath);
    return true;
}

bool DeleteCommand::cleanUp()
{
    return !backupPath.isEmpty() && pathExists(backupPath) && deleteFileOrDelay(backupPath);
}

} // namespace runner
