#pragma once
// Hands the client's logs to the crash and log uploader: for each upload event it builds the
// upload request, gathers the logs into a fresh upload folder, keeps the request in the upload
// info file and starts the uploader with it; while the client runs it pings the uploader over
// its local socket and starts it again after six failed sends in a row.
#include "utils/SafeSingleton.h"
#include "utils/logreporter/LogReportTime.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class NonBlockLocalClient;
struct ReportFilePara;

class LogReporterProxy : public QObject, public SafeSingleton<LogReporterProxy>
{
    Q_OBJECT
public:
    // The process's proxy talks to "kestrun.exe" on its fixed socket name; tests start one
    // with a stand-in uploader beside the test program.
    explicit LogReporterProxy(const QString &exeName = QStringLiteral("kestrun.exe"),
                              const QString &serverName = QStringLiteral("2639f41d-ce3f-4eda-a65f-7a9647a27906"));
    ~LogReporterProxy() override;

    // Starts the uploader with the event's request (without arguments when there is none).
    void sendEvent(eLogReportTime type);
    // The same by event number, as start-up and exit pass it.
    void sendEvent(int type) { sendEvent(static_cast<eLogReportTime>(type)); }
    // After a login and on entering a class room: hands a fresh request to the running
    // uploader and rewrites the info file; starts nothing.
    void startProxy();
    // At exit: ends the socket client and the ping timer.
    void stop();

    QStringList buildUploadArguments(eLogReportTime type);
    QStringList uploadNow(const ReportFilePara &para);
    void startCrashReport(const QStringList &arguments);
    bool loadLastUploadInfo(ReportFilePara &para);
    void tagDescription(eLogReportTime type, ReportFilePara &para);

public slots:
    void slot_OnSendResult(const QString &data, int code);
    void slot_onUpdateReportFilePara();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Ends the uploaders this client started that still run; after six failed sends.
    void endStartedUploaders();

private:
    NonBlockLocalClient *m_client = nullptr;  // owned; lives on its own thread, so no parent
    QString m_exeName;
    QString m_serverName;
    int m_pingTimerId = 0;
    int m_failCount = 0;
    // The process ids of the uploaders this client started, newest last.
    QList<qint64> m_startedUploaders;
};
