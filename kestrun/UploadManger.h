#pragma once
// The serving uploader: its local server takes requests and pings, a 5000 ms watch notices the
// master's end or silence, and the task queue is worked off one task at a time.
#include "ReportFilePara.h"
#include "Singleton.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <memory>

class LocalClientWrapper;
class LocalServerWrapper;

namespace kestrun {

class UploadManger : public QObject, public SafeSingleton<UploadManger>
{
    Q_OBJECT
public:
    ~UploadManger() override;

    bool pingServer();
    bool sendReportFileParaToServer(const ReportFilePara &request);
    bool startServer();
    void stop();
    void stopAndExit();
    void setMasterPara(const ReportFilePara &request);
    bool isQueued(const QString &name);
    void addToUploadFileToQueue(const ReportFilePara &request);
    void checkAndDealMasterCrash();
    void checkHostAppIsAlive();
    void checkUploadDirAndAddToTaskQue(const ReportFilePara *task);
    void run();

    // Whether outside input may become a task or the master's parameters: a plain program name,
    // an http(s) address with a host, and a folder that is empty or below the master's staging
    // root.
    static bool isAcceptable(const ReportFilePara &request);

    int queueSize();
    // Outside input: these bound what a flood of requests can make the uploader hold.
    static constexpr int kMaxQueuedTasks = 100;
    static constexpr int kMaxMessageChars = 1024 * 1024;
    // How long the end of the process waits for beacons still on their way.
    static constexpr int kBeaconDrainMs = 5000;

public slots:
    void slot_OnRecvClientData(QString data);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class SafeSingleton<UploadManger>;
    UploadManger();
    void enqueue(const ReportFilePara &task);

    std::unique_ptr<LocalServerWrapper> m_server;
    LocalClientWrapper *m_client = nullptr;
    QList<ReportFilePara> m_queue;
    QMutex m_queueLock;
    bool m_running = false;
    int m_timerId = 0;
    int m_silentTicks = 0;
    bool m_keepAlive = true;
    // One gathering per master death, so ticks during a long upload do not queue the same end
    // again and again with ever longer descriptions; reset by the next message.
    bool m_masterEndCollected = false;
    std::unique_ptr<ReportFilePara> m_masterPara;
    int m_dirScans = 0;
};

} // namespace kestrun
