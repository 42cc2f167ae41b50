// The crash and log uploader: one serving instance per user beside the client; every later
// start hands its request to it and ends.
#include "CommandLine.h"
#include "MainWindow.h"
#include "ReportFilePara.h"
#include "UploadManger.h"
#include "UploaderLog.h"
#include "report/ReportModule.h"
#include "win32/console/ConsoleCtrl.h"
#include "win32/sync/NamedGuard.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

using namespace kestrun;

int main(int argc, char *argv[])
{
    // A windowless program: without a display the default platform would abort.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindow window;
    window.showMinimized();
    window.hide();
    qInstallMessageHandler(messageHandler);
    ReportManager::instance()->configure(ReportProgram());

    win32::NamedGuard guard(QStringLiteral("5cf19cbf-8e3d-4909-834e-7fdac98cab07_m"));
    // Only a guard that already exists means another instance; one that cannot be made at all
    // leaves this start to serve.
    const bool otherInstance = !guard.create() && guard.error() == ERROR_ALREADY_EXISTS;
    if (otherInstance)
        qDebug() << "other instance is running";

    ReportFilePara record;
    if (!parseCommandLine(app, record))
        return -1;

    if (writeLogSwitch()) {
        const QString name = QStringLiteral("nbc_kestrun_%1.txt")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")));
        UploaderLog::instance().open(QStringLiteral("%1/logs/%2").arg(record.datapath, name));
    }

    UploadManger *manager = UploadManger::instance();
    // While another instance holds the guard its server may still be starting: the hand-over
    // is tried again for up to 10 s.
    QElapsedTimer clock;
    clock.start();
    do {
        if (manager->pingServer() && manager->sendReportFileParaToServer(record)) {
            qDebug() << "server is running, about to exit...";
            return 0;
        }
        if (!otherInstance)
            break;
        QThread::msleep(200);
    } while (clock.elapsed() < 10000);
    if (otherInstance) {
        qDebug() << "other instance is running, about to exit...";
        return 0;
    }

    manager->startServer();
    manager->addToUploadFileToQueue(record);
    manager->run();
    // Ctrl-C and a log-out's SIGTERM end the uploader as its own end does, its log closed.
    win32::SetConsoleCtrlHandler(&app, [](DWORD) { QCoreApplication::quit(); });
    const int code = app.exec();
    manager->stop();
    if (writeLogSwitch())
        UploaderLog::instance().close();
    return code;
}
