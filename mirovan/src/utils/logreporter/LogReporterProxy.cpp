/*
 * Turns an upload event into a finished request and a detached start of the uploader, then watches
 * that uploader through the local socket. An event passes from sendEvent to buildUploadArguments,
 * which obtains the request, gathers the logs, writes the info file and lets uploadNow lay out the
 * options; startCrashReport then starts the program and the ping timer. Send results come back to
 * slot_OnSendResult, where a run of failures leads into sendEvent again. startProxy uses the
 * socket instead of a new process. m_client doubles as the stopped mark: once it is null, nothing
 * is sent and late results are dropped.
 */
#include "utils/logreporter/LogReporterProxy.h"

#include "ClientContext.h"
#include "utils/UtilityHost.h"
#include "utils/filecollector/AppFileCollector.h"
#include "utils/localserver/NonBlockLocalClient.h"
#include "utils/log/LogRecorder.h"
#include "utils/log/ReportFileWriter.h"
#include "utils/logreporter/LogFileInfoGenerator.h"
#include "utils/logreporter/ReportFilePara.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"
#include "utils/windows/winhelper.h"
#include "win32/FileTimes.h"
#include "win32/process/Process.h"

#include "logtext/LoggedMessage.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QTimerEvent>

namespace {

// Each tick makes one send, so the six sends that can bring about a restart are spread over about
// a minute.
constexpr int kPingIntervalMs = 10000;
// The sixth failed send in a row restarts the uploader.
constexpr int kMaxFailedSends = 5;
// The uploaders started last whose process ids are kept for ending them.
constexpr int kStartedUploadersKept = 8;
// Decides at start-up whether logs are gathered along with a reused request: a file 5 seconds old
// qualifies, one 4 seconds old does not.
constexpr qint64 kMinInfoFileAgeSecs = 5;

// "--reporturl" when "reportServerUrl" has no address: the setting, else its default.
const char kDefaultReportUrlKey[] = "defaultReportServerUrl";
const char kDefaultReportUrl[] = "https://report.lumivo.example";

// An empty tag means the description stays as it is. sendEvent(int) casts without a check, so a
// number outside the enum, such as 3, passes the switch and ends here too.
QString descriptionTag(eLogReportTime type)
{
    switch (type) {
    case LogReportStart:
        return QStringLiteral("client_start_");
    case LogReportLeaveRoom:
        return QStringLiteral("client_leaveroom_");
    case LogReportExit:
        return QStringLiteral("client_exit_");
    case LogReportReporterCrash:
        return QStringLiteral("client_reportercrash_");
    case LogReportHelp:
        return QStringLiteral("client_help_");
    case LogReportClassChanged:
        break;
    }
    return QString();
}

// Three sources in falling order: the host's service address, the configured default, the built-in
// constant. A null context counts as an empty setting, so the result is never empty.
QString reportUrl()
{
    QString url = utilityHost().serviceUrl(QStringLiteral("reportServerUrl"));
    if (url.isEmpty()) {
        ClientContext *context = ClientContext::instance();
        url = context ? context->getConfigValue(QString::fromLatin1(kDefaultReportUrlKey)) : QString();
    }
    return url.isEmpty() ? QString::fromLatin1(kDefaultReportUrl) : url;
}

} // namespace

// Neither a process nor the timer is started here; both wait for the first startCrashReport.
LogReporterProxy::LogReporterProxy(const QString &exeName, const QString &serverName)
    : m_client(new NonBlockLocalClient())
    , m_exeName(exeName)
    , m_serverName(serverName)
{
    // The client reports from its worker thread.
    connect(m_client, &NonBlockLocalClient::signal_sendresult, this, &LogReporterProxy::slot_OnSendResult,
            Qt::QueuedConnection);
}

LogReporterProxy::~LogReporterProxy()
{
    stop();
}

void LogReporterProxy::sendEvent(eLogReportTime type)
{
    // On success the info file is already written when the list comes back, so the request is
    // handed to the writer before the program starts.
    startCrashReport(buildUploadArguments(type));
}

void LogReporterProxy::startProxy()
{
    if (!m_client)
        return;
    ReportFilePara para;
    if (!LogFileInfoGenerator::generateUploadPara(para)) {
        utilityHost().reportUploadTip(QStringLiteral("LogReporterProxy-startProxy-generateUploadPara-failed"));
        return;
    }
    // One request goes out under two commands: "updateinfo" to the running uploader, and "upload"
    // for the info file that the next start-up reads.
    para.cmdType = QStringLiteral("updateinfo");
    m_client->sendDataToServer(m_serverName, para.toJson());
    para.cmdType = QStringLiteral("upload");
    ReportFileWriter::instance()->write(para.toJson());
}

// A second call finds the null pointer and the zero timer id and does nothing, so the destructor
// may follow an explicit stop.
void LogReporterProxy::stop()
{
    if (m_client) {
        m_client->stop();
        delete m_client;
        m_client = nullptr;
    }
    if (m_pingTimerId) {
        killTimer(m_pingTimerId);
        m_pingTimerId = 0;
    }
}

QStringList LogReporterProxy::buildUploadArguments(eLogReportTime type)
{
    ReportFilePara para;
    bool collect = true;
    // At start-up, logs are gathered only with a valid and old enough info file. Otherwise collect
    // is false, the folder stays empty and searchLog becomes "1".
    if (type == LogReportStart)
        collect = loadLastUploadInfo(para);
    // A request loaded from the file is kept, with its old user and server, even when the file was
    // too young for gathering. One without a guid, for example, is invalid and is generated anew.
    if (!para.isValid() && !LogFileInfoGenerator::generateUploadPara(para)) {
        utilityHost().reportUploadTip(QStringLiteral("LogReporterProxy::startProxy-generateUploadPara-failed"));
        return QStringList();
    }

    // The help dialog and a class change leave the logs where they are.
    const bool move = type != LogReportHelp && type != LogReportClassChanged;
    QString folder;
    if (collect) {
        // The flush has to come first, or lines still buffered would be missing from the gathered
        // files.
        LogRecorder::flush();
        if (!AppFileCollector::moveLogFilesToUploadPath(type, folder, QString(), move)) {
            utilityHost().reportUploadTip(QStringLiteral("LogReporterProxy::startProxy-movelogfiles-failed"));
            return QStringList();
        }
    }
    if (type == LogReportStart) {
        // The log file normally made the folder; the request must not depend on it.
        StandardPath::getDataSubPath(QStringLiteral("logs"));
        // The old info file has been read by now, so the writer may take over its path. The other
        // events only call write and rely on this open.
        ReportFileWriter::instance()->open(AppFileCollector::uploadInfoFilePath(QString()));
    }

    para.fileDir = folder;
    para.cmdType = QStringLiteral("upload");
    if (!collect)
        para.searchLog = QStringLiteral("1");
    // toJson leaves out these three fields, so a request read from the file lacks them and they
    // are filled in again for each event.
    para.utype = LogFileInfoGenerator::clientUserType();
    LogFileInfoGenerator::readProductInfo(para.productName, para.productTn);
    if (ClientContext *context = ClientContext::instance()) {
        context->setProductName(para.productName);
        context->setProductTn(para.productTn);
    }
    // Tagging precedes both the write and the command line, so the two carry the same description.
    tagDescription(type, para);
    ReportFileWriter::instance()->write(para.toJson());
    return uploadNow(para);
}

QStringList LogReporterProxy::uploadNow(const ReportFilePara &para)
{
    // Names and values alternate, 17 pairs in 34 entries. An empty value keeps its place as an
    // empty string, or the next option name would be taken for it.
    const QStringList arguments = {
        QStringLiteral("--url"),       para.serverUrl,
        QStringLiteral("--mg"),        para.guid,
        QStringLiteral("--utype"),     para.utype,
        QStringLiteral("--pn"),        para.productName,
        QStringLiteral("--tn"),        para.productTn,
        QStringLiteral("--mn"),        para.masterName,
        QStringLiteral("--mv"),        para.version,
        QStringLiteral("--inst"),      para.institutionId,
        QStringLiteral("--user"),      para.userId,
        // Whole: the uploader files its upload under this description, mobile number included.
        QStringLiteral("--desc"),      para.description,
        QStringLiteral("--mode"),      QStringLiteral("oss"),
        QStringLiteral("--noupload"),  para.noUpload,
        QStringLiteral("--dir"),       para.fileDir,
        QStringLiteral("--searchlog"), para.searchLog,
        QStringLiteral("--reporturl"), reportUrl(),
        QStringLiteral("--writelog"),  isVerboseLogEnabled ? QStringLiteral("1") : QStringLiteral("0"),
        QStringLiteral("--datapath"),  getDataLocationPath(),
    };
    if (isVerboseLogEnabled) {
        // The log is gathered and read by others: its mobile number is masked, as in the request's log lines.
        QStringList logged = arguments;
        // "--desc" is entry 18 here, so entry 19 is masked, and only in the copy.
        const int description = logged.indexOf(QStringLiteral("--desc")) + 1;
        logged[description] = LogFileInfoGenerator::maskedDescription(para.description);
        qDebug().noquote() << "LogReporterProxy::startProxyToUpload:" << loggedMessage(logged);
    }
    LogRecorder::flush();
    return arguments;
}

void LogReporterProxy::startCrashReport(const QStringList &arguments)
{
    // An empty path or a failed start adds no process id, but the timer runs either way, so
    // failing pings can still lead to another start.
    const QString program = win32::companionProgramPath(m_exeName);
    qint64 pid = 0;
    if (program.isEmpty() || !win32::startDetached(program, arguments, QString(), &pid))
        qDebug() << "start kestrunExeName failed";
    else
        m_startedUploaders.append(pid);
    // A start that handed its request over has ended: only the last few can still serve.
    while (m_startedUploaders.size() > kStartedUploadersKept)
        m_startedUploaders.removeFirst();
    if (!m_pingTimerId)
        m_pingTimerId = startTimer(kPingIntervalMs, Qt::CoarseTimer);
}

bool LogReporterProxy::loadLastUploadInfo(ReportFilePara &para)
{
    const QFileInfo file(AppFileCollector::uploadInfoFilePath(QString()));
    if (!file.exists())
        return false;
    // para stays filled even when the age test below gives false; buildUploadArguments counts on
    // that to reuse a young file's request.
    para.loadFromFile(file.absoluteFilePath());
    const QDateTime created = win32::fileCreationTime(file);
    return para.isValid() && created.isValid() &&
           created.secsTo(QDateTime::currentDateTime()) >= kMinInfoFileAgeSecs;
}

void LogReporterProxy::tagDescription(eLogReportTime type, ReportFilePara &para)
{
    // A reused request usually carries the tag of its first event. "client_leaveroom_c1" stays
    // unchanged, while "c1_c2" becomes "client_start_c1_c2" at start-up.
    if (para.description.contains(QLatin1String("client")))
        return;
    para.description.prepend(descriptionTag(type));
}

void LogReporterProxy::slot_OnSendResult(const QString &data, int code)
{
    Q_UNUSED(data)
    // Results still queued when the client was stopped at exit restart nothing.
    if (!m_client)
        return;
    // Only an unbroken run counts: five failures, a success and five more failures leave 5, which
    // is not above the limit.
    m_failCount = code == 0 ? 0 : m_failCount + 1;
    if (m_failCount <= kMaxFailedSends)
        return;
    qCritical() << "LogReporterProxy-slot_OnSendResult-send-failed-exced-6-times-restart-proxy";
    // The old uploader must go first, because it holds the server name the new one needs, and
    // because this call clears the list to which sendEvent adds the new process id.
    endStartedUploaders();
    sendEvent(LogReportReporterCrash);
    m_failCount = 0;
}

void LogReporterProxy::endStartedUploaders()
{
    // Only an uploader this client started, by its process id and still under its name: another
    // session's uploader on the same desktop is left alone.
    for (const qint64 pid : qAsConst(m_startedUploaders)) {
        // Windows reuses process ids, hence the name as a second condition. A process that has
        // already ended gives an error code, which is ignored.
        if (win32::terminateProcess(pid, m_exeName) == ERROR_SUCCESS)
            qDebug() << "LogReporterProxy::endStartedUploaders: ended the uploader" << pid;
    }
    m_startedUploaders.clear();
}

void LogReporterProxy::slot_onUpdateReportFilePara()
{
    // The returned options are dropped on purpose: copying the logs and rewriting the info file is
    // the whole effect, and no process starts.
    buildUploadArguments(LogReportClassChanged);
}

void LogReporterProxy::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_pingTimerId) {
        QObject::timerEvent(event);
        return;
    }
    // An event sent after stop starts the timer again, so a tick can arrive without a client.
    if (!m_client)
        return;
    ReportFilePara ping;
    ping.cmdType = QStringLiteral("ping");
    m_client->sendDataToServer(m_serverName, ping.toCmdJson());
}
