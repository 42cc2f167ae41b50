// The updater: one action per process, chosen by the command line.
#include "app/MainApplication.h"
#include "common/UpdaterLog.h"
#include "runner/MainRunner.h"

#include <QDebug>

int main(int argc, char *argv[])
{
    // Without a display the window is drawn off screen; the run goes on the same.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int exitCode = -1;
    {
        app::MainApplication application(argc, argv);
        initUpdaterLog();
        if (!application.initialize()) {
            qCritical() << QStringLiteral("application initialize failed");
        } else if (application.isMultiInstance()) {
            qDebug() << QStringLiteral("multi instance running, quit now");
            exitCode = 0;
        } else {
            std::shared_ptr<runner::MainRunner> runner = runner::createMainRunner(application.action());
            if (!runner) {
                qCritical() << QStringLiteral("main runner is invalid, action:%1").arg(application.action());
            } else if (!runner->initialize()) {
                qCritical() << QStringLiteral("main runner init error, action:%1").arg(application.action());
            } else {
                const int ret = runner->run();
                qInfo() << QStringLiteral("main runner run complete, ret:%1").arg(ret);
            }
        }
        application.uninitialize();
        finishUpdaterLog();
    }
    return exitCode;
}
