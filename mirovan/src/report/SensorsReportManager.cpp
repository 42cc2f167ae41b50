/*
 * Stages analytics events in the kit on the calling thread and flushes them on a worker thread.
 * init() moves the object to that worker and starts the kit; trackWithProperties() then stages an
 * event and emits signal_report, which reaches slot_onReport as a queued call on the worker.
 * m_started gates both sides, so events before init() or after uninit() are dropped. uninit()
 * closes the kit before joining the thread, and a later init() can start both again.
 */
#include "report/SensorsReportManager.h"

#include <QCoreApplication>

#include "ClientContext.h"
#include "kits/analytics/SensorsAnalytics.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/LazyInstance.h"
#include "utils/sysinfo/SystemInfoManager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace {

const QString kServerUrlKey = QStringLiteral("analyticsServerUrl");
const QString kDefaultServerUrl = QStringLiteral("http://analytics.lumivo.example:8106/sa?project=default");
// The distinct id of events staged while nobody is logged in.
const QString kNoUserDistinctId = QStringLiteral("98118");
constexpr int kMaxStaged = 200;

QString setting(const QString &key, const QString &fallback)
{
    const ClientContext *context = ClientContext::instance();
    // A missing context and an empty setting are treated alike: both give the fallback.
    const QString value = context ? context->getConfigValue(key) : QString();
    return value.isEmpty() ? fallback : value;
}

// Owner-only, in the writable data location rather than the working folder.
QString stagingFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // filePath only joins the names and creates nothing, so the folder is made here first.
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("staging_file"));
}

} // namespace

SensorsReportManager *SensorsReportManager::instance()
{
    return lazyInstance<SensorsReportManager>([] { return new SensorsReportManager(); });
}

void SensorsReportManager::init()
{
    if (!m_started) {
        // Moved once; a later start runs the same thread again.
        if (thread() != &m_thread) {
            m_thread.setObjectName(QStringLiteral("SensorsReport"));
            // The thread affinity decides where slot_onReport runs: the default connection type
            // queues the call when the emitting thread is not the receiver's. Without the move,
            // flushes would run on the thread that tracks the event. The check above matters
            // because an object can only be moved from the thread it currently lives in.
            moveToThread(&m_thread);
        }
        // uninit() removes this connection, so each start makes it anew; the unique flag keeps one
        // event from triggering two flushes.
        connect(this, &SensorsReportManager::signal_report, this, &SensorsReportManager::slot_onReport,
                Qt::UniqueConnection);
        if (!m_thread.isRunning())
            m_thread.start(QThread::InheritPriority);
        // Its thread ends with the application object, as the report thread does.
        static bool stopAtExit = false;
        // The block runs again after an uninit(), but the exit routine must be registered only
        // once. If uninit() has already run by then, the routine returns at its m_started check.
        if (!stopAtExit) {
            stopAtExit = true;
            qAddPostRoutine([] { SensorsReportManager::instance()->uninit(); });
        }
    }
    // Runs on every init(), even when already started, because a new login needs the kit set up
    // again with that user's distinct id.
    sensors::shutdown();
    initKit();
    m_started = true;
}

void SensorsReportManager::initKit()
{
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    const QString distinctId = user ? user->getId() : kNoUserDistinctId;
    // With flushing per event switched off, sending is left to slot_onReport, so staging an event
    // does not have to wait for the server.
    if (sensors::init(stagingFile(), setting(kServerUrlKey, kDefaultServerUrl), distinctId, true, kMaxStaged))
        sensors::setFlushEachEvent(false);
    else
        qWarning() << "SensorsReportManager::init: the analytics kit did not start";
}

void SensorsReportManager::uninit()
{
    if (!m_started)
        return;
    disconnect(this, &SensorsReportManager::signal_report, this, &SensorsReportManager::slot_onReport);
    // Cleared before the kit is closed, so a flush still waiting in the worker's queue returns at
    // its own check.
    m_started = false;
    // The kit goes first: a flush under way is cut short (an exit does not wait on the analytics
    // server) and has ended, and a queued one finds no kit. The thread then has nothing left to
    // run and is joined before the process's statics go.
    sensors::abortFlush();
    sensors::shutdown();
    m_thread.quit();
    m_thread.wait();
}

// Builds the whole map afresh on each call, so a login, a class change or a new network type shows
// up in the next event. Without a context, the values read from it are sent as empty strings.
QMap<QString, QString> SensorsReportManager::commonProperties()
{
    SystemInfoManager *info = SystemInfoManager::instance();
    ClientContext *context = ClientContext::instance();
    int total = 0;
    int available = 0;
    info->getMemoryStatus(total, available);
    QMap<QString, QString> properties = {
        {QStringLiteral("os"), info->getOsName()},
        {QStringLiteral("osv"), info->getArchitecture()},
        {QStringLiteral("res"), info->getResolutionRatio()},
        {QStringLiteral("net"), QString::number(info->getNetworkType())},
        {QStringLiteral("cpu"), info->getCpuName()},
        {QStringLiteral("rem"), QString::number(total)},
        {QStringLiteral("guid"), info->getGuid()},
        {QStringLiteral("inistid"), context ? context->getProductTn() : QString()},
        {QStringLiteral("cv"), ClientContext::getClientVersion()},
        {QStringLiteral("time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz"))},
        {QStringLiteral("env"), context ? context->getConfigValue(QStringLiteral("evniornment")) : QString()}};
    // With no user, the uid, uphone and utype keys are left out altogether, not sent empty; the
    // class keys below follow the same rule.
    if (const User *user = context ? context->getCurrentUser() : nullptr) {
        properties.insert(QStringLiteral("uid"), user->getId());
        properties.insert(QStringLiteral("uphone"), user->getMobile());
        properties.insert(QStringLiteral("utype"), user->isTeacher() ? QStringLiteral("teacher") : QStringLiteral("student"));
    }
    if (const ClassEntry *entry = context ? context->getCurrentClass() : nullptr) {
        properties.insert(QStringLiteral("courseid"), entry->getRoomId());
        properties.insert(QStringLiteral("lid"), entry->getClassUniqueId());
        properties.insert(QStringLiteral("category"), QString::number(entry->getClassType()));
    }
    return properties;
}

void SensorsReportManager::track(const QString &event)
{
    trackWithProperties(event, {});
}

void SensorsReportManager::trackWithProperties(const QString &event, const QMap<QString, QString> &properties)
{
    if (!m_started)
        return;
    // Registered before the track call so that the event is staged with the current time, user and
    // class and not with those of the event before.
    sensors::registerSuperProperties(commonProperties());
    sensors::track(event, properties);
    // The signal carries a QVariantMap, a type Qt can already copy into a queued call, so the
    // string map is converted first.
    QVariantMap copy;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        copy.insert(it.key(), it.value());
    emit signal_report(event, copy);
}

void SensorsReportManager::slot_onReport()
{
    // Checked again here because uninit() may have run between the emit and this queued call.
    if (m_started)
        sensors::flush();
}
