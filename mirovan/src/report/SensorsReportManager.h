#pragma once
// Product analytics ("PC_Start" at login and the "PC_..." click events) through the analytics
// kit: started for the logged-in user, a fixed set of common properties attached to every
// event, the staged events flushed on a thread of its own. track is called on the main thread.
#include <QMap>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <atomic>

class SensorsReportManager : public QObject
{
    Q_OBJECT
public:
    static SensorsReportManager *instance();

    // At every login: (re)starts the kit under the current user.
    void init();
    // At the end of main.
    void uninit();
    bool isStarted() const { return m_started; }
    void track(const QString &event);
    void trackWithProperties(const QString &event, const QMap<QString, QString> &properties);

    // The properties every event carries, as they are now.
    static QMap<QString, QString> commonProperties();

signals:
    // An event was staged; the worker thread flushes.
    void signal_report(const QString &event, const QVariantMap &properties);

private slots:
    void slot_onReport();

private:
    SensorsReportManager() = default;
    void initKit();

    QThread m_thread;
    std::atomic<bool> m_started{false}; // read by the flushing thread
};
