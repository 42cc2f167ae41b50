// The action gateway: a windowless program that the client starts detached and drives with
// window messages; it uploads and downloads class material in the background.
#include "GatewayMessages.h"
#include "LogRecorder.h"
#include "VTMainWindow.h"
#include "Vantor.h"
#include "report/ReportModule.h"
#include "win32/console/ConsoleCtrl.h"
#include "win32/msg/Messages.h"
#include "win32/sync/NamedGuard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDebug>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// The report module sends from a thread of its own: its manager is made there, and an anchor
// object on that thread stays for the life of the process.
void startReportModule()
{
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("report"));
    thread->start();
    auto *anchor = new QObject;
    anchor->moveToThread(thread);
    QMetaObject::invokeMethod(anchor, [] {
        kestrun::ReportManager::instance()->configure(
            kestrun::ReportProgram{QStringLiteral("vantor"), QStringLiteral("itype"), QStringLiteral("lid")});
    }, Qt::BlockingQueuedConnection);
}

} // namespace

int main(int argc, char *argv[])
{
    auto guard = std::make_unique<win32::NamedGuard>(QStringLiteral("VantorMutex"));
    if (!guard->create()) {
        const HWND running = win32::FindWindow(QString(), QStringLiteral("VTMainWindow"));
        std::fprintf(stderr, "vantor runs already, window %u\n", unsigned(running));
        return 0;
    }
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3 || arguments.at(1) != QLatin1String("lmv")) {
        qDebug() << "invalid arguments and quit";
        std::fprintf(stderr, "invalid arguments and quit\n");
        return -1;
    }
    qInstallMessageHandler(vantor::LogRecorder::messageHandler);
    vantor::LogRecorder::start(
        QStringLiteral("vantor_%1.log").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"))));

    auto parser = std::make_unique<QCommandLineParser>();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("configuration"), QStringLiteral("config"));
    const QCommandLineOption testOption(QStringLiteral("test"), QStringLiteral("test run"));
    parser->addOption(configOption);
    parser->addOption(testOption);
    parser->addPositionalArgument(QStringLiteral("mode"), QStringLiteral("start mode"));
    parser->process(arguments);
    const QString configText = parser->value(configOption);

    startReportModule();
    static vantor::Vantor *gateway = new vantor::Vantor;
    qDebug() << "Action:main thread:" << QThread::currentThreadId();

    auto window = std::make_unique<vantor::VTMainWindow>(gateway);
    window->setWindowFlags(vantor::VTMainWindow::gatewayFlags(window->windowFlags()));
    window->showMinimized();
    window->hide();
    vantor::reportCommonTipChecked(QStringLiteral("start"));

    if (!configText.isEmpty()) {
        QString json = configText;
        json.replace(QLatin1Char('\''), QLatin1Char('"'));
        gateway->processCommand(vantor::GATEWAY_CMD_CONFIG, json.toUtf8());
    }
    // Uploads an earlier run could not finish, queued as if the client had sent them again.
    for (const auto &command : vantor::Vantor::takePendingUploads())
        gateway->processCommand(command.first, command.second);
    if (parser->isSet(testOption))
        gateway->processCommand(vantor::GATEWAY_CMD_EXIT, QByteArray());
    // Ctrl-C and a log-out's SIGTERM take the exit command's way: what is under way ends first.
    win32::SetConsoleCtrlHandler(&app, [](DWORD) { gateway->processCommand(vantor::GATEWAY_CMD_EXIT, QByteArray()); });

    const int code = app.exec();
    guard.reset();
    window.reset();
    parser.reset();
    return code == 0 ? 0 : 1;
}
