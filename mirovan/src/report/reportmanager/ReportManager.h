#pragma once
// Every report beacon of the client leaves through this one manager. reportMessage (any
// thread) stamps a message, builds its URL on the caller's thread and queues it to the report
// thread, where ReportExcutor sends it. A failed beacon is sent once more at once; a second
// failure switches "reportServerUrl" to its other line and keeps the URL in a failed list that
// resendFailedMsg (the main window's 30 s timer) sends again, at most 100 at a time.
// Everything but reportMessage and generateReqUrl runs on the report thread.
#include <QAtomicInt>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

class ReportExcutor;
class ReportMsgBase;

// No SafeSingleton base: its exit hook would delete the manager while the report thread runs.
class ReportManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use under a mutex; lives until the process exits.
    static ReportManager *instance();

    // Takes ownership of msg and deletes it before returning. keepOnFailure: a beacon that
    // fails twice waits in the failed list.
    void reportMessage(ReportMsgBase *msg, bool keepOnFailure);
    bool generateReqUrl(ReportMsgBase *msg, QString &url);
    void resendFailedMsg();
    // Once, at exit: stops the report thread; later reports are built and dropped.
    void uninit();

    // The URL for the log: the values of "uphone", "uemail" and "token" masked.
    static QString maskedUrl(const QString &url);

signals:
    void signal_ReportMessage(const QString url, bool keep);
    void signal_resendFailedMsg();

private slots:
    void slot_onReportResult(int id, bool ok);
    void slot_onReportMessage(const QString url, bool keep);
    void slot_resendFailedMsg();

private:
    ReportManager();
    void reportMessageInner(const QString &url, bool keep);

    struct PendingReport
    {
        int retriesLeft = 1;
        QString url;
        bool keep = false;
    };

    QAtomicInt m_counter;
    QPointer<ReportExcutor> m_excutor;
    QMap<int, PendingReport> m_pending;
    QStringList m_failed;
    QThread m_thread;
    QMetaObject::Connection m_resultConnection;
    QMetaObject::Connection m_messageConnection;
    QMetaObject::Connection m_resendConnection;
};
