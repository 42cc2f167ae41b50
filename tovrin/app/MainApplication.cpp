/*
 * Sets up and tears down the updater process. initialize() has an interrupted run put right, looks
 * for a running instance, reads the command line and the ini file, and opens the local socket by
 * which later starts reach this one. Later steps build on stored results: the version is read from
 * the product path, and the data folder and socket names come from the server name. A second
 * instance is reported through multiInstance_ with a true result, not as a failure. uninitialize()
 * closes the sockets and the reporter before the destructor frees the pool and servers.
 */
#include "app/MainApplication.h"

#include "app/TestSeam.h"
#include "common/UpdateHistory.h"
#include "common/UpdateInfoManager.h"
#include "common/WinHelpers.h"
#include "data_report/DataReporter.h"
#include "runner/UpgradeJournal.h"
#include "win32/RuntimeDir.h"
#include "win32/deviceid/CSeqIDGen.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkProxy>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <unistd.h>
#include <vector>

namespace {

const QString kDefaultServerName = QStringLiteral("tovrin{BEA83754-F8C8-4DD3-8A1A-1197EF25F64D}");
const QString kDefaultReportUrl = QStringLiteral("http://report.lumivo.cn/common.gif");
const QString kDefaultLogUploadUrl = QStringLiteral("https://api.lumivo.cn/tool/clientdebugfile");
constexpr int kProbeTimeoutMs = 5000;

ProtectFiles &protectFileLists()
{
    static ProtectFiles lists;
    return lists;
}

QString configPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tovrin.ini");
}

// The connection is also the message: the upgrade and silent update servers turn newConnection
// into a signal of the application, so the running instance notices a probe. The wait ends after
// kProbeTimeoutMs at the latest.
bool probe(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(win32::localSocketPath(name), QIODevice::ReadWrite);
    return socket.waitForConnected(kProbeTimeoutMs);
}

// Walks "/"-separated parts from the updater's folder; false when a folder is missing.
bool walk(QDir *dir, const QStringList &parts)
{
    for (const QString &part : parts) {
        // Empty parts are skipped, so a leading "/" does not make the path absolute: "/a/b" is a/b
        // below the start folder. After a failure *dir stays at the last folder reached.
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (!dir->cd(part))
            return false;
    }
    return true;
}

[[noreturn]] void execProduct(const QString &product)
{
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(product));
    const QStringList given = QCoreApplication::arguments().mid(1);
    for (const QString &a : given)
        args.push_back(a.toLocal8Bit());
    // argv holds bare pointers into args, so args is complete before the first one is taken and
    // lives until execv. The list must end in a null pointer.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
    // execv comes back only on failure. _exit then ends the process without running exit handlers
    // or destructors.
    qCritical() << QStringLiteral("recovered product start failed, path:%1").arg(product);
    ::_exit(255);
}

} // namespace

int compareVersion(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    if (pa.size() != 4 || pb.size() != 4)
        return 0;
    for (int i = 0; i < 4; ++i) {
        const int x = pa.at(i).toInt();
        const int y = pb.at(i).toInt();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QDir updaterDataDir()
{
    // The folder is worked out once and kept. The first call therefore has to come after
    // parseConfig has stored the server name, which is the last part of the path.
    static const QDir dir = [] {
        QDir d(QStandardPaths::writableLocation(QStandardPaths::DataLocation));
        const QString name = app::MainApplication::instance() ? app::MainApplication::instance()->localServerName()
                                                              : QString();
        // The log set-up normally made the location already; without it the one-level mkdir below fails.
        QDir().mkpath(d.absolutePath());
        d.mkdir(name);
        d.cd(name);
        return d;
    }();
    return dir;
}

namespace app {

MainApplication::MainApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    threadPool_ = new QThreadPool(this);
}

MainApplication::~MainApplication()
{
    // The pool waits for its running job and the servers go before the update description,
    // history and texts are destroyed, not after them with the other children.
    removeTranslator(&translator_);
    delete threadPool_;
    delete checkUpdateServer_;
    delete upgradeServer_;
    delete silentUpdateServer_;
}

MainApplication *MainApplication::instance()
{
    return qobject_cast<MainApplication *>(QCoreApplication::instance());
}

// True means either ready to run or nothing more to set up; the caller has to look at
// multiInstance_ and the action to tell these apart. False is a bad command line, config or
// product version. The order matters: the language must be known before the translator is loaded,
// and the config before proxy, version and servers.
bool MainApplication::initialize()
{
    qInfo() << QStringLiteral("mainapplication initialize");
    QThread::msleep(ulong(testseam::startPauseMs()));

    // A run that was killed part way is put right before anything else; a copy of the updater
    // left at the product's path then starts the product it stands for.
    const QString recoveredProduct = UpgradeJournal::recoverAll(QCoreApplication::applicationFilePath());
    if (!recoveredProduct.isEmpty())
        execProduct(recoveredProduct);

    // Asked before the command line is parsed, so a running silent update or upgrade ends this
    // set-up whatever the arguments are.
    if (checkRunningInstance())
        return true;
    if (!parseCommandLine()) {
        qCritical() << QStringLiteral("parse commandline error");
        return false;
    }
    // A silent update always speaks Chinese and names the machine by its own device id; when the
    // id cannot be built the guid stays empty and the check is not sent.
    if (mode_ == QLatin1String("silent") && action_ == QLatin1String("silentupdate")) {
        lang_ = QStringLiteral("cn");
        char id[33] = {};
        getDeviceGuid(id, sizeof id);
        guid_ = QString::fromLatin1(id);
    }
    // Task actions leave before config, proxy, history and sockets are set up, so nothing they use
    // may rely on those.
    if (action_ == QLatin1String("installtask") || action_ == QLatin1String("uninstalltask")
        || action_ == QLatin1String("updatetask")) {
        multiInstance_ = false;
        return true;
    }
    translator_.load(QStringLiteral(":/translations/%1_%2.qm").arg(selfName(), lang_));
    installTranslator(&translator_);
    if (!parseConfig()) {
        qCritical() << QStringLiteral("parse config error");
        return false;
    }
    if (enableProxy_)
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost_, quint16(proxyPort_)));
    // compareVersion gives 0 for a version without four fields, so such a product could not be
    // told from an older or newer one.
    if (productVersion().split(QLatin1Char('.')).size() != 4) {
        qCritical() << QStringLiteral("product version is invalid, version:%1").arg(productVersion());
        return false;
    }
    // From here on the config is in place: the socket names and the history folder are both built
    // from localServerName_.
    initLocalServers();
    updateHistory()->load(updaterDataDir().absoluteFilePath(QStringLiteral("tovrin_history.ini")));
    // With a single thread the pool's jobs cannot overlap.
    threadPool_->setMaxThreadCount(1);
    setQuitOnLastWindowClosed(false);
    if (lang_ == QLatin1String("cn") || lang_ == QLatin1String("en"))
        setFont(QFont(QStringLiteral("Microsoft YaHei UI")));
    data_report::DataReporter::instance()->initialize(productReportUrl_, productName_, productTn_, guid_,
                                                      productVersion(), mode_);
    return true;
}

void MainApplication::uninitialize()
{
    closeLocalServers();
    data_report::DataReporter::instance()->unInitialize();
}

// Copies the options into the members, then accepts three kinds of call: a silent update, a task
// action, and a normal check or upgrade, which alone must name mode, language and master process.
// In the normal case a value that fails is cleared before false is returned.
bool MainApplication::parseCommandLine()
{
    QCommandLineParser parser;
    // Makes "-mode auto" mean the same as "--mode auto"; by default Qt would read it as the single
    // letters m, o, d and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const struct { const char *name, *description, *value; } options[] = {
        {"mode", "value is manual or auto", "mode"},
        {"action", "value is checkupdate or upgrade", "action"},
        {"guid", "value is user's guid", "guid"},
        {"masterpid", "master process's pid", "pid"},
        {"lang", "value is current language", "lang"},
        {"masterhwnd", "value is master process's main window", "mainwindow"},
        {"notify", "should notify master", "notify"},
        {"innerinstid", "Inner Institution ID", "innerinstid"},
        {"startdate", "value for task scheduler startdate", "startdate"},
        {"enddate", "value for task scheduler enddate", "enddate"},
        {"during", "value for task scheduler during time", "during"},
        {"repetition", "value for task scheduler repetition time", "repetition"},
        {"daysinterval", "value for task scheduler days interval", "daysinterval"},
    };
    for (const auto &o : options)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString::fromLatin1(o.description),
                                            QString::fromLatin1(o.value)));
    // process() ends the program itself on an unknown option or a missing value, so the code below
    // sees well-formed options.
    parser.process(arguments());

    // Paired with options[] by index, so both lists must keep the same order. daysinterval is last
    // there and left out here because it is stored as a number.
    QString *members[] = {&mode_, &action_, &guid_, &masterPid_, &lang_, &masterHwnd_, &notify_, &innerInstId_,
                          &startDate_, &endDate_, &during_, &repetition_};
    for (int i = 0; i < int(std::size(members)); ++i) {
        const QString name = QString::fromLatin1(options[i].name);
        // When an option is repeated the last value counts: "-mode auto -mode manual" gives
        // manual.
        if (parser.isSet(name))
            *members[i] = parser.values(name).constLast();
    }
    if (parser.isSet(QStringLiteral("daysinterval")))
        daysInterval_ = parser.values(QStringLiteral("daysinterval")).constLast().toInt();

    QString line = QStringLiteral("parsed commandline: ");
    for (const QString &a : arguments().mid(1))
        line += QLatin1Char(' ') + a;
    qDebug() << line;

    if (mode_ == QLatin1String("silent") && action_ == QLatin1String("silentupdate"))
        return true;
    if (action_ == QLatin1String("installtask") || action_ == QLatin1String("uninstalltask")
        || action_ == QLatin1String("updatetask"))
        return true;
    if (mode_ != QLatin1String("auto") && mode_ != QLatin1String("manual")) {
        mode_.clear();
        return false;
    }
    if (action_ != QLatin1String("checkupdate") && action_ != QLatin1String("upgrade")) {
        action_.clear();
        return false;
    }
    // The three belong together: if one is empty, all are cleared.
    if (guid_.isEmpty() || masterPid_.isEmpty() || masterHwnd_.isEmpty()) {
        guid_.clear();
        masterPid_.clear();
        masterHwnd_.clear();
        return false;
    }
    if (lang_ == QLatin1String("en"))
        return true;
    if (lang_ != QLatin1String("cn")) {
        lang_.clear();
        return false;
    }
    return true;
}

bool MainApplication::parseConfig()
{
    if (!QFile::exists(configPath())) {
        qCritical() << QStringLiteral("config file not exists");
        return false;
    }
    QSettings s(configPath(), QSettings::IniFormat);
    // Has to come before the first value is read; otherwise non-ASCII text, such as a product
    // description, would not be decoded as UTF-8.
    s.setIniCodec("UTF8");
    s.beginGroup(QStringLiteral("product"));
    productName_ = s.value(QStringLiteral("ProductName")).toString();
    productDesc_ = s.value(QStringLiteral("ProductDesc")).toString();
    productUrl_ = s.value(QStringLiteral("ProductUrl")).toString();
    const QString productExeSetting = s.value(QStringLiteral("ProductExe")).toString();
    productExe_ = productExeSetting;
    initExePath(productExeSetting);
    productTn_ = s.value(QStringLiteral("ProductTn")).toString();
    updateUrl_ = s.value(QStringLiteral("UpdateUrl")).toString();
    // toUInt gives 0 for a missing, negative or non-numeric text, and 0 is refused by the check at
    // the end.
    checkInterval_ = s.value(QStringLiteral("CheckInterval")).toString().toUInt();
    checkIntervalAfterUserCancel_ = s.value(QStringLiteral("CheckIntervalAfterUserCancel")).toString().toUInt();
    productReportUrl_ = s.value(QStringLiteral("ProductReportUrl"), kDefaultReportUrl).toString();
    productLogUploadUrl_ = s.value(QStringLiteral("ProductLogUploadUrl"), kDefaultLogUploadUrl).toString();
    enableProxy_ = s.value(QStringLiteral("EnableProxy"), false).toBool();
    // The proxy EnableProxy turns on defaults to its fixed address; a setting lets a proxy on a port
    // picked at run time (a test's own) stand in, which a fixed port on a shared machine cannot.
    proxyHost_ = s.value(QStringLiteral("ProxyHost"), QStringLiteral("127.0.0.1")).toString();
    proxyPort_ = s.value(QStringLiteral("ProxyPort"), 8888).toInt();
    // Without a limit a transfer that stops sending would hold the updater for ever.
    bool timeoutOk = false;
    const int timeout = s.value(QStringLiteral("TransferTimeout"), 60).toInt(&timeoutOk);
    // A setting of 120 stays 120, while "abc", 0 and -5 all become 60.
    transferTimeout_ = timeoutOk && timeout > 0 ? timeout : 60;
    upgradeDir_ = s.value(QStringLiteral("UpgradeDir"), QStringLiteral(".")).toString();
    localServerName_ = s.value(QStringLiteral("LocalServerName"), kDefaultServerName).toString();
    s.endGroup();
    // A bad upgrade folder does not fail the config; the outcome is kept in upgradeDirResolved_.
    upgradeDirResolved_ = initUpgradeDir(upgradeDir_);

    // The multi-argument arg() replaces all markers in one pass, so a "%2" inside a
    // percent-encoded URL is not taken for a marker.
    qInfo() << QStringLiteral("parsed config: product_name:%1, product_desc:%2, product_url:%3,product_exe:%4, "
                              "product_update_url:%5, check_interval:%6,check_interval_after_user_cancel:%7, "
                              "product_tn:%8")
                   .arg(productName_, productDesc_, productUrl_, productExe_, updateUrl_,
                        QString::number(checkInterval_),
                        QString::number(checkIntervalAfterUserCancel_),
                        productTn_);
    if (productName_.isEmpty() || productDesc_.isEmpty() || productUrl_.isEmpty() || productExe_.isEmpty()
        || productTn_.isEmpty() || updateUrl_.isEmpty() || checkInterval_ == 0 || checkIntervalAfterUserCancel_ == 0) {
        qCritical() << QStringLiteral("parsed config key invalid");
        return false;
    }
    return true;
}

// Resolves the setting against the updater's folder. With the updater in /opt/p/updater,
// "../bin/viewer" gives productDir_ /opt/p/bin and productExe_ viewer. A bare file name leaves
// parts empty, so the updater's own folder is used and no files need protecting.
bool MainApplication::initExePath(const QString &productExeSetting)
{
    qInfo() << QStringLiteral("Init exe path dir.");
    if (productExeSetting.isEmpty()) {
        qCritical() << QStringLiteral("Config key productExe not valid.");
        return false;
    }
    QStringList parts = productExeSetting.split(QLatin1Char('/'));
    const QString last = parts.takeLast();
    QDir dir(QCoreApplication::applicationDirPath());
    if (!walk(&dir, parts)) {
        qCritical() << QStringLiteral("Config key productExe not valid.");
        return false;
    }
    productExePath_ = dir.absolutePath() + QLatin1Char('/') + last;
    productDir_ = dir.absolutePath();
    productExe_ = last;
    qInfo() << QStringLiteral("product_exe_path : %1").arg(productExePath_);
    qInfo() << QStringLiteral("product_exe : %1").arg(productExe_);
    if (dir.absolutePath() == QCoreApplication::applicationDirPath()) {
        needProtectFiles_ = false;
        qInfo() << QStringLiteral("product exe and tovrin in the same path. ");
    } else {
        qInfo() << QStringLiteral("product exe and tovrin in different path. Init protect files.");
        // The lists live as long as the process; without this test a second call would enter the
        // files twice.
        if (protectFileLists().sources.isEmpty())
            initProtectFiles(QCoreApplication::applicationDirPath());
    }
    return true;
}

// Pairs each library and ini file below the updater's folder with the same relative path below
// productDir_, which must be set first. With the updater in /opt/p/updater, cut is 14, so
// /opt/p/updater/lib/libx.so.1 leaves /lib/libx.so.1 and the target becomes
// /opt/p/bin/lib/libx.so.1.
void MainApplication::initProtectFiles(const QString &folder, const QStringList &above)
{
    const QDir dir(folder);
    const int cut = QCoreApplication::applicationDirPath().size();
    // Libraries are "*.so" here, versioned names such as libx.so.1 included.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.so"), QStringLiteral("*.so.*"), QStringLiteral("*.ini")}, QDir::Files,
                          QDir::Unsorted);
    for (const QFileInfo &f : files) {
        const QString source = f.absoluteFilePath();
        const QString target = productDir_ + source.mid(cut);
        protectFileLists().sources.append(source);
        protectFileLists().targets.append(target);
        qInfo() << QStringLiteral("protect file: %1").arg(target);
    }
    // Canonical paths have links resolved, so a folder is recognised under another name. The list
    // holds the folders on the way down and not their siblings, so a folder reached by two ways is
    // entered both times.
    const QStringList walked = QStringList(above) << dir.canonicalPath();
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &f : folders) {
        // A link back to a folder on the way down would be walked without end.
        if (walked.contains(f.canonicalFilePath())) {
            qWarning() << QStringLiteral("protect files: folder link loop skipped: %1").arg(f.absoluteFilePath());
            continue;
        }
        initProtectFiles(f.absoluteFilePath(), walked);
    }
}

// upgradeDir_ goes from the raw setting to an absolute path; the default "." resolves to the
// updater's own folder. On failure the raw text stays.
bool MainApplication::initUpgradeDir(const QString &upgradeDirSetting)
{
    qInfo() << QStringLiteral("Init upgrade dir.");
    if (upgradeDirSetting.isEmpty()) {
        qCritical() << QStringLiteral("Config key UpgradeDir not valid.");
        return false;
    }
    QDir dir(QCoreApplication::applicationDirPath());
    if (!walk(&dir, upgradeDirSetting.split(QLatin1Char('/')))) {
        qCritical() << QStringLiteral("Config key UpgradeDir not valid.");
        return false;
    }
    upgradeDir_ = dir.absolutePath();
    qInfo() << QStringLiteral("upgradeDir : %1").arg(upgradeDir_);
    return true;
}

// Read from the product file once and then kept, so a file replaced later does not change the
// answer. An empty result is not kept and leads to another read.
QString MainApplication::productVersion()
{
    if (productVersion_.isEmpty()) {
        productVersion_ = getFileVersion(productExePath_);
        qInfo() << QStringLiteral("product version:%1").arg(productVersion_);
    }
    return productVersion_;
}

ProtectFiles MainApplication::protectFiles() const
{
    return protectFileLists();
}

UpdateHistory *MainApplication::updateHistory()
{
    if (!updateHistory_)
        updateHistory_ = std::make_unique<UpdateHistory>();
    return updateHistory_.get();
}

UpdateInfoManager *MainApplication::updateInfoManager()
{
    if (!updateInfoManager_)
        updateInfoManager_ = std::make_unique<UpdateInfoManager>();
    return updateInfoManager_.get();
}

QString MainApplication::selfName() const
{
    return QCoreApplication::applicationName();
}

QString MainApplication::selfVersion() const
{
    // Program files carry no ".exe" here: the running program's own file stands for selfName() in its folder.
    return getFileVersion(QCoreApplication::applicationFilePath());
}

bool MainApplication::checkRunningInstance()
{
    // checkupdate is not probed here, because whether it blocks depends on the action, which is
    // not parsed yet.
    if (probe(localServerName_ + QStringLiteral("silentupdate"))) {
        qInfo() << QStringLiteral("silent update server already exists");
        multiInstance_ = true;
        return true;
    }
    if (probe(localServerName_ + QStringLiteral("upgrade"))) {
        qInfo() << QStringLiteral("upgrade server already exists");
        multiInstance_ = true;
        return true;
    }
    return false;
}

QLocalServer *MainApplication::listen(const QString &name)
{
    auto *server = new QLocalServer(this);
    // Only this user's processes may connect: another user's updater must not wake our dialog.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = win32::localSocketPath(name);
    // On Unix a killed process leaves its socket file behind, and listen then fails with
    // AddressInUseError. Removing the file and listening again takes the name over. That would
    // also take it from a live server, so the names have to be probed first.
    if (!server->listen(path) && server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(path);
        server->listen(path);
    }
    return server;
}

// Opens at most one server, named after the action. A running check blocks another check but not
// an upgrade or silent update, while a running upgrade blocks them all; a blocked start sets
// multiInstance_ and opens none.
void MainApplication::initLocalServers()
{
    qInfo() << QStringLiteral("mainapplication init localserver");
    if (probe(localServerName_ + QStringLiteral("checkupdate"))) {
        qInfo() << QStringLiteral("checkupdate server already exists");
        if (action_ == QLatin1String("checkupdate")) {
            multiInstance_ = true;
            return;
        }
    }
    if (probe(localServerName_ + QStringLiteral("upgrade"))) {
        qInfo() << QStringLiteral("upgrade server already exists");
        multiInstance_ = true;
        return;
    }
    if (action_ == QLatin1String("checkupdate")) {
        checkUpdateServer_ = listen(localServerName_ + QStringLiteral("checkupdate"));
    } else if (action_ == QLatin1String("upgrade")) {
        upgradeServer_ = listen(localServerName_ + QStringLiteral("upgrade"));
        connect(upgradeServer_, &QLocalServer::newConnection, this, &MainApplication::signal_activeUpgradeDialog);
    } else if (action_ == QLatin1String("silentupdate")) {
        silentUpdateServer_ = listen(localServerName_ + QStringLiteral("silentupdate"));
        connect(silentUpdateServer_, &QLocalServer::newConnection, this, &MainApplication::signal_showDialog);
    }
}

// Stops listening but keeps the objects, which the destructor deletes. Servers that this action
// did not need are null and are skipped.
void MainApplication::closeLocalServers()
{
    for (QLocalServer *server : {checkUpdateServer_, upgradeServer_, silentUpdateServer_}) {
        if (server)
            server->close();
    }
}

} // namespace app
