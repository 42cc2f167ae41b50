#include "report/SensorsReportManager.h"

SensorsReportManager *SensorsReportManager::instance()
{
    static SensorsReportManager *manager = new SensorsReportManager();
    return manager;
}

void SensorsReportManager::start()
{
    if (m_started)
        return;
    m_started = true;
    m_thread.setObjectName(QStringLiteral("SensorsReport"));
    moveToThread(&m_thread);
    connect(this, &SensorsReportManager::signal_report, this, &SensorsReportManager::slot_onReport,
            Qt::QueuedConnection);
    m_thread.start();
}

void SensorsReportManager::stop()
{
    if (!m_started)
        return;
    disconnect(this, &SensorsReportManager::signal_report, this, &SensorsReportManager::slot_onReport);
    m_started = false;
    m_thread.quit();
    m_thread.wait(200);
}

void SensorsReportManager::track(const QString &event)
{
    trackWithProperties(event, {});
}

void SensorsReportManager::trackWithProperties(const QString &event, const QVariantMap &properties)
{
    if (m_started)
        emit signal_report(event, properties);
}

void SensorsReportManager::slot_onReport(const QString &, const QVariantMap &)
{
    m_tracked.fetchAndAddRelaxed(1);
}
