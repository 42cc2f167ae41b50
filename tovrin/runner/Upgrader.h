#pragma once
// Turns one unzipped package into file commands on the installation, runs them in parallel on
// Qt's global pool, reports progress and the result to its delegate, undoes them on request and
// removes their backups after success. Refuses, before anything runs, an item whose target would
// leave the upgrade folder, whose source would leave the package folder, an empty or unresolved
// destination, and two items with one target.
#include <QFutureWatcher>
#include <QList>
#include <QObject>

#include <memory>

struct PackageInfo;

namespace runner {

class UpgradeCommand;

class Upgrader : public QObject
{
    Q_OBJECT
public:
    class Delegate
    {
    public:
        virtual void onCommandsProgress(int progressValue, int commandCount) = 0;
        virtual void onCommandsFinished(bool ok) = 0;
        virtual void onUndoCommandsFinished(bool ok) = 0;

    protected:
        ~Delegate() = default;
    };

    ~Upgrader() override;

    bool initialize(const std::shared_ptr<Delegate> &delegate, const QString &packageDir, PackageInfo *package);
    bool doCommands();
    void undoCommands();
    void postUpgrade();

public slots:
    void doCommandsProgressValueChanged(int progressValue);
    void doCommandsFinished();
    void undoCommandsFinished();

private:
    bool allTrue() const;

    std::weak_ptr<Delegate> delegate_;
    QString packageDir_;
    PackageInfo *package_ = nullptr;
    QList<std::shared_ptr<UpgradeCommand>> commands_;
    std::unique_ptr<QFutureWatcher<bool>> watcher_;
    bool fellBack_ = false;
};

// "${product_dir}" followed by anything expands to the upgrade folder followed by the rest; any
// other text to empty.
QString substituteProductDir(const QString &dest);

} // namespace runner
