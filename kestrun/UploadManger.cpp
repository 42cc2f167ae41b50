/*
 * Receives upload requests over a local socket, queues them and works them off, while watching
 * whether the client program is still running. Messages reset a silence counter and may add tasks;
 * the timer that startServer() sets up advances that counter and then calls run(), which hands
 * each task to a Reporter. The last accepted request is remembered as the master record and
 * supplies the parameters for collecting logs after the client's end and for picking up left-over
 * staging folders. Once m_keepAlive is false and the queue is empty, run() ends the process.
 */
#include "UploadManger.h"

#include "LogCollector.h"
#include "Reporter.h"
#include "Settings.h"
#include "report/ReportModule.h"
#include "utils/localserver/LocalClientWrapper.h"
#include "utils/localserver/LocalServerWrapper.h"
#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTimerEvent>
#include <QUrl>


namespace kestrun {

namespace {

// A folder that is gone (sent meanwhile, or removed for want of logs) leaves the rest of the
// request, its dumps above all, to act on.
ReportFilePara withoutGoneFolder(ReportFilePara request)
{
    if (!request.fileDir.isEmpty() && !QFileInfo::exists(request.fileDir))
        request.fileDir.clear();
    return request;
}

} // namespace

UploadManger::UploadManger()
    : m_server(std::make_unique<LocalServerWrapper>())
    , m_client(new LocalClientWrapper(this))
{
    connect(m_server.get(), &LocalServerWrapper::signal_recvdata, this, &UploadManger::slot_OnRecvClientData);
}

UploadManger::~UploadManger() = default;

bool UploadManger::pingServer()
{
    if (!m_client)
        return false;
    return m_client->synchSendDataToServer(uploaderServerName(), makePingRequest(), 10);
}

bool UploadManger::sendReportFileParaToServer(const ReportFilePara &request)
{
    const QString json = request.toJson();
    qDebug().noquote() << QStringLiteral("UploadManger::sendReportFileParaToServer:") + json;
    if (!m_client)
        return false;
    return m_client->synchSendDataToServer(uploaderServerName(), json, 10);
}

bool UploadManger::startServer()
{
    if (!m_server)
        return false;
    const bool ok = m_server->startServer(uploaderServerName());
    // The timer starts even if the server did not: with m_keepAlive false, the next tick then
    // works off the queue and exits. The test for 0 keeps a second call from starting another
    // timer.
    if (m_timerId == 0)
        m_timerId = startTimer(scaledMs(5000), Qt::CoarseTimer);
    if (!ok)
        m_keepAlive = false;
    return ok;
}

// Can be called repeatedly. The server object is given up, so startServer() returns false from
// then on.
void UploadManger::stop()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_server) {
        m_server->stopServer();
        m_server.reset();
    }
}

void UploadManger::stopAndExit()
{
    stop();
    // Beacons are sent from the event loop: one reported just before the end (the start of
    // the last task, when that task had nothing to wait for) would otherwise never leave.
    if (!ReportManager::instance()->waitForSent(kBeaconDrainMs))
        qDebug() << "UploadManger::stopAndExit: beacons still on their way are dropped";
    // Queued, so a call made before the event loop runs ends that loop as soon as it starts.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void UploadManger::setMasterPara(const ReportFilePara &request)
{
    // The record may be passed to itself, and then there is nothing to copy.
    if (m_masterPara && m_masterPara.get() == &request)
        return;
    if (!m_masterPara)
        m_masterPara = std::make_unique<ReportFilePara>();
    m_masterPara->cmdType = request.cmdType;
    m_masterPara->assign(request);
}

// Compares the last folder name, so "x/a_1/" is found as "a_1". Trailing slashes go first, because
// fileName() is empty for a path ending in one. A task already taken out by run() is not found.
bool UploadManger::isQueued(const QString &name)
{
    QMutexLocker lock(&m_queueLock);
    for (const ReportFilePara &task : qAsConst(m_queue)) {
        // The folder's own name, not a part of it: "…_1" is not "…_10".
        QString dir = task.fileDir;
        while (dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        if (QFileInfo(dir).fileName() == name)
            return true;
    }
    return false;
}

int UploadManger::queueSize()
{
    QMutexLocker lock(&m_queueLock);
    return m_queue.size();
}

// Gate for messages and upload-info files alike. It wants a plain program name, an http or https
// URL with a host, and a folder that is empty or below that program's staging root. The folder
// test matters because a Reporter deletes the folder after sending it.
bool UploadManger::isAcceptable(const ReportFilePara &r)
{
    if (!isPlainProgramName(r.masterName))
        return false;
    const QUrl url(r.serverUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return false;
    return r.fileDir.isEmpty() || isBelowStagingRoot(r.masterName, r.fileDir);
}

// When the queue is full the new task is the one dropped, and the caller is not told. Its files
// stay on disk.
void UploadManger::enqueue(const ReportFilePara &task)
{
    QMutexLocker lock(&m_queueLock);
    if (m_queue.size() >= kMaxQueuedTasks) {
        qWarning() << "UploadManger::enqueue:queue is full, task dropped";
        return;
    }
    m_queue.append(task);
}

void UploadManger::addToUploadFileToQueue(const ReportFilePara &incoming)
{
    const ReportFilePara request = withoutGoneFolder(incoming);
    if (!request.isValid() || !isAcceptable(request)) {
        qCritical() << "addToUploadFileToQueue-param-not-valide";
        return;
    }
    ReportFilePara task = request.copyForQueue();
    // Counts runs, not repeats: each failed run takes one off, 3, 2, 1, 0, and a task that comes
    // up with 0 is discarded by run().
    task.attemptsLeft = 3;
    setMasterPara(request);
    enqueue(task);
}

void UploadManger::slot_OnRecvClientData(QString data)
{
    if (data.isEmpty()) {
        qDebug() << "UploadManger::slot_OnRecvClientData:data is empty";
        return;
    }
    if (data.size() > kMaxMessageChars) {
        qWarning() << "UploadManger::slot_OnRecvClientData:data too long, dropped:" << data.size();
        return;
    }
    // Any message of acceptable size proves that the client lives, even one of an unknown type.
    // Clearing m_masterEndCollected lets the client's next end be handled afresh.
    m_silentTicks = 0;
    m_keepAlive = true;
    m_masterEndCollected = false;
    const QString cmdType = readCmdType(data);
    if (cmdType == QLatin1String("ping"))
        return;
    if (cmdType == QLatin1String("updateinfo")) {
        qDebug().noquote() << QStringLiteral("UploadManger::slot_OnRecvClientData:recv updateinfo:") + data;
        ReportFilePara received;
        received.fromJson(data);
        const ReportFilePara request = withoutGoneFolder(received);
        // Checked like an upload: these parameters name the watched process and where its logs go.
        if (!isAcceptable(request)) {
            qCritical() << "addToUploadFileToQueue-param-not-valide";
            return;
        }
        setMasterPara(request);
        return;
    }
    if (cmdType == QLatin1String("upload")) {
        qDebug().noquote() << QStringLiteral("UploadManger::slot_OnRecvClientData:recv upload:") + data;
        ReportFilePara request;
        request.fromJson(data);
        addToUploadFileToQueue(request);
        // Starts at once instead of at the next tick. If a run is under way, this call returns and
        // the outer loop picks the task up.
        run();
    }
}

// Called once per tick, 5 s unscaled. The process is looked up from the third silent tick on,
// about 15 s; without a master record the wait ends there too. From the 21st tick, about 105 s,
// the uploader stops waiting even if the client still runs.
void UploadManger::checkHostAppIsAlive()
{
    m_silentTicks += 1;
    if (m_silentTicks < 3)
        return;
    if (m_masterPara) {
        // The flag limits the collection to one per end of the client, as later ticks find the
        // process gone as well.
        if (!m_masterEndCollected && !win32::isProcessRunning(m_masterPara->masterName + QStringLiteral(".exe"))) {
            qDebug() << "UploadManger::checkHostAppIsAlive:client is exit";
            checkAndDealMasterCrash();
            m_masterEndCollected = true;
            m_keepAlive = false;
        }
    } else {
        m_keepAlive = false;
    }
    if (m_silentTicks > 20) {
        m_keepAlive = false;
        qDebug() << "UploadManger::checkHostAppIsAlive:100s no host signal recv";
        reportEvent(QStringLiteral("client-is-not-alive:exced-100s-no-ping"));
    }
}

// Queues a final task for a client that has ended. If its logs cannot be found or staged, the task
// is queued all the same, for the dumps.
void UploadManger::checkAndDealMasterCrash()
{
    if (!m_masterPara || m_masterPara->masterName.isEmpty() || m_masterPara->noUpload == QLatin1String("1")) {
        qCritical() << "UploadManger::checkAndDealMasterCrash:param null";
        return;
    }
    QString dataDir;
    if (getMasterProcessDataDir(m_masterPara->masterName, dataDir)) {
        while (dataDir.endsWith(QLatin1Char('/')))
            dataDir.chop(1);
        QString staging;
        if (collectMasterLogs(dataDir, staging)) {
            m_masterPara->fileDir = staging;
            m_masterPara->searchLog = QStringLiteral("0");
            m_masterPara->description = QStringLiteral("exitcollect_") + m_masterPara->description;
        }
    }
    const ReportFilePara master = *m_masterPara;
    addToUploadFileToQueue(master);
}

void UploadManger::run()
{
    // A message or tick handled while a task is being worked on could lead back here; the flag
    // leaves the queue to the loop already running.
    if (m_running) {
        qDebug() << "UploadManger::run: is alreay running";
        return;
    }
    m_running = true;
    for (;;) {
        ReportFilePara task;
        {
            // Held only while taking the task, because the work below calls enqueue(), which takes
            // the same lock.
            QMutexLocker lock(&m_queueLock);
            if (m_queue.isEmpty())
                break;
            task = m_queue.takeFirst();
        }
        // Such a task is not uploaded itself: the search puts one task per staging folder in its
        // place.
        if (task.searchLog == QLatin1String("1")) {
            checkUploadDirAndAddToTaskQue(&task);
        } else if (task.attemptsLeft > 0) {
            bool done = false;
            {
                Reporter reporter(task);
                done = reporter.run();
            }
            if (!done) {
                task.attemptsLeft -= 1;
                // Goes to the end of the queue, so other tasks come first, but this same loop
                // still reaches it.
                enqueue(task);
            }
        }
    }
    m_running = false;
    qDebug() << "UploadManger::run: free now";
    if (!m_keepAlive) {
        qDebug() << "UploadManger::run: can exit";
        stopAndExit();
        return;
    }
    // At most five idle scans in the life of the process. Tasks they add wait for the next call of
    // run().
    if (m_dirScans < 5) {
        checkUploadDirAndAddToTaskQue(nullptr);
        m_dirScans += 1;
    }
}

// Turns staging folders into tasks based on the given task or, for null, on the master record;
// with neither it does nothing.
void UploadManger::checkUploadDirAndAddToTaskQue(const ReportFilePara *task)
{
    qDebug() << "UploadManger::checkUploadDirAndAddToTaskQue:search not upload dir";
    ReportFilePara base;
    if (task)
        base = *task;
    else if (m_masterPara)
        base = *m_masterPara;
    else
        return;
    const QString root = stagingRootOf(base.masterName);
    // Without the master's folder the root would be a relative "logs/zip/" of wherever the process runs.
    if (root.isEmpty())
        return;
    QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // An explicit search without folders still yields one task, so that the dumps are sent.
    if (names.isEmpty() && task) {
        ReportFilePara only = base;
        only.searchLog = QStringLiteral("0");
        enqueue(only);
        qDebug() << "UploadManger::checkUploadDirAndAddToTaskQue:only upload dump";
    }
    // Takes the first ten by name, counting those already queued; the others are left to a later
    // scan.
    names = names.mid(0, 10);
    for (const QString &name : qAsConst(names)) {
        if (isQueued(name))
            continue;
        const QString folder = root + name + QLatin1Char('/');
        // A link is no staging folder of ours: following it would send and then delete files elsewhere.
        if (QFileInfo(root + name).isSymLink() || QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) {
            removeDir(root + name);
            continue;
        }
        ReportFilePara next = base;
        // The file on disk is outside input like a message: one that is no usable request gives way to the base.
        if (!next.loadFromFile(folder + uploadInfoFileName(true)) || !isAcceptable(next))
            next = base;
        next.fileDir = folder;
        next.cmdType = QStringLiteral("upload");
        // One attempt is enough: after a failure the folder is still there for another scan to
        // find.
        next.attemptsLeft = 1;
        next.searchLog = QStringLiteral("0");
        next.description = QStringLiteral("checkexist_") + next.description;
        enqueue(next);
        qDebug().noquote() << QStringLiteral("UploadManger::checkUploadDirAndAddToTaskQue:add dir:") + name;
    }
}

void UploadManger::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    // The check comes first: if it finds the client gone, the run below sends the collected logs
    // and can exit in the same tick.
    checkHostAppIsAlive();
    run();
}

} // namespace kestrun
