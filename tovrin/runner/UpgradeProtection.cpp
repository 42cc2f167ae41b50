// The steps around the upgrade's state machine: the updater stands in for the product and its own
// files while the upgrade runs, they go back afterwards, the packages are cleaned up, the uninstall
// entry gets the new version and the result is reported.
#include "runner/UpgradeMachine.h"

#include "app/MainApplication.h"
#include "common/UpdateInfoManager.h"
#include "data_report/DataReporter.h"
#include "runner/FileSteps.h"
#include "runner/UpgradeJournal.h"
#include "win32/registry/Registry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace runner {

namespace {

const char *resultDescription(int result)
{
    switch (result) {
    case Success: return "upgrade success";
    case InnerInitError: return "inner init error";
    case UserCancelled: return "user cancelled";
    case NetworkError: return "network error";
    case CheckPackageValidityError: return "check package validity error";
    case UnzipError: return "unzip error";
    case UpgradeOperationFailed: return "upgrade operation failed";
    case UserCancelledError:
    case FallbackFailed: return "user cancelled error";
    case UserClosed: return "user closed";
    default: return nullptr;
    }
}

} // namespace

QString UpgradeMachine::said(const QString &text) const
{
    return QString::fromLatin1(profile.word) + QLatin1Char(' ') + text;
}

bool UpgradeMachine::protectBeforeUpgrade()
{
    qInfo() << QString::fromLatin1(profile.before);
    app::MainApplication *application = app::MainApplication::instance();
    protectExePath = application->productExePath();
    protectedExePath = protectExePath + QStringLiteral(".protect");
    qInfo() << said(QStringLiteral("protect exe path: %1")).arg(protectExePath);
    qInfo() << said(QStringLiteral("protected exe path: %1")).arg(protectedExePath);
    if (pathExists(protectedExePath)) {
        // No journal owns it (journals are settled at start): a leftover of something else. The
        // program goes back in place when it is missing, the extra name goes otherwise, and the
        // protection is made anew, so the upgrade never writes into a copy nobody puts back.
        qInfo() << said(QStringLiteral("protected exe exists."));
        if (pathExists(protectExePath) ? !removeIfThere(protectedExePath) : !renameOver(protectedExePath, protectExePath)) {
            qCritical() << said(QStringLiteral("move protected exe failed."));
            return false;
        }
    }
    UpgradeJournal &journal = UpgradeJournal::live();
    if (!journal.begin(protectExePath))
        qCritical() << said(QStringLiteral("journal cannot be created, path:%1"))
                           .arg(UpgradeJournal::journalPathFor(protectExePath));
    const int exeRecord = journal.intent(UpgradeJournal::Kind::Protect, protectExePath, protectedExePath, true);
    // Linked, not renamed: the product's path holds a whole program until the copy is renamed over it.
    if (!linkTo(protectExePath, protectedExePath)) {
        qCritical() << said(QStringLiteral("move protected exe failed."));
        return false;
    }
    if (!placeCopy(QCoreApplication::applicationFilePath(), protectExePath)) {
        qCritical() << said(QStringLiteral("copy protect exe failed."));
        return false;
    }
    journal.done(exeRecord);
    if (!application->needProtectFiles())
        return true;
    const ProtectFiles files = application->protectFiles();
    for (int i = 0; i < files.sources.size(); ++i) {
        const QString &target = files.targets.at(i);
        const QString protectedTarget = target + QStringLiteral(".protect");
        QFile::remove(protectedTarget); // no journal owns a leftover: journals are settled at start
        const bool existed = QFileInfo::exists(target);
        const int record = journal.intent(UpgradeJournal::Kind::Protect, target, protectedTarget, existed);
        if (existed && !linkTo(target, protectedTarget)) {
            qCritical() << said(QStringLiteral("move protected file failed. path: %1")).arg(target);
            return false;
        }
        // The stand-in needs its file at the same relative place, also in a folder the product lacks.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!placeCopy(files.sources.at(i), target)) {
            qCritical() << said(QStringLiteral("copy protect file failed. path: %1")).arg(files.sources.at(i));
            return false;
        }
        journal.done(record);
    }
    qInfo() << said(QStringLiteral("copy all protect file success."));
    return true;
}

bool UpgradeMachine::protectAfterUpgrade()
{
    qInfo() << QString::fromLatin1(profile.after);
    // Only what the journal says was moved aside is put back; with a commit the new files go in
    // place, without one everything is undone, in reverse of its making, so that a command's write
    // into a ".protect" copy is undone before that copy goes back. The journal puts back all it
    // can rather than stopping at the first failure, so each failure gets its line.
    QList<UpgradeJournal::Failure> failures;
    const bool ok = UpgradeJournal::live().settle(&failures);
    // The program's outcome is told first, then each file not put back, whatever their settling order.
    const auto exeFailure = std::find_if(failures.cbegin(), failures.cend(), [this](const UpgradeJournal::Failure &f) {
        return f.kind == UpgradeJournal::Kind::Protect && f.target == protectExePath;
    });
    if (exeFailure != failures.cend()) {
        qCritical() << said(exeFailure->movingBack ? QStringLiteral("move back protected exe failed.")
                                                   : QStringLiteral("delete protect exe failed."));
    } else {
        // The program goes back by one rename over the stand-in, so a failed move back leaves the
        // stand-in too: then no line says it was deleted.
        qInfo() << said(QStringLiteral("delete protect exe success."));
    }
    for (auto f = failures.cbegin(); f != failures.cend(); ++f) {
        if (f == exeFailure)
            continue;
        if (f->kind != UpgradeJournal::Kind::Protect)
            qCritical() << said(QStringLiteral("put back file failed. path: %1")).arg(f->target);
        else if (f->movingBack)
            qCritical() << said(QStringLiteral("move back protected file failed. path : %1")).arg(f->backup);
        else
            qCritical() << said(QStringLiteral("delete protect file failed. path: %1")).arg(f->target);
    }
    if (!ok)
        return false;
    qInfo() << said(QStringLiteral("delete all protect file success."));
    return true;
}

void UpgradeMachine::postUpgrade()
{
    qInfo() << line(QStringLiteral("post upgrade"));
    for (const std::unique_ptr<Upgrader> *upgrader :
         {&upgradePackageUpgrader, &fullPackageUpgrader, &thirdpartyPackageUpgrader}) {
        if (*upgrader)
            (*upgrader)->postUpgrade();
    }
    for (const QString &path : {upgradePackagePath, fullPackagePath, thirdpartyPackagePath}) {
        if (path.isEmpty())
            continue;
        QFile::remove(path);
        const QFileInfo info(path);
        QDir folder(info.absoluteDir().absoluteFilePath(info.baseName()));
        if (folder.exists())
            folder.removeRecursively();
    }
}

void UpgradeMachine::updateUninstallDisplayVersion()
{
    app::MainApplication *application = app::MainApplication::instance();
    const QString key = QStringLiteral("%1%2").arg(
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"),
        application->productName());
    win32::RegSetValue(key, QStringLiteral("DisplayVersion"), application->updateInfoManager()->version());
}

void UpgradeMachine::reportResult(int result)
{
    qInfo() << line(QStringLiteral("reportResult, result:%1").arg(code(result)));
    if (const char *text = resultDescription(result))
        data_report::DataReporter::instance()->reportKeyEvent(profile.reportEvent, code(result), QString::fromLatin1(text));
}

} // namespace runner
