#pragma once
// Client of the outside transfer program ("transmission.exe", local server "S_TRANSMISSION_N"):
// starts the program when it is not reachable, registers transfer tasks by job id, polls their
// progress every 3 seconds and reports creation, progress and failure of each task.
#include "utils/zserver/CZClient.h"

#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QString>

class CTransmissionClient : public CZClient
{
    Q_OBJECT
public:
    // Message types of the link, both ways.
    enum : quint32 {
        CreateTaskMessage = 4098,
        GetProgressMessage = 4099,
    };

    // Periods of the link; tests shorten them.
    struct Timings
    {
        int pollMs = 3000;         // progress poll and reconnection attempt
        int connectDelayMs = 3000; // from starting the program to connecting
        int startWaitMs = 1200;    // the wait for the program to start
    };

    explicit CTransmissionClient(QObject *parent = nullptr);
    ~CTransmissionClient() override;

    void setTimings(const Timings &timings) { m_timings = timings; }

    // Starts the program and connects when needed, and starts the poll; true when it started
    // or connected something.
    bool ensureConnected();
    // Records the task (replacing one with the same job id) and registers it when connected.
    void addTask(const QString &jobId, const QString &url, const QString &third, const QString &fourth);
    // Asks for the task's progress; nothing is sent while not connected.
    void queryProgress(const QString &jobId, const QString &url);

    static QString serverName();

signals:
    void sigTsmProgress(QString jobID, uint iProgress, QString playUrl);
    void sigTsmTaskCreated(QString jobID, QString url, qulonglong fileSize);
    void sigTsmError(QString jobID, QString url, uint errorCode);

protected:
    void onMessage(const zHeader &header, const QByteArray &buffer) override;
    void timerEvent(QTimerEvent *event) override;

protected slots:
    void slotProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void slotConnected() override;
    void slotDisconnected() override;

private:
    struct TransmissionTask
    {
        QString jobId;
        QString url;
        QString third;
        QString fourth;
    };

    void startTransmissionProgram();
    void sendCreateTask(const TransmissionTask &task);
    void onMsgOfCreateTaskAck(const QByteArray &payload);
    void onMsgOfGetProgressAck(const QByteArray &payload);

    bool m_connected = false;
    int m_pollTimerId = 0;
    QMap<QString, TransmissionTask> m_tasks; // by job id, in job-id order
    QPointer<QProcess> m_process;            // child; null when none
    Timings m_timings;
};
