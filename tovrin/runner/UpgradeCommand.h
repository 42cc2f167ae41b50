#pragma once
// One file command of a package: add, replace and the default command put a new file in place,
// delete takes one away; each can be undone, and its backup cleaned up after success. The new
// file is staged beside its target and renamed over it, the old one kept under its ".old" name,
// so a target always holds a whole file. Every step is recorded in the upgrade journal first.
// A command runs on a pool thread, one worker at a time.
#include <QObject>
#include <QString>

namespace runner {

class UpgradeCommand : public QObject
{
public:
    UpgradeCommand(const QString &name, const QString &md5, const QString &dest);

    virtual bool execute() = 0;
    virtual bool undo() = 0;
    virtual bool cleanUp() = 0;

    // The file the command writes or removes, before any ".protect" redirection.
    virtual QString plainTarget() const = 0;

protected:
    QString name;
    QString md5;
    QString dest;
    bool changed = false;
    bool upgradeAction = false;
    int journalId = 0;
};

// "add" (and, with other messages, "replace" and the empty operation).
class MoveCommand : public UpgradeCommand
{
public:
    MoveCommand(const QString &sourcePath, const QString &name, const QString &md5, const QString &dest,
                const QString &messagePrefix = QStringLiteral("move"));

    bool execute() override;
    bool undo() override;
    bool cleanUp() override;
    QString plainTarget() const override;

protected:
    QString sourcePath;
    QString targetPath;
    QString backupPath;
    bool existed = false;
    QString prefix;
};

class ReplaceCommand : public MoveCommand
{
public:
    ReplaceCommand(const QString &sourcePath, const QString &name, const QString &md5, const QString &dest);
};

class DefaultCommand : public MoveCommand
{
public:
    DefaultCommand(const QString &sourcePath, const QString &name, const QString &md5, const QString &dest);
};

class DeleteCommand : public UpgradeCommand
{
public:
    DeleteCommand(const QString &name, const QString &md5, const QString &dest);

    bool execute() override;
    bool undo() override;
    bool cleanUp() override;
    QString plainTarget() const override;

private:
    QString backupPath;
};

} // namespace runner
