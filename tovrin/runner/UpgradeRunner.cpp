#include "runner/UpgradeRunner.h"

#include "app/MainApplication.h"
#include "app/TestSeam.h"
#include "common/UpdateHistory.h"
#include "common/UpdateInfoManager.h"
#include "data_report/DataReporter.h"
#include "ui/UpgradeDialog.h"

#include <QDebug>
#include <QPointer>

namespace runner {

namespace {

const MachineProfile kUpgradeProfile = {0, 0, "upgrade runner", "upgrade", "before upgrade.", "after upgrade.", 1};

} // namespace

UpgradeRunner::UpgradeRunner() : UpgradeMachine(kUpgradeProfile)
{
    if (app::MainApplication::instance())
        connect(app::MainApplication::instance(), &app::MainApplication::signal_activeUpgradeDialog, this,
                &UpgradeRunner::onActiveDialog);
}

bool UpgradeRunner::initialize()
{
    qInfo() << line(QStringLiteral("initialize"));
    // The run quits by itself once its end steps are done; closing the window never cuts it short.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    app::MainApplication *application = app::MainApplication::instance();
    UpdateInfoManager *info = application->updateInfoManager();
    const QString path = updaterDataDir().absoluteFilePath(QStringLiteral("update.json"));
    threadPool = application->threadPool();
    const bool parsed = info->parse(path);
    if (!parsed)
        qCritical() << QStringLiteral("parse updateinfo config error");
    if (parsed && takePackages(info))
        return true;
    data_report::DataReporter::instance()->reportKeyEvent(1, InnerInitError, QStringLiteral("inner init error"));
    return false;
}

int UpgradeRunner::run()
{
    qInfo() << line(QStringLiteral("run"));
    UpdateHistory *history = app::MainApplication::instance()->updateHistory();
    history->setLastUpgradeTime(QDateTime::currentDateTime());
    history->setCancelled(false);
    showUpgradeProgress();
    protectBeforeUpgrade();
    int held = -1;
    if (start()) {
        held = QApplication::exec();
    } else {
        qCritical() << line(QStringLiteral("start failed"));
    }
    postUpgrade();
    return held;
}

void UpgradeRunner::showUpgradeProgress()
{
    qInfo() << line(QStringLiteral("showUpgradeProgress"));
    createDialog();
    // Closed after its result: the run is over.
    connect(dialog.get(), &QDialog::finished, this, [] { QCoreApplication::quit(); });
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
}

void UpgradeRunner::runEnded(int result)
{
    // A window the user closed during the run has nothing to wait for; otherwise its result
    // waits for the user's press.
    if (result == UserClosed) {
        QCoreApplication::quit();
        return;
    }
    QPointer<ui::UpgradeDialog> shown(dialog.get());
    testseam::upgradeResultShown([shown] { if (shown) shown->buttonPressed(); },
                                 [shown] { if (shown) shown->close(); });
}

void UpgradeRunner::onActiveDialog()
{
    if (!dialog)
        return;
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
}

} // namespace runner
