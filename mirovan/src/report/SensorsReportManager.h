#pragma once
// Analytics events. The analytics kit is not wired yet: a started manager counts the events it
// would send, on its own thread.
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantMap>

class SensorsReportManager : public QObject
{
    Q_OBJECT
public:
    static SensorsReportManager *instance();

    void start();
    void stop();
    bool isStarted() const { return m_started; }
    void track(const QString &event);
    void trackWithProperties(const QString &event, const QVariantMap &properties);
    int trackedCount() const { return m_tracked.loadRelaxed(); }

signals:
    void signal_report(const QString &event, const QVariantMap &properties);

private slots:
    void slot_onReport(const QString &event, const QVariantMap &properties);

private:
    SensorsReportManager() = default;
    QThread m_thread;
    bool m_started = false;
    QAtomicInt m_tracked;
};
