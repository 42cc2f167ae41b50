/*
 * Counts report messages on a dedicated thread. The object moves itself to that thread, so post(),
 * called from elsewhere, only queues signal_report and slot_onReport does the work there. One
 * mutex guards the stop flag and the counter, and once stop() has set the flag, post() drops new
 * messages.
 */
#include "report/ReportManager.h"

#include <QMutexLocker>

ReportManager *ReportManager::instance()
{
    static QMutex mutex;
    static ReportManager *manager = nullptr;
    QMutexLocker lock(&mutex);
    if (!manager)
        manager = new ReportManager();
    return manager;
}

ReportManager::ReportManager()
{
    // A queued connection copies its arguments into an event, which needs the type registered
    // under the name used in the signal.
    qRegisterMetaType<ReportMessage>("ReportMessage");
    m_thread.setObjectName(QStringLiteral("ReportManager"));
    moveToThread(&m_thread);
    connect(this, &ReportManager::signal_report, this, &ReportManager::slot_onReport, Qt::QueuedConnection);
    m_thread.start();
}

void ReportManager::post(const ReportMessage &message)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopped)
            return;
    }
    emit signal_report(message);
}

void ReportManager::slot_onReport(const ReportMessage &)
{
    // No beacon sender yet: logging here would feed critical lines back into reports.
    QMutexLocker lock(&m_mutex);
    ++m_sent;
}

void ReportManager::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    disconnect(this, &ReportManager::signal_report, this, &ReportManager::slot_onReport);
    m_thread.quit();
    // Waits at most two seconds for the thread to end, so a busy thread cannot hold the caller
    // forever.
    m_thread.wait(2000);
}

int ReportManager::sentCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_sent;
}
