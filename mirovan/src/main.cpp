// Entry point of the classroom client: brings the process-wide services up in a fixed order,
// runs the event loop and tears them down again in a fixed order.
#include "AppExitListener.h"
#include "AppGlobals.h"
#include "ApplicationHolder.h"
#include "ClientContext.h"
#include "CommandLineParser.h"
#include "SingleApplication.h"
#include "adapter/business/BusinessService.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "crash/DumpFilter.h"
#include "crashguard/CrashGuard.h"
#include "kits/log4z/Log4z.h"
#include "kmrecordserver/VantorProxy.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/ClassEntry.h"
#include "model/serialization/StateLocalSaver.h"
#include "model/serialization/serializationCenter.h"
#include "model/zDnsSaviour.h"
#include "modules/performance/PerformanceCenter.h"
#include "cef/CefApp.h"
#include "gldriver/GlDriverPreload.h"
#include "modules/cef-web-view/CefWebView.h"
#include "record/RecordManager.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "report/reportmanager/ReportManager.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "utils/log/LogBridge.h"
#include "utils/log/LogRecorder.h"
#include "utils/logreporter/LogReporterProxy.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/windows/winhelper.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"
#include "view/common/RasterFirstWindows.h"
#include "view/dialog/DialogEnterClassRoom.h"
#include "win32/console/ConsoleCtrl.h"
#include "win32/process/Process.h"
#include "win32/sync/NamedGuard.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMutex>
#include <QNetworkProxy>
#include <QProcess>
#include <QTextCodec>
#include <QThread>

#include <unistd.h>

// QtCore's runner of the routines registered with qAddPostRoutine (the application object's
// destructor calls it). It takes the list out before running it: a second call runs nothing.
void qt_call_post_routines();

namespace {

const char kUpdaterFile[] = "tovrin.exe";
const char kUpdaterGuardSuffix[] = "-A4E7CF18-EE32-4141-99EF-475C8C39EDE2";
// The updater's second guard suffix, "-C9B6BC96-DD50-2080-44FA-012B0F56AFD2", is not kept: nothing reads it.
const char kUploaderFile[] = "kestrun.exe";
// The uploader's single-instance guard, held in the runtime folder of the client that started it.
const char kUploaderGuard[] = "5cf19cbf-8e3d-4909-834e-7fdac98cab07_m";
const char kDebugProxyProgram[] = "Fiddler.exe";

QMutex g_stateLocalSaverMutex;

bool checkSingleInstance(int argc, char **argv)
{
    SingleApplication::instance()->start(argc, argv);
    return SingleApplication::instance()->isRunning();
}

void startLogFile()
{
    const QString name = QStringLiteral("nbc_") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) +
                         QStringLiteral(".txt");
    LogRecorder::start(name);
    LogBridge::instance()->start();
}

void startSdkLog()
{
    auto *sdkLog = log4z::Log4zManager::instance();
    sdkLog->setLoggerPath((getDataLocationPath() + QStringLiteral("/sdklog/")).toStdString());
    sdkLog->start();
    if (sdkLog->isInfoEnabled())
        sdkLog->info("sdk log start");
}

void stopSdkLog()
{
    auto *sdkLog = log4z::Log4zManager::instance();
    if (sdkLog->isInfoEnabled())
        sdkLog->info("sdk log stop");
    sdkLog->stop();
}

bool hasArgumentEndingWith(int argc, char **argv, const char *suffix)
{
    const QByteArray wanted(suffix);
    if (wanted.isEmpty() || argc < 2)
        return false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).endsWith(wanted))
            return true;
    }
    return false;
}

void setupDebugProxy()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 8888));
}

// With the bug reporter beside the client a crash is handed to it; without, the client writes
// its own small dump into the data location's "dump" folder.
void installCrashHandling()
{
    if (QFileInfo::exists(bugReporterPath())) {
        crashGuardInstall(0, applicationName, QStringLiteral("Lumivo"), 1, 0);
        if (isCrashGuardInstalled())
            return;
        // A guard that could not be set up would leave crashes unrecorded: the small dump takes its place.
    }
    const QString dumpFolder = StandardPath::getDataSubPath(QStringLiteral("dump"));
    if (!crash::installTopLevelDumpFilter(QFile::encodeName(dumpFolder).toStdString()))
        qWarning() << "main: dump folder path too long, crash dumps disabled:" << dumpFolder;
}

void setApplicationFont(bool english)
{
    if (english) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/english/Helvetica Neue.ttf"));
        if (id == -1) {
            qDebug() << "English font init failed";
        } else {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                QApplication::setFont(QFont(families.first()));
        }
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/english/Helvetica Condensed Bold.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/english/HelveticaNeue-Light.otf"));
    } else {
        QApplication::setFont(QFont(QStringLiteral("微软雅黑")));
    }
}

bool loadUISettings(QApplication *)
{
    UISettings *ui = UISettings::instance();
    ui->loadBackgrounds(QStringLiteral(":/json/scripts/background.json"));
    ui->loadDimensions(QStringLiteral(":/json/scripts/dimen.json"));
    const QString lang = ClientContext::instance()->getLanguage();
    ui->setLanguage(lang);
    ui->loadStrings(QStringLiteral(":/json/scripts/string-ch.json"), QStringLiteral("ch"));
    ui->loadStrings(QStringLiteral(":/json/scripts/mutable-string-ch.json"), QStringLiteral("ch"));
    ui->loadStrings(QStringLiteral(":/json/scripts/string-en.json"), QStringLiteral("en"));
    ui->loadStrings(QStringLiteral(":/json/scripts/mutable-string-en.json"), QStringLiteral("en"));
    setApplicationFont(lang == QLatin1String("en"));
    return true;
}

void recordClientVersionToLog()
{
    qDebug().noquote().nospace() << "client version:" << ClientContext::getClientVersion();
    isVerboseLogEnabled = checkVerboseLogSwitch();
    if (!isVerboseLogEnabled)
        qDebug() << "standard product";
    if (ClientContext::instance()->getConfigValue(QStringLiteral("debuglog")) == QLatin1String("1"))
        isDebugLogEnabled = true;
}

bool enterClassRoom(QApplication *)
{
    ClientContext *context = ClientContext::instance();
    if (!context->canEnterClassRoom()) {
        DialogEnterClassRoom dialog;
        dialog.exec();
    }
    User *user = context->getCurrentUser();
    ClassEntry *entry = context->getCurrentClass();
    if (!entry || !user) {
        ClientContext::uninitialize();
        return false;
    }
    qDebug().noquote().nospace() << "roomId:" << loggedMessage(entry->getClassUniqueId());
    qDebug().noquote().nospace() << "actorName:" << loggedMessage(user->getName());
    qDebug().noquote().nospace() << "actorType:" << loggedMessage(user->getType());

    const LoginInfo info = LoginInfo::fromUser(context->getAppId(), *user);
    if (context->getBusinessService()->login(info, 10).code == 1)
        return true;
    qDebug() << "login failed ";
    ClientContext::uninitialize();
    return false;
}

void outputSystemInfo()
{
    SystemInfoManager *info = SystemInfoManager::instance();
    if (!info)
        return;
    qDebug().noquote().nospace() << "guid:" << info->getGuid();
    qDebug().noquote().nospace() << "cpu type:" << info->getCpuName();
    qDebug().noquote().nospace() << "os type:" << info->getOsName();
    qDebug().noquote().nospace() << "os version:" << info->getOsVersion();
    int totalMB = 0;
    int availableMB = 0;
    info->getMemoryStatus(totalMB, availableMB);
    qDebug().nospace() << "memory size total:" << totalMB << ",available:" << availableMB;
}

void restartApplication()
{
    // The quoted path alone: the first start's arguments are not repeated.
    QProcess::startDetached(applicationFilePath, {});
}

void createStateLocalSaver()
{
    QMutexLocker lock(&g_stateLocalSaverMutex);
    SafeSingletonEx<StateLocalSaver>::createInstance()->init();
}

void destroyStateLocalSaver()
{
    QMutexLocker lock(&g_stateLocalSaverMutex);
    if (StateLocalSaver *saver = SafeSingletonEx<StateLocalSaver>::instance())
        saver->uninit();
    SafeSingletonEx<StateLocalSaver>::destroyInstance();
}

} // namespace

int main(int argc, char **argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForLocale());
    qInstallMessageHandler(logMessageHandler);
    // The start page paints before GL starts; the driver's LLVM, loaded before the first GL window
    // and bound to itself, then loads in half the time.
    RasterFirstWindows::begin([] { gldriver::preloadGlDriverLibraries(); });
    // The browser's views share GL contexts: set before the application object exists.
    CefPrepareApplication();
    QApplication *application = ApplicationHolder::application(argc, argv);
    // The application object is never deleted, so Qt would never run the post routines: they
    // run once main is left, on every way out, after main's own closers (where the application
    // object's end would be), while the application they may still use exists. Qt's own are among
    // them: its database connections go once the store's thread has stopped.
    struct PostRoutineRunner
    {
        ~PostRoutineRunner() { qt_call_post_routines(); }
    } postRoutineRunner;
    applicationName = getApplicationName();
    // The browser itself starts with its first view (CefWebView::setup), not here: it would hold up the start page.
    qDebug() << "windows client";

    if (checkSingleInstance(argc, argv))
        return 0;

    startLogFile();
    // The report thread exists before the first report; its post routine stops it when main is
    // left, before exit tears down what it uses.
    ReportManager::instance();
    startSdkLog();
    qDebug().noquote().nospace() << "main: threadId=" << ::gettid();

    const QString configLocation = getAppConfigLocation();
    removeDirRecursively(configLocation + QStringLiteral("/cache/data8"));
    removeDirRecursively(configLocation + QStringLiteral("/cache/prepared"));
    removeDirRecursively(configLocation + QStringLiteral("/sub"));
    removeDirRecursively(configLocation + QStringLiteral("/dump"));
    removeFile(configLocation + QStringLiteral("/WebpageIcons.db"));
    removeFile(configLocation + QStringLiteral("/CEF"));

    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    // Every pointer position reaches the whiteboard: merged while the main thread is busy (a reward
    // animation starting), the moves of a stroke drawn then lose their corners.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/windows/nimbara.ico")));
    auto *exitListener = new AppExitListener(); // lives until the process ends
    QObject::connect(application, &QCoreApplication::aboutToQuit, exitListener, &AppExitListener::onAppExit);
    // Ctrl-C in the client's terminal and a log-out's SIGTERM end it as its exit button does: out
    // of the class first, its browser processes and companions with it.
    win32::SetConsoleCtrlHandler(application, [](DWORD) {
        if (MainWindow *window = MainWindow::instance())
            window->exitApp();
        else
            QCoreApplication::quit();
    });
    applicationFilePath = QCoreApplication::applicationFilePath();

    const QString version = getClientVersion();
    qDebug().noquote().nospace() << "main: client version=" << version;
    if (log4z::Log4zManager::instance()->isInfoEnabled())
        log4z::Log4zManager::instance()->info("main version=" + version.toStdString());

    const bool debugProxy = hasArgumentEndingWith(argc, argv, "fiddler");
    if (debugProxy) {
        if (!isProcessRunning(QString::fromLatin1(kDebugProxyProgram))) {
            qDebug() << "Main: fiddler has not started, cannot run Nimbara with fiddler proxy";
            return 1;
        }
        qDebug() << "main: setup fiddler proxy";
        setupDebugProxy();
    }

    installCrashHandling();

    {
        // Held by any live process, the updater's guard keeps the client from starting.
        win32::NamedGuard updaterGuard(QString::fromLatin1(kUpdaterFile) + QString::fromLatin1(kUpdaterGuardSuffix));
        if (!updaterGuard.create()) {
            qDebug() << "main: failed to create tovrin shared memory ";
            return 1;
        }
    }

    if (winhelper::KillProcess(applicationName + QStringLiteral(".exe")) == 1) {
        // The stale copy's uploader serves this runtime folder: it is ended by the process id its
        // guard holds, under its name, and no other session's uploader with it.
        const qint64 uploader = win32::NamedGuard::holderProcessId(QString::fromLatin1(kUploaderGuard));
        if (uploader > 0)
            win32::terminateProcess(uploader, QString::fromLatin1(kUploaderFile));
    }
    if (!winhelper::enableDebugPrivilege())
        qDebug() << "main: Enable privilege failed";

    qDebug().noquote().nospace() << "main: serialization center:" << serializationCenter::instance()->init();
    // An early return closes the store too, before the process tears down what its thread uses.
    struct StoreCloser
    {
        ~StoreCloser()
        {
            serializationCenter::instance()->uninit();
            serializationCenter::instance()->stopThread();
        }
    } storeCloser;

    if (!ClientContext::initialize()) {
        qCritical() << "main: initialize failed";
        return 1;
    }
    qDebug().noquote().nospace() << "scheme=" << ClientContext::instance()->getConfigValue(QStringLiteral("scheme"));
    createStateLocalSaver();
    if (!loadUISettings(application)) {
        qCritical() << "main: loadUISettings failed";
        return 1;
    }
    zDnsSaviour::instance()->checkAndRescue();
    recordClientVersionToLog();
    // The start's upload request is made now, before a class can change the files it names; its
    // uploader starts once the start page is there.
    const QStringList startUpload = LogReporterProxy::instance()->buildUploadArguments(LogReportStart);
    QObject::connect(ClientContext::instance(), &ClientContext::signal_currentClassSet, LogReporterProxy::instance(),
                     &LogReporterProxy::slot_onUpdateReportFilePara);

    if (debugProxy) {
        ClientContext::instance()->setConfigValue(QStringLiteral("startMode"), QStringLiteral("isolated"));
    } else if (!CommandLineParser().parse(QCoreApplication::arguments())) {
        qCritical() << "main: parseCommandLine failed";
        return 1;
    }

    application->setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/main.qss")) + QStringLiteral(" ") +
                               readTextFile(QStringLiteral(":/qss/scripts/new_ui.qss")));

    const QString startMode = ClientContext::instance()->getConfigValue(QStringLiteral("startMode"));
    if (startMode != QLatin1String("isolated") && startMode != QLatin1String("web")) {
        if (!enterClassRoom(application)) {
            qDebug() << "main: enterClassRoom failed";
            return 1;
        }
    }

    StreamContextManager::instance()->initializeStreamContext();
    RemoteDeviceCheckSession::createInstance();
    reportDeviceInfo();
    VantorProxy::instance();
    MainViewsCenter::create();

    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    hasCustomScheme = !ClientContext::instance()->getConfigValue(QStringLiteral("scheme")).isEmpty();
    // QtWebKit's global settings are set by the main window right before its first QtWebKit view,
    // after the start page's first paint: loading QtWebKit here would hold up the start page.

    // Builds itself and the main window; deleted when it closes at exit.
    auto *schedulePage = new SchedulePage(nullptr);
    // The page has already shown itself or the main window by the start mode: showing it again
    // here would put the start page beside the class window.
    if (schedulePage->isVisible()) {
        schedulePage->activateWindow();
        schedulePage->raise();
    }
    schedulePage->runAfterStartPage(
        [startUpload] { LogReporterProxy::instance()->startCrashReport(startUpload); });
    // Work that loads plugins or asks the system waits for the first paint, so the start page shows sooner.
    schedulePage->runAfterFirstPaint([] {
        PerformanceCenter::instance()->watchOnlineState();
        outputSystemInfo();
    });

    ApplicationHolder::exec();

    isApplicationQuitting = true;
    qDebug() << "main: leave exec";
    destroyStateLocalSaver();
    // uninit is the analytics manager's stop.
    SensorsReportManager::instance()->uninit();
    SingleApplication::instance()->closeServer();
    MainViewsCenter::destroy();
    // "wfea" is the exit payload the gateway side defines for command 2000 (it reads only the number).
    if (VantorProxy *gateway = VantorProxy::instance())
        gateway->sendCommand(VantorProxy::kExitCommand, QByteArrayLiteral("wfea"));
    RecordManager::instance()->destroy();
    ClientContext::uninitialize();
    CefWebView::uninitialize();
    stopSdkLog();
    serializationCenter::instance()->uninit();
    // The store's stop of its worker, under the store's own name.
    serializationCenter::instance()->stopThread();
    ApplicationHolder::release();
    if (SingleApplication::instance()->isRestartRequested())
        restartApplication();
    qInstallMessageHandler(nullptr);
    return 0;
}
