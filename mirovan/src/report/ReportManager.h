#pragma once
// Sends report messages on its own thread. No report channel is wired yet, so a message is only
// kept in the counters that tests and the report issue build on.
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantMap>

struct ReportMessage
{
    QString channel;     // "critical.gif", "common.gif", "device.gif", "mediaDevice.gif"
    QVariantMap fields;
};
Q_DECLARE_METATYPE(ReportMessage)

class ReportManager : public QObject
{
    Q_OBJECT
public:
    static ReportManager *instance();

    // Thread-safe: queues the message to the report thread.
    void post(const ReportMessage &message);
    void stop();
    int sentCount() const;

signals:
    void signal_report(const ReportMessage &message);

private slots:
    void slot_onReport(const ReportMessage &message);

private:
    ReportManager();
    QThread m_thread;
    mutable QMutex m_mutex;
    int m_sent = 0;
    bool m_stopped = false;
};
