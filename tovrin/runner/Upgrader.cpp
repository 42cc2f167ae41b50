#include "runner/Upgrader.h"

#include "app/MainApplication.h"
#include "common/UpdateInfoManager.h"
#include "kits/zipkit/ZipKit.h"
#include "runner/UpgradeCommand.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>

namespace runner {

namespace {

// Whether a path lies in (or is) a folder, by their cleaned absolute paths and, where they exist,
// their real paths, so neither ".." nor a link leads out.
bool isInside(const QString &path, const QString &folder)
{
    const auto inside = [](const QString &p, const QString &f) {
        return !f.isEmpty() && (p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/')));
    };
    if (!inside(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), QDir::cleanPath(QFileInfo(folder).absoluteFilePath())))
        return false;
    // The deepest existing part of the path, resolved.
    QFileInfo existing(path);
    while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
        existing = QFileInfo(existing.absolutePath());
    const QString real = existing.canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() || realFolder.isEmpty() || inside(real, realFolder);
}

bool executeCommand(const std::shared_ptr<UpgradeCommand> &c)
{
    return c->execute();
}

bool undoCommand(const std::shared_ptr<UpgradeCommand> &c)
{
    return c->undo();
}

void cleanUpCommand(const std::shared_ptr<UpgradeCommand> &c)
{
    c->cleanUp();
}

} // namespace

QString substituteProductDir(const QString &dest)
{
    static const QRegularExpression pattern(QStringLiteral("\\$\\{(.*)\\}(.*)"));
    const QRegularExpressionMatch m = pattern.match(dest);
    const app::MainApplication *application = app::MainApplication::instance();
    if (!m.hasMatch() || m.captured(1) != QLatin1String("product_dir") || !application)
        return QString();
    QString result = dest;
    result.replace(m.capturedStart(0), m.capturedLength(0), application->upgradeDir() + m.captured(2));
    return result;
}

Upgrader::~Upgrader() = default;

bool Upgrader::initialize(const std::shared_ptr<Delegate> &delegate, const QString &packageDir, PackageInfo *package)
{
    packageDir_ = packageDir;
    package_ = package;
    delegate_ = delegate;
    if (!QFileInfo(packageDir).isDir()) {
        qCritical() << QStringLiteral("upgrader package dir is not exist:%1").arg(packageDir);
        return false;
    }
    if (!package) {
        qCritical() << QStringLiteral("upgrader package info is null");
        return false;
    }
    const QList<FileCommandInfo> group = package->fileGroup;
    if (group.isEmpty()) {
        qCritical() << QStringLiteral("upgrader package info is invalid");
        return false;
    }
    // The description comes from the network: no item may reach outside the installation or the
    // package folder, and an item whose folder does not resolve would land in the working folder.
    const app::MainApplication *application = app::MainApplication::instance();
    const QString upgradeDir = application ? application->upgradeDir() : QString();
    if (upgradeDir.isEmpty()) {
        qCritical() << QStringLiteral("upgrader upgrade dir is not resolved");
        return false;
    }
    const QDir packageFolder(packageDir);
    QSet<QString> targets;
    for (const FileCommandInfo &item : group) {
        const QString dest = substituteProductDir(item.dest);
        const bool isDelete = item.operation == QLatin1String("delete");
        std::shared_ptr<UpgradeCommand> command;
        const QString source = packageFolder.absoluteFilePath(item.name);
        if (item.operation == QLatin1String("add"))
            command = std::make_shared<MoveCommand>(source, item.name, item.md5, dest);
        else if (isDelete)
            command = std::make_shared<DeleteCommand>(item.name, item.md5, dest);
        else if (item.operation == QLatin1String("replace"))
            command = std::make_shared<ReplaceCommand>(source, item.name, item.md5, dest);
        else if (item.operation.isEmpty())
            command = std::make_shared<DefaultCommand>(source, item.name, item.md5, dest);
        else {
            qCritical() << QStringLiteral("upgrader package file group has invalid item, operation not support");
            return false;
        }
        if (dest.isEmpty() || !isInside(dest, upgradeDir)) {
            qCritical() << QStringLiteral("upgrader package file group has invalid item, dest:%1").arg(item.dest);
            return false;
        }
        const QString lastPart = item.name.mid(item.name.lastIndexOf(QLatin1Char('/')) + 1);
        // A delete names an entry of its folder; the others a file inside the package folder.
        if ((isDelete && (lastPart.isEmpty() || lastPart == QLatin1String(".") || lastPart == QLatin1String("..")))
            || (!isDelete && !zipkit::isSafeEntryName(item.name))) {
            qCritical() << QStringLiteral("upgrader package file group has invalid item, name:%1").arg(item.name);
            return false;
        }
        // Commands run in parallel, so two of them must never touch one file; a link as target is
        // refused, as its digest would be read through it while the rename replaces the link.
        const QString target = QDir::cleanPath(command->plainTarget());
        if (targets.contains(target) || QFileInfo(target).isSymLink() || !isInside(target, upgradeDir)) {
            qCritical() << QStringLiteral("upgrader package file group has invalid item, target:%1").arg(target);
            return false;
        }
        targets.insert(target);
        commands_.append(command);
    }
    return true;
}

bool Upgrader::doCommands()
{
    watcher_ = std::make_unique<QFutureWatcher<bool>>();
    connect(watcher_.get(), &QFutureWatcherBase::progressValueChanged, this, &Upgrader::doCommandsProgressValueChanged);
    connect(watcher_.get(), &QFutureWatcherBase::finished, this, &Upgrader::doCommandsFinished);
    watcher_->setFuture(QtConcurrent::mapped(commands_, executeCommand));
    return true;
}

void Upgrader::undoCommands()
{
    fellBack_ = true;
    qInfo() << QStringLiteral("commands falling back");
    watcher_ = std::make_unique<QFutureWatcher<bool>>();
    connect(watcher_.get(), &QFutureWatcherBase::finished, this, &Upgrader::undoCommandsFinished);
    watcher_->setFuture(QtConcurrent::mapped(commands_, undoCommand));
}

void Upgrader::postUpgrade()
{
    if (fellBack_) {
        qInfo() << QStringLiteral("upgrader no need post upgrade");
        return;
    }
    qInfo() << QStringLiteral("upgrader post upgrade");
    QtConcurrent::blockingMap(commands_, cleanUpCommand);
}

bool Upgrader::allTrue() const
{
    const QList<bool> results = watcher_->future().results();
    for (bool r : results) {
        if (!r)
            return false;
    }
    return true;
}

void Upgrader::doCommandsProgressValueChanged(int progressValue)
{
    qInfo() << QStringLiteral("commands progress value:%1").arg(progressValue);
    if (const auto d = delegate_.lock())
        d->onCommandsProgress(progressValue, commands_.size());
}

void Upgrader::doCommandsFinished()
{
    qInfo() << QStringLiteral("upgrader commands finished");
    const bool ok = allTrue();
    if (const auto d = delegate_.lock())
        d->onCommandsFinished(ok);
}

void Upgrader::undoCommandsFinished()
{
    qInfo() << QStringLiteral("undo commands finished");
    const bool ok = allTrue();
    if (const auto d = delegate_.lock())
        d->onUndoCommandsFinished(ok);
}

} // namespace runner
